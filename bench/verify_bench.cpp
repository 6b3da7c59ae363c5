// Verification throughput of the banded edit distance, in pairs per second: dna reads of 100 symbols
// and byte strings of 10 to 30 bytes, at K = 1, 2, 4, 8. The entries sit in a database as the loader
// stores them; half of the pairs are near-copies within about 2K edits (they run to the end), half
// are unrelated (they mostly stop early), as in a join.

#include "database/db.h"
#include "verify/verifier.h"

#include "support/random_database.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// Entries 2p and 2p + 1 form pair p; their lengths differ by at most k, as after the length filter.
template <typename TText>
Db<TText> makePairs(support::Alphabet alphabet, std::size_t minLength, std::size_t maxLength, unsigned k) {
    std::mt19937_64 rng(12345 + k);
    support::RandomDatabase source(rng, alphabet);
    Db<TText> db;
    for (std::size_t pairs = 0; pairs < 4096;) {
        std::string const text =
            source.randomSequence(minLength + support::below(rng, maxLength - minLength + 1));
        std::string const pattern =
            pairs % 2 == 0 ? source.mutate(text, static_cast<unsigned>(support::below(rng, 2 * k + 1)))
                           : source.randomSequence(text.size());
        std::size_t const gap =
            text.size() > pattern.size() ? text.size() - pattern.size() : pattern.size() - text.size();
        if (gap > k)
            continue;
        appendValue(db.text, kavel::String<char>(text.c_str()));
        appendValue(db.text, kavel::String<char>(pattern.c_str()));
        ++pairs;
    }
    return db;
}

template <typename TText>
void verifyPairs(benchmark::State &state, support::Alphabet alphabet, std::size_t minLength,
                 std::size_t maxLength) {
    unsigned const k = static_cast<unsigned>(state.range(0));
    Db<TText> const db = makePairs<TText>(alphabet, minLength, maxLength, k);
    std::uint32_t const pairs = entryCount(db) / 2;
    typename MaskTableOf_<TText>::Type masks;
    std::uint64_t accepted = 0;
    for (auto _ : state)
        for (std::uint32_t p = 0; p < pairs; ++p)
            accepted += _computeEditDistanceBanded(masks, db.text[2 * p], db.text[2 * p + 1], k) <= k;
    benchmark::DoNotOptimize(accepted);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pairs));
}

void dnaReads100(benchmark::State &state) {
    verifyPairs<DnaText>(state, support::Alphabet::Dna, 100, 100);
}
void bytes10to30(benchmark::State &state) {
    verifyPairs<GeoText>(state, support::Alphabet::Geo, 10, 30);
}

BENCHMARK(dnaReads100)->Arg(1)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(bytes10to30)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

} // namespace

BENCHMARK_MAIN();
