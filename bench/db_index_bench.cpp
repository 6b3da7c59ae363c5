// Database index build: one million synthetic dna reads of 100 symbols and one million byte strings of
// 5 to 40 symbols, for the index joins (every position) and the exact join (entry starts), with 1 and 4
// threads. Reported: positions per second, the index's bytes (suffix array and bucket directory), the
// positions with fewer than q symbols left (held so that seeds are found anywhere) and the suffix-array
// bytes they take, and the peak resident memory of the build, the database's text included.

#include "database/db.h"
#include "index/db_index.h"

#include <benchmark/benchmark.h>

#include <kavel/index/index_sa.h>

#include <omp.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr std::size_t ENTRIES = 1000000;

template <typename TText>
Db<TText, void> const &syntheticDb() {
    static Db<TText, void> const db = [] {
        Db<TText, void> made;
        std::mt19937_64 rng(1);
        std::string s;
        for (std::size_t i = 0; i < ENTRIES; ++i) {
            if constexpr (std::is_same<TText, DnaText>::value) {
                s.assign(100, 'A');
                for (char &c : s)
                    c = "ACGT"[rng() % 4];
            } else {
                s.assign(5 + rng() % 36, ' ');
                for (char &c : s)
                    c = static_cast<char>('a' + rng() % 26);
            }
            kavel::appendValue(made.text, s);
        }
        return made;
    }();
    return db;
}

// The process's peak resident memory (VmHWM), which resetPeak() lowers to the current use, so that each
// benchmark reports its own peak: the database's text plus what the build holds at its fullest.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0;
}

template <typename TText, typename TSpec, typename TBuild>
void BM_BuildDbIndex(benchmark::State &state) {
    using TIndex = kavel::Index<TText, kavel::IndexSa<TSpec>>;
    auto &db = const_cast<Db<TText, void> &>(syntheticDb<TText>());
    omp_set_num_threads(static_cast<int>(state.range(0)));
    std::uint64_t positions = 0;
    std::uint64_t indexBytes = 0;
    resetPeak();
    for (auto _ : state) {
        DbIndex<TIndex, void> dbIndex;
        build(dbIndex, db, TBuild());
        positions = length(dbIndex.index.sa);
        indexBytes =
            positions * sizeof(typename TIndex::TSAValue) + length(dbIndex.dir) * sizeof(unsigned long);
        benchmark::DoNotOptimize(dbIndex.index.sa);
    }
    std::uint64_t shortPositions = 0;
    std::uint64_t const q = DbGramLength_<DbSymbol_<TText>>::VALUE;
    if (std::is_same<TBuild, kavel::Tag<Default_>>::value)
        for (std::size_t i = 0; i < ENTRIES; ++i)
            shortPositions += std::min<std::uint64_t>(db.text.limits[i + 1] - db.text.limits[i], q - 1);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * positions));
    state.counters["positions"] = static_cast<double>(positions);
    state.counters["index_bytes"] = static_cast<double>(indexBytes);
    state.counters["short_positions"] = static_cast<double>(shortPositions);
    state.counters["short_sa_bytes"] =
        static_cast<double>(shortPositions * sizeof(typename TIndex::TSAValue));
    state.counters["peak_rss_bytes"] = peakResidentBytes();
}

using Small = kavel::Tag<kavel::SmallDb_>;
using Huge = kavel::Tag<kavel::HugeDb_>;
using Every = kavel::Tag<Default_>;

#define DB_INDEX_BENCH(...)                                                                                  \
    BENCHMARK_TEMPLATE(BM_BuildDbIndex, __VA_ARGS__)                                                         \
        ->Arg(1)                                                                                             \
        ->Arg(4)                                                                                             \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->Iterations(2)

DB_INDEX_BENCH(DnaText, Small, Every);
DB_INDEX_BENCH(DnaText, Huge, Every);
DB_INDEX_BENCH(DnaText, Small, kavel::Exact);
DB_INDEX_BENCH(GeoText, Small, Every);
DB_INDEX_BENCH(GeoText, Huge, Every);
DB_INDEX_BENCH(GeoText, Small, kavel::Exact);

} // namespace

BENCHMARK_MAIN();
