// The modulus-7 level on one sequence against a plain sort of the suffixes, through each of its three
// ways to rank the sampled suffixes: unique names, the in-memory sort, and the modulus-3 level (the
// in-memory limit lowered to 0), in memory and with every pool in file mode.

#include <kavel/skew/skew_7.h>

#include <gtest/gtest.h>

#include <vector>

#include "skew/level_input.h"
#include "support/naive_suffix.h"

namespace {

using level_input::suffixArrayBy;
using naive::Symbols;

// Sets the in-memory limit of the modulus-7 level for one case.
class ScopedLssLimit {
public:
    explicit ScopedLssLimit(unsigned limit) : saved_(kavel::skew7LssLimit) { kavel::skew7LssLimit = limit; }
    ~ScopedLssLimit() { kavel::skew7LssLimit = saved_; }

private:
    unsigned saved_;
};

std::vector<unsigned> skew7(Symbols const &s) {
    return suffixArrayBy<kavel::Skew7>(s);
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
