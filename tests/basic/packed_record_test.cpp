/*
 * Checks how packed pairs, triples and tuples lie in memory and that their fields survive being
 * written and read back. Records are built through constructors or the free accessors, then their
 * raw bytes are copied out and compared with numbers worked out by hand. The layout matters
 * because bit-packed tuples are compared by their words alone, which only works while the first
 * symbol sits in the highest used bits and unused bits stay zero. A randomised check at the end
 * compares that word order with the order of the symbols.
 */
#include <kavel/basic/packed_record.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kavel::BitPacked;
using kavel::Dna5;
using kavel::Pack;
using kavel::Pair;
using kavel::Triple;
using kavel::Tuple;
using Pos4 = kavel::packed_record_::Pos4;
using Pos5 = kavel::packed_record_::Pos5;

template <typename TWord, typename TRecord>
TWord wordOf(TRecord const &record) {
    // With unequal sizes the copy below would read past the record or miss part of it.
    static_assert(sizeof(TWord) == sizeof(TRecord));
    TWord word;
    std::memcpy(&word, &record, sizeof word);
    return word;
}

// The extra element is the literal's terminating zero, so SIZE has to be given explicitly and a
// literal of another length does not compile.
template <unsigned SIZE>
Tuple<Dna5, SIZE, BitPacked<>> dna5Tuple(char const (&letters)[SIZE + 1]) {
    Tuple<Dna5, SIZE, BitPacked<>> tuple;
    for (unsigned i = 0; i < SIZE; ++i)
        assignValue(tuple, i, kavel::translateToDna5(letters[i]));
    return tuple;
}

// The entry takes the upper 24 bits and the offset the lower 8, so entry 5 with offset 7 is 5 *
// 256 + 7 = 1287. Comparing words therefore orders by entry first, then by offset.
TEST(PackedRecordTest, BitPackedEntryWordLayout) {
    struct Case {
        unsigned entry;
        unsigned char offset;
        std::uint32_t word;
    };
    Case const cases[] = {
        {0, 0, 0},
        {5, 7, 1287},
        {0xFFFFFF, 255, 0xFFFFFFFF},
        {0x1000003, 9, 3 * 256 + 9}, // entry numbers keep their low 24 bits
    };
    for (Case const &c : cases) {
        Pos4 const pos(c.entry, c.offset);
        EXPECT_EQ(wordOf<std::uint32_t>(pos), c.word) << c.entry << ", " << unsigned(c.offset);
        EXPECT_EQ(getFirst(pos), c.entry & 0xFFFFFF);
        EXPECT_EQ(getSecond(pos), c.offset);
    }
}

TEST(PackedRecordTest, BitPackedHalfWordLayout) {
    using Half = Pair<std::uint16_t, std::uint16_t, BitPacked<4, 12>>;
    // 0x1B is cut to 4 bits, 0xB, and 0xF123 to 12 bits, 0x123; the first field goes on top,
    // giving 0xB123.
    Half const pos(0x1B, 0xF123); // each field keeps its low bits
    EXPECT_EQ(wordOf<std::uint16_t>(pos), 0xB123);
    EXPECT_EQ(getFirst(pos), 0xB);
    EXPECT_EQ(getSecond(pos), 0x123);
}

TEST(PackedRecordTest, BytePackedEntryLayout) {
    Pos5 const pos(0x01020304, 7);
    unsigned char bytes[5];
    std::memcpy(bytes, &pos, 5);
    unsigned entry;
    // Copying the four bytes back into an unsigned keeps the check independent of the machine's
    // byte order.
    std::memcpy(&entry, bytes, 4);
    EXPECT_EQ(entry, 0x01020304u);
    EXPECT_EQ(bytes[4], 7);

    Pos5 const array[3] = {Pos5(1, 2), Pos5(3, 4), Pos5(5, 6)};
    // Two elements of 5 bytes each lie in between; padding to the alignment of unsigned would make
    // the distance 16.
    EXPECT_EQ(reinterpret_cast<unsigned char const *>(&array[2]) -
                  reinterpret_cast<unsigned char const *>(array),
              10);
    EXPECT_EQ(getFirst(array[2]), 5u);
    EXPECT_EQ(getSecond(array[1]), 4);
}

TEST(PackedRecordTest, NestedFieldsFollowWithoutGaps) {
    using Extended = Triple<Pos5, Tuple<unsigned, 3>, Tuple<Dna5, 6, BitPacked<>>, Pack>;
    // The second field starts right after the 5 bytes of Pos5, and three unsigned values of 4
    // bytes bring the third to 5 + 12 = 17.
    static_assert(offsetof(Extended, second) == 5 && offsetof(Extended, third) == 17);
    using Sampled = Pair<Pos4, Tuple<unsigned char, 7, Pack>, Pack>;
    static_assert(offsetof(Sampled, second) == 4 && alignof(Sampled) == 1);

    // Unaligned elements of an array of records read and write like aligned ones.
    std::vector<Extended> records(3);
    Tuple<unsigned, 3> names{{10, 20, 30}};
    records[1].second = names;
    records[1].first.first = 42;
    // Fields are read by copy: no reference may bind to an unaligned field.
    Tuple<unsigned, 3> const read = records[1].second;
    auto const word = records[1].third.word;
    EXPECT_EQ(getValue(read, 2), 30u);
    EXPECT_EQ(getFirst(records[1].first), 42u);
    // The third field was never assigned, so a zero here also shows that writing its neighbour did
    // not spill over.
    EXPECT_EQ(word, 0);
}

template <typename TRecord>
bool defaultConstructsToZero() {
    alignas(8) unsigned char memory[sizeof(TRecord)];
    // A non-zero fill makes sure that zeros found later come from the constructor. The scan covers
    // the whole object, so padding left unwritten would fail it too.
    std::memset(memory, 0xAB, sizeof memory);
    // Adding parentheses would ask for value-initialisation, which can zero a record whose own
    // constructor does not.
    TRecord *record = new (memory) TRecord; // default-initialised, as a resized sequence does
    bool const zero = std::all_of(memory, memory + sizeof memory, [](unsigned char b) { return b == 0; });
    record->~TRecord();
    return zero;
}

TEST(PackedRecordTest, DefaultConstructedRecordsAreZero) {
    EXPECT_TRUE(defaultConstructsToZero<Pos4>());
    EXPECT_TRUE(defaultConstructsToZero<Pos5>());
    EXPECT_TRUE((defaultConstructsToZero<Tuple<Dna5, 7, BitPacked<>>>()));
    EXPECT_TRUE(
        (defaultConstructsToZero<Triple<Pos4, Tuple<unsigned, 3>, Tuple<unsigned char, 5, Pack>, Pack>>()));
}

TEST(PackedRecordTest, SettingOneFieldKeepsTheOther) {
    Pos4 pos(5, 7);
    setFirst(pos, 0xABCDEFu);
    EXPECT_EQ(getSecond(pos), 7);
    setSecond(pos, 200);
    EXPECT_EQ(getFirst(pos), 0xABCDEFu);
    // 200 is 0xC8, which lands below the 24 bits of 0xABCDEF.
    EXPECT_EQ(wordOf<std::uint32_t>(pos), 0xABCDEFC8u);

    Pos5 wide(5, 7);
    // This value needs 31 bits, more than the 24 that Pos4 gives its first field.
    setFirst(wide, 1u << 30);
    setSecond(wide, 9);
    EXPECT_EQ(getFirst(wide), 1u << 30);
    EXPECT_EQ(getSecond(wide), 9);
}

// The field maxima are the expected ones, and a record holding both gives them back unchanged.
template <typename TPair>
void expectFieldMaxima(char const *label, std::uint64_t first, std::uint64_t second) {
    SCOPED_TRACE(label);
    using Max = kavel::PairFieldMax_<TPair>;
    EXPECT_EQ(Max::FIRST, first);
    EXPECT_EQ(Max::SECOND, second);
    using T1 = decltype(getFirst(std::declval<TPair>()));
    using T2 = decltype(getSecond(std::declval<TPair>()));
    // The casts go to the types the accessors return, as the maxima may be held in a wider type.
    TPair const pair(static_cast<T1>(Max::FIRST), static_cast<T2>(Max::SECOND));
    EXPECT_EQ(getFirst(pair), Max::FIRST);
    EXPECT_EQ(getSecond(pair), Max::SECOND);
}

TEST(PackedRecordTest, FieldMaximaOfEachLayout) {
    expectFieldMaxima<Pos4>("bit fields", 0xFFFFFF, 255);
    expectFieldMaxima<Pos5>("byte fields", 0xFFFFFFFF, 255);
    expectFieldMaxima<Pair<std::uint16_t, std::uint16_t, BitPacked<4, 12>>>("16-bit word", 15, 4095);
    // The smaller of type and bit width decides: unsigned char stops at 255 despite its 24 bits,
    // and unsigned stops at 255 because it has only 8.
    expectFieldMaxima<Pair<unsigned char, unsigned, BitPacked<24, 8>>>("type narrower than its bits", 255,
                                                                       255);
}

// Each symbol takes three bits, one octal digit, with the first symbol highest. A, C, G, T, N
// count 0 to 4, so ACGTNAC is octal 0123401 = 42753, and a leading C alone is 8^6 = 262144.
TEST(PackedRecordTest, BitPackedDna5TupleValues) {
    auto const acgtnac = dna5Tuple<7>("ACGTNAC");
    auto const caaaaaa = dna5Tuple<7>("CAAAAAA");
    EXPECT_EQ(acgtnac.word, 42753u);
    EXPECT_EQ(caaaaaa.word, 262144u);
    EXPECT_LT(acgtnac.word, caaaaaa.word);
    EXPECT_EQ(wordOf<std::uint32_t>(acgtnac), 42753u);
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(getValue(acgtnac, i), kavel::translateToDna5("ACGTNAC"[i]));

    // Five symbols fill 15 bits of a 16-bit word; the top bit stays 0.
    auto const nnnnn = dna5Tuple<5>("NNNNN");
    static_assert(sizeof(nnnnn.word) == 2);
    EXPECT_EQ(nnnnn.word, 044444);
    EXPECT_EQ(nnnnn.word & 0x8000, 0);

    auto tuple = dna5Tuple<4>("TTTT");
    // Assigning must clear the old digit before setting the new one: 03333 becomes 03033, while
    // merely or-ing in a 0 would change nothing.
    assignValue(tuple, 1, Dna5(0));
    EXPECT_EQ(tuple.word, 03033);
}

TEST(PackedRecordTest, BytePackedTupleKeepsIndexOrder) {
    Tuple<unsigned char, 7, Pack> tuple;
    for (unsigned i = 0; i < 7; ++i)
        assignValue(tuple, i, static_cast<unsigned char>(0xF0 + i));
    unsigned char bytes[7];
    std::memcpy(bytes, &tuple, 7);
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(bytes[i], 0xF0 + i);
    EXPECT_EQ(getValue(tuple, 6), 0xF6);
}

// Property: random tuples order by their words exactly as their symbol sequences order.
template <unsigned SIZE>
void checkWordOrderAgainstSymbols(std::mt19937 &random) {
    std::uniform_int_distribution<int> symbol(0, 4);
    // Each drawn symbol goes into both the plain vector and the tuple, so the two describe the
    // same sequence.
    auto make = [&](std::vector<int> &symbols) {
        Tuple<Dna5, SIZE, BitPacked<>> tuple;
        symbols.resize(SIZE);
        for (unsigned i = 0; i < SIZE; ++i) {
            symbols[i] = symbol(random);
            assignValue(tuple, i, Dna5(static_cast<unsigned char>(symbols[i])));
        }
        return tuple;
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<int> left, right;
        auto const a = make(left);
        auto const b = make(right);
        ASSERT_EQ(a.word < b.word,
                  std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end()))
            << "size " << SIZE << ", round " << round;
        ASSERT_EQ(a.word == b.word, left == right);
        // Nothing may be set above the 3 * SIZE bits in use, or equal sequences could get unequal
        // words. The shift itself needs SIZE to be at most 10.
        ASSERT_LT(a.word, 1u << (3 * SIZE));
    }
}

TEST(PackedRecordTest, Dna5TupleWordsOrderLikeSymbols) {
    std::mt19937 random(2024); // fixed seed: failures reproduce
    // The sizes straddle a change of word width: five symbols need 15 bits and fit 16, six need
    // 18. All calls draw from one generator, so reordering them changes the tuples each size sees.
    checkWordOrderAgainstSymbols<4>(random);
    checkWordOrderAgainstSymbols<5>(random);
    checkWordOrderAgainstSymbols<6>(random);
    checkWordOrderAgainstSymbols<7>(random);
}

} // namespace
