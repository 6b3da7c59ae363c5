#ifndef JOIN_INDEX_DB_INDEX_H
#define JOIN_INDEX_DB_INDEX_H

// The database index: positions of the database bucketed by their first q symbols (a counting sort into
// the bucket directory), then every bucket sorted in parallel behind its shared q symbols. The exact join
// indexes the start of every entry and walks the buckets. The index joins index only the positions whose
// suffix is long enough for a seed to match (IndexedSuffixes_: every position once seeds may have errors,
// see _indexDatabase) and walk the suffix array as a trie. When no entry has q symbols, the index joins'
// array is the full suffix array instead, of every position, which the first trie iterator has the
// bounded-memory construction build.

#include "database/db.h"
#include "index/db_bucket_sort.h"
#include "index/db_positions.h"
#include "index/full_suffix_arrays.h"

#include <kavel/basic/basic_exception.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_dir.h>
#include <kavel/index/index_qgram_buckets.h>
#include <kavel/index/index_sa.h>
#include <kavel/index/index_symbol_keys.h>
#include <kavel/index/index_topdown.h>
#include <kavel/sequence/string_base.h>
#include <kavel/system/system_file.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iostream>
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
inline std::uint64_t _dbSortDepth(std::uint64_t q, kavel::Tag<Default_>) {
    return DB_INDEX_DEPTH_ - q;
}

// Builds the index over the positions of db's text that tag names: the exact join's (entry starts), the
// index joins' IndexedSuffixes_ (the suffixes a seed can match) or the default one (every position), sorted
// depth symbols behind the first q; the suffix array and the directory are sized exactly. With keys (the
// index joins), the directory is the index's own 32-bit one, which the trie walks read, and the index also
// gets its symbol keys of the sorted levels behind the q (as many as a key holds), which the bucket pass
// rolls along the text and the bucket sort sorts by.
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
        DbPositions_<TText, TBuildSpec> const source(db.text, q, tag, keySymbols);
        kavel::_resizeUnwritten(sa, positions);
        resize(dir, source.buckets() + 1, kavel::Exact());
        kavel::createQGramIndex(sa, dir, source, keyValues,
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

// The database indices of this process whose array the full construction filled; tests read it to see
// which way a run built its index.
inline std::atomic<std::uint64_t> fullIndexBuilds{0};

// Moves the array's slots up by the empty entries that hold a position and puts those positions first, in
// entry order: an empty suffix is the smallest, one of the root's empty edges. The full construction has
// no position for an entry without symbols, but a seed within its budget of nothing must find one.
template <typename TSA, typename TText>
inline void _prependEmptySuffixes(TSA &sa, TText const &text, IndexedSuffixes_ suffixes) {
    using TSAValue = typename TSA::value_type;
    if (_dbIndexPositions(0, suffixes) == 0)
        return;
    std::uint64_t const entries = length(text);
    std::uint64_t empties = 0;
    for (std::uint64_t i = 0; i < entries; ++i)
        empties += text.limits[i + 1] == text.limits[i];
    if (empties == 0)
        return;
    std::uint64_t const slots = length(sa);
    resize(sa, slots + empties, kavel::Exact());
    std::copy_backward(begin(sa), begin(sa) + slots, begin(sa) + slots + empties);
    std::uint64_t slot = 0;
    for (std::uint64_t i = 0; i < entries && slot < empties; ++i)
        if (text.limits[i + 1] == text.limits[i])
            sa[slot++] = TSAValue(static_cast<unsigned>(i), 0);
}

// The full construction keeps what exceeds its pools' memory in temporary files. A failure there (a
// missing or full folder) ends the run as an indexing error, status 1, once the report has given the
// system's reason: no result file is open yet, so an earlier result stays as it was.
[[noreturn]] inline void _failFullIndexBuild() {
    std::cout.flush();
    std::cerr << "Error while indexing database (temporary files in " << kavel::tempDirectory() << ")"
              << std::endl;
    std::_Exit(1);
}

// Sets that ending for the time of the construction.
class FullIndexFailureScope_ {
public:
    FullIndexFailureScope_() : previous_(kavel::outsideFailureHandler.exchange(_failFullIndexBuild)) {}
    ~FullIndexFailureScope_() { kavel::outsideFailureHandler = previous_; }
    FullIndexFailureScope_(FullIndexFailureScope_ const &) = delete;
    FullIndexFailureScope_ &operator=(FullIndexFailureScope_ const &) = delete;

private:
    void (*previous_)();
};

// The index joins' index when no entry has q symbols: no suffix holds a whole q-gram, so the array is
// left empty and the first trie iterator fills it with every position in full suffix-array order, by the
// bounded-memory construction, here on the calling thread before any other reads it. Every position is
// kept, also those shorter than suffixes.shortest, which no seed matches. The walks find every child's end
// in a directory read off that array; below q no suffix continues, so neither keys nor common-prefix
// lengths are needed.
template <typename TIndex, typename TText>
inline void _buildFull(DbIndex<TIndex, void> &dbIndex, Db<TText, void> &db, IndexedSuffixes_ suffixes) {
    TIndex &index = dbIndex.index;
    index = TIndex(db.text);
    dbIndex.gramLength = DbGramLength_<DbSymbol_<TText>>::VALUE;
    {
        FullIndexFailureScope_ const failure;
        kavel::Iter<TIndex, kavel::VSTree<kavel::TopDown<kavel::Preorder>>> const root(index);
    }
    ++fullIndexBuilds;
    _prependEmptySuffixes(kavel::indexSA(index), db.text, suffixes);
    kavel::createDirectory(index, dbIndex.gramLength);
}

// Whether no entry has q symbols, so that the index joins' index is the full suffix array.
template <typename TText>
inline bool _allShorterThanGram(Db<TText, void> const &db) {
    return db.maxLength < DbGramLength_<DbSymbol_<TText>>::VALUE;
}

// The index joins' index: the suffixes a seed can match, sorted as deep as reach needs.
template <typename TIndex, typename TText>
inline void build(DbIndex<TIndex, void> &dbIndex, Db<TText, void> &db, IndexedSuffixes_ suffixes,
                  std::uint64_t reach) {
    if (_allShorterThanGram(db))
        _buildFull(dbIndex, db, suffixes);
    else
        _buildSorted(dbIndex, db, suffixes, _dbSortDepth(DbGramLength_<DbSymbol_<TText>>::VALUE, reach),
                     true);
}

#endif
