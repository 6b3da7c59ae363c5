#include "thread_team.h"

#include <gtest/gtest.h>

#include <omp.h>
#include <sched.h>

#include <cstring>
#include <vector>

namespace {

// Starting the team moves its threads but pins none of them: afterwards every thread may run on every
// processor the process may run on, as before.
TEST(ThreadTeam, StartLeavesEveryThreadItsWholeAffinity) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int const before = omp_get_max_threads();
    omp_set_num_threads(6); // more threads than the processors of a small machine: they wrap around
    startThreadTeam();
    std::vector<cpu_set_t> masks(6);
    std::vector<int> got(6, -1);
#pragma omp parallel
    {
        int const thread = omp_get_thread_num();
        CPU_ZERO(&masks[static_cast<std::size_t>(thread)]);
        got[static_cast<std::size_t>(thread)] =
            ::sched_getaffinity(0, sizeof(cpu_set_t), &masks[static_cast<std::size_t>(thread)]);
    }
    omp_set_num_threads(before);
    for (std::size_t thread = 0; thread < masks.size(); ++thread) {
        ASSERT_EQ(got[thread], 0) << thread;
        EXPECT_TRUE(CPU_EQUAL(&masks[thread], &allowed)) << "thread " << thread << " stayed pinned";
    }
}

} // namespace
