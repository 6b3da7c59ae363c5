#ifndef JOIN_SEARCH_CANDIDATE_FILTER_H
#define JOIN_SEARCH_CANDIDATE_FILTER_H

// The candidate filter of the index joins: a node pair that a finder reports (a database node and a seed
// node within the seed's budget) stands for every combination of a database occurrence (l, a) with a seed
// occurrence (m, b) that ends there. A combination becomes the candidate pair (l, m) when l < m (each
// unordered pair is considered from its higher-numbered entry's seeds only), when the lengths differ by
// at most K, when the seed sits on a diagonal a - b that an alignment within K errors can reach and when
// the entries' symbol sets do not already tell them more than K edits apart.
// A candidate is verified unless it is known to be accepted already (a lookup worth making for long
// entries only); an accepted pair is written the first time only, however many seeds find it.

#include "output/pair_batches.h"
#include "search/db_finder.h"
#include "search/index_join.h"
#include "search/index_join_thread.h"
#include "verify/symbol_bound.h"
#include "verify/verifier.h"

#include <kavel/basic/basic_prefetch.h>
#include <kavel/find/find_backtracking.h>
#include <kavel/index/index_suffix.h>
#include <kavel/index/index_topdown.h>
#include <kavel/sequence/holder.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

// The writer that _verify hands accepted pairs to: the calling thread's batches insert them into the set,
// and a pair new to the set goes on to the writer through the thread's pending batch.
template <typename TText, typename TIndex, typename TWriter>
struct UniquePairWriter_ {
    IndexJoin_<TText, TIndex, TWriter> &join;
    PairBatches &batches;
};

template <typename TText, typename TIndex, typename TWriter>
inline void _write(UniquePairWriter_<TText, TIndex, TWriter> &unique, std::uint32_t i, std::uint32_t j) {
    unique.batches.add(i, j, _toPending(unique.join));
}

// Candidates of long entries wait in small batches: the set lookups of a batch are started together, so
// that their memory latencies overlap, then the pairs not known yet are verified. Two short entries are
// verified at once: that costs less than a lookup, which mostly misses the cache.
template <typename TText, typename TIndex, typename TWriter>
class CandidateBatch_ {
public:
    CandidateBatch_(IndexJoin_<TText, TIndex, TWriter> &join, IndexJoinThread_<TText> &thread)
        : join_(join), verify_(thread.verify), unique_{join, thread.accepted} {}
    CandidateBatch_(CandidateBatch_ const &) = delete;
    CandidateBatch_ &operator=(CandidateBatch_ const &) = delete;
    ~CandidateBatch_() { flush(); }

    void add(std::uint32_t l, std::uint32_t m, std::int32_t symbols) {
        if (symbols <= SHORT_PAIR) {
            _verify(join_.verifier, l, m, unique_, verify_);
            return;
        }
        join_.accepted.prefetch(l, m);
        pairs_[size_++] = {l, m};
        if (size_ == SIZE)
            flush();
    }

    // Verifies the pair at once, writing it when accepted.
    bool verifyNow(std::uint32_t l, std::uint32_t m) {
        return _verify(join_.verifier, l, m, unique_, verify_);
    }

    // Writes a pair known to lie within K, such as two equal entries.
    void accept(std::uint32_t l, std::uint32_t m) { _write(unique_, l, m); }

    void flush() {
        for (unsigned c = 0; c < size_; ++c)
            if (!join_.accepted.contains(pairs_[c].l, pairs_[c].m))
                _verify(join_.verifier, pairs_[c].l, pairs_[c].m, unique_, verify_);
        size_ = 0;
    }

private:
    static constexpr unsigned SIZE = kavel::READS_IN_FLIGHT_;
    static constexpr std::int32_t SHORT_PAIR = 64; // symbols of both entries
    struct Pair {
        std::uint32_t l, m;
    };

    IndexJoin_<TText, TIndex, TWriter> &join_;
    VerifierThread_<TText> &verify_;
    UniquePairWriter_<TText, TIndex, TWriter> unique_;
    Pair pairs_[SIZE];
    unsigned size_ = 0;
};

// The text offsets a within K of some seed offset b: the diagonal a - b of a candidate lies in [-K, K].
// Offsets are those an index entry can name.
class OffsetSet_ {
public:
    template <typename TSeeds>
    OffsetSet_(TSeeds const &seeds, std::int32_t k) : words_() {
        constexpr std::int32_t LAST = static_cast<std::int32_t>(DB_INDEX_MAX_OFFSETS_) - 1;
        constexpr std::int32_t BITS = static_cast<std::int32_t>(WORD_BITS);
        for (SeedOccurrence_ const &seed : seeds) {
            std::int32_t const lo = std::max(seed.offset - k, 0);
            std::int32_t const hi = std::min(seed.offset + k, LAST);
            for (std::int32_t w = lo / BITS; w <= hi / BITS; ++w) {
                std::uint64_t const from = ~std::uint64_t(0) << std::max(lo - BITS * w, 0);
                std::uint64_t const to = ~std::uint64_t(0) >> (BITS - 1 - std::min(hi - BITS * w, BITS - 1));
                words_[w] |= from & to;
            }
        }
    }

    bool contains(std::int32_t offset) const {
        std::uint32_t const bit = static_cast<std::uint32_t>(offset);
        return (words_[bit / WORD_BITS] >> (bit % WORD_BITS)) & 1;
    }

private:
    static constexpr std::uint32_t WORD_BITS = std::numeric_limits<std::uint64_t>::digits;

    std::uint64_t words_[DB_INDEX_MAX_OFFSETS_ / WORD_BITS];
};

// Whether seed j of an entry (budget e, the budgets plus one of the seeds before it summing to c) may be
// the seed through which another entry lies within K errors, found on the diagonal d (text offset minus
// seed offset) with delta the text's length minus the entry's. Take an optimal alignment, with E errors,
// and the first seed after which the budgets plus one passed exceed the errors spent by more than K - E:
// that seed occurs within its budget, with at most c + e errors before it and at most K - c after its
// start. The errors before the seed are at least |d|, those after its start at least |d - delta|; on other
// diagonals the seed need not be verified.
inline bool _mayAlignThroughSeed(std::int32_t d, std::int32_t delta, std::int32_t c, std::int32_t e,
                                 std::int32_t k) {
    return std::abs(d) <= c + e && std::abs(d - delta) <= k - c;
}

// The seed occurrences of one node as _layOutSeeds leaves them: in runs of equal length and offset, each
// run by descending entry number, the runs by length, then offset. A database occurrence of entry l meets
// only the runs that its length and diagonal tests admit, and within a run only the leading part, the
// entries above l.
struct SeedLayout_ {
    SeedOccurrence_ const *seeds;
    SeedRun_ const *runs;            // one more marks the end of the last
    std::uint32_t const *lengthRuns; // [L - shortest]: the first run of length L; one more ends the longest
    std::int32_t shortest;
    std::int32_t longest;
    std::uint32_t highestEntry;
};

// Sorts the seeds (at least one) into runs and works out each run's place in its entry's plan, in the
// calling thread's buffers.
template <typename TText>
inline SeedLayout_ _layOutSeeds(IndexJoinThread_<TText> &thread, kavel::String<SeedOccurrence_> &seeds,
                                std::uint64_t seedLength, std::int32_t k) {
    std::sort(begin(seeds), end(seeds), [](SeedOccurrence_ const &x, SeedOccurrence_ const &y) {
        if (x.length != y.length)
            return x.length < y.length;
        return x.offset != y.offset ? x.offset < y.offset : x.entry > y.entry;
    });
    std::uint64_t const seedCount = length(seeds);
    std::int32_t const shortest = seeds[0].length;
    std::int32_t const longest = seeds[seedCount - 1].length;
    kavel::String<SeedRun_> &runs = thread.runs;
    kavel::String<std::uint32_t> &lengthRuns = thread.lengthRuns;
    clear(runs);
    resize(lengthRuns, static_cast<std::uint64_t>(longest - shortest + 2));
    std::uint32_t highestEntry = 0;
    for (std::uint32_t s = 0; s < seedCount; ++s) {
        highestEntry = std::max(highestEntry, seeds[s].entry);
        if (s > 0 && seeds[s].length == seeds[s - 1].length && seeds[s].offset == seeds[s - 1].offset)
            continue;
        for (std::int32_t at = s == 0 ? shortest : seeds[s - 1].length + 1; at <= seeds[s].length; ++at)
            lengthRuns[static_cast<std::uint64_t>(at - shortest)] = static_cast<std::uint32_t>(length(runs));
        EntrySeeds_ const plan =
            _entrySeeds(static_cast<std::uint64_t>(seeds[s].length), seedLength, static_cast<unsigned>(k));
        std::uint64_t const j = static_cast<std::uint64_t>(seeds[s].offset) / seedLength;
        appendValue(runs, SeedRun_{s, static_cast<std::int32_t>(plan.capacityBefore(j)),
                                   static_cast<std::int32_t>(plan.budgetOf(j))});
    }
    lengthRuns[static_cast<std::uint64_t>(longest - shortest + 1)] = static_cast<std::uint32_t>(length(runs));
    appendValue(runs, SeedRun_{static_cast<std::uint32_t>(seedCount), 0, 0});
    return {begin(seeds), begin(runs), begin(lengthRuns), shortest, longest, highestEntry};
}

// Gathers into texts the database occurrences in the slots [first, last) of the suffix array whose entry
// lies below highestEntry and whose offset lies in reach, and returns their number. Branch-free, reading
// the suffix array only: a node of a short seed spans many slots, most of which pair with no seed.
template <typename TSAValue>
inline std::uint64_t _gatherTexts(kavel::String<TextOccurrence_> &texts, TSAValue const *slots,
                                  std::uint64_t first, std::uint64_t last, std::uint32_t highestEntry,
                                  OffsetSet_ const &reach) {
    resize(texts, last - first);
    TextOccurrence_ *const gathered = begin(texts);
    std::uint64_t kept = 0;
    for (std::uint64_t slot = first; slot < last; ++slot) {
        std::uint32_t const l = static_cast<std::uint32_t>(kavel::_seqNo(slots[slot]));
        gathered[kept] = {l, static_cast<std::int32_t>(kavel::_seqOffset(slots[slot]))};
        kept += (l < highestEntry) & reach.contains(gathered[kept].offset);
    }
    return kept;
}

// Adds to batch the candidates of the database occurrence (l, a), entryL being entry l's record: the seeds
// of entries above l in the runs whose length and diagonal it may align with, unless the symbol classes
// refuse the pair.
template <typename TBatch>
inline void _pairText(TBatch &batch, SeedLayout_ const &layout, std::uint32_t l,
                      SymbolBound::Entry const &entryL, std::int32_t a, std::int32_t k) {
    std::int32_t const lengthL = entryL.length;
    if (k + lengthL < layout.shortest || k + layout.longest < lengthL)
        return;
    std::uint64_t const classesL = entryL.classes;
    std::int32_t const classCountL = entryL.classCount;
    for (std::int32_t lengthM = std::max(lengthL - k, layout.shortest);
         lengthM <= std::min(lengthL + k, layout.longest); ++lengthM) {
        // Both numerators are at least 0 here, so the division rounds down.
        std::int32_t const lowest = a - (k + lengthL - lengthM) / 2;
        std::int32_t const highest = a + (k + lengthM - lengthL) / 2;
        std::uint64_t const at = static_cast<std::uint64_t>(lengthM - layout.shortest);
        for (std::uint32_t r = layout.lengthRuns[at]; r < layout.lengthRuns[at + 1]; ++r) {
            SeedRun_ const &run = layout.runs[r];
            std::int32_t const b = layout.seeds[run.first].offset;
            if (b < lowest)
                continue;
            if (b > highest)
                break;
            if (!_mayAlignThroughSeed(a - b, lengthL - lengthM, run.before, run.budget, k))
                continue;
            for (std::uint32_t s = run.first; s < layout.runs[r + 1].first && layout.seeds[s].entry > l; ++s)
                if (SymbolBound::mayMatch(classesL, classCountL, layout.seeds[s].classes,
                                          layout.seeds[s].classCount, lengthL, lengthM, k))
                    batch.add(l, layout.seeds[s].entry, lengthL + lengthM);
        }
    }
}

// The candidates of the seed occurrences `seeds` (in any order; sorted here) with the database
// occurrences in the slots [first, last) of the database index, filtered in the calling thread's buffers.
template <typename TText, typename TIndex, typename TWriter>
inline void _filterNode(IndexJoin_<TText, TIndex, TWriter> &join, IndexJoinThread_<TText> &thread,
                        std::uint64_t first, std::uint64_t last, kavel::String<SeedOccurrence_> &seeds) {
    if (empty(seeds))
        return;
    std::int32_t const k = static_cast<std::int32_t>(kavel::value(join.query).errors);
    SeedLayout_ const layout = _layOutSeeds(thread, seeds, join.queryIndex.seedLength, k);
    std::uint64_t const kept = _gatherTexts(thread.texts, begin(kavel::indexSA(join.dbIndex.index)), first,
                                            last, layout.highestEntry, OffsetSet_(seeds, k));
    TextOccurrence_ const *const texts = begin(thread.texts);
    CandidateBatch_<TText, TIndex, TWriter> batch(join, thread);
    // The entries of a node's occurrences lie anywhere: their records are fetched well ahead of use.
    for (std::uint64_t t = 0; t < kept; ++t) {
        if (t + kavel::READS_IN_FLIGHT_ < kept)
            __builtin_prefetch(&join.symbolBound.entry(texts[t + kavel::READS_IN_FLIGHT_].entry));
        _pairText(batch, layout, texts[t].entry, join.symbolBound.entry(texts[t].entry), texts[t].offset, k);
    }
}

// A report: the seed node's occurrences with the text node's. A text node of many slots met by an
// approximate seed is a short label (a seed with errors reaches one symbol, or none) that many seed nodes
// of the same job, and of other jobs, meet: its reports are merged and the node is read once for many of
// them (_filterMergedReports).
template <bool MERGE, typename TText, typename TIndex, typename TWriter, typename TTextIterator,
          typename TSeedIterator>
inline void _filterCandidates(IndexJoin_<TText, TIndex, TWriter> &join, TTextIterator const &textNode,
                              TSeedIterator const &seedNode) {
    std::uint64_t const first = textNode.node.rangeBegin;
    std::uint64_t const last = kavel::_nodeEnd(textNode);
    if (first == last)
        return;
    IndexJoinThread_<TText> &thread = _threadOf(join);
    if (MERGE && last - first >= MergedReports_::LARGE_NODE) {
        thread.merged.add(first, last, join.symbolBound, seedNode);
        return;
    }
    clear(thread.seeds);
    _appendSeeds(thread.seeds, join.symbolBound, seedNode);
    _filterNode(join, thread, first, last, thread.seeds);
}

// Filters the calling thread's merged reports; the serial join calls it at its end, a thread of the
// parallel join whenever they have grown large and when it has no more jobs.
template <typename TText, typename TIndex, typename TWriter>
inline void _filterMergedReports(IndexJoin_<TText, TIndex, TWriter> &join) {
    IndexJoinThread_<TText> &thread = _threadOf(join);
    thread.merged.drain(
        [&join, &thread](std::uint64_t first, std::uint64_t last, kavel::String<SeedOccurrence_> &seeds) {
            _filterNode(join, thread, first, last, seeds);
        });
}

// The reports of the serial join's searches and of the parallel join's jobs, Hamming and edit distance.
template <typename TText, typename TIndex, typename TWriter, typename TDistance>
inline void
onFind(DbFinder<TText, TIndex, void, TWriter, kavel::Nothing> &finder,
       kavel::Finder2<TIndex, TIndex,
                      kavel::Backtracking<kavel::Tag<TDistance>,
                                          kavel::Tag<kavel::BacktrackingSemiGlobal_>>> const &search) {
    _filterCandidates<std::is_same<TDistance, kavel::LevenshteinDistance_>::value>(
        finder, kavel::_top(search.textStack), kavel::_top(search.patternStack));
}

template <typename TText, typename TIndex, typename TWriter, typename TDistance>
inline void
onFind(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<Parallel_>> &finder,
       kavel::Finder2<TIndex, TIndex,
                      kavel::Backtracking<kavel::Tag<TDistance>, kavel::Tag<kavel::Bottom_>>> const &job) {
    _filterCandidates<std::is_same<TDistance, kavel::LevenshteinDistance_>::value>(
        finder, kavel::_top(job.textStack), kavel::_top(job.patternStack));
}

#endif
