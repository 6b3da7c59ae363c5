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
#include <kavel/index/index_symbol_keys.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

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
// position), sorted depth symbols behind the first q; the suffix array and the directory are sized
// exactly. With keys (the index joins), the directory is the index's own 32-bit one, which the trie walks
// read, and the index also gets its symbol keys of the sorted levels behind the q (as many as a key
// holds), which the bucket pass rolls along the text and the bucket sort sorts by.
template <typename TIndex, typename TText, typename TBuildSpec>
inline void _buildSorted(DbIndex<TIndex, void> &dbIndex, Db<TText, void> &db, TBuildSpec tag,
                         std::uint64_t depth, bool keys = false) {
    TIndex &index = dbIndex.index;
    index = TIndex(db.text);
    dbIndex.gramLength = DbGramLength_<DbSymbol_<TText>>::VALUE;
    unsigned const q = static_cast<unsigned>(dbIndex.gramLength);
    auto &sa = kavel::indexSA(index);
    std::uint64_t const positions = _countDbPositions(db.text, tag);
    auto sortBuckets = [&](auto &dir, std::uint64_t *keyValues, std::uint64_t keySymbols) {
        DbBucketSorter_<std::remove_reference_t<decltype(sa)>, TText> sorter(sa, positions, db.text, q, depth,
                                                                             keyValues);
        _bucketDbPositions(sa, dir, db.text, q, tag, positions, keyValues, keySymbols,
                           [&sorter](auto first, auto const *ends, std::uint64_t width) {
                               sorter.sortPart(first, ends, width);
                           });
        sorter.sortDeferred();
    };
    if (!keys) {
        sortBuckets(dbIndex.dir, nullptr, 0);
        return;
    }
    index.dirDepth = q;
    index.keyFrom = q;
    index.keySymbols = std::min<std::uint64_t>(depth, kavel::SymbolKeyWidth_<DbSymbol_<TText>>::SYMBOLS);
    resize(index.keys, positions, kavel::Exact());
    sortBuckets(index.dir, begin(index.keys), index.keySymbols);
}

template <typename TIndex, typename TText, typename TBuildSpec>
inline void build(DbIndex<TIndex, void> &dbIndex, Db<TText, void> &db, TBuildSpec tag) {
    _buildSorted(dbIndex, db, tag, _dbSortDepth(DbGramLength_<DbSymbol_<TText>>::VALUE, tag));
}

// The index of the index joins, in suffix-array order only as deep as their trie walks reach (reach
// symbols) and one symbol more, which puts the suffixes that end at a node of depth reach before the
// node's children: the order of longer common prefixes is never read, and on redundant reads comparing
// them would take most of the indexing time. At least one symbol behind the q shared ones is compared,
// so that the suffixes shorter than q, padded into a bucket, stand shortest first.
inline std::uint64_t _dbSortDepth(std::uint64_t q, std::uint64_t reach) {
    return std::min(std::max(reach, q) + 1, DB_INDEX_DEPTH_) - q;
}

// The index joins' index: the suffixes a seed can match, sorted as deep as reach needs.
template <typename TIndex, typename TText>
inline void build(DbIndex<TIndex, void> &dbIndex, Db<TText, void> &db, IndexedSuffixes_ suffixes,
                  std::uint64_t reach) {
    _buildSorted(dbIndex, db, suffixes, _dbSortDepth(DbGramLength_<DbSymbol_<TText>>::VALUE, reach), true);
}

#endif
