// The modulus-7 level on one sequence against a plain sort of the suffixes, through each of its three
// ways to rank the sampled suffixes: unique names, the in-memory sort, and the modulus-3 level (the
// in-memory limit lowered to 0), in memory and with every pool in file mode.

#include <kavel/skew/skew_7.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "skew/level_input.h"
#include "support/naive_suffix.h"

namespace {

using level_input::EVERY_POOL_IN_FILES;
using level_input::isSuffixArrayOf;
using level_input::PAGES_OF_64;
using level_input::ScopedLssLimit;
using level_input::Sequence;
using level_input::suffixArrayBy;
using naive::Symbols;

std::vector<unsigned> skew7(Symbols const &s) {
    return suffixArrayBy<kavel::Skew7>(s);
}

// Whether two sampled suffixes (length mod 7 in {1, 2, 4}) share their first 7 symbols, so that the level
// has to rank its reduced string.
bool namesRepeat(Symbols const &s) {
    std::set<Symbols> windows;
    for (std::size_t length = 7; length <= s.size(); ++length)
        if (kavel::SkewCover_<7>::VALUE[length % 7] &&
            !windows.insert(Symbols(s.end() - length, s.end() - length + 7)).second)
            return true;
    return false;
}

// The sampled suffixes of a sequence of n symbols: the length of its reduced string.
unsigned sampledCount(std::size_t n) {
    return static_cast<unsigned>((n + 6) / 7 + (n + 5) / 7 + (n + 3) / 7);
}

TEST(Skew7, EdgeCases) {
    struct Case {
        char const *label;
        Symbols text;
    } const cases[] = {
        {"empty", {}},
        {"one symbol", {4}},
        {"three symbols: residue 3 and the sampled 2 and 1", {2, 0, 2}},
        {"seven equal symbols: all sampled lengths below 7", Symbols(7, 3)},
        {"eight symbols", {3, 1, 4, 1, 5, 9, 2, 6}},
        {"fifteen equal symbols", Symbols(15, 1)},
        {"ends in zeros", {2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0}},
        {"zeros inside", {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<unsigned> const expected = naive::suffixArray(c.text);
        EXPECT_EQ(skew7(c.text), expected);
        ScopedLssLimit const external(0);
        EXPECT_EQ(skew7(c.text), expected) << "through the modulus-3 level";
        ScopedPoolParameters const files(EVERY_POOL_IN_FILES);
        EXPECT_EQ(skew7(c.text), expected) << "every pool in file mode";
    }
}

// Each way of ranking the sampled suffixes, on sequences chosen for it, in memory and in file mode.
TEST(Skew7, UniqueNames) {
    std::mt19937 rng(17);
    ScopedLssLimit const external(0); // not taken all the same
    struct Case {
        std::size_t n;
        kavel::PoolParameters parameters;
    } const cases[] = {{100000, kavel::PoolParameters()}, {3001, PAGES_OF_64}};
    for (Case const &c : cases) {
        SCOPED_TRACE(c.n);
        Sequence const s{"random 32-bit names", level_input::randomSymbols(rng, c.n, ~0u), true};
        ASSERT_FALSE(namesRepeat(s.text));
        ScopedPoolParameters const pools(c.parameters);
        EXPECT_TRUE(isSuffixArrayOf(s, skew7(s.text)));
    }
}

struct Recursion {
    char const *label;
    unsigned limit;
};

class Skew7RecursionTest : public ::testing::TestWithParam<Recursion> {};
INSTANTIATE_TEST_SUITE_P(Branch, Skew7RecursionTest,
                         ::testing::Values(Recursion{"InMemorySort", kavel::skew7LssLimit},
                                           Recursion{"ModulusThreeLevel", 0}),
                         [](auto const &test) { return std::string(test.param.label); });

// The hard sequences whose sampled names repeat: all but the random ones over 256 symbols and more.
std::vector<Sequence> repeating(std::vector<Sequence> sequences) {
    std::size_t const all = sequences.size();
    sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                   [](Sequence const &s) { return !namesRepeat(s.text); }),
                    sequences.end());
    EXPECT_EQ(sequences.size(), all - 2);
    return sequences;
}

TEST_P(Skew7RecursionTest, HardSequences) {
    ScopedLssLimit const limit(GetParam().limit);
    for (Sequence const &s : repeating(level_input::hardSequences(100000, 30000, 3))) {
        SCOPED_TRACE(s.label);
        EXPECT_TRUE(isSuffixArrayOf(s, skew7(s.text)));
    }
}

TEST_P(Skew7RecursionTest, PoolsInFileMode) {
    ScopedLssLimit const limit(GetParam().limit);
    ScopedPoolParameters const files(PAGES_OF_64);
    for (Sequence const &s : repeating(level_input::hardSequences(3001, 3001, 5))) {
        SCOPED_TRACE(s.label);
        EXPECT_TRUE(isSuffixArrayOf(s, skew7(s.text)));
    }
}

// The reduced string of n names goes to the in-memory sort up to the limit and beyond it to the modulus-3
// level; both give the ranks of the plain sort.
TEST(Skew7, InMemoryLimitProbedAroundTheReducedLength) {
    Symbols const s = level_input::periodic({2, 1, 1, 2}, 1000, 600);
    ASSERT_TRUE(namesRepeat(s));
    unsigned const n = sampledCount(s.size());
    std::vector<unsigned> const expected = naive::suffixArray(s);
    for (unsigned limit : {n - 1, n, n + 1}) {
        ScopedLssLimit const probe(limit);
        EXPECT_EQ(skew7(s), expected) << "limit " << limit << ", " << n << " names";
    }
}

class Skew7AlphabetTest : public ::testing::TestWithParam<unsigned> {};
INSTANTIATE_TEST_SUITE_P(Sigma, Skew7AlphabetTest, ::testing::Values(1u, 2u, 3u, 4u));

TEST_P(Skew7AlphabetTest, EverySequenceUpToTenSymbolsInMemory) {
    level_input::everySequence(GetParam(), [](Symbols const &s) {
        ASSERT_EQ(skew7(s), naive::suffixArray(s)) << ::testing::PrintToString(s);
    });
}

TEST_P(Skew7AlphabetTest, EverySequenceUpToTenSymbolsExternal) {
    ScopedLssLimit const external(0);
    level_input::everySequence(GetParam(), [](Symbols const &s) {
        ASSERT_EQ(skew7(s), naive::suffixArray(s)) << ::testing::PrintToString(s);
    });
}

} // namespace
