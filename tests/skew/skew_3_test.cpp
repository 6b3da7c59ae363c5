// The modulus-3 level against a plain sort of the suffixes: the worked cases, every short sequence over
// small alphabets, and long random, periodic and single-symbol sequences that recurse over several
// levels, in memory and with every pool in file mode.

#include <kavel/skew/skew_3.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "skew/level_input.h"
#include "support/naive_suffix.h"

namespace {

using level_input::isSuffixArrayOf;
using level_input::Sequence;
using level_input::suffixArrayBy;
using naive::Symbols;

using level_input::EVERY_POOL_IN_FILES;
using level_input::PAGES_OF_64;

// Feeds s through the shared input helper with the modulus-3 level and returns the start positions
// it yields. Pool parameters are global, so a guard alive in the caller decides whether the pools
// go to files.
std::vector<unsigned> skew3(Symbols const &s) {
    return suffixArrayBy<kavel::Skew3>(s);
}

TEST(Skew3, WorkedCases) {
    struct Case {
        char const *label;
        Symbols text;
        // Start positions in ascending suffix order, a prefix before the longer suffix: 1 2 0 2
        // sorts as 0 2, 1 2 0 2, 2, 2 0 2, hence 2, 0, 3, 1.
        std::vector<unsigned> expected;
    } const cases[] = {
        {"empty", {}, {}},
        {"one name", {5}, {0}},
        {"two equal names: the shorter suffix first", {2, 2}, {1, 0}},
        {"two names ascending", {1, 2}, {0, 1}},
        {"recursion, n mod 3 = 1", {3, 1, 3, 1, 3, 1, 2}, {5, 3, 1, 6, 4, 2, 0}},
        {"equal zeros", {0, 0, 0, 0, 0, 0}, {5, 4, 3, 2, 1, 0}},
        {"residue 0 starting with the last symbol", {1, 0, 1}, {1, 2, 0}},
        {"residue 0 with second symbol 0 against length 1", {1, 2, 0, 2}, {2, 0, 3, 1}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.label);
        // Tests the oracle on the same table, as the other tests here rely on it alone.
        EXPECT_EQ(naive::suffixArray(c.text), c.expected) << "the table itself";
        EXPECT_EQ(skew3(c.text), c.expected);
        // Declared after the first run, which thus keeps the default parameters; it ends with the
        // iteration.
        ScopedPoolParameters const files(EVERY_POOL_IN_FILES);
        EXPECT_EQ(skew3(c.text), c.expected) << "every pool in file mode";
    }
}

TEST(Skew3, LongSequences) {
    for (Sequence const &s : level_input::hardSequences(100000, 30000, 3)) {
        SCOPED_TRACE(s.label);
        EXPECT_TRUE(isSuffixArrayOf(s, skew3(s.text)));
    }
}

TEST(Skew3, PoolsInFileMode) {
    {
        // The block ends this guard before the next one sets its own parameters.
        ScopedPoolParameters const files(PAGES_OF_64);
        for (Sequence const &s : level_input::hardSequences(3001, 3001, 5)) {
            SCOPED_TRACE(s.label);
            EXPECT_TRUE(isSuffixArrayOf(s, skew3(s.text)));
        }
    }
    ScopedPoolParameters const files(EVERY_POOL_IN_FILES);
    std::mt19937 rng(11);
    for (unsigned n = 0; n <= 60; ++n) {
        // The largest symbol is n % 4: length 8 gives only zeros, length 7 draws from 0 to 3.
        Symbols const s = level_input::randomSymbols(rng, n, n % 4);
        EXPECT_EQ(skew3(s), naive::suffixArray(s)) << ::testing::PrintToString(s);
    }
}

class Skew3AlphabetTest : public ::testing::TestWithParam<unsigned> {};
INSTANTIATE_TEST_SUITE_P(Sigma, Skew3AlphabetTest, ::testing::Values(1u, 2u, 3u, 4u));

// Sanitizer builds stop earlier for larger alphabets: at 8 symbols for sigma 3 and 6 for sigma 4,
// as 4^7 = 16384 exceeds 10,000.
TEST_P(Skew3AlphabetTest, EverySequenceUpToTenSymbols) {
    level_input::everySequence(GetParam(), [](Symbols const &s) {
        // A failed ASSERT_EQ leaves only the lambda, so the enumeration goes on.
        ASSERT_EQ(skew3(s), naive::suffixArray(s)) << ::testing::PrintToString(s);
    });
}

} // namespace
