// Hamming backtracking finder against brute force on random small indices, and its split into jobs.

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/find/find_hamming.h>

#include "find/finder_fixture.h"
#include "support/index_configs.h"

namespace {

using namespace kavel_test;
using kavel::HammingDistance_;

template <typename TConfig>
class HammingFinderTest : public ::testing::Test {};
TYPED_TEST_SUITE(HammingFinderTest, IndexConfigs);

// Every (text position, seed occurrence) whose prefixes differ in at most k places is reported once, at
// the node pair of the seed's length; k = 0 is the tool's exact seed search, larger k is supported too.
TYPED_TEST(HammingFinderTest, ReportsEveryMatchOnceAsBruteForce) {
    std::mt19937 rng(5103);
    for (int round = 0; round < 400; ++round) {
        unsigned const k = round % 3;
        SearchSetup<TypeParam> setup = randomSetup<TypeParam>(rng, 10);
        std::size_t const seedLength = setup.seedLength;
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << " k " << k << " seed length " << seedLength);

        bool restored = false;
        auto const recorder = setup.template searchAll<HammingDistance_>(k, restored);
        EXPECT_TRUE(restored);
        for (FinderReport const &r : recorder.reports) {
            EXPECT_TRUE(r.levelsAgree);
            EXPECT_EQ(r.textDepth, r.patternDepth);
            EXPECT_LE(r.score, k);
        }
        EXPECT_EQ(naive::hammingHits(setup.entries, setup.textPositions, setup.seedPositions, seedLength, k),
                  setup.hits(recorder.reports));
    }
}

// The split search followed by every job reports exactly what the semi-global search reports (see
// expectSplitEqualsSemiGlobal). The join splits at depth 2; deeper splits are checked too.
TYPED_TEST(HammingFinderTest, SplitThenJobsEqualsSemiGlobal) {
    std::mt19937 rng(5104);
    for (int round = 0; round < 300; ++round) {
        unsigned const k = round % 3;
        std::uint64_t const splitDepth = rng() % 3 == 0 ? 2 + rng() % 4 : 2;
        SearchSetup<TypeParam> setup = randomSetup<TypeParam>(rng, 10);
        SCOPED_TRACE(::testing::Message() << "round " << round << " k " << k << " seed length "
                                          << setup.seedLength << " split depth " << splitDepth);

        setup.template expectSplitEqualsSemiGlobal<HammingDistance_>(k, splitDepth);
    }
}

// A worked case: with k = 0 the search enumerates the text nodes equal to seed nodes. The seed AC (a whole
// entry, shorter than the limit 3) is right-terminal above the limit: it is reported and the search goes on
// below it to ACG; the split search stops there and its job, limited by 3 again, reports both.
TYPED_TEST(HammingFinderTest, SeedEndingAboveTheLimitIsReportedAndExtended) {
    // Entries ACGT, AC, TACG (ordinals A 0, C 1, G 2, T 3).
    naive::Text entries = {{0, 1, 2, 3}, {0, 1}, {3, 0, 1, 2}};
    SearchSetup<TypeParam> setup(std::move(entries), {{1, 0}, {0, 0}}, 3);

    bool restored = false;
    auto const whole = setup.template searchAll<HammingDistance_>(0, restored);
    std::vector<naive::SeedHit> const expected = {{{0, 0}, {0, 0}, 3},
                                                  {{0, 0}, {1, 0}, 2},
                                                  {{1, 0}, {1, 0}, 2},
                                                  {{2, 1}, {0, 0}, 3},
                                                  {{2, 1}, {1, 0}, 2}};
    EXPECT_EQ(expected, setup.hits(whole.reports));

    auto split = setup.template split<HammingDistance_>(0, 2, restored);
    ASSERT_EQ(1u, length(split.extJobs)); // text AC with seed AC, the first right-terminal seed node
    EXPECT_EQ(2u, _top(split.extJobs[0].patternStack).node.depth);
    EXPECT_EQ(0u, runJobs(split, split.extJobs));
    EXPECT_EQ(expected, setup.hits(split.reports));
}

} // namespace
