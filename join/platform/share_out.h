#ifndef JOIN_PLATFORM_SHARE_OUT_H
#define JOIN_PLATFORM_SHARE_OUT_H

// The loops whose items' work shows only as they run (the jobs of the parallel join, the buckets of the
// exact join, the first entries of the online join), their items ordered, where the loop knows how, the
// longest first (the jobs by their weight, the first entries by the pairs they make). The calling
// thread takes the items alone from the last, the shortest, while the items it has done show that the
// whole loop would take it less than SERIAL_START_ (the longer ones still to come only add to that); what
// is left then goes to a team, one item at a time from the first, of at most one thread per item left. A
// loop that short never starts a team, which on busy processors costs more than the loop; a longer one
// loses the few items' time it took to tell (bench/README.md).

#include <kavel/basic/basic_parallel.h>

#include <chrono>
#include <cstdint>

constexpr std::chrono::microseconds SERIAL_START_{1000};

// Runs body(state, i) for every i of [0, count), each thread with a state of its own from makeState(),
// which end(state) finishes after the thread's last item. The calling thread's state of the start is
// finished before the team's states are made.
template <typename TMakeState, typename TBody, typename TEnd>
void shareOut(std::int64_t count, TMakeState const &makeState, TBody const &body, TEnd const &end) {
    std::int64_t left = count;
    if (kavel::parallelShareScale != 0) {
        auto state = makeState();
        auto const start = std::chrono::steady_clock::now();
        for (std::int64_t done = 1; left > 0; ++done) {
            body(state, --left);
            if ((std::chrono::steady_clock::now() - start) * count >= SERIAL_START_ * done)
                break;
        }
        end(state);
    }
    if (left == 0)
        return;
    int const threads = kavel::threadsFor(static_cast<std::uint64_t>(left), 1);
#pragma omp parallel num_threads(threads)
    {
        auto state = makeState();
#pragma omp for schedule(dynamic, 1) nowait
        for (std::int64_t i = 0; i < left; ++i)
            body(state, i);
        end(state);
    }
}

#endif
