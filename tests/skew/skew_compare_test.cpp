// The record comparators of the difference-cover construction, for every record type the sorter pools
// hold: a strict weak order that agrees with a key computed from the record's fields, 0 only where naming
// must merge, and the worked cases.

#include <algorithm>
#include <cstdint>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/basic/packed_record.h>
#include <kavel/skew/skew_compare.h>

namespace {

using namespace kavel::packed_record_;
using kavel::Dna5;
using kavel::Pack;
using kavel::Pair;
using kavel::Triple;

using Symbols = std::vector<unsigned>;

// Declared without a body, so a record whose symbols are not a kavel::Tuple stops the build here
// instead of being tested with a wrong symbol count.
template <typename TTuple>
struct TupleSize;
template <typename TValue, unsigned SIZE, typename TSpec>
struct TupleSize<kavel::Tuple<TValue, SIZE, TSpec>> {
    static constexpr unsigned VALUE = SIZE;
};

// decltype of an element access is a reference type, so the reference is stripped before the cast.
// The cast narrows value to the element type; the Dna5s overload goes through Dna5 instead,
// because its symbols are given as ordinals.
template <typename TTuple>
void setSymbol(TTuple &tuple, unsigned k, unsigned value) {
    assignValue(tuple, k, static_cast<std::remove_reference_t<decltype(tuple.values[0])>>(value));
}
template <unsigned SIZE>
void setSymbol(Dna5s<SIZE> &tuple, unsigned k, unsigned value) {
    assignValue(tuple, k, Dna5(static_cast<unsigned char>(value)));
}

// Takes the tuple by value, so a caller can pass a field of a packed record without a reference
// being bound to it. The result is the symbol as an unsigned ordinal, which makes the keys compare
// unsigned for every alphabet.
template <typename TTuple>
unsigned symbolAt(TTuple const tuple, unsigned k) {
    return getValue(tuple, k);
}
template <unsigned SIZE>
unsigned symbolAt(Dna5s<SIZE> const tuple, unsigned k) {
    return ordValue(getValue(tuple, k));
}

// There must be no more symbols than the tuple has places, since nothing here checks k. Places
// beyond the given symbols keep the value from the empty initialiser; the callers in these tests
// pad to the full size themselves.
template <typename TTuple>
TTuple makeTuple(Symbols const &symbols) {
    TTuple tuple{};
    for (unsigned k = 0; k < symbols.size(); ++k)
        setSymbol(tuple, k, symbols[k]);
    return tuple;
}

// n must not exceed the tuple size. Two such vectors compare lexicographically and a proper prefix
// is the smaller one, so {0, 1} < {0, 1, 2}: this is how "the shorter suffix first" gets into the
// keys without a separate length.
template <typename TTuple>
Symbols prefixOf(TTuple const tuple, unsigned n) {
    Symbols out;
    for (unsigned k = 0; k < n; ++k)
        out.push_back(symbolAt(tuple, k));
    return out;
}

// Symbols drawn from a few values around the unsigned boundaries of each symbol type, and from a few base
// strings with one mutation, so that long common prefixes and exact ties are frequent.
template <typename TTuple>
struct Domain {
    // 0x7FFFFFFF and 0x80000000 are neighbours as unsigned values but swap order when compared as
    // signed int, so a signed comparison would disagree with the key.
    static Symbols values() { return {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF}; }
};
template <unsigned SIZE>
struct Domain<Dna5s<SIZE>> {
    static Symbols values() { return {0, 1, 3, 4}; }
};
template <unsigned SIZE>
struct Domain<Bytes<SIZE>> {
    // 0x7F and 0x80 play the same part for bytes: read as signed char, 0x80 would be negative and
    // sort before 0x7F.
    static Symbols values() { return {0, 0x41, 0x7F, 0x80, 0xFF}; }
};

// Keeps a reference to the caller's generator, so that one seed fixes symbols and records alike;
// the generator must outlive the source. The constructor draws three full-length base strings, and
// it can call draw() because values_ is initialised before its body runs.
template <typename TTuple>
class SymbolSource {
public:
    explicit SymbolSource(std::mt19937 &rng) : rng_(rng), values_(Domain<TTuple>::values()) {
        for (Symbols &base : bases_)
            for (unsigned k = 0; k < TupleSize<TTuple>::VALUE; ++k)
                base.push_back(draw());
    }

    TTuple next() {
        Symbols symbols = bases_[rng_() % bases_.size()];
        // Half of the tuples are a base string as it stands, and a mutation may draw the value
        // already there. Two tuples share a base one time in three and are both unmutated one time
        // in four, so at least about one pair in twelve is an exact tie.
        if (rng_() % 2)
            symbols[rng_() % symbols.size()] = draw();
        return makeTuple<TTuple>(symbols);
    }

private:
    unsigned draw() { return values_[rng_() % values_.size()]; }

    std::mt19937 &rng_;
    Symbols values_;
    std::vector<Symbols> bases_ = std::vector<Symbols>(3);
};

// Per comparator: the record type, a random record, and the order it must give as a key: a before b
// exactly when key(a) < key(b); mayBeZero(a, b) tells when the comparator may (and must) answer 0.
using Key = std::pair<Symbols, std::uint64_t>;

// No general definition: a comparator added to the list below without its own record type and key
// fails to compile.
template <typename TCompare>
struct Traits;

template <typename TRecord>
struct Traits<kavel::_skew7NCompMulti<TRecord, int>> {
    using Record = TRecord;
    using TPos = decltype(TRecord::first);
    using TTuple = decltype(TRecord::second);

    // Four entry numbers only, so that equal entries meet often. Seven times in eight the length
    // is 1 to 9, on both sides of the limit of 7; otherwise it is 255, the largest an unsigned
    // char holds.
    static TRecord random(std::mt19937 &rng, SymbolSource<TTuple> &symbols) {
        static unsigned const entries[] = {0, 5, 9, 0xFFFFFF};
        unsigned const length = rng() % 8 ? 1 + rng() % 9 : 255;
        return TRecord(TPos(entries[rng() % 4], static_cast<unsigned char>(length)), symbols.next());
    }
    static unsigned length(TRecord const &r) { return getSecond(r.first); }
    // The first min(7, length) symbols; a suffix shorter than 7 then by descending entry number.
    static Key key(TRecord const &r) {
        Symbols prefix = prefixOf(r.second, std::min(7u, length(r)));
        // Subtracting turns descending entries into an ascending tie: entry 9 gives 4294967286 and
        // entry 5 gives 4294967290, so 9 comes first. The tie only matters between equal prefixes,
        // which means equal short lengths or two long suffixes, so the 0 of a long suffix is never
        // weighed against the tie of a short one.
        std::uint64_t const tie = length(r) < 7 ? 0xFFFFFFFFu - getFirst(r.first) : 0;
        return {prefix, tie};
    }
    // Only two suffixes of at least 7 symbols may share a name. A short suffix has to get a
    // nonzero answer even against itself.
    static bool mayBeZero(TRecord const &a, TRecord const &b) {
        return length(a) >= 7 && length(b) >= 7 && key(a) == key(b);
    }
};

// Here the first field is the length alone, with no entry number to break ties. Two short suffixes
// of equal length and symbols therefore have equal keys, yet the comparator must answer 1 in both
// directions, not 0.
template <typename TRecord, unsigned N>
struct NTraits {
    using Record = TRecord;
    using TTuple = decltype(TRecord::second);

    static TRecord random(std::mt19937 &rng, SymbolSource<TTuple> &symbols) {
        // Lengths 1 to N + 3 lie around the limit N; one record in eight gets 0xFFFFFFFF, which a
        // signed comparison would take for -1 and treat as the shortest suffix.
        return TRecord(rng() % 8 ? 1 + rng() % (N + 3) : 0xFFFFFFFF, symbols.next());
    }
    // The conversion to unsigned makes a temporary, because std::min takes references and the
    // field belongs to a packed record.
    static Key key(TRecord const &r) { return {prefixOf(r.second, std::min(N, unsigned(r.first))), 0}; }
    static bool mayBeZero(TRecord const &a, TRecord const &b) {
        return a.first >= N && b.first >= N && key(a) == key(b);
    }
};

template <typename TRecord>
struct Traits<kavel::_skew7NComp<TRecord, int>> : NTraits<TRecord, 7> {};
template <typename TRecord>
struct Traits<kavel::_skew3NComp<TRecord, int>> : NTraits<TRecord, 3> {};

// The keys of the extension records leave the first field out. Filling it at random makes a
// comparator that looks at it disagree with its key.
template <typename TFirst>
TFirst randomFirst(std::mt19937 &rng) {
    return TFirst(rng() % 20, static_cast<unsigned char>(rng() % 256));
}
template <>
unsigned randomFirst<unsigned>(std::mt19937 &rng) {
    return rng();
}

template <typename TRecord, unsigned SHIFT>
struct ExtendTraits {
    using Record = TRecord;
    using TFirst = decltype(TRecord::first);
    using TNames = decltype(TRecord::second);
    using TTuple = decltype(TRecord::third);

    static TRecord random(std::mt19937 &rng, SymbolSource<TTuple> &symbols) {
        static unsigned const names[] = {0, 1, 0x80000000, 0xFFFFFFFF};
        TNames n{};
        // All names are random, although the key uses only the first, so that a comparator reading
        // another one is noticed.
        for (unsigned &name : n.values)
            name = names[rng() % 4];
        return TRecord(randomFirst<TFirst>(rng), n, symbols.next());
    }
    // The first SHIFT symbols, then the first name.
    static Key key(TRecord const &r) {
        // Each key has exactly SHIFT + 1 elements, so vector length never decides between two of
        // them. With SHIFT 1, symbols {7, 5, ...} and names {4, 9, 9} give the key {7, 4}.
        Symbols prefix = prefixOf(r.third, SHIFT);
        unsigned const first = r.second.values[0]; // read in place: the field is unaligned
        prefix.push_back(first);
        return {prefix, 0};
    }
    // Equal keys are expected to answer 1 both ways round: 0 is reserved for naming, and these
    // records are not named.
    static bool mayBeZero(TRecord const &, TRecord const &) { return false; }
};

template <typename TRecord, unsigned SHIFT>
struct Traits<kavel::_skew7ExtendComp<TRecord, SHIFT, int>> : ExtendTraits<TRecord, SHIFT> {};
template <typename TRecord>
struct Traits<kavel::_skew3ExtendComp<TRecord, int>> : ExtendTraits<TRecord, 1> {};

// The modulus-7 record carries three names, one for each shift that leads into the cover. The
// modulus-3 record has two and is written out in the list below.
template <typename TPos, typename TSymbols>
using Extended = Triple<TPos, Names<3>, TSymbols, Pack>;

// Every comparator instance of the sorter pools.
template <typename TPos, typename TSymbols>
using Multi = kavel::_skew7NCompMulti<Pair<TPos, TSymbols, Pack>, int>;
template <typename TPos, typename TSymbols, unsigned SHIFT>
using Extend = kavel::_skew7ExtendComp<Extended<TPos, TSymbols>, SHIFT, int>;
template <typename TPos, template <unsigned> class TSymbols>
using ExtendFour = ::testing::Types<Extend<TPos, TSymbols<6>, 3>, Extend<TPos, TSymbols<6>, 1>,
                                    Extend<TPos, TSymbols<4>, 1>, Extend<TPos, TSymbols<5>, 2>>;

using Comparators =
    ::testing::Types<Multi<Pos5, Dna5s<7>>, Multi<Pos4, Dna5s<7>>, Multi<Pos5, Bytes<7>>,
                     Multi<Pos4, Bytes<7>>, kavel::_skew7NComp<Pair<unsigned, Words<7>, Pack>, int>,
                     kavel::_skew3NComp<Pair<unsigned, Words<3>, Pack>, int>,
                     kavel::_skew3ExtendComp<Triple<unsigned, Names<2>, Names<2>, Pack>, int>,
                     Extend<Pos5, Dna5s<6>, 3>, Extend<Pos5, Dna5s<6>, 1>, Extend<Pos5, Dna5s<4>, 1>,
                     Extend<Pos5, Dna5s<5>, 2>, Extend<Pos4, Dna5s<6>, 3>, Extend<Pos4, Dna5s<6>, 1>,
                     Extend<Pos4, Dna5s<4>, 1>, Extend<Pos4, Dna5s<5>, 2>, Extend<Pos5, Bytes<6>, 3>,
                     Extend<Pos5, Bytes<6>, 1>, Extend<Pos5, Bytes<4>, 1>, Extend<Pos5, Bytes<5>, 2>,
                     Extend<Pos4, Bytes<6>, 3>, Extend<Pos4, Bytes<6>, 1>, Extend<Pos4, Bytes<4>, 1>,
                     Extend<Pos4, Bytes<5>, 2>, Extend<unsigned, Words<6>, 3>, Extend<unsigned, Words<6>, 1>,
                     Extend<unsigned, Words<4>, 1>, Extend<unsigned, Words<5>, 2>>;

template <typename TCompare>
class SkewCompareTest : public ::testing::Test {};
TYPED_TEST_SUITE(SkewCompareTest, Comparators);

// Each round compares every ordered pair of 40 records with the key and every triple with the laws
// of a strict weak order, 64,000 triples a round. Symbols come from one source for all rounds, so
// the base strings stay the same while the records change.
TYPED_TEST(SkewCompareTest, IsAStrictWeakOrderThatFollowsTheKey) {
    using TTraits = Traits<TypeParam>;
    std::mt19937 rng(4711);
    SymbolSource<typename TTraits::TTuple> symbols(rng);
    TypeParam const cmp;
    for (int round = 0; round < 20; ++round) {
        std::vector<typename TTraits::Record> records;
        for (int i = 0; i < 40; ++i)
            records.push_back(TTraits::random(rng, symbols));
        SCOPED_TRACE(::testing::Message() << "seed 4711, round " << round);

        // Only a negative answer counts as less, which lets 0 and 1 both mean "not before". That
        // is why a short suffix that answers 1 against itself still passes the irreflexivity check
        // below.
        auto less = [&](std::size_t a, std::size_t b) { return cmp(records[a], records[b]) < 0; };
        std::size_t const n = records.size();
        for (std::size_t a = 0; a < n; ++a) {
            ASSERT_FALSE(less(a, a)) << a;
            for (std::size_t b = 0; b < n; ++b) {
                int const ab = cmp(records[a], records[b]);
                int const ba = cmp(records[b], records[a]);
                ASSERT_TRUE(ab == -1 || ab == 0 || ab == 1) << ab;
                ASSERT_EQ(ab < 0, TTraits::key(records[a]) < TTraits::key(records[b])) << a << ", " << b;
                // Checked in both directions: a 0 where none is allowed would merge two names, and
                // a missing 0 would give equal long prefixes different names.
                ASSERT_EQ(ab == 0, TTraits::mayBeZero(records[a], records[b])) << a << ", " << b;
                // The converse is not asserted, since a tie may answer 1 for (a, b) and for (b,
                // a).
                if (ab < 0) {
                    ASSERT_GT(ba, 0) << a << ", " << b;
                }
                for (std::size_t c = 0; c < n; ++c) {
                    if (less(a, b) && less(b, c)) {
                        ASSERT_TRUE(less(a, c)) << a << ", " << b << ", " << c;
                    }
                    // Being tied must be transitive too. Transitivity of less alone gives only a
                    // partial order, which is not enough for sorting.
                    if (!less(a, b) && !less(b, a) && !less(b, c) && !less(c, b)) {
                        ASSERT_TRUE(!less(a, c) && !less(c, a)) << a << ", " << b << ", " << c;
                    }
                }
            }
        }
    }
}

// The worked cases, over ordinals that are symbols of every alphabet.
struct Sampled {
    // The entry number and length go into the record's first field. The length is cut to an
    // unsigned char, so cases must stay at 255 or below; it may exceed the number of symbols
    // listed.
    unsigned entry;
    unsigned length;
    Symbols symbols;
};

template <typename TCompare>
int compareSampled(Sampled const &a, Sampled const &b) {
    using TRecord = typename Traits<TCompare>::Record;
    using TTuple = decltype(TRecord::second);
    auto make = [](Sampled const &s) {
        Symbols symbols = s.symbols;
        // The padding 0 is also a real symbol, so only the length tells them apart. {2, 2, 1} with
        // length 3 and {2, 2, 1, 0} with length 4 become the same tuple, and the expected -1 can
        // come only from the lengths.
        symbols.resize(TupleSize<TTuple>::VALUE, 0);
        return TRecord(decltype(TRecord::first)(s.entry, static_cast<unsigned char>(s.length)),
                       makeTuple<TTuple>(symbols));
    };
    return TCompare()(make(a), make(b));
}

// Limited to the comparators whose first field holds both an entry number and a length, which the
// cases below need.
template <typename TCompare>
class SkewMultiCompareTest : public ::testing::Test {};
using MultiComparators = ::testing::Types<Multi<Pos5, Dna5s<7>>, Multi<Pos4, Dna5s<7>>, Multi<Pos5, Bytes<7>>,
                                          Multi<Pos4, Bytes<7>>>;
TYPED_TEST_SUITE(SkewMultiCompareTest, MultiComparators);

TYPED_TEST(SkewMultiCompareTest, WorkedCases) {
    struct Case {
        Sampled a;
        Sampled b;
        int expected;
    };
    Case const cases[] = {
        {{1, 9, {0, 1, 2, 3, 0, 1, 2}}, {2, 12, {0, 1, 2, 3, 0, 1, 2}}, 0}, // long and equal: one name
        {{1, 7, {0, 1, 2, 3, 0, 1, 2}}, {1, 7, {0, 1, 2, 3, 0, 1, 2}}, 0},  // a long suffix with itself
        {{1, 9, {0, 1, 2, 3, 0, 1, 2}}, {2, 9, {0, 1, 2, 3, 0, 1, 3}}, -1}, // the last symbol decides
        {{1, 9, {0, 1, 2, 3, 0, 1, 3}}, {2, 9, {0, 1, 2, 3, 0, 1, 2}}, 1},
        {{3, 2, {0, 1}}, {1, 5, {0, 1, 2, 3, 3}}, -1}, // A C before A C G T T, in any entries
        {{1, 5, {0, 1, 2, 3, 3}}, {3, 2, {0, 1}}, 1},
        {{9, 3, {2, 2, 1}}, {5, 3, {2, 2, 1}}, -1}, // equal short suffixes: the higher entry first
        {{5, 3, {2, 2, 1}}, {9, 3, {2, 2, 1}}, 1},
        {{5, 3, {2, 2, 1}}, {5, 3, {2, 2, 1}}, 1}, // a short suffix with itself
        {{5, 3, {2, 2, 1}}, {9, 4, {2, 2, 1, 0}}, -1},
        {{9, 3, {2, 0, 1}}, {5, 2, {2, 1}}, -1}, // symbols before lengths
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(::testing::Message() << "entries " << c.a.entry << ", " << c.b.entry << "; lengths "
                                          << c.a.length << ", " << c.b.length);
        EXPECT_EQ(compareSampled<TypeParam>(c.a, c.b), c.expected);
    }
}

// The operands are passed in opposite orders to the two position types, so both signs are covered.
// Ordinals 3 and 4 differ at symbol 1, which decides before any length or entry number.
TEST(SkewMultiCompareAlphabetTest, DnaNAfterTAndHighBytesAfterAscii) {
    Sampled const withT{1, 8, {0, 3}};
    Sampled const withN{2, 8, {0, 4}};
    using Dna5Huge = Multi<Pos5, Dna5s<7>>;
    using Dna5Small = Multi<Pos4, Dna5s<7>>;
    using BytesHuge = Multi<Pos5, Bytes<7>>;
    using BytesSmall = Multi<Pos4, Bytes<7>>;
    EXPECT_EQ(compareSampled<Dna5Huge>(withN, withT), 1);
    EXPECT_EQ(compareSampled<Dna5Small>(withT, withN), -1);
    for (unsigned high : {0x80u, 0xFFu}) {
        Sampled const ascii{1, 3, {0x41, 0x7F}};
        Sampled const byte{2, 3, {0x41, high}};
        EXPECT_EQ(compareSampled<BytesHuge>(byte, ascii), 1) << high;
        EXPECT_EQ(compareSampled<BytesSmall>(ascii, byte), -1) << high;
    }
}

TEST(SkewNCompareTest, WorkedCases) {
    using Seven = Pair<unsigned, Words<7>, Pack>;
    using Three = Pair<unsigned, Words<3>, Pack>;
    kavel::_skew7NComp<Seven, int> const seven;
    kavel::_skew3NComp<Three, int> const three;
    // names is a by-value copy, so it can be padded in place; as in the sampled cases, the length
    // must keep the padding out of the comparison.
    auto s7 = [](unsigned length, Symbols names) {
        names.resize(7, 0);
        return Seven(length, makeTuple<Words<7>>(names));
    };
    auto s3 = [](unsigned length, Symbols names) {
        names.resize(3, 0);
        return Three(length, makeTuple<Words<3>>(names));
    };
    EXPECT_EQ(seven(s7(9, {1, 2, 3, 4, 5, 6, 7}), s7(20, {1, 2, 3, 4, 5, 6, 7})), 0);
    // The names differ only at the last place, 7 against 0x80000000, and a signed comparison would
    // turn the answer round.
    EXPECT_EQ(seven(s7(9, {1, 2, 3, 4, 5, 6, 7}), s7(20, {1, 2, 3, 4, 5, 6, 0x80000000})), -1);
    EXPECT_EQ(seven(s7(2, {0, 1}), s7(5, {0, 1, 2, 3, 3})), -1); // the shorter suffix first
    EXPECT_EQ(seven(s7(5, {0, 1, 2, 3, 3}), s7(2, {0, 1})), 1);
    EXPECT_EQ(seven(s7(4, {2, 2, 1, 7}), s7(4, {2, 2, 1, 7})), 1); // short with itself
    // A length of exactly 3 already counts as long for the modulus-3 comparator, so lengths 3 and
    // 8 tie.
    EXPECT_EQ(three(s3(3, {5, 0, 0xFFFFFFFF}), s3(8, {5, 0, 0xFFFFFFFF})), 0);
    EXPECT_EQ(three(s3(3, {5, 1, 0}), s3(8, {5, 0, 9})), 1);
    EXPECT_EQ(three(s3(2, {5, 1}), s3(2, {5, 1})), 1);
    // Both tuples are {5, 0, 0} after padding, so length 1 against 2 decides.
    EXPECT_EQ(three(s3(1, {5}), s3(2, {5, 0})), -1);
}

TEST(SkewExtendCompareTest, SymbolsUpToTheShiftThenTheFirstName) {
    using Record = Extended<Pos5, Bytes<6>>;
    // Position and the other two names are constant, leaving the symbols and the first name as the
    // only possible causes of a difference.
    auto record = [](Symbols symbols, unsigned name) {
        return Record(Pos5(1, 0), Names<3>{{name, 7, 7}}, makeTuple<Bytes<6>>(symbols));
    };
    kavel::_skew7ExtendComp<Record, 2, int> const shiftTwo;
    EXPECT_EQ(shiftTwo(record({1, 2, 0, 0, 0, 0}, 4), record({1, 2, 9, 9, 9, 9}, 4)), 1); // a tie, both ways
    EXPECT_EQ(shiftTwo(record({1, 2, 9, 9, 9, 9}, 4), record({1, 2, 0, 0, 0, 0}, 4)), 1);
    EXPECT_EQ(shiftTwo(record({1, 2, 9, 0, 0, 0}, 3), record({1, 2, 0, 0, 0, 0}, 4)), -1); // name after shift
    // At symbol 1, 3 > 2 settles the order although name 0 is smaller than name 4.
    EXPECT_EQ(shiftTwo(record({1, 3, 0, 0, 0, 0}, 0), record({1, 2, 0, 0, 0, 0}, 4)), 1);  // symbol 1 first

    using Modulus3 = Triple<unsigned, Names<2>, Names<2>, Pack>;
    kavel::_skew3ExtendComp<Modulus3, int> const modulus3;
    // a and b agree in symbol 0 and name 0 but differ in the second name and second symbol,
    // neither of which may count; hence 1 both ways.
    Modulus3 const a(0, Names<2>{{3, 1}}, Names<2>{{0x80000000, 0}});
    Modulus3 const b(1, Names<2>{{3, 0}}, Names<2>{{0x80000000, 5}});
    EXPECT_EQ(modulus3(a, b), 1); // equal symbol 0 and name 0
    EXPECT_EQ(modulus3(b, a), 1);
    Modulus3 const c(1, Names<2>{{4, 0}}, Names<2>{{0x80000000, 0}});
    EXPECT_EQ(modulus3(a, c), -1);
    // The smaller name 0 does not help d to the back or front: symbol 0 is compared first, and
    // unsigned 0x80000000 > 0x7FFFFFFF puts a after d.
    Modulus3 const d(1, Names<2>{{0, 0}}, Names<2>{{0x7FFFFFFF, 0}});
    EXPECT_EQ(modulus3(a, d), 1);
}

} // namespace
