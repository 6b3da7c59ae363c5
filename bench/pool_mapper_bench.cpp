// A mapper pool with the default parameters against a plain scatter into an array in memory: 200M
// 8-byte records (slot, index) are pushed in a scattered slot order, then read back in slot order once,
// in MB/s of records. The slot of index i is i * a mod n with a coprime to n, so consecutive records land
// far apart and every slot is hit once, without an 800 MB permutation table.
// The pool runs in file mode (200M is above its memory limit of 50,331,648 records): its working memory is
// the bucket buffer and frames while writing, then the read-ahead pages; peak_rss_mb is the process's peak
// resident size when the case ends. The pool case runs first, so its peak is not the array of the scatter
// case; write_s is the pool's write pass, the rest of its time reading.
//
//   pool_mapper_bench [--benchmark_filter=mapperPool|memoryScatter]

#include <kavel/basic/packed_pair.h>
#include <kavel/pipe/pool_map_functors.h>
#include <kavel/pipe/pool_mapper.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>

#include "peak_rss.h"

namespace {

using Record = kavel::Pair<unsigned, unsigned, kavel::Pack>;
using MapperPool =
    kavel::Pool<Record, kavel::MapperSpec<kavel::MapperConfigSize<kavel::filterI1<Record>, unsigned>>>;

// Slots i * step mod n, by additions.
struct ScatteredSlots {
    unsigned n;
    unsigned step;
    unsigned slot = 0;

    explicit ScatteredSlots(unsigned n_) : n(n_), step(static_cast<unsigned>(n_ * 0.6180339887)) {
        while (std::gcd(step, n) != 1)
            ++step;
    }
    unsigned operator()() {
        unsigned const current = slot;
        slot = slot >= n - step ? slot - (n - step) : slot + step;
        return current;
    }
};

// Counts the records that are not at their slot; the indices together must be 0 to n - 1.
struct Check {
    uint64_t misplaced = 0;
    uint64_t indexSum = 0;

    void operator()(Record const &record, unsigned position) {
        misplaced += record.first != position;
        indexSum += record.second;
    }
    bool passed(uint64_t n) const { return misplaced == 0 && indexSum == n * (n - 1) / 2; }
};

void finish(benchmark::State &state, uint64_t n, bool passed) {
    if (!passed)
        state.SkipWithError("records read back out of place");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * sizeof(Record)));
    state.counters["peak_rss_mb"] = peakRssMb();
}

void mapperPoolFileMode(benchmark::State &state) {
    auto const n = static_cast<unsigned>(state.range(0));
    bool passed = true;
    double writeSeconds = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        MapperPool pool;
        pool.resize(n);
        pool.beginWrite();
        ScatteredSlots slots(n);
        for (unsigned i = 0; i < n; ++i)
            pool.push(Record(slots(), i));
        pool.endWrite();
        writeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pool.beginRead();
        Check check;
        for (unsigned position = 0; !pool.eof(); pool.pop())
            check(pool.front(), position++);
        pool.endRead();
        passed = passed && check.passed(n);
    }
    finish(state, n, passed);
    state.counters["write_s"] = benchmark::Counter(writeSeconds, benchmark::Counter::kAvgIterations);
}

void memoryScatter(benchmark::State &state) {
    auto const n = static_cast<unsigned>(state.range(0));
    bool passed = true;
    for (auto _ : state) {
        std::unique_ptr<Record[]> values(new Record[n]); // zero-filled, as a mapper's memory buffer
        ScatteredSlots slots(n);
        for (unsigned i = 0; i < n; ++i) {
            unsigned const slot = slots();
            values[slot] = Record(slot, i);
        }
        Check check;
        for (unsigned position = 0; position < n; ++position)
            check(values[position], position);
        passed = passed && check.passed(n);
    }
    finish(state, n, passed);
}

BENCHMARK(mapperPoolFileMode)->Arg(200000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(memoryScatter)->Arg(200000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
