#ifndef KAVEL_BENCH_PEAK_RSS_H
#define KAVEL_BENCH_PEAK_RSS_H

// The process's peak resident size so far, in MiB: the memory figure of the benchmarks. It never goes
// down, so a case whose peak matters runs in a process of its own (--benchmark_filter).

#include <sys/resource.h>

inline double peakRssMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

#endif
