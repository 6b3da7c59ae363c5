#include "platform/thread_team.h"

#include <gtest/gtest.h>

#include <omp.h>
#include <sched.h>

#include <cstddef>
#include <vector>

namespace {

// Each thread's processors, in thread order, for as many threads as the runtime gave the team (fewer than
// asked for under a thread limit).
std::vector<cpu_set_t> teamAffinities(int threads) {
    std::vector<cpu_set_t> masks(static_cast<std::size_t>(threads));
    int got = 0;
#pragma omp parallel num_threads(threads)
    {
        cpu_set_t &mask = masks[static_cast<std::size_t>(omp_get_thread_num())];
        CPU_ZERO(&mask);
        if (::sched_getaffinity(0, sizeof mask, &mask) != 0)
            CPU_ZERO(&mask);
        if (omp_get_thread_num() == 0)
            got = omp_get_num_threads();
    }
    masks.resize(static_cast<std::size_t>(got));
    return masks;
}

// Gives each thread but the first the processors in `masks` (its own, or all that the process had).
void setTeamAffinities(std::vector<cpu_set_t> const &masks) {
#pragma omp parallel num_threads(static_cast <int>(masks.size()))
    if (omp_get_thread_num() != 0)
        ::sched_setaffinity(0, sizeof(cpu_set_t), &masks[static_cast<std::size_t>(omp_get_thread_num())]);
}

// Starting the team moves its threads but pins none of them: afterwards every thread may run on the
// processors it could run on before, also where those were not the first thread's.
TEST(ThreadTeam, StartLeavesEveryThreadItsAffinity) {
    int const threads = 6; // more than the processors of a small machine: they wrap around
    int const before = omp_get_max_threads();
    omp_set_num_threads(threads);
    std::vector<cpu_set_t> const original = teamAffinities(threads);
    std::vector<cpu_set_t> expected = original;
    // Every other thread loses one of its processors, where it has more than one.
    for (std::size_t thread = 1; thread < expected.size(); thread += 2)
        for (int p = 0; p < CPU_SETSIZE && CPU_COUNT(&expected[thread]) > 1; ++p)
            if (CPU_ISSET(p, &expected[thread])) {
                CPU_CLR(p, &expected[thread]);
                break;
            }
    setTeamAffinities(expected);
    expected = teamAffinities(threads);
    startThreadTeam();
    std::vector<cpu_set_t> const got = teamAffinities(threads);
    setTeamAffinities(original);
    omp_set_num_threads(before);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t thread = 0; thread < got.size(); ++thread) {
        EXPECT_NE(CPU_COUNT(&got[thread]), 0) << thread;
        EXPECT_TRUE(CPU_EQUAL(&got[thread], &expected[thread])) << "thread " << thread << " stayed pinned";
    }
}

} // namespace
