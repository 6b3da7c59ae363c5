// A sorter pool with the default parameters against a plain std::sort of the same records in memory:
// 200M 8-byte records are generated, written, sorted and read back once, in MB/s of records.
// The pool runs in file mode (200M is above its memory limit of 50,331,648 records), so its working memory
// is the write-back frames and then the cluster buffer; peak_rss_mb is the process's peak resident size
// when the case ends. The pool case runs first, so its peak is not the array of the std::sort case;
// write_s is the pool's write pass (generating, page sorts, page writes), the rest of its time reading.
//
//   OMP_NUM_THREADS=4 pool_sorter_bench [--benchmark_filter=sorterPool|stdSort]

#include <kavel/basic/packed_pair.h>
#include <kavel/pipe/pool_sorter.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "peak_rss.h"

namespace {

using Record = kavel::Pair<unsigned, unsigned, kavel::Pack>;

struct RecordCompare {
    int operator()(Record const &a, Record const &b) const {
        if (a.first != b.first)
            return a.first < b.first ? -1 : 1;
        return a.second < b.second ? -1 : a.second > b.second ? 1 : 0;
    }
};

using SorterPool = kavel::Pool<Record, kavel::SorterSpec<kavel::SorterConfigSize<RecordCompare, unsigned>>>;

// splitmix64: cheap enough not to weigh on either side.
struct Records {
    uint64_t state = 0x9e3779b97f4a7c15;
    Record operator()() {
        uint64_t z = (state += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        z ^= z >> 31;
        return Record(static_cast<unsigned>(z >> 32), static_cast<unsigned>(z));
    }
};

void finish(benchmark::State &state, uint64_t n, uint64_t outOfOrder) {
    if (outOfOrder != 0)
        state.SkipWithError("records read back out of order");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * sizeof(Record)));
    state.counters["peak_rss_mb"] = peakRssMb();
}

void sorterPoolFileMode(benchmark::State &state) {
    auto const n = static_cast<unsigned>(state.range(0));
    uint64_t outOfOrder = 0;
    double writeSeconds = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        SorterPool pool;
        pool.resize(n);
        pool.beginWrite();
        Records records;
        for (unsigned i = 0; i < n; ++i)
            pool.push(records());
        pool.endWrite();
        writeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pool.beginRead();
        Record previous(0, 0);
        for (; !pool.eof(); pool.pop()) {
            outOfOrder += RecordCompare()(pool.front(), previous) < 0;
            previous = pool.front();
        }
        pool.endRead();
    }
    finish(state, n, outOfOrder);
    state.counters["write_s"] = benchmark::Counter(writeSeconds, benchmark::Counter::kAvgIterations);
}

void stdSortInMemory(benchmark::State &state) {
    auto const n = static_cast<unsigned>(state.range(0));
    uint64_t outOfOrder = 0;
    for (auto _ : state) {
        std::vector<Record> values(n);
        std::generate(values.begin(), values.end(), Records());
        std::sort(values.begin(), values.end(),
                  [](Record const &a, Record const &b) { return RecordCompare()(a, b) < 0; });
        for (unsigned i = 1; i < n; ++i)
            outOfOrder += RecordCompare()(values[i], values[i - 1]) < 0;
    }
    finish(state, n, outOfOrder);
}

BENCHMARK(sorterPoolFileMode)->Arg(200000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(stdSortInMemory)->Arg(200000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
