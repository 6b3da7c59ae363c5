// Verification throughput of the banded edit-distance kernel, in pairs per second: dna reads of 100
// symbols and byte strings of 10 to 30 bytes, at K = 1, 2, 4, 8. Half of the pairs are near-copies
// within about 2K edits (they run to the end), half are unrelated (they stop early), as in a join.

#include "banded_edit_distance.h"

#include "support/brute_force_join.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using PairList = std::vector<std::pair<std::string, std::string>>;

PairList makePairs(support::Alphabet alphabet, std::size_t minLength, std::size_t maxLength, unsigned k) {
    std::mt19937_64 rng(12345 + k);
    support::RandomDatabase source(rng, alphabet);
    PairList pairs;
    while (pairs.size() < 4096) {
        std::string text = source.randomSequence(minLength + support::below(rng, maxLength - minLength + 1));
        std::string pattern = pairs.size() % 2 == 0
                                  ? source.mutate(text, static_cast<unsigned>(support::below(rng, 2 * k + 1)))
                                  : source.randomSequence(text.size());
        std::size_t const gap =
            text.size() > pattern.size() ? text.size() - pattern.size() : pattern.size() - text.size();
        if (gap > k) // the verifier's length filter keeps these away from the kernel
            continue;
        pairs.emplace_back(support::storedSymbols(alphabet, text), support::storedSymbols(alphabet, pattern));
    }
    return pairs;
}

template <typename TMaskTable>
void verifyPairs(benchmark::State &state, support::Alphabet alphabet, std::size_t minLength,
                 std::size_t maxLength) {
    unsigned const k = static_cast<unsigned>(state.range(0));
    PairList const pairs = makePairs(alphabet, minLength, maxLength, k);
    std::size_t accepted = 0;
    for (auto _ : state) {
        for (auto const &[text, pattern] : pairs) {
            unsigned const d = kavel::_bandedEditDistance<TMaskTable>(
                reinterpret_cast<unsigned char const *>(text.data()), text.size(),
                reinterpret_cast<unsigned char const *>(pattern.data()), pattern.size(), k);
            accepted += d <= k;
        }
    }
    benchmark::DoNotOptimize(accepted);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pairs.size()));
}

void dnaReads100(benchmark::State &state) {
    verifyPairs<kavel::Dna5MaskTable_>(state, support::Alphabet::Dna, 100, 100);
}
void bytes10to30(benchmark::State &state) {
    verifyPairs<kavel::ByteMaskTable_>(state, support::Alphabet::Geo, 10, 30);
}

BENCHMARK(dnaReads100)->Arg(1)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(bytes10to30)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

} // namespace

BENCHMARK_MAIN();
