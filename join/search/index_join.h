#ifndef JOIN_SEARCH_INDEX_JOIN_H
#define JOIN_SEARCH_INDEX_JOIN_H

// What the serial and the parallel index joins share: the join state (the database index, the seed
// indices, the verifier and the set of accepted pairs), the indexing and preparation steps, and the start
// state of one search per error level of the seed plan (Hamming for the exact seeds of level 0, edit
// distance for the others).

#include "database/db.h"
#include "index/db_index.h"
#include "index/db_positions.h"
#include "output/pair_set.h"
#include "output/pending_pairs.h"
#include "search/db_finder.h"
#include "search/index_join_thread.h"
#include "search/seed_index.h"
#include "search/seed_plan.h"
#include "verify/symbol_bound.h"
#include "verify/verifier.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/find/find_edit.h>
#include <kavel/find/find_hamming.h>
#include <kavel/index/index_lcp.h>
#include <kavel/index/index_topdown.h>
#include <kavel/sequence/holder.h>
#include <kavel/sequence/string_base.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename TText, typename TIndex, typename TWriter>
struct IndexJoin_ {
    using TDb = Db<TText, void>;

    TDb *text;
    DbIndex<TIndex, void> dbIndex;
    kavel::Holder<TDb, kavel::Tag<kavel::Tristate_>> query; // the same database; K is its errors
    DbIndex<TIndex, kavel::Tag<Query_>> queryIndex;
    TWriter *writer;
    Verifier<TText, void> verifier;
    std::uint32_t minSeedLength = 0;
    SymbolBound symbolBound; // refuses most candidates before the kernel
    // Pairs accepted so far: a pair that several seeds find is written once.
    PairSet accepted;
    PendingPairs<TWriter> pending;
    std::vector<IndexJoinThread_<TText>> threads; // one for each thread of the join

    IndexJoin_(TDb &db, TWriter &runWriter) : text(&db), writer(&runWriter), verifier(db) {}
};

// Where the batches hand the pairs new to the set: the calling thread's pending records.
template <typename TText, typename TIndex, typename TWriter>
inline auto _toPending(IndexJoin_<TText, TIndex, TWriter> &join) {
    return [&join](std::uint32_t a, std::uint32_t b) { join.pending.add(a, b); };
}

// The state and the pending records of each of the given number of threads.
template <typename TText, typename TIndex, typename TWriter>
inline void _startThreads(IndexJoin_<TText, TIndex, TWriter> &join, unsigned threads) {
    join.threads.clear();
    join.threads.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        join.threads.emplace_back(join.accepted);
    join.pending.start(*join.writer, threads);
}

// The calling thread's state.
template <typename TText, typename TIndex, typename TWriter>
inline IndexJoinThread_<TText> &_threadOf(IndexJoin_<TText, TIndex, TWriter> &join) {
    return join.threads[static_cast<std::size_t>(omp_get_thread_num())];
}

// Inserts what the calling thread's batches still hold, writes its pending records and adds its counts.
template <typename TText, typename TIndex, typename TWriter>
inline void _flushThread(IndexJoin_<TText, TIndex, TWriter> &join) {
    IndexJoinThread_<TText> &thread = _threadOf(join);
    thread.accepted.flush(_toPending(join));
    join.pending.flush();
    _addCounts(join.verifier, thread.verify.counts);
}

// Builds the database index over the positions where seeds may occur, with its bucket directory in the
// index: the trie walks of the first q levels, which every job repeats from the root, find a child's ends
// there instead of searching the array; deeper, in the symbol keys, or the common-prefix lengths where
// those are built.
template <typename TText, typename TIndex, typename TWriter>
inline void _indexDatabase(IndexJoin_<TText, TIndex, TWriter> &join, Db<TText, void> &db,
                           std::uint32_t minSeedLength) {
    join.minSeedLength = minSeedLength;
    std::uint64_t const seedLength = planSeedLength(db.avgLength, db.errors, minSeedLength);
    // The text side walks at most as deep as a seed plus its errors, and a seed has at most K errors.
    std::uint64_t const reach = seedLength + db.errors;
    // When every entry holds K + 1 seeds, every seed is exact and no seed occurrence lies in a suffix
    // shorter than a seed: the index leaves those out (on reads, a third of the positions). A seed with
    // errors may match fewer symbols, and the split search counts the nodes that short suffixes alone
    // make as jobs: with such seeds, every suffix is indexed.
    IndexedSuffixes_ suffixes;
    if (db.minLength >= (std::uint64_t(db.errors) + 1) * seedLength)
        suffixes.shortest = seedLength;
    build(join.dbIndex, db, suffixes, reach);
    // Below a directory as deep as Dna5's the children are small and their ends take few probes, while
    // the common-prefix lengths of redundant reads are long to compute: they cost more indexing time than
    // they save in the join. Where no suffix reaches below the directory, nothing would read them.
    if (join.dbIndex.gramLength < DbGramLength_<kavel::Dna5>::VALUE && !_allShorterThanGram(db))
        kavel::createLcpTable(join.dbIndex.index);
}

// Both sides of every pair come from the run's database; then the seeds of every entry are planned and
// indexed.
template <typename TText, typename TIndex, typename TWriter>
inline void _prepareJoin(IndexJoin_<TText, TIndex, TWriter> &join, Db<TText, void> &db) {
    kavel::setValue(join.query, db);
    kavel::setValue(join.verifier.query, db);
    buildQuery(join.queryIndex, kavel::value(join.query), join.minSeedLength);
    join.symbolBound.build(db);
}

// Both stacks at the roots: the text side over the database index, the seed side over the seed index of
// the level, cut at maxDepth.
template <typename TFinder, typename TText, typename TIndex, typename TWriter>
inline void _startStacks(TFinder &finder, IndexJoin_<TText, TIndex, TWriter> &join, std::uint64_t level,
                         std::uint64_t maxDepth) {
    appendValue(finder.textStack, kavel::TextIterator_<TIndex>(join.dbIndex.index));
    appendValue(finder.patternStack, kavel::PatternIterator_<TIndex>(join.queryIndex.indices[level]));
    kavel::_top(finder.patternStack).maxDepth = maxDepth;
}

template <typename TIndex, typename TSpec, typename TText, typename TWriter>
inline void _startSearch(kavel::HammingFinder_<TIndex, TSpec> &finder,
                         IndexJoin_<TText, TIndex, TWriter> &join, std::uint64_t level,
                         std::uint64_t maxDepth) {
    _startStacks(finder, join, level, maxDepth);
    appendValue(finder.errors, static_cast<unsigned char>(0));
    finder.maxScore = 0;
}

template <typename TIndex, typename TSpec, typename TText, typename TWriter>
inline void _startSearch(kavel::LevenshteinFinder_<TIndex, TSpec> &finder,
                         IndexJoin_<TText, TIndex, TWriter> &join, std::uint64_t level,
                         std::uint64_t maxDepth) {
    _startStacks(finder, join, level, maxDepth);
    kavel::String<unsigned char> column;
    appendValue(column, static_cast<unsigned char>(0));
    appendValue(finder.scores, column);
    finder.maxScore = static_cast<unsigned char>(join.queryIndex.seedErrors[level]);
}

// Empties a search or a job; the buffers stay for the next one.
template <typename TIndex, typename TSpec>
inline void _emptySearch(kavel::HammingFinder_<TIndex, TSpec> &finder) {
    clear(finder.textStack);
    clear(finder.patternStack);
    clear(finder.errors);
}

template <typename TIndex, typename TSpec>
inline void _emptySearch(kavel::LevenshteinFinder_<TIndex, TSpec> &finder) {
    clear(finder.textStack);
    clear(finder.patternStack);
    clear(finder.scores);
}

// One search per error level of the seed plan, each with the seed iterator cut at maxDepth, or only the
// exact seeds' when withErrors is false; delegate is the join's DbFinder, whose onFind overload for TSpec
// takes the reports.
template <typename TSpec, typename TDelegate>
inline void _searchLevels(TDelegate &delegate, std::uint64_t maxDepth, bool withErrors = true) {
    using TIndex = decltype(delegate.dbIndex.index);
    auto const &levels = delegate.queryIndex.seedErrors;
    std::uint64_t level = 0;
    if (length(levels) != 0 && levels[0] == 0) {
        kavel::HammingFinder_<TIndex, TSpec> hamming;
        _startSearch(hamming, delegate, 0, maxDepth);
        kavel::_find(hamming, delegate, kavel::StageInitial_());
        level = 1;
    }
    if (!withErrors)
        return;
    kavel::LevenshteinFinder_<TIndex, TSpec> edit;
    for (; level < length(levels); ++level) {
        _startSearch(edit, delegate, level, maxDepth);
        kavel::_find(edit, delegate, kavel::StageInitial_());
        _emptySearch(edit);
    }
}

#endif
