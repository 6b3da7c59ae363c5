// Edit-distance backtracking finder against brute force on random small indices, its split into jobs,
// and the one documented gap of its stage machine.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/find/find_edit.h>

#include "find/finder_fixture.h"
#include "support/edit_distance.h"
#include "support/index_configs.h"

namespace {

using namespace kavel_test;
using kavel::LevenshteinDistance_;

template <typename TConfig>
class EditFinderTest : public ::testing::Test {};
TYPED_TEST_SUITE(EditFinderTest, IndexConfigs);

// Sound: every reported (text position, seed) lies within k errors, and within the reported last cell.
// Complete for seeds of length m <= k or m >= 2k: every text position with a prefix within k errors of
// the seed is reported with its shortest such prefix. (For k < m < 2k see the test below.)
TYPED_TEST(EditFinderTest, SoundAndCompleteAgainstBruteForce) {
    std::mt19937 rng(5104);
    for (int round = 0; round < 400; ++round) {
        unsigned const k = 1 + round % 4;
        SearchSetup<TypeParam> setup = randomSetup<TypeParam>(rng, 12);
        std::size_t const seedLength = setup.seedLength;
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << " k " << k << " seed length " << seedLength);

        bool restored = false;
        auto const recorder = setup.template searchAll<LevenshteinDistance_>(k, restored);
        EXPECT_TRUE(restored);
        for (FinderReport const &r : recorder.reports) {
            EXPECT_TRUE(r.levelsAgree);
            EXPECT_LE(r.score, k);
            // The text never strays more than k symbols from the seed.
            EXPECT_LE(r.textDepth, r.patternDepth + k);
            EXPECT_LE(r.patternDepth, r.textDepth + k);
            for (std::vector<unsigned> const &column : r.columns)
                EXPECT_LE(column.size(), 2u * k + 1);
        }

        std::vector<naive::SeedHit> const found = setup.hits(recorder.reports);
        for (naive::SeedHit const &hit : found) {
            std::string const seed = naive::asBytes(naive::seedAt(setup.entries, hit.seed, seedLength));
            std::string const text =
                naive::asBytes(naive::prefix(naive::suffix(setup.entries, hit.text), hit.depth));
            EXPECT_LE(support::editDistance(seed, text), k);
        }
        for (naive::SeedHit const &hit :
             naive::editHits(setup.entries, setup.textPositions, setup.seedPositions, seedLength, k)) {
            std::size_t const m = naive::seedAt(setup.entries, hit.seed, seedLength).size();
            if (m <= k || m >= 2 * k) {
                EXPECT_TRUE(std::binary_search(found.begin(), found.end(), hit))
                    << "missed text (" << hit.text.entry << ", " << hit.text.offset << ") seed ("
                    << hit.seed.entry << ", " << hit.seed.offset << ") depth " << hit.depth;
            }
        }
    }
}

// The split search followed by every job reports the same multiset as the semi-global search (see
// expectSplitEqualsSemiGlobal). The join splits at depth 2; deeper splits reach the band and the branches
// whose column minimum exceeds k, which get no job.
TYPED_TEST(EditFinderTest, SplitThenJobsEqualsSemiGlobal) {
    std::mt19937 rng(5105);
    for (int round = 0; round < 300; ++round) {
        unsigned const k = 1 + round % 4;
        std::uint64_t const splitDepth = rng() % 3 == 0 ? 2 + rng() % 4 : 2;
        SearchSetup<TypeParam> setup = randomSetup<TypeParam>(rng, 12);
        SCOPED_TRACE(::testing::Message() << "round " << round << " k " << k << " seed length "
                                          << setup.seedLength << " split depth " << splitDepth);

        setup.template expectSplitEqualsSemiGlobal<LevenshteinDistance_>(k, splitDepth);
    }
}

// Split jobs with k >= 2 start at the text root with the seed column [0, ..., d]; with k = 1 a seed node of
// depth 2 comes with a text node of depth 1 and a three-cell column.
TYPED_TEST(EditFinderTest, SplitJobShapes) {
    // Entries ACGTA and CAGT (A 0, C 1, G 2, T 3); seeds of length 4 at offset 0 of both.
    naive::Text entries = {{0, 1, 2, 3, 0}, {1, 0, 2, 3}};
    SearchSetup<TypeParam> setup(std::move(entries), {{0, 0}, {1, 0}}, 4);
    for (unsigned k = 1; k <= 3; ++k) {
        SCOPED_TRACE(::testing::Message() << "k " << k);
        bool restored = false;
        auto split = setup.template split<LevenshteinDistance_>(k, 2, restored);
        ASSERT_LT(0u, length(split.apxJobs));
        for (std::uint64_t i = 0; i < length(split.apxJobs); ++i) {
            auto const &job = split.apxJobs[i];
            std::uint64_t const d = _top(job.patternStack).node.depth;
            auto const &column = job.scores.concat;
            EXPECT_EQ(2u, d);
            if (k >= 2) {
                EXPECT_EQ(0u, _top(job.textStack).node.depth);
                EXPECT_EQ(std::vector<unsigned>({0, 1, 2}),
                          std::vector<unsigned>(begin(column), end(column)));
            } else {
                EXPECT_EQ(1u, _top(job.textStack).node.depth);
                EXPECT_EQ(3u, length(column));
                EXPECT_LE(*std::min_element(begin(column), end(column)), k);
            }
        }
    }
}

// Kept on purpose: for a seed of length m with k < m < 2k the stage machine reaches text depth 2m - k at
// most, not m + k. Here k = 2 and the seed ACG (m = 3): the text TTACG lies within 2 errors of it only as a
// whole (depth 5 = m + k), beyond depth 4, so position 0 of TTACG is not reported; the join still finds
// such pairs through its other seeds. The exact occurrence at offset 2 is reported.
TYPED_TEST(EditFinderTest, ShortSeedAboveKDoesNotReachDepthMPlusK) {
    naive::Text entries = {{3, 3, 0, 1, 2}, {0, 1, 2}}; // TTACG, ACG
    SearchSetup<TypeParam> setup(std::move(entries), {{1, 0}}, 3);
    ASSERT_EQ(std::vector<naive::SeedHit>({{{0, 0}, {1, 0}, 5}}),
              naive::editHits(setup.entries, {{0, 0}}, setup.seedPositions, 3, 2));

    bool restored = false;
    auto const recorder = setup.template searchAll<LevenshteinDistance_>(2, restored);
    std::vector<naive::SeedHit> const found = setup.hits(recorder.reports);
    auto const atText = [&](naive::Pos p) {
        return std::count_if(found.begin(), found.end(),
                             [&](naive::SeedHit const &h) { return h.text == p; });
    };
    EXPECT_EQ(0, atText({0, 0}));
    EXPECT_LT(0, atText({0, 2}));
}

} // namespace
