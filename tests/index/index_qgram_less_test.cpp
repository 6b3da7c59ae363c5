// The bounded suffix comparators: agreement with an independent sort key, strict weak order on random
// triples, and the worked cases.

#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/index/index_qgram_less.h>

#include "support/index_configs.h"
#include "support/naive_suffix.h"

namespace {

using namespace kavel_test;

// Checks what the comparators answer on short texts, without sorting anything with them. The
// random test draws triples of positions and compares each answer with BoundedKey, which cuts its
// window from the naive text and so shares no code with the comparators. The fixed cases then pin
// single rules, and a last test covers the order of bytes above 0x7F.
template <typename TConfig>
class QGramLessTest : public ::testing::Test {};
TYPED_TEST_SUITE(QGramLessTest, IndexConfigs);

// The order the comparators must give, as a key: the symbols [o, min(L, o + D)) first, a proper prefix
// first; then, among suffixes whose window reaches the bound, entry number and offset; among the others,
// the suffix length (they differ only when they end before o).
struct BoundedKey {
    naive::Symbols window;
    bool reachesBound;
    std::tuple<unsigned, unsigned> position;
    std::size_t length;

    // The max matters when the suffix ends before the offset. With length 1, offset 3 and depth 0
    // it gives 3 >= 3, so the bound counts as reached and the position decides; with depth 2 it
    // gives 3 >= 5, so it does not.
    BoundedKey(naive::Text const &text, naive::Pos p, std::size_t depth, std::size_t offset)
        : reachesBound(std::max(text[p.entry].size() - p.offset, offset) >= offset + depth),
          position(p.entry, p.offset), length(text[p.entry].size() - p.offset) {
        naive::Symbols const s = naive::suffix(text, p);
        // A suffix that ends at or before the offset keeps an empty window; without this test the
        // iterator would run past its end.
        if (s.size() > offset)
            window = naive::prefix(naive::Symbols(s.begin() + offset, s.end()), depth);
    }

    friend bool operator<(BoundedKey const &a, BoundedKey const &b) {
        if (a.window != b.window)
            return a.window < b.window;
        // Equal windows have equal size, so both suffixes reach the bound or neither does, and
        // reading the flag of a alone is enough.
        return a.reachesBound ? a.position < b.position : a.length < b.length;
    }
};

TYPED_TEST(QGramLessTest, AgreesWithTheBoundedKeyAndIsAStrictWeakOrder) {
    using TSAValue = typename TypeParam::TSAValue;
    std::mt19937 rng(4711);
    for (int round = 0; round < 400; ++round) {
        naive::Text entries = naive::randomText(rng, TypeParam::alphabet(), 5, 8);
        // Guarantees at least one position, since the random entries may all be empty and pick
        // takes a remainder by the number of positions.
        entries.push_back({TypeParam::alphabet()[0]});
        auto const text = toText<typename TypeParam::TValue>(entries);
        std::vector<naive::Pos> const positions = naive::allPositions(entries);
        // Depths of 0 to 5 and offsets of 0 to 3 against entries of at most 8 symbols give windows
        // that are full, cut short by the entry's end, or empty.
        std::size_t const depth = rng() % 6;
        std::size_t const offset = rng() % 4;
        SCOPED_TRACE(::testing::Message() << "round " << round << " D " << depth << " o " << offset);
        kavel::QGramLessOffset_<TSAValue, typename TypeParam::TText const> less(text, depth, offset);
        kavel::QGramLess_<TSAValue, typename TypeParam::TText const> lessAtZero(text, depth);
        kavel::QGramLessOffset_<TSAValue, typename TypeParam::TText const> offsetZero(text, depth, 0);

        auto entry = [](naive::Pos p) { return TSAValue(p.entry, static_cast<unsigned char>(p.offset)); };
        auto pick = [&] { return positions[rng() % positions.size()]; };
        for (int t = 0; t < 50; ++t) {
            naive::Pos const a = pick(), b = pick(), c = pick();
            bool const ab = less(entry(a), entry(b));
            bool const ba = less(entry(b), entry(a));
            bool const bc = less(entry(b), entry(c));
            bool const cb = less(entry(c), entry(b));
            bool const ac = less(entry(a), entry(c));
            bool const ca = less(entry(c), entry(a));
            ASSERT_EQ(BoundedKey(entries, a, depth, offset) < BoundedKey(entries, b, depth, offset), ab);
            ASSERT_FALSE(less(entry(a), entry(a)));
            ASSERT_FALSE(ab && ba);
            // Transitivity binds only when both premises hold, so triples that fail them pass
            // unchecked; the 50 draws per round make up for that.
            if (ab && bc) {
                ASSERT_TRUE(ac);
            }
            if (!ab && !ba && !bc && !cb) {
                ASSERT_TRUE(!ac && !ca); // equivalence is transitive
            }
            ASSERT_EQ(offsetZero(entry(a), entry(b)), lessAtZero(entry(a), entry(b)));
        }
    }
}

// Both directions are stated because a single false cannot tell "b first" from "equivalent";
// equivalent pairs have both flags false.
struct LessCase {
    char const *what;
    naive::Pos a;
    naive::Pos b;
    std::uint64_t depth;
    std::uint64_t offset;
    bool aBeforeB;
    bool bBeforeA;
};

// In the first case both windows are ACG and full at depth 3, so entry 2 precedes entry 5. At
// depth 4 ACG falls short of the bound and goes first as a prefix of ACGT. With offset 1, T leaves
// an empty window and GT leaves T, so T goes first although it is the larger symbol.
TEST(QGramLess, WorkedCases) {
    // 0 ACGT, 1 ACGT, 2 ACGT, 3 ACACA, 4 T, 5 ACG
    naive::Text const entries = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 0, 1, 0}, {3}, {0, 1, 2}};
    std::vector<LessCase> const cases = {
        {"bound reached by the shorter: the lower entry first", {2, 0}, {5, 0}, 3, 0, true, false},
        {"bound not reached: the shorter first", {5, 0}, {2, 0}, 4, 0, true, false},
        {"one entry, bound reached: the smaller offset first", {3, 0}, {3, 2}, 2, 0, true, false},
        {"equal entries at equal offsets are equivalent", {0, 1}, {1, 1}, 10, 0, false, false},
        {"equal entries, with an offset", {0, 1}, {1, 1}, 10, 1, false, false},
        {"D 0 sends every pair to the tie-break", {4, 0}, {3, 0}, 0, 0, false, true},
        {"symbols before the offset are skipped", {4, 0}, {0, 2}, 5, 1, true, false},
        {"the same position", {3, 1}, {3, 1}, 5, 0, false, false},
    };
    using Config = IndexConfig<kavel::Dna5, kavel::Tag<kavel::HugeDb_>>;
    auto const text = toText<kavel::Dna5>(entries);
    for (LessCase const &c : cases) {
        SCOPED_TRACE(c.what);
        kavel::QGramLessOffset_<Config::TSAValue, Config::TText const> less(text, c.depth, c.offset);
        Config::TSAValue const a(c.a.entry, static_cast<unsigned char>(c.a.offset));
        Config::TSAValue const b(c.b.entry, static_cast<unsigned char>(c.b.offset));
        EXPECT_EQ(c.aBeforeB, less(a, b));
        EXPECT_EQ(c.bBeforeA, less(b, a));
    }
}

// The first symbols are equal, so 0x80 against 0x7f decides. Read as signed char, 0x80 would be
// -128 and entry 0 would wrongly come first.
TEST(QGramLess, HighBytesAfterLowBytes) {
    using Config = IndexConfig<char, kavel::Tag<kavel::SmallDb_>>;
    auto const text = toText<char>({{0x41, 0x80}, {0x41, 0x7f}});
    kavel::QGramLess_<Config::TSAValue, Config::TText const> less(text, 10);
    EXPECT_TRUE(less(Config::TSAValue(1, 0), Config::TSAValue(0, 0)));
    EXPECT_FALSE(less(Config::TSAValue(0, 0), Config::TSAValue(1, 0)));
}

} // namespace
