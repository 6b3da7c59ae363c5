#ifndef JOIN_PLATFORM_THREAD_TEAM_H
#define JOIN_PLATFORM_THREAD_TEAM_H

// The start of a run's thread team. A new thread starts on its creator's processor or on another busy one,
// and while the team's threads spin waiting for work, a thread placed behind one of them waits for the
// scheduler's next tick to run, in each of a run's first parallel regions. So the team is started once at
// the beginning, each thread moving itself to a processor of its own and then taking back the processors it
// could run on before: nothing stays pinned, and the scheduler moves the threads as it would have. Threads
// that the OpenMP runtime binds to places itself are left where it put them.

#include <omp.h>
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <vector>

inline void startThreadTeam() {
    if (omp_get_max_threads() == 1 || omp_get_proc_bind() != omp_proc_bind_false)
        return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return; // more processors than a cpu_set_t holds: the threads start where the system puts them
    std::vector<int> processors;
    std::size_t own = 0;
    int const current = ::sched_getcpu();
    for (int p = 0; p < CPU_SETSIZE; ++p)
        if (CPU_ISSET(p, &allowed)) {
            if (p == current)
                own = processors.size();
            processors.push_back(p);
        }
    std::atomic<int> settled{0};
#pragma omp parallel
    {
        std::size_t const thread = static_cast<std::size_t>(omp_get_thread_num());
        cpu_set_t before;
        CPU_ZERO(&before);
        if (thread != 0 && ::sched_getaffinity(0, sizeof before, &before) == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(processors[(own + thread) % processors.size()], &one);
            if (::sched_setaffinity(0, sizeof one, &one) == 0)
                ::sched_setaffinity(0, sizeof before, &before);
        }
        // Until every thread has moved, the others give way rather than spin at the region's end: a thread
        // started or moved onto a processor where another spins waits there for the tick.
        settled.fetch_add(1);
        while (settled.load() < omp_get_num_threads())
            ::sched_yield();
    }
}

#endif
