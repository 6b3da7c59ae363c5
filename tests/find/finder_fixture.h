#ifndef KAVEL_TESTS_FIND_FINDER_FIXTURE_H
#define KAVEL_TESTS_FIND_FINDER_FIXTURE_H

// Small search set-ups for the finder tests: one text, a database index over every position of it and a
// seed index over chosen seed positions, both built from the naive oracle's order.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "support/finder_oracle.h"
#include "support/finder_recorder.h"
#include "support/index_text.h"
#include "support/naive_suffix.h"

namespace kavel_test {

template <typename TIndex>
inline void fillSA(TIndex &index, std::vector<naive::Pos> const &positions) {
    using TSAValue = typename TIndex::TSAValue;
    auto &sa = indexSA(index);
    resize(sa, positions.size(), kavel::Exact());
    for (std::size_t i = 0; i < positions.size(); ++i)
        sa[i] = TSAValue(positions[i].entry, static_cast<unsigned char>(positions[i].offset));
}

// Positions in the order of their suffixes cut at depth (equal ones in scan order).
inline std::vector<naive::Pos> sortedPositions(naive::Text const &entries, std::vector<naive::Pos> positions,
                                               std::size_t depth) {
    std::stable_sort(positions.begin(), positions.end(), [&](naive::Pos a, naive::Pos b) {
        return naive::prefix(naive::suffix(entries, a), depth) <
               naive::prefix(naive::suffix(entries, b), depth);
    });
    return positions;
}

template <typename TConfig>
struct SearchSetup {
    using TIndex = typename TConfig::TIndex;

    naive::Text entries;
    typename TConfig::TText text;
    std::vector<naive::Pos> textPositions; // the database index, in suffix-array order
    std::vector<naive::Pos> seedPositions; // the seed index, in order of the seeds
    std::size_t seedLength;
    TIndex textIndex;
    TIndex seedIndex;

    SearchSetup(naive::Text entries_, std::vector<naive::Pos> const &seeds, std::size_t seedLength_)
        : entries(std::move(entries_)), text(toText<typename TConfig::TValue>(entries)),
          textPositions(sortedPositions(entries, naive::allPositions(entries), SIZE_MAX)),
          seedPositions(sortedPositions(entries, seeds, seedLength_)), seedLength(seedLength_),
          textIndex(text), seedIndex(text) {
        fillSA(textIndex, textPositions);
        fillSA(seedIndex, seedPositions);
    }
    SearchSetup(SearchSetup const &) = delete;
    SearchSetup &operator=(SearchSetup const &) = delete;

    // Semi-global search with the seed iterator limited by the seed length.
    template <typename TDistance>
    FinderRecorder<TIndex> searchAll(unsigned maxScore, bool &restored) {
        FinderRecorder<TIndex> recorder;
        recorder.queryIndex.seedLength = seedLength;
        Finder<TIndex, TDistance, kavel::BacktrackingSemiGlobal_> finder;
        startSearch(finder, textIndex, seedIndex, seedLength, maxScore);
        FinderState const before = snapshot(finder);
        kavel::_find(finder, recorder, kavel::StageInitial_());
        restored = snapshot(finder) == before;
        return recorder;
    }

    // Split search down to min(seed length, splitDepth), leaving its jobs in the recorder.
    template <typename TDistance>
    FinderRecorder<TIndex> split(unsigned maxScore, std::uint64_t splitDepth, bool &restored) {
        FinderRecorder<TIndex> recorder;
        recorder.queryIndex.seedLength = seedLength;
        Finder<TIndex, TDistance, kavel::Top_> finder;
        startSearch(finder, textIndex, seedIndex, std::min<std::uint64_t>(seedLength, splitDepth), maxScore);
        FinderState const before = snapshot(finder);
        kavel::_find(finder, recorder, kavel::StageInitial_());
        restored = snapshot(finder) == before;
        return recorder;
    }

    // The split search followed by every job reports the same multiset as the semi-global search. Every job
    // holds one level: a node pair with the seed node at most splitDepth deep, its seed iterator limited by
    // the seed length again, a score within k; and its search leaves that level as it found it.
    template <typename TDistance>
    void expectSplitEqualsSemiGlobal(unsigned maxScore, std::uint64_t splitDepth) {
        bool restored = false;
        auto const whole = searchAll<TDistance>(maxScore, restored);
        auto recorder = split<TDistance>(maxScore, splitDepth, restored);
        EXPECT_TRUE(restored);
        EXPECT_TRUE(recorder.reports.empty());
        auto &jobs = jobsOf(recorder, TDistance());
        for (std::uint64_t i = 0; i < length(jobs); ++i) {
            FinderState const job = snapshot(jobs[i]);
            ASSERT_EQ(1u, job.text.size());
            ASSERT_EQ(1u, job.pattern.size());
            EXPECT_EQ(1u, scoreLevels(jobs[i]));
            EXPECT_LE(std::get<2>(job.pattern[0]), splitDepth);
            EXPECT_EQ(seedLength, _top(jobs[i].patternStack).maxDepth);
            EXPECT_LE(*std::min_element(job.scores.begin(), job.scores.end()), maxScore);
            EXPECT_EQ(maxScore, jobs[i].maxScore);
        }
        EXPECT_EQ(0u, runJobs(recorder, jobs));
        EXPECT_TRUE(sameReports(whole.reports, recorder.reports));
    }

    std::vector<naive::SeedHit> hits(std::vector<FinderReport> const &reports) const {
        return expandHits(reports, textIndex, seedIndex);
    }
};

// A random alphabet of 2 to 5 of the configuration's symbols.
template <typename TConfig>
inline std::vector<unsigned> randomAlphabet(std::mt19937 &rng) {
    std::vector<unsigned> alphabet = TConfig::alphabet();
    std::shuffle(alphabet.begin(), alphabet.end(), rng);
    alphabet.resize(2 + rng() % (alphabet.size() - 1));
    return alphabet;
}

// Seed positions: any positions of the text, so that seeds cut at the seed length and whole-entry seeds
// shorter than it (right-terminal above the limit) both occur, some of them equal.
inline std::vector<naive::Pos> randomSeeds(std::mt19937 &rng, naive::Text const &entries, std::size_t count) {
    std::vector<naive::Pos> all = naive::allPositions(entries), out;
    for (std::size_t i = 0; i < count && !all.empty(); ++i)
        out.push_back(all[rng() % all.size()]);
    return out;
}

// A random search: up to 6 entries of up to maxLength symbols (at least one symbol in all), a seed length
// of 1 to 9 and 1 to 8 seeds.
template <typename TConfig>
inline SearchSetup<TConfig> randomSetup(std::mt19937 &rng, unsigned maxLength) {
    naive::Text entries;
    do
        entries = naive::randomText(rng, randomAlphabet<TConfig>(rng), 6, maxLength);
    while (naive::allPositions(entries).empty());
    std::size_t const seedLength = 1 + rng() % 9;
    std::vector<naive::Pos> const seeds = randomSeeds(rng, entries, 1 + rng() % 8);
    return SearchSetup<TConfig>(std::move(entries), seeds, seedLength);
}

} // namespace kavel_test

#endif
