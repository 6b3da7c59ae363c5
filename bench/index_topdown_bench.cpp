// Trie iterator steps over the full suffix array of random DNA entries: a depth-first walk to a depth
// limit with _goDown / _goRight, and exact descents by symbol with _goDownChar.

#include <cstdint>
#include <random>

#include <benchmark/benchmark.h>

#include <kavel/index/index_topdown.h>

#include "support/full_suffix_arrays.h"
#include "support/naive_suffix.h"

namespace {

using Config = kavel_test::Dna5SmallDb;
using TIndex = Config::TIndex;
using TIter = kavel::Iter<TIndex, kavel::VSTree<kavel::TopDown<kavel::Truncated<kavel::Preorder>>>>;
using TPlainIter = kavel::Iter<TIndex, kavel::VSTree<kavel::TopDown<kavel::Preorder>>>;

kavel::VSTreeIteratorTraits<kavel::Preorder_, kavel::True> const TRAITS;

// Built once, on the first call, from a fixed seed, so both benchmarks use the same 20000 * 100 =
// 2,000,000 symbols. The draws are 0 to 3, so the fifth Dna5 value never occurs.
Config::TText const &dnaText() {
    static Config::TText const text = [] {
        std::mt19937 rng(1);
        naive::Text entries(20000, naive::Symbols(100));
        for (naive::Symbols &e : entries)
            for (unsigned &s : e)
                s = rng() % 4;
        return kavel_test::toText<kavel::Dna5>(entries);
    }();
    return text;
}

// Counts the node it is given plus everything below it within the iterator's depth limit. The
// iterator is passed by value: the recursive call moves its own copy, so _goRight still continues
// from this level's child.
std::uint64_t walk(TIter it) {
    std::uint64_t nodes = 1;
    if (kavel::_goDown(it, TRAITS)) {
        do
            nodes += walk(it);
        while (kavel::_goRight(it, TRAITS));
    }
    return nodes;
}

void BM_WalkToDepth(benchmark::State &state) {
    Config::TText text = dnaText();
    TIndex index(text);
    TIter root(index);
    root.maxDepth = static_cast<std::uint64_t>(state.range(0));
    std::uint64_t nodes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nodes = walk(root));
    state.counters["nodes"] = static_cast<double>(nodes);
    // Every walk starts from the same root, so the last count stands for each iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * nodes));
}
BENCHMARK(BM_WalkToDepth)->Arg(4)->Arg(8);

void BM_GoDownCharPath(benchmark::State &state) {
    Config::TText text = dnaText();
    TIndex index(text);
    TPlainIter const root(index);
    std::mt19937 rng(2);
    std::int64_t steps = 0;
    for (auto _ : state) {
        TPlainIter it = root;
        // Ends at the first symbol that cannot be followed, which is not counted. There are 4^12 =
        // 16,777,216 strings of length 12 but only 2,000,000 positions, so most paths stop before
        // depth 12.
        for (int d = 0; d < 12 && kavel::_goDownChar(it, kavel::Dna5(static_cast<unsigned char>(rng() % 4)));
             ++d)
            ++steps;
        benchmark::DoNotOptimize(it.node.rangeBegin);
    }
    // Already summed over all iterations, so not multiplied by their number.
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_GoDownCharPath);

} // namespace

BENCHMARK_MAIN();
