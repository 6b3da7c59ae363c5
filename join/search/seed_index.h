#ifndef JOIN_SEARCH_SEED_INDEX_H
#define JOIN_SEARCH_SEED_INDEX_H

// The seed indices of the index joins: one suffix array of seeds per error budget (level), sorted up to
// the seed length, searched by the finders against the database index.

#include "database/db.h"
#include "index/db_index.h"
#include "index/db_positions.h"
#include "index/suffix_key_sort.h"
#include "platform/cache_line_allocator.h"
#include "search/seed_plan.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_qgram_less.h>
#include <kavel/index/index_sa.h>
#include <kavel/index/index_scatter.h>
#include <kavel/index/index_symbol_keys.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <type_traits>
#include <vector>

struct Query_ {};

// The seed indices, one per kept level, side by side on cache lines of their own: every thread reads an
// index's fields at every step of its trie walks (platform/cache_line_allocator.h).
template <typename TIndex>
using SeedIndices_ = std::vector<TIndex, CacheLineAllocator<TIndex>>;

template <typename TIndex>
inline std::size_t length(SeedIndices_<TIndex> const &indices) {
    return indices.size();
}

template <typename TIndex>
class DbIndex<TIndex, kavel::Tag<Query_>> {
public:
    SeedIndices_<TIndex> indices;            // one per kept level: the seeds of that budget
    kavel::String<unsigned long> seedErrors; // the budget of each index, ascending
    std::uint64_t seedLength = 0;
};

// The seed numbers [first, last) of an entry of the given length that have budget `level`: all of its
// upper seeds when its budget is the level, its used lower seeds when its budget is one more.
struct LevelSeeds_ {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

inline LevelSeeds_ _levelSeeds(std::uint64_t entryLength, std::uint64_t seedLength, unsigned errors,
                               unsigned level) {
    EntrySeeds_ const plan = _entrySeeds(entryLength, seedLength, errors);
    if (plan.budget == level)
        return {0, plan.upper};
    if (plan.budget == level + 1)
        return {plan.upper, plan.upper + plan.lower()};
    return {};
}

// Entries whose seeds a thread counts and writes in a quarter millisecond (bench/README.md).
constexpr std::uint64_t SEED_INDEX_SHARE_ENTRIES_ = std::uint64_t(1) << 14;

// Fills the index's array with the seeds of budget `level` of every entry, in scan order (the seeds
// countSeeds counted for the level), and sorts them by their first s symbols, equal seeds by entry number,
// then offset. Both run on all threads: runs of entries count their seeds, then write them from their
// run's first slot, a count and scatter into one bucket, which one thread would take alone for a large
// database. The seed tries are walked
// again for every text node they meet: their children are found in symbol keys of the first symbols,
// which the sort reads anyway and hands over.
template <typename TIndex, typename TText>
inline void _buildSeedIndex(TIndex &index, Db<TText, void> const &db, std::uint64_t seedLength,
                            unsigned level) {
    using TSAValue = typename std::remove_reference<decltype(*begin(kavel::indexSA(index)))>::type;
    auto const seedsOf = [&db, seedLength, level](std::uint64_t i) {
        return _levelSeeds(entryLength(db, static_cast<std::uint32_t>(i)), seedLength, db.errors, level);
    };
    kavel::ScatterPlan plan(kavel::entryRuns(entryCount(db), SEED_INDEX_SHARE_ENTRIES_), 1,
                            [&seedsOf](std::uint64_t first, std::uint64_t last, std::uint64_t *row) {
                                for (std::uint64_t i = first; i < last; ++i) {
                                    LevelSeeds_ const seeds = seedsOf(i);
                                    row[0] += seeds.last - seeds.first;
                                }
                            });
    // Room for the seeds and their keys, left unwritten: the threads fill it.
    auto &sa = kavel::indexSA(index);
    kavel::_resizeUnwritten(sa, plan.total());
    resize(index.keys, plan.total(), kavel::Exact());
    TSAValue *slots = begin(sa);
    plan.scatter(
        [&seedsOf, slots, seedLength](std::uint64_t first, std::uint64_t last, std::uint64_t *cursor) {
            for (std::uint64_t i = first; i < last; ++i) {
                LevelSeeds_ const seeds = seedsOf(i);
                for (std::uint64_t j = seeds.first; j < seeds.last; ++j)
                    slots[cursor[0]++] =
                        TSAValue(static_cast<unsigned>(i), static_cast<unsigned char>(j * seedLength));
            }
        });
    index.keyFrom = 0;
    index.keySymbols = std::min<std::uint64_t>(seedLength, kavel::SymbolKeyWidth_<DbSymbol_<TText>>::SYMBOLS);
    _sortByKeyInParallel(begin(sa), end(sa), SuffixKey_<TText>(db.text, 0, seedLength),
                         kavel::QGramLess_<TSAValue, TText const>(db.text, seedLength), begin(index.keys));
}

template <typename TIndex, typename TText>
inline void buildQuery(DbIndex<TIndex, kavel::Tag<Query_>> &queryIndex, Db<TText, void> &db,
                       unsigned minSeedLength) {
    kavel::String<unsigned> counts;
    queryIndex.seedLength = countSeeds(counts, db, minSeedLength);
    for (unsigned e = 0; e < length(counts); ++e)
        if (counts[e] != 0)
            appendValue(queryIndex.seedErrors, static_cast<unsigned long>(e));

    std::cout << "Seed length:\t\t\t\t" << queryIndex.seedLength << std::endl;
    std::cout << "Seed counts:\t\t\t\t";
    for (unsigned e = 0; e < length(counts); ++e)
        std::cout << counts[e] << ", ";
    std::cout << std::endl;
    std::cout << "Seed errors:\t\t\t\t";
    for (unsigned long e : queryIndex.seedErrors)
        std::cout << e << ", ";
    std::cout << std::endl;

    int const levels = static_cast<int>(length(queryIndex.seedErrors));
    queryIndex.indices.resize(static_cast<std::size_t>(levels));
    for (int j = 0; j < levels; ++j) {
        queryIndex.indices[j] = TIndex(db.text);
        _buildSeedIndex(queryIndex.indices[j], db, queryIndex.seedLength,
                        static_cast<unsigned>(queryIndex.seedErrors[j]));
    }
}

#endif
