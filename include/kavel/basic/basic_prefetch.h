#ifndef KAVEL_BASIC_BASIC_PREFETCH_H
#define KAVEL_BASIC_BASIC_PREFETCH_H

// How far ahead of their use a loop over scattered memory starts its reads.

namespace kavel {

// Enough reads for their latencies to overlap, few enough that the lines are still in the cache when they
// are read.
constexpr unsigned READS_IN_FLIGHT_ = 16;

} // namespace kavel

#endif
