// In-memory suffix sorting of a reduced sequence: 20M random names (as a modulus-7 level hands them over,
// each raised by one) with 4, 256 and 2^27 distinct values, that is with long groups and many doubling
// rounds, with a bucket start, and with a quicksort start (more distinct values than positions). Reported:
// names per second; the sort needs the two int arrays of n + 1 cells and nothing else.

#include <benchmark/benchmark.h>

#include <kavel/skew/skew_lss.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

void BM_LssSuffixSort(benchmark::State &state) {
    int const n = static_cast<int>(state.range(0));
    int const distinct = static_cast<int>(state.range(1));
    std::vector<int> input(n + 1, 0);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> name(0, distinct - 1);
    for (int i = 0; i < n; ++i)
        input[i] = 1 + name(rng);
    std::vector<int> x(n + 1);
    std::vector<int> p(n + 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(input.begin(), input.end(), x.begin());
        state.ResumeTiming();
        kavel::ContextLss_<int>().suffix_sort(x.data(), p.data(), n, distinct + 1, 0);
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

BENCHMARK(BM_LssSuffixSort)
    ->Args({20000000, 4})
    ->Args({20000000, 256})
    ->Args({20000000, 1 << 27})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
