// The suffix array of one sequence of 20M random 32-bit names with 4 distinct values, whose sampled
// 7-tuples repeat, so the reduced string (8.6M names) has to be sorted:
//   inMemorySort       the modulus-7 level, its reduced string sorted in memory (default limit)
//   external           the same level forced through the modulus-3 level (in-memory limit 0)
//   externalFilePools  forced through the modulus-3 level with every pool above 32 MiB in a file (pages
//                      of 4 MiB, cluster buffers of 16 MiB), at 10M and 20M names: its peak must not grow
//                      with the sequence
//   lssAlone           the in-memory sort on the whole sequence, as a reference
// The input sits in a names mapper (8 bytes a name) built before the timing starts. The level's output is
// read in full and checked by the sum of the positions. peak_rss_mb is the process's peak, so each case runs
// alone:
//
//   for c in inMemorySort external externalFilePools lssAlone; do skew_7_bench --benchmark_filter=$c; done

#include <kavel/pipe/pool_map_functors.h>
#include <kavel/skew/skew_7.h>
#include <kavel/skew/skew_lss.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "peak_rss.h"

namespace {

using NamePair = kavel::SkewNamePair_;
using Input = kavel::SkewMapper_<NamePair, kavel::filterI1<NamePair, unsigned>>;
using Reduced = kavel::SkewReduced_<Input>;

constexpr unsigned DISTINCT = 4;

// The same names for every case, drawn one at a time so that no copy of the sequence adds to a peak.
struct RandomNames {
    std::mt19937 rng{7};
    std::uniform_int_distribution<unsigned> name{0, DISTINCT - 1};
    unsigned operator()() { return name(rng); }
};

void runSkew7(benchmark::State &state, unsigned lssLimit, kavel::PoolParameters const &parameters) {
    auto const n = static_cast<unsigned>(state.range(0));
    kavel::PoolParameters const savedParameters = kavel::poolParameters;
    unsigned const savedLimit = kavel::skew7LssLimit;
    kavel::poolParameters = parameters;
    kavel::skew7LssLimit = lssLimit;
    {
        Input input;
        input.resize(n);
        input.beginWrite();
        RandomNames names;
        for (unsigned i = 0; i < n; ++i)
            input.push(NamePair(i, names()));
        input.endWrite();
        uint64_t sum = 0;
        for (auto _ : state) {
            Reduced reduced(input);
            kavel::Pipe<Reduced, kavel::Skew7> level(reduced);
            level.beginRead();
            for (unsigned i = 0; i < n; ++i, ++level)
                sum += *level;
            level.endRead();
            level.release();
        }
        if (sum != state.iterations() * (uint64_t(n) * (n - 1) / 2))
            state.SkipWithError("the positions are not a permutation");
    }
    kavel::poolParameters = savedParameters;
    kavel::skew7LssLimit = savedLimit;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.counters["peak_rss_mb"] = peakRssMb();
}

kavel::PoolParameters smallPools() {
    kavel::PoolParameters parameters;
    parameters.memoryLimit = 32u << 20;
    parameters.pageSize = 4u << 20;
    parameters.clusterBufferSize = 16u << 20;
    return parameters;
}

void inMemorySort(benchmark::State &state) {
    runSkew7(state, kavel::skew7LssLimit, kavel::PoolParameters());
}

void external(benchmark::State &state) {
    runSkew7(state, 0, kavel::PoolParameters());
}

void externalFilePools(benchmark::State &state) {
    runSkew7(state, 0, smallPools());
}

void lssAlone(benchmark::State &state) {
    auto const n = static_cast<int>(state.range(0));
    std::vector<int> x(n + 1);
    std::vector<int> p(n + 1);
    for (auto _ : state) {
        state.PauseTiming();
        RandomNames names;
        for (int i = 0; i < n; ++i)
            x[i] = static_cast<int>(names() + 1);
        state.ResumeTiming();
        kavel::ContextLss_<int>().suffix_sort(x.data(), p.data(), n, DISTINCT + 1, 0);
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.counters["peak_rss_mb"] = peakRssMb();
}

BENCHMARK(inMemorySort)
    ->Arg(20000000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(external)->Arg(20000000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(externalFilePools)
    ->Arg(10000000)
    ->Arg(20000000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(lssAlone)->Arg(20000000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
