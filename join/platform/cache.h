#ifndef JOIN_PLATFORM_CACHE_H
#define JOIN_PLATFORM_CACHE_H

// What the tool's memory layouts assume of the processor's caches.

#include <cstddef>

// The unit in which caches hold memory and hand it between cores. Data that threads write apart from
// each other stands on lines of its own, so that one thread's write does not take the line from another's
// cache.
constexpr std::size_t CACHE_LINE_BYTES_ = 64;

#endif
