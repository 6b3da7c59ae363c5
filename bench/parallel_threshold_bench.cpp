// The sizes below which the parallel regions of pipe/ and skew/ run on the calling thread: what starting
// and joining an OpenMP team costs here and now, against the work it would share out.
//
//   team       an empty parallel region of the default team
//   count      the suffix counts per residue over E entries of random lengths below 256, on the calling
//              thread (skew/skew_residue_count.h: SKEW_COUNT_PARALLEL_ENTRIES_)
//   sort       N sampled tuples of one sequence (32 bytes, 7 names of 4 values) by the pools' parallel
//              sort and on the calling thread (pipe/pool_sorter.h: POOL_PARALLEL_SORT_VALUES_)
//
// A region is worth its team where the work on the calling thread takes longer than the team costs on
// busy processors; idle ones start a team in microseconds, busy ones in milliseconds, when a thread of the
// team waits for a processor. Each figure is the median of its runs, in microseconds. Run it once on an
// idle machine and once beside a load (another test program, or OMP_NUM_THREADS above the processors):
//
//   parallel_threshold_bench [runs]      (default 41)

#include <kavel/pipe/pool_sorter.h>
#include <kavel/skew/skew_compare.h>
#include <kavel/skew/skew_level.h>
#include <kavel/skew/skew_residue_count.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <parallel/algorithm>
#include <random>
#include <vector>

namespace {

volatile std::uint64_t sink; // keeps the counts, so that no loop is optimized away

template <typename TRun>
double medianMicroseconds(int runs, TRun const &run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto const start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}

void team(int runs) {
    double const time = medianMicroseconds(runs, [] {
#pragma omp parallel
        if (omp_get_thread_num() == 0)
            sink = sink + 1;
    });
    std::printf("team   %d threads         %12.1f\n", omp_get_max_threads(), time);
}

void count(int runs, std::mt19937 &rng) {
    for (unsigned entries : {1u << 10, 1u << 14, 1u << 17, 1u << 20, 1u << 22}) {
        std::vector<unsigned> lengths(entries);
        for (unsigned &length : lengths)
            length = rng() % 256;
        double const time = medianMicroseconds(runs, [&] {
            kavel::SkewResidueCounts_ counts;
            for (unsigned length : lengths)
                counts.addEntry(length);
            sink = sink + counts.sampled();
        });
        std::printf("count  %8u entries    %12.1f\n", entries, time);
    }
}

void sort(int runs, std::mt19937 &rng) {
    using Tuple = kavel::SkewTuple_<7>;
    using Less = kavel::AdaptorCompare2Less<kavel::_skew7NComp<Tuple, int>>;
    for (unsigned n : {1u << 10, 1u << 12, 1u << 14, 1u << 15, 1u << 16, 1u << 18, 1u << 20}) {
        std::vector<Tuple> tuples(n);
        for (unsigned i = 0; i < n; ++i) {
            tuples[i].first = n - i;
            for (unsigned k = 0; k < 7; ++k)
                tuples[i].second.values[k] = rng() % 4;
        }
        std::vector<Tuple> sorted;
        double const parallel = medianMicroseconds(runs, [&] {
            sorted = tuples;
            std::__parallel::sort(sorted.begin(), sorted.end(), Less());
        });
        double const calling = medianMicroseconds(runs, [&] {
            sorted = tuples;
            std::sort(sorted.begin(), sorted.end(), Less());
        });
        std::printf("sort   %8u values     %12.1f parallel %12.1f calling thread\n", n, parallel, calling);
    }
}

} // namespace

int main(int argc, char **argv) {
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    std::mt19937 rng(1);
    team(runs);
    count(runs, rng);
    sort(runs, rng);
}
