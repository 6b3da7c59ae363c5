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
#include "output/pair_set.h"
#include "search/db_finder.h"
#include "search/index_join.h"
#include "verify/verifier.h"

#include <kavel/find/find_backtracking.h>
#include <kavel/index/index_suffix.h>
#include <kavel/index/index_topdown.h>
#include <kavel/sequence/holder.h>
#include <kavel/sequence/string_base.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <unordered_map>
#include <vector>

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
    explicit CandidateBatch_(IndexJoin_<TText, TIndex, TWriter> &join)
        : join_(join), unique_{join, join.acceptedBatches[static_cast<std::size_t>(omp_get_thread_num())]} {}
    CandidateBatch_(CandidateBatch_ const &) = delete;
    CandidateBatch_ &operator=(CandidateBatch_ const &) = delete;
    ~CandidateBatch_() {
        flush();
        _addCounts(join_.verifier, counts_);
    }

    void add(std::uint32_t l, std::uint32_t m, std::int32_t symbols) {
        if (symbols <= SHORT_PAIR) {
            _verify(join_.verifier, l, m, unique_, counts_);
            return;
        }
        join_.accepted.prefetch(l, m);
        pairs_[size_++] = {l, m};
        if (size_ == SIZE)
            flush();
    }

    void flush() {
        for (unsigned c = 0; c < size_; ++c)
            if (!join_.accepted.contains(pairs_[c].l, pairs_[c].m))
                _verify(join_.verifier, pairs_[c].l, pairs_[c].m, unique_, counts_);
        size_ = 0;
    }

private:
    static constexpr unsigned SIZE = 16;
    static constexpr std::int32_t SHORT_PAIR = 64; // symbols of both entries
    struct Pair {
        std::uint32_t l, m;
    };

    IndexJoin_<TText, TIndex, TWriter> &join_;
    UniquePairWriter_<TText, TIndex, TWriter> unique_;
    VerifyCounts_ counts_;
    Pair pairs_[SIZE];
    unsigned size_ = 0;
};

// A seed occurrence with what the filter asks of it, decoded once per report.
struct SeedOccurrence_ {
    std::uint32_t entry;
    std::int32_t offset;
    std::int32_t length;     // of the entry
    std::int32_t classCount; // of classes
    std::uint64_t classes;   // the entry's symbol classes
};

// The text offsets a within K of some seed offset b: the diagonal a - b of a candidate lies in [-K, K].
// Offsets are 8-bit.
class OffsetSet_ {
public:
    template <typename TSeeds>
    OffsetSet_(TSeeds const &seeds, std::int32_t k) : words_() {
        for (SeedOccurrence_ const &seed : seeds) {
            std::int32_t const lo = std::max(seed.offset - k, 0);
            std::int32_t const hi = std::min(seed.offset + k, 255);
            for (std::int32_t w = lo >> 6; w <= hi >> 6; ++w) {
                std::uint64_t const from = ~std::uint64_t(0) << (std::max(lo - 64 * w, 0));
                std::uint64_t const to = ~std::uint64_t(0) >> (63 - std::min(hi - 64 * w, 63));
                words_[w] |= from & to;
            }
        }
    }

    bool contains(std::int32_t offset) const { return (words_[offset >> 6] >> (offset & 63)) & 1; }

private:
    std::uint64_t words_[4];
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

// A run of seed occurrences of one length and offset: its first seed, and the seed's place in its entry's
// plan (the budgets plus one of the seeds before it, and its own budget), worked out once per node.
struct SeedRun_ {
    std::uint32_t first;
    std::int32_t before;
    std::int32_t budget;
};

struct TextOccurrence_ {
    std::uint32_t entry;
    std::int32_t offset;
};

// Appends the seed occurrences that end at seedNode to seeds.
template <typename TText, typename TIndex, typename TWriter, typename TSeedIterator>
inline void _appendSeeds(kavel::String<SeedOccurrence_> &seeds,
                         IndexJoin_<TText, TIndex, TWriter> const &join, TSeedIterator const &seedNode) {
    for (auto const &seed : kavel::getEmptyEdges(seedNode)) {
        std::uint32_t const m = static_cast<std::uint32_t>(kavel::_seqNo(seed));
        SymbolBound::Entry const &entry = join.symbolBound.entry(m);
        appendValue(seeds, SeedOccurrence_{m, static_cast<std::int32_t>(kavel::_seqOffset(seed)),
                                           entry.length, entry.classCount, entry.classes});
    }
}

// The seed occurrences of the reports of one thread whose text nodes are large, gathered by text node.
class MergedReports_ {
public:
    static constexpr std::uint64_t LARGE_NODE = 256; // slots

    // Appends the seed occurrences that end at seedNode to those of the text node [first, last).
    template <typename TJoin, typename TSeedIterator>
    void add(std::uint64_t first, std::uint64_t last, TJoin const &join, TSeedIterator const &seedNode) {
        kavel::String<SeedOccurrence_> &seeds = _seedsOf(first, last);
        std::uint64_t const had = length(seeds);
        _appendSeeds(seeds, join, seedNode);
        held_ += length(seeds) - had;
    }

    // The seed occurrences held, over all text nodes.
    std::uint64_t held() const { return held_; }

    // Calls filter(first, last, seeds) for each text node, then forgets them all.
    template <typename TFilter>
    void drain(TFilter &&filter) {
        for (std::size_t i = 0; i < used_; ++i)
            filter(nodes_[i].first, nodes_[i].last, nodes_[i].seeds);
        used_ = 0;
        held_ = 0;
        byNode_.clear();
    }

private:
    kavel::String<SeedOccurrence_> &_seedsOf(std::uint64_t first, std::uint64_t last) {
        auto const found = byNode_.emplace((first << 32) | last, used_);
        if (!found.second)
            return nodes_[found.first->second].seeds;
        if (used_ == nodes_.size())
            nodes_.emplace_back();
        Node &node = nodes_[used_++];
        node.first = first;
        node.last = last;
        clear(node.seeds);
        return node.seeds;
    }

    struct Node {
        std::uint64_t first = 0, last = 0;
        kavel::String<SeedOccurrence_> seeds;
    };
    std::vector<Node> nodes_; // the first used_ are live; the others keep their buffers
    std::size_t used_ = 0;
    std::uint64_t held_ = 0;
    std::unordered_map<std::uint64_t, std::size_t> byNode_; // slot range -> node
};

inline MergedReports_ &_mergedReports() {
    static thread_local MergedReports_ reports;
    return reports;
}

// The candidates of the seed occurrences `seeds` (in any order; sorted here) with the database
// occurrences in the slots [first, last) of the database index.
template <typename TText, typename TIndex, typename TWriter>
inline void _filterNode(IndexJoin_<TText, TIndex, TWriter> &join, std::uint64_t first, std::uint64_t last,
                        kavel::String<SeedOccurrence_> &seeds) {
    auto const &sa = kavel::indexSA(join.dbIndex.index);

    // The seeds in runs of equal length and offset, each run by descending entry number, the runs by
    // length, then offset: a database occurrence of entry l meets only the runs that its length and
    // diagonal tests admit, and within a run only the leading part, the entries above l.
    std::sort(begin(seeds), end(seeds), [](SeedOccurrence_ const &x, SeedOccurrence_ const &y) {
        if (x.length != y.length)
            return x.length < y.length;
        return x.offset != y.offset ? x.offset < y.offset : x.entry > y.entry;
    });
    std::uint64_t const seedCount = length(seeds);
    if (seedCount == 0)
        return;
    std::int32_t const shortest = seeds[0].length;
    std::int32_t const longest = seeds[seedCount - 1].length;
    std::int32_t const k = static_cast<std::int32_t>(kavel::value(join.query).errors);
    std::uint64_t const seedLength = join.queryIndex.seedLength;
    // runs[r] starts at the first seed of run r and carries the seeds' place in their entry's plan;
    // lengthRuns[L - shortest] is the first run of length L.
    static thread_local kavel::String<SeedRun_> runs;
    static thread_local kavel::String<std::uint32_t> lengthRuns;
    clear(runs);
    resize(lengthRuns, static_cast<std::uint64_t>(longest - shortest + 2));
    std::uint32_t seedEntries = 0;
    for (std::uint32_t s = 0; s < seedCount; ++s) {
        seedEntries = std::max(seedEntries, seeds[s].entry);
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
    OffsetSet_ const reach(seeds, k);

    // The database occurrences of entries below the highest seed entry and on a diagonal that some seed
    // admits, gathered in a branch-free pass that reads the suffix array only: a node of a short seed
    // spans many slots, most of which pair with no seed.
    static thread_local kavel::String<TextOccurrence_> texts;
    resize(texts, last - first);
    TextOccurrence_ *const gathered = begin(texts);
    auto const *const slots = begin(sa);
    std::uint64_t kept = 0;
    for (std::uint64_t slot = first; slot < last; ++slot) {
        std::uint32_t const l = static_cast<std::uint32_t>(kavel::_seqNo(slots[slot]));
        gathered[kept] = {l, static_cast<std::int32_t>(kavel::_seqOffset(slots[slot]))};
        kept += (l < seedEntries) & reach.contains(gathered[kept].offset);
    }

    CandidateBatch_<TText, TIndex, TWriter> batch(join);
    // The entries of a node's occurrences lie anywhere: their records are fetched well ahead of use.
    constexpr std::uint64_t AHEAD = 16;
    for (std::uint64_t t = 0; t < kept; ++t) {
        if (t + AHEAD < kept)
            __builtin_prefetch(&join.symbolBound.entry(gathered[t + AHEAD].entry));
        std::uint32_t const l = gathered[t].entry;
        SymbolBound::Entry const &entryL = join.symbolBound.entry(l);
        std::int32_t const lengthL = entryL.length;
        if (k + lengthL < shortest || k + longest < lengthL)
            continue;
        std::int32_t const a = gathered[t].offset;
        std::uint64_t const classesL = entryL.classes;
        std::int32_t const classCountL = entryL.classCount;
        for (std::int32_t lengthM = std::max(lengthL - k, shortest);
             lengthM <= std::min(lengthL + k, longest); ++lengthM) {
            // Both numerators are at least 0 here, so the division rounds down.
            std::int32_t const lowest = a - (k + lengthL - lengthM) / 2;
            std::int32_t const highest = a + (k + lengthM - lengthL) / 2;
            std::uint64_t const at = static_cast<std::uint64_t>(lengthM - shortest);
            for (std::uint32_t r = lengthRuns[at]; r < lengthRuns[at + 1]; ++r) {
                SeedRun_ const &run = runs[r];
                std::int32_t const b = seeds[run.first].offset;
                if (b < lowest)
                    continue;
                if (b > highest)
                    break;
                if (!_mayAlignThroughSeed(a - b, lengthL - lengthM, run.before, run.budget, k))
                    continue;
                for (std::uint32_t s = run.first; s < runs[r + 1].first && seeds[s].entry > l; ++s)
                    if (SymbolBound::mayMatch(classesL, classCountL, seeds[s].classes, seeds[s].classCount,
                                              lengthL, lengthM, k))
                        batch.add(l, seeds[s].entry, lengthL + lengthM);
            }
        }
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
    if (MERGE && last - first >= MergedReports_::LARGE_NODE) {
        _mergedReports().add(first, last, join, seedNode);
        return;
    }
    static thread_local kavel::String<SeedOccurrence_> seeds;
    clear(seeds);
    _appendSeeds(seeds, join, seedNode);
    _filterNode(join, first, last, seeds);
}

// Filters the calling thread's merged reports; the serial join calls it at its end, a thread of the
// parallel join whenever they have grown large and when it has no more jobs.
template <typename TText, typename TIndex, typename TWriter>
inline void _filterMergedReports(IndexJoin_<TText, TIndex, TWriter> &join) {
    _mergedReports().drain(
        [&join](std::uint64_t first, std::uint64_t last, kavel::String<SeedOccurrence_> &seeds) {
            _filterNode(join, first, last, seeds);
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
