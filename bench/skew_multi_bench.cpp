// The full suffix array of a string set, by the modulus-7 construction over the set in pools against
// the in-memory reference it replaced (list every position, sort them with the parallel sort), on
//   dna      synthetic reads of 100 random Dna5 symbols (4-byte positions)
//   places   the shared place names (cities-171k.csv, the text after the first comma of each line)
//            repeated (5-byte positions)
// at 50M and 100M symbols. The pools use the default parameters, so from 384 MiB on each moves to a
// file and the peak should not grow with the text. peak_rss_mb is the process's peak, so each case runs
// alone:
//
//   for c in pipelined/dna pipelined/places pipelinedFilePools/dna reference/dna reference/places; do
//     for n in 50000000 100000000; do skew_multi_bench --benchmark_filter="^$c/$n/"; done; done

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/skew/skew_suffix_array.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <parallel/algorithm>
#include <random>
#include <string>

#include "peak_rss.h"
#include "support/full_suffix_arrays.h"

namespace {

using kavel_test::Text;
using SmallPos = kavel_test::Dna5SmallDb::TSAValue;
using HugePos = kavel_test::ByteHugeDb::TSAValue;

#ifndef KAVEL_SHARED_DATA
#define KAVEL_SHARED_DATA "/work/shared/data"
#endif

Text<kavel::Dna5> dnaReads(std::uint64_t symbols) {
    std::mt19937 rng(17);
    Text<kavel::Dna5> text;
    kavel::String<kavel::Dna5> read;
    kavel::resize(read, 100);
    for (std::uint64_t n = 0; n < symbols; n += 100) {
        for (auto &symbol : read)
            symbol = kavel::Dna5(static_cast<unsigned char>(rng() % 4));
        kavel::appendValue(text, read);
    }
    return text;
}

Text<char> places(std::uint64_t symbols) {
    Text<char> text;
    std::uint64_t n = 0;
    while (n < symbols) {
        std::ifstream in(KAVEL_SHARED_DATA "/cities-171k.csv");
        std::string line;
        while (n < symbols && std::getline(in, line)) {
            std::string const name = line.substr(line.find(',') + 1, 255);
            kavel::String<char> entry;
            for (char c : name)
                kavel::appendValue(entry, c);
            kavel::appendValue(text, entry);
            n += name.size();
        }
    }
    return text;
}

// The construction that stood in before the pipelined one: every position listed, then sorted.
template <typename TSA, typename TText>
void referenceSuffixArray(TSA &sa, TText const &text) {
    using TPos = typename TSA::value_type;
    auto const &limits = text.limits;
    auto const *symbols = begin(text.concat);
    kavel::resize(sa, kavel::length(text.concat), kavel::Exact());
    std::uint64_t slot = 0;
    for (std::uint64_t i = 0; i + 1 < kavel::length(limits); ++i)
        for (std::uint64_t j = 0; j < limits[i + 1] - limits[i]; ++j)
            sa[slot++] = TPos(static_cast<unsigned>(i), static_cast<unsigned char>(j));
    auto const suffixLess = [&](TPos const &a, TPos const &b) {
        auto const *aEntry = symbols + limits[kavel::getFirst(a)];
        auto const *bEntry = symbols + limits[kavel::getFirst(b)];
        return std::lexicographical_compare(
            aEntry + kavel::getSecond(a), symbols + limits[kavel::getFirst(a) + 1],
            bEntry + kavel::getSecond(b), symbols + limits[kavel::getFirst(b) + 1],
            [](auto x, auto y) { return kavel::ordValue(x) < kavel::ordValue(y); });
    };
    __gnu_parallel::sort(begin(sa), end(sa), suffixLess);
}

template <typename TPos, typename TText, typename TBuild>
void run(benchmark::State &state, TText const &text, TBuild const &build) {
    for (auto _ : state) {
        kavel::String<TPos> sa;
        build(sa, text);
        if (kavel::length(sa) != kavel::length(text.concat))
            state.SkipWithError("not every position");
        benchmark::DoNotOptimize(begin(sa));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kavel::length(text.concat)));
    state.counters["peak_rss_mb"] = peakRssMb();
}

auto const pipelined = [](auto &sa, auto const &text) {
    kavel::_createSuffixArrayPipelining(sa, text, kavel::Skew7());
};
auto const reference = [](auto &sa, auto const &text) { referenceSuffixArray(sa, text); };

void pipelinedDna(benchmark::State &state) {
    run<SmallPos>(state, dnaReads(static_cast<std::uint64_t>(state.range(0))), pipelined);
}
void pipelinedPlaces(benchmark::State &state) {
    run<HugePos>(state, places(static_cast<std::uint64_t>(state.range(0))), pipelined);
}
// Every pool above 32 MiB in a file (pages of 4 MiB, cluster buffers of 16 MiB): beyond the text and
// the array, the peak should stay where it is from 50M to 100M symbols.
void pipelinedFilePoolsDna(benchmark::State &state) {
    kavel::PoolParameters const saved = kavel::poolParameters;
    kavel::poolParameters.memoryLimit = 32u << 20;
    kavel::poolParameters.pageSize = 4u << 20;
    kavel::poolParameters.clusterBufferSize = 16u << 20;
    run<SmallPos>(state, dnaReads(static_cast<std::uint64_t>(state.range(0))), pipelined);
    kavel::poolParameters = saved;
}
void referenceDna(benchmark::State &state) {
    run<SmallPos>(state, dnaReads(static_cast<std::uint64_t>(state.range(0))), reference);
}
void referencePlaces(benchmark::State &state) {
    run<HugePos>(state, places(static_cast<std::uint64_t>(state.range(0))), reference);
}

#define SKEW_MULTI_CASE(function, label)                                                                     \
    BENCHMARK(function)                                                                                      \
        ->Name(label)                                                                                        \
        ->Arg(50000000)                                                                                      \
        ->Arg(100000000)                                                                                     \
        ->Iterations(1)                                                                                      \
        ->Unit(benchmark::kSecond)                                                                           \
        ->UseRealTime()

SKEW_MULTI_CASE(pipelinedDna, "pipelined/dna");
SKEW_MULTI_CASE(pipelinedPlaces, "pipelined/places");
SKEW_MULTI_CASE(pipelinedFilePoolsDna, "pipelinedFilePools/dna");
SKEW_MULTI_CASE(referenceDna, "reference/dna");
SKEW_MULTI_CASE(referencePlaces, "reference/places");

} // namespace

BENCHMARK_MAIN();
