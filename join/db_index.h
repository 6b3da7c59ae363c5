#ifndef JOIN_DB_INDEX_H
#define JOIN_DB_INDEX_H

// The database index: positions of the database bucketed by their first q symbols (a counting sort into
// the bucket directory), then every bucket sorted in parallel behind its shared q symbols. The exact join
// indexes the start of every entry and walks the buckets; the index joins index every position and walk
// the suffix array as a trie.

#include "db.h"
#include "db_bucket_sort.h"
#include "db_positions.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_sa.h>
#include <kavel/sequence/string_base.h>

#include <cstdint>

template <typename TIndex, typename TSpec = void>
class DbIndex;

template <typename TIndex>
class DbIndex<TIndex, void> {
public:
    TIndex index;
    kavel::String<unsigned long> dir; // base^q + 1 entries: dir[k] is the first slot of bucket k
    std::uint64_t gramLength = 0;     // q
};

// Bucket sorts of the index joins compare at most this many symbols of a suffix, counted from its start;
// deeper than any seed reaches.
constexpr std::uint64_t DB_INDEX_DEPTH_ = 10000;

// The bucket sort's depth bound behind the q shared symbols. Exact join: none, so that identical entries
// are equivalent, and so adjacent, whatever their length.
inline std::uint64_t _dbSortDepth(std::uint64_t q, kavel::Exact) {
    return ~std::uint64_t(0) - q;
}
inline std::uint64_t _dbSortDepth(std::uint64_t q, kavel::Tag<kavel::Default_>) {
    return DB_INDEX_DEPTH_ - q;
}

// Builds the index over db's text, with the exact join's tag (entry starts) or the default one (every
// position); the suffix array and the directory are sized exactly.
template <typename TIndex, typename TText, typename TBuildSpec>
inline void build(DbIndex<TIndex, void> &dbIndex, Db<TText, void> &db, TBuildSpec tag) {
    dbIndex.index = TIndex(db.text);
    dbIndex.gramLength = DbGramLength_<DbSymbol_<TText>>::VALUE;
    unsigned const q = static_cast<unsigned>(dbIndex.gramLength);
    auto &sa = kavel::indexSA(dbIndex.index);
    _bucketDbPositions(sa, dbIndex.dir, db.text, q, tag);
    _sortDbBuckets(sa, dbIndex.dir, db.text, q, _dbSortDepth(q, tag));
}

#endif
