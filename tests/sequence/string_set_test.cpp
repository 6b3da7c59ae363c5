/*
 * Checks StringSet, which stores its strings back to back in concat and marks their borders in
 * limits. String i covers the positions from limits[i] up to limits[i + 1], so "ACG", "", "T"
 * gives concat "ACGT" and limits 0, 3, 3, 4. Fixed cases cover appending, resizing, copying and
 * clearing, and a random run compares the set with a vector of strings after each step. The last
 * tests cover the width of the limits, which depends on the string type, and what happens when 32
 * bits are too few.
 */
#include <kavel/sequence/string_set.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

// Entry strings of this test take 32-bit limits, as the tool's entry strings do.
struct TestEntry_ {};
using EntrySpec = kavel::Alloc<kavel::Tag<TestEntry_>>;

// Has to be visible before the first StringSet of such strings is instantiated, or that set would
// be built with the default limit type.
template <typename TValue>
struct kavel::StringSetLimitValue<kavel::String<TValue, EntrySpec>> {
    using Type = unsigned;
};

namespace {

using kavel::String;
using CharSet = kavel::StringSet<String<char>>;
using ColumnSet = kavel::StringSet<String<unsigned char>>;

template <typename TSet>
std::vector<std::string> strings(TSet const &set) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < kavel::length(set); ++i)
        result.emplace_back(set[i].begin(), set[i].end());
    return result;
}

// Widens the entries to unsigned long, so that sets with 32-bit and 64-bit limits compare against
// the same kind of vector.
template <typename TSet>
std::vector<unsigned long> limits(TSet const &set) {
    return std::vector<unsigned long>(set.limits.begin(), set.limits.end());
}

// What holds between operations: the table has at least one entry, starts at 0, does not decrease
// and ends at the length of concat. The first check must be fatal, as the next line reads entry 0.
template <typename TSet>
void expectInvariants(TSet const &set) {
    ASSERT_GE(kavel::length(set.limits), 1u);
    EXPECT_EQ(set.limits[0], 0u);
    for (std::size_t i = 1; i < kavel::length(set.limits); ++i)
        ASSERT_LE(set.limits[i - 1], set.limits[i]);
    EXPECT_EQ(set.limits[kavel::length(set.limits) - 1], kavel::length(set.concat));
}

CharSet acgEmptyT() {
    CharSet set;
    kavel::appendValue(set, String<char>("ACG"));
    // An empty string in the middle repeats a limit, here the 3.
    kavel::appendValue(set, String<char>());
    kavel::appendValue(set, "T");
    return set;
}

// A set without strings already has the leading 0 in its limits, in a block of 32 entries, while
// concat has no block yet. The decltype does not evaluate set[0], so the set may be empty there.
TEST(StringSet, NewSet) {
    CharSet const set;
    EXPECT_EQ(kavel::length(set), 0u);
    EXPECT_EQ(limits(set), std::vector<unsigned long>{0});
    EXPECT_EQ(kavel::capacity(set.limits), 32u);
    EXPECT_EQ(set.concat.begin(), nullptr);
    static_assert(std::is_same_v<decltype(set[0]), kavel::Infix<String<char> const>>);
}

TEST(StringSet, AppendAndResize) {
    CharSet set = acgEmptyT();
    EXPECT_EQ(limits(set), (std::vector<unsigned long>{0, 3, 3, 4}));
    EXPECT_EQ(std::string(set.concat.begin(), set.concat.end()), "ACGT");
    EXPECT_EQ(strings(set), (std::vector<std::string>{"ACG", "", "T"}));

    char const *block = set.concat.begin();
    // Shortening cuts the tables at the end and keeps the block, so the address taken before must
    // still hold.
    EXPECT_EQ(kavel::resize(set, 1), 1u);
    EXPECT_EQ(limits(set), (std::vector<unsigned long>{0, 3}));
    EXPECT_EQ(strings(set), std::vector<std::string>{"ACG"});
    EXPECT_EQ(set.concat.begin(), block);

    // New strings are empty: each added limit repeats the last one, 3.
    kavel::resize(set, 4);
    EXPECT_EQ(limits(set), (std::vector<unsigned long>{0, 3, 3, 3, 3}));
    EXPECT_EQ(strings(set), (std::vector<std::string>{"ACG", "", "", ""}));
}

TEST(StringSet, CopyBackAndResize) {
    ColumnSet set;
    kavel::appendValue(set, String<unsigned char>("ACG"));
    // Appends a copy of the last string whose length differs by the given number: -1 makes "AC"
    // from "ACG".
    kavel::copyBackAndResize(set, -1);
    kavel::copyBackAndResize(set, +1);
    // The symbol gained by +1 is filled in here, which turns the new string into "ACX". The call
    // with 0 then duplicates it unchanged.
    set.concat[kavel::length(set.concat) - 1] = 'X';
    kavel::copyBackAndResize(set, 0);
    EXPECT_EQ(strings(set), (std::vector<std::string>{"ACG", "AC", "ACX", "ACX"}));
    expectInvariants(set);

    // Popping moves the ends only.
    unsigned char const *block = set.concat.begin();
    kavel::resize(set, 2);
    EXPECT_EQ(strings(set), (std::vector<std::string>{"ACG", "AC"}));
    EXPECT_EQ(set.concat.begin(), block);
}

// The finder's use: push and pop columns, with infixes of the set's own concatenation and of another set,
// against a vector of strings.
TEST(StringSet, RandomPushAndPopMatchAVectorOfStrings) {
    unsigned const seed = 77;
    std::mt19937 rng(seed);
    ColumnSet set;
    ColumnSet other;
    // One string of 36 symbols, so the border positions used below run from 0 to 36.
    kavel::appendValue(other, "0123456789abcdefghijklmnopqrstuvwxyz");
    std::vector<std::string> oracle;
    for (int step = 0; step < 4000; ++step) {
        std::size_t const count = oracle.size();
        // The other operations need a last string or something to pop, so an empty set gets a push
        // from the other set.
        unsigned const op = count == 0 ? 0 : rng() % 6;
        if (op == 0) { // an infix of the other set, through a read-only host
            ColumnSet const &source = other;
            // b lies in 0..36 and e in b..36, so empty infixes occur too.
            std::size_t const b = rng() % 37, e = b + rng() % (37 - b);
            kavel::appendValue(set, kavel::infix(source.concat, b, e));
            oracle.push_back(std::string(source.concat.begin() + b, source.concat.begin() + e));
        } else if (op == 1) { // an infix of its own concatenation, possibly spanning strings
            std::size_t const total = kavel::length(set.concat);
            std::size_t const b = rng() % (total + 1), e = b + rng() % (total - b + 1);
            // Copied before the append, which may move the block that the infix points into.
            std::string const symbols(set.concat.begin() + b, set.concat.begin() + e);
            // Both the mutable and the read-only infix type can refer to the target's own storage,
            // and both must give the same result.
            if (rng() % 2 == 0)
                kavel::appendValue(set, kavel::infix(set.concat, b, e));
            else
                kavel::appendValue(set, kavel::infix(static_cast<ColumnSet const &>(set).concat, b, e));
            oracle.push_back(symbols);
        } else if (op == 2) {
            kavel::copyBackAndResize(set, +1);
            set.concat[kavel::length(set.concat) - 1] = static_cast<unsigned char>('a' + rng() % 26);
            // The oracle takes the new symbol from the set, so it has to be written there first.
            oracle.push_back(oracle.back() + char(set.concat[kavel::length(set.concat) - 1]));
        } else if (op == 3 && !oracle.back().empty()) {
            // An empty last string cannot lose a symbol; that case goes to the pop branch below.
            kavel::copyBackAndResize(set, -1);
            oracle.push_back(oracle.back().substr(0, oracle.back().size() - 1));
        } else {
            // n lies in 0..count, so this may keep all strings or drop them all. The block must
            // stay in place either way.
            std::size_t const n = rng() % (count + 1);
            unsigned char const *block = set.concat.begin();
            kavel::resize(set, n);
            oracle.resize(n);
            ASSERT_EQ(set.concat.begin(), block);
        }
        ASSERT_EQ(strings(set), oracle) << "seed " << seed << ", step " << step;
        expectInvariants(set);
    }
}

TEST(StringSet, CopyAssignAndClear) {
    CharSet set;
    // 40 strings of 0 to 4 symbols need 41 limits. The table starts with room for 32 and grows at
    // the 33rd entry to 33 + 16 = 49.
    for (int i = 0; i < 40; ++i)
        kavel::appendValue(set, std::string(i % 5, 'a'));
    CharSet const copy(set);
    EXPECT_EQ(strings(copy), strings(set));
    EXPECT_EQ(kavel::capacity(copy.limits), 49u); // generous for 41 entries is 61, the source has 49
    EXPECT_NE(copy.concat.begin(), set.concat.begin());

    CharSet target = acgEmptyT();
    target = copy;
    EXPECT_EQ(strings(target), strings(set));

    char const *block = set.concat.begin();
    // Clearing keeps both blocks and puts back the single 0, which the append below relies on as
    // the start of its string.
    kavel::clear(set);
    EXPECT_EQ(kavel::length(set), 0u);
    EXPECT_EQ(limits(set), std::vector<unsigned long>{0});
    EXPECT_EQ(kavel::capacity(set.limits), 49u);
    EXPECT_EQ(set.concat.begin(), block);
    kavel::appendValue(set, "xy");
    EXPECT_EQ(strings(set), std::vector<std::string>{"xy"});
}

TEST(StringSet, EntryStringsHave32BitLimitsAndTranslate) {
    using DnaSet = kavel::StringSet<String<kavel::Dna5, EntrySpec>>;
    static_assert(sizeof(DnaSet().limits[0]) == 4);
    static_assert(sizeof(kavel::StringSet<String<char, EntrySpec>>().limits[0]) == 4);
    static_assert(sizeof(CharSet().limits[0]) == 8);
    static_assert(sizeof(ColumnSet().limits[0]) == 8);

    DnaSet set;
    // Case does not matter, U counts as T (3), and a symbol outside the alphabet such as x becomes
    // 4.
    kavel::appendValue(set, String<char>("gaUc"));
    kavel::appendValue(set, String<char>("x"));
    std::vector<unsigned> ordinals;
    for (kavel::Dna5 symbol : set.concat)
        ordinals.push_back(kavel::ordValue(symbol));
    EXPECT_EQ(ordinals, (std::vector<unsigned>{2, 0, 3, 1, 4}));
    EXPECT_EQ(limits(set), (std::vector<unsigned long>{0, 4, 5}));
}

// The DeathTest suffix makes googletest run this suite ahead of the ordinary ones.
TEST(StringSetDeathTest, ThirtyTwoBitLimitsRefuseToWrap) {
    using Set = kavel::StringSet<String<char, EntrySpec>>;
    Set set;
    // These 3 symbols and the 2^32 - 3 of the infix add up to 2^32 = 4294967296, one more than a
    // 32-bit limit can hold.
    kavel::appendValue(set, "abc");
    String<char> host = "x";
    // The check comes before anything is read, so a fake infix of 2^32 - 3 symbols is enough.
    EXPECT_DEATH(
        kavel::appendValue(set, kavel::infix(host, 0, (1ul << 32) - 3)),
        "sequence/string_set:[0-9]+ Assertion failed : .*32-bit limits cannot hold 4294967296 symbols");
}

} // namespace
