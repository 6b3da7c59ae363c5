#include "parallel_join.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// What the job order reads of a job: its budget and its seed node's slots.
struct FakeJob {
    unsigned char maxScore;
    struct {
        std::uint64_t rangeBegin, rangeEnd;
    } seed;
};

FakeJob job(unsigned char maxScore, std::uint64_t seeds) {
    return {maxScore, {1000, 1000 + seeds}};
}

} // namespace

// Larger budgets first, then more seeds; seed counts beyond what the order counts tie, and ties keep the
// split search's order.
TEST(ParallelJoinJobs, LongestFirstOrdersByBudgetThenSeedsKeepingTies) {
    kavel::String<FakeJob> jobs;
    for (FakeJob const &made : {job(1, 5), job(2, 1), job(1, 5), job(1, 7), job(2, 1), job(0, 100),
                                job(1, std::uint64_t(1) << 30), job(1, std::uint64_t(1) << 25)})
        appendValue(jobs, made);
    EXPECT_EQ(_longestFirst(jobs), (std::vector<std::uint32_t>{1, 4, 6, 7, 3, 0, 2, 5}));
}
