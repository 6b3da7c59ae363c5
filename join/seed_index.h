#ifndef JOIN_SEED_INDEX_H
#define JOIN_SEED_INDEX_H

// The seed indices of the index joins: one suffix array of seeds per error budget (level), sorted up to
// the seed length, searched by the finders against the database index.

#include "db.h"
#include "db_index.h"
#include "seed_plan.h"
#include "suffix_key_sort.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_qgram_less.h>
#include <kavel/index/index_sa.h>
#include <kavel/index/index_symbol_keys.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <utility>
#include <vector>

struct Query_ {};

template <typename TIndex>
class DbIndex<TIndex, kavel::Tag<Query_>> {
public:
    kavel::String<TIndex> indices;           // one per kept level: the seeds of that budget
    kavel::String<unsigned long> seedErrors; // the budget of each index, ascending
    std::uint64_t seedLength = 0;
};

// Appends the seeds of budget `level` of every entry, in scan order (the seeds countSeeds counted for the
// level), and sorts them by their first s symbols, equal seeds by entry number, then offset; the sort
// runs on all threads.
template <typename TSA, typename TText>
inline void _buildSA(TSA &sa, Db<TText, void> const &db, std::uint64_t seedLength, unsigned level) {
    using TSAValue = typename std::remove_reference<decltype(*begin(sa))>::type;
    std::uint32_t const entries = entryCount(db);
    for (std::uint32_t i = 0; i < entries; ++i) {
        EntrySeeds_ const plan = _entrySeeds(entryLength(db, i), seedLength, db.errors);
        std::uint64_t first = 0;
        std::uint64_t last = plan.upper;
        if (plan.budget != level) {
            if (plan.budget != level + 1)
                continue;
            first = plan.upper;
            last = plan.upper + plan.lower();
        }
        for (std::uint64_t j = first; j < last; ++j)
            appendValue(sa, TSAValue(i, static_cast<unsigned char>(j * seedLength)));
    }
    _sortByKeyInParallel(begin(sa), end(sa), SuffixKey_<TText>(db.text, 0, seedLength),
                         kavel::QGramLess_<TSAValue, TText const>(db.text, seedLength));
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

    // Each seed array gets its final size up front, so filling it never reallocates.
    int const levels = static_cast<int>(length(queryIndex.seedErrors));
    resize(queryIndex.indices, levels, kavel::Exact());
    for (int j = 0; j < levels; ++j) {
        queryIndex.indices[j] = TIndex(db.text);
        reserve(kavel::indexSA(queryIndex.indices[j]), counts[queryIndex.seedErrors[j]], kavel::Exact());
    }
    // The seed tries are walked again for every text node they meet: their children are found in symbol
    // keys of the sorted seed symbols rather than by searching the array and the text.
    for (int j = 0; j < levels; ++j) {
        _buildSA(kavel::indexSA(queryIndex.indices[j]), db, queryIndex.seedLength,
                 static_cast<unsigned>(queryIndex.seedErrors[j]));
        kavel::createSymbolKeys(queryIndex.indices[j], 0,
                                std::min<std::uint64_t>(queryIndex.seedLength,
                                                        kavel::SymbolKeyWidth_<DbSymbol_<TText>>::SYMBOLS));
    }
}

#endif
