#ifndef JOIN_PLATFORM_SPIN_COUNT_H
#define JOIN_PLATFORM_SPIN_COUNT_H

// How long a thread of the run spins before it sleeps when it waits: at a region's end for the rest of the
// team, and between regions for the next one. Left to itself, the OpenMP runtime spins for 300,000
// pauses, milliseconds on current processors. On busy processors a spinning thread holds a processor that
// a late team member or another program needs, and a thread that never sleeps is woken no sooner than the
// busy programs beside it: each region then waits for the scheduler's turns. A thread that sleeps soon is
// run as soon as it is woken, and a few thousand pauses still catch the next region of a run that goes
// straight on (bench/README.md). The runtime reads its settings from the environment as the program
// loads, before the program can change it, so a run of several threads starts the program again with the
// spin count set; a wait policy or a spin count in the environment stays the user's.

#include <unistd.h>

#include <cstdlib>

constexpr char const *RUN_SPIN_COUNT_ = "10000";

// Returns only when the program keeps the runtime's settings: one was in the environment, or the program
// could not be started again.
inline void restartWithSpinCount(char *const *argv) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
        return;
    if (::setenv("GOMP_SPINCOUNT", RUN_SPIN_COUNT_, 0) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    ::unsetenv("GOMP_SPINCOUNT");
}

#endif
