#ifndef KAVEL_BASIC_BASIC_PARALLEL_H
#define KAVEL_BASIC_BASIC_PARALLEL_H

// The size of a parallel region's team, from its work. Every thread of a team costs its start and its wait
// at the region's end: microseconds on idle processors, milliseconds when it waits for a busy one. So a
// region gets one thread for each share of work that one thread does in a quarter millisecond, and no more
// than the run's thread count: a small step runs on the calling thread alone, and a step of a few shares
// on a few threads. Each step measures its own share (bench/README.md).

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <parallel/algorithm>

namespace kavel {

// Multiplies every share; 0 gives every region the whole team whatever its work, as tests of the
// threads' cooperation on small inputs need. Set before any region runs.
inline std::uint64_t parallelShareScale = 1;

inline int threadsFor(std::uint64_t work, std::uint64_t share) {
    std::uint64_t const most = static_cast<std::uint64_t>(std::max(omp_get_max_threads(), 1));
    std::uint64_t const scaled = share * parallelShareScale;
    if (scaled == 0)
        return static_cast<int>(most);
    return static_cast<int>(std::clamp<std::uint64_t>(work / scaled, 1, most));
}

// Sorts [first, last) by less on threads threads: the parallel mode's sort, or on one the sequential one.
template <typename TIter, typename TLess>
inline void sortOnThreads(TIter first, TIter last, TLess const &less, int threads) {
    if (threads <= 1)
        std::sort(first, last, less);
    else
        __gnu_parallel::sort(first, last, less, __gnu_parallel::default_parallel_tag(threads));
}

} // namespace kavel

#endif
