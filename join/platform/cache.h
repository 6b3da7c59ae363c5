#ifndef JOIN_PLATFORM_CACHE_H
#define JOIN_PLATFORM_CACHE_H

// What the tool's memory layouts and prefetches assume of the processor's caches.

#include <cstddef>

// The unit in which caches hold memory and hand it between cores. Data that threads write apart from
// each other stands on lines of its own, so that one thread's write does not take the line from another's
// cache.
constexpr std::size_t CACHE_LINE_BYTES_ = 64;

// How many reads of scattered memory a thread starts ahead of their use: enough for their latencies to
// overlap, few enough that the lines are still in the cache when they are read.
constexpr unsigned READS_IN_FLIGHT_ = 16;

#endif
