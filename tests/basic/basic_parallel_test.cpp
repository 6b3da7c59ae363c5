// Team sizes from work: one thread a share, at least one, at most the run's count; and every region on
// the whole team while the shares are scaled to zero, as the tests run.

#include <gtest/gtest.h>
#include <omp.h>

#include "support/parallel_settings.h"

#include <kavel/basic/basic_parallel.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

using support::ShareScale;
using support::Threads;

// The team is the whole quotient of work by share, held between 1 and the run's count: 199 over
// 100 gives 1, 799 gives 7, and 1 << 30 stops at 8 or 3. A share of 0 gives the full count instead
// of dividing. The last case needs the bound applied before narrowing to int, since the quotient
// fills all 64 bits.
TEST(ThreadsFor, OneThreadAShareBetweenOneAndTheRunsCount) {
    struct Case {
        std::uint64_t work, share;
        int threads, expected;
    };
    Case const cases[] = {
        {0, 100, 8, 1},
        {99, 100, 8, 1},
        {100, 100, 8, 1},
        {199, 100, 8, 1},
        {200, 100, 8, 2},
        {799, 100, 8, 7},
        {800, 100, 8, 8},
        {1 << 30, 100, 8, 8},
        {1 << 30, 100, 3, 3},
        {5, 0, 8, 8},
        {~std::uint64_t(0), 1, 64, 64},
    };
    ShareScale const scale(1);
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.work << " work, share " << c.share << ", " << c.threads << " threads");
        // threadsFor takes no count as an argument; it follows this setting, which must stay in
        // scope for the call.
        Threads const threads(c.threads);
        EXPECT_EQ(c.expected, kavel::threadsFor(c.work, c.share));
    }
}

TEST(ThreadsFor, SharesScaledToZeroGiveTheWholeTeam) {
    ShareScale const scale(0);
    Threads const threads(5);
    // Unscaled, no work against a share of 1 << 20 would give one thread.
    EXPECT_EQ(5, kavel::threadsFor(0, 1 << 20));
    EXPECT_EQ(5, kavel::threadsFor(1, 1));
}

TEST(SortOnThreads, SortsLikeTheSequentialSortOnAnyTeam) {
    std::mt19937 rng(7);
    std::vector<std::uint32_t> values(20000);
    // Drawing 20000 values from 5000 possible ones guarantees duplicates; equal integers are
    // indistinguishable, so the sort need not be stable.
    for (std::uint32_t &v : values)
        v = static_cast<std::uint32_t>(rng() % 5000);
    std::vector<std::uint32_t> expected = values;
    std::sort(expected.begin(), expected.end(), std::greater<std::uint32_t>());
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        std::vector<std::uint32_t> sorted = values;
        kavel::sortOnThreads(sorted.begin(), sorted.end(), std::greater<std::uint32_t>(), threads);
        EXPECT_EQ(expected, sorted);
    }
}

} // namespace
