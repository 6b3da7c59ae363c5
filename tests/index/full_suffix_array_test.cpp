// The full suffix-array construction that fills an empty index: every position exactly once, in
// suffix-array order, whatever the array held before.

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/skew/skew_suffix_array.h>

#include "support/index_configs.h"
#include "support/naive_suffix.h"

namespace {

using namespace kavel_test;

// Builds suffix arrays of small random texts, once per index configuration, and holds each against
// the naive oracle in two steps: the suffix strings must come out sorted, and the positions behind
// them must form the complete set.
template <typename TConfig>
class FullSuffixArrayTest : public ::testing::Test {};
TYPED_TEST_SUITE(FullSuffixArrayTest, IndexConfigs);

TYPED_TEST(FullSuffixArrayTest, HoldsEveryPositionInSuffixOrder) {
    std::mt19937 rng(31337);
    for (int round = 0; round < 300; ++round) {
        naive::Text const entries = naive::randomText(rng, TypeParam::alphabet(), 8, 12);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        auto const text = toText<typename TypeParam::TValue>(entries);
        kavel::String<typename TypeParam::TSAValue> sa;
        kavel::resize(sa, rng() % 20, kavel::Exact()); // leftovers that the construction must ignore

        kavel::_createSuffixArrayPipelining(sa, text, kavel::Skew7());

        std::vector<naive::Pos> const all = naive::allPositions(entries);
        ASSERT_EQ(naive::sortedSuffixes(entries, all), suffixesAt(entries, sa, 0, kavel::length(sa)));
        // Equal suffixes have no fixed order, so the check above compares strings and would accept
        // one position standing twice in place of another with the same suffix. Comparing the
        // positions themselves, sorted by entry and then offset, rules that out.
        std::vector<naive::Pos> positions = toPositions(sa);
        std::sort(positions.begin(), positions.end(), [](naive::Pos a, naive::Pos b) {
            return std::tie(a.entry, a.offset) < std::tie(b.entry, b.offset);
        });
        EXPECT_EQ(all, positions);
    }
}

} // namespace
