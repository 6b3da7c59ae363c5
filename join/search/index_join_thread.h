#ifndef JOIN_SEARCH_INDEX_JOIN_THREAD_H
#define JOIN_SEARCH_INDEX_JOIN_THREAD_H

// What one thread of an index join keeps from one report of its search to the next: its batches of
// accepted pairs, its verification state, the reports of large text nodes it holds back, and the buffers
// in which the candidate filter lays out one node's occurrences, each grown to the largest node met and
// reused, so that a report allocates nothing. The join holds one for each thread and frees them with
// itself.

#include "output/pair_batches.h"
#include "output/pair_set.h"
#include "platform/cache.h"
#include "verify/symbol_bound.h"
#include "verify/verifier.h"

#include <kavel/index/index_suffix.h>
#include <kavel/index/index_topdown.h>
#include <kavel/sequence/string_base.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// A seed occurrence with what the filter asks of it, decoded once per report.
struct SeedOccurrence_ {
    std::uint32_t entry;
    std::int32_t offset;
    std::int32_t length;     // of the entry
    std::int32_t classCount; // of classes
    std::uint64_t classes;   // the entry's symbol classes
};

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
template <typename TSeedIterator>
inline void _appendSeeds(kavel::String<SeedOccurrence_> &seeds, SymbolBound const &symbolBound,
                         TSeedIterator const &seedNode) {
    for (auto const &seed : kavel::getEmptyEdges(seedNode)) {
        std::uint32_t const m = static_cast<std::uint32_t>(kavel::_seqNo(seed));
        SymbolBound::Entry const &entry = symbolBound.entry(m);
        appendValue(seeds, SeedOccurrence_{m, static_cast<std::int32_t>(kavel::_seqOffset(seed)),
                                           entry.length, entry.classCount, entry.classes});
    }
}

// The seed occurrences of the reports of one thread whose text nodes are large, gathered by text node.
class MergedReports_ {
public:
    static constexpr std::uint64_t LARGE_NODE = 256; // slots

    // Appends the seed occurrences that end at seedNode to those of the text node [first, last).
    template <typename TSeedIterator>
    void add(std::uint64_t first, std::uint64_t last, SymbolBound const &symbolBound,
             TSeedIterator const &seedNode) {
        kavel::String<SeedOccurrence_> &seeds = _seedsOf(first, last);
        std::uint64_t const had = length(seeds);
        _appendSeeds(seeds, symbolBound, seedNode);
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

// On cache lines of its own: every report changes a thread's buffers and counts.
template <typename TText>
struct alignas(CACHE_LINE_BYTES_) IndexJoinThread_ {
    PairBatches accepted;          // into the join's set of accepted pairs
    VerifierThread_<TText> verify; // counts and the kernel's masks
    MergedReports_ merged;
    // One node's occurrences as the candidate filter lays them out: the seeds of a report, their runs, the
    // first run of each length, and the text occurrences that pass the first tests.
    kavel::String<SeedOccurrence_> seeds;
    kavel::String<SeedRun_> runs;
    kavel::String<std::uint32_t> lengthRuns;
    kavel::String<TextOccurrence_> texts;

    explicit IndexJoinThread_(PairSet &acceptedSet) : accepted(acceptedSet) {}
};

#endif
