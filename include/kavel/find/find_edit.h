#ifndef KAVEL_FIND_FIND_EDIT_H
#define KAVEL_FIND_FIND_EDIT_H

// Edit-distance backtracking finder: for every complete seed, the text nodes within k unit-cost edit
// errors of it (on each branch the shortest such node), found by descending both tries depth first with
// one banded score column per level (find_score.h). Before the seed ends the column has min(d + 1, 2k + 1)
// cells: StageInitial_ walks the seed alone while d < k, StageUpper_ walks both while the column grows,
// StageDiagonal_ slides the full band; after the seed of length m ends, StageLower_ and StageFinal_ walk
// the text alone, one cell fewer a level, down to text depth m + k at most.
//
// The split search (Top_) stops at the first right-terminal seed node of each branch and appends the state
// there to the delegate's apxJobs as a Bottom_ finder; the delegate provides apxJobs and
// queryIndex.seedLength (the depth limit of the jobs' seed iterators).

#include <cstdint>

#include <kavel/find/find_backtracking.h>
#include <kavel/find/find_score.h>
#include <kavel/sequence/string_set.h>

namespace kavel {

template <typename TIndex, typename TSpec>
struct Finder2<TIndex, TIndex, Backtracking<Tag<LevenshteinDistance_>, Tag<TSpec>>> {
    String<TextIterator_<TIndex>> textStack;
    String<PatternIterator_<TIndex>> patternStack;
    String<PatternIterator_<TIndex>> seedChildren; // of the levels being walked, for _findPairChildren
    String<typename TIndex::TSymbol> seedPath;     // the seed top's label (find_score.h)
    // One column per level, all in one concatenation; the last string is the current column.
    StringSet<String<unsigned char>, Owner<ConcatDirect<>>> scores;
    unsigned char maxScore = 0;
};

template <typename TIndex, typename TSpec>
inline unsigned _lastCell(LevenshteinFinder_<TIndex, TSpec> const &finder) {
    return _top(finder.scores.concat);
}

// 2k + 1, the cells of a full band, formed in 32 bits.
template <typename TIndex, typename TSpec>
inline std::uint32_t _bandCells(LevenshteinFinder_<TIndex, TSpec> const &finder) {
    return 2u * finder.maxScore + 1u;
}

template <typename TIndex, typename TSpec>
inline bool _seedEnds(LevenshteinFinder_<TIndex, TSpec> const &finder) {
    return isRightTerminal(_top(finder.patternStack));
}

template <typename TIndex, typename TSpec, typename TPatternIterator>
inline void _takeSeedChild(LevenshteinFinder_<TIndex, TSpec> &finder, std::uint64_t top,
                           TPatternIterator const &child) {
    finder.patternStack[top] = child;
    _recordSeedSymbol(finder, child);
}

template <typename TFinder, typename TStage>
inline void _ascend(TFinder &finder, TStage stage) {
    _popIterators(finder, stage);
    resize(finder.scores, length(finder.scores) - 1);
}

// Only the text descends; the seed top stays on the finished seed.
template <typename TFinder, typename TDelegate, typename TStage>
inline void _findTextChildren(TFinder &finder, TDelegate &delegate, TStage stage) {
    _forTextChildren(finder.textStack, length(finder.textStack) - 1, _childSymbols(finder, stage), [&] {
        _updateScore(finder, stage);
        _find(finder, delegate, stage);
    });
}

// The split search's job: the current node pair and column as a one-level Bottom_ finder, its seed
// iterator limited by the full seed length. The split finder's own state is not touched.
template <typename TIndex, typename TDelegate>
inline void _appendApproximateJob(LevenshteinFinder_<TIndex, Top_> const &finder, TDelegate &delegate) {
    // One job finder per thread, refilled for each job: the split search of a byte database makes many.
    static thread_local LevenshteinFinder_<TIndex, Bottom_> job;
    clear(job.textStack);
    clear(job.patternStack);
    clear(job.scores);
    appendValue(job.textStack, _top(finder.textStack));
    appendValue(job.patternStack, _top(finder.patternStack));
    _top(job.patternStack).maxDepth = delegate.queryIndex.seedLength;
    appendValue(job.scores, _scoreColumn(finder.scores, length(finder.scores) - 1));
    job.seedPath = finder.seedPath;
    job.maxScore = finder.maxScore;
    appendValue(delegate.apxJobs, job);
}

// After the seed has ended: a branch stops at the shortest text node whose last cell (the whole seed) is
// within k, whose occurrences include those of every deeper node below it; otherwise, unless the branch is
// hopeless, only the text descends, with a column one cell shorter.
template <typename TIndex, typename TSpec, typename TDelegate, typename TStage>
inline void _findBelowSeedEnd(LevenshteinFinder_<TIndex, TSpec> &finder, TDelegate &delegate, TStage stage) {
    if (_lastCell(finder) <= finder.maxScore) {
        onFind(delegate, static_cast<LevenshteinFinder_<TIndex, TSpec> const &>(finder));
        return;
    }
    if (_columnMinimum(finder) > finder.maxScore)
        return;
    _pushIterators(finder, stage);
    copyBackAndResize(finder.scores, -1);
    _findTextChildren(finder, delegate, stage);
    _ascend(finder, stage);
}

// StageFinal_: at most two cells left, so at most one more text symbol is looked at.
template <typename TIndex, typename TSpec, typename TDelegate>
inline void _find(LevenshteinFinder_<TIndex, TSpec> &finder, TDelegate &delegate, StageFinal_) {
    static_assert(!isSplitSearch_<TSpec>, "the split search never walks past the end of a seed");
    _findBelowSeedEnd(finder, delegate, StageFinal_());
}

// StageLower_: the seed has ended; the column loses one cell a level until StageFinal_ takes over at two.
// The split search only makes its job here.
template <typename TIndex, typename TSpec, typename TDelegate>
inline void _find(LevenshteinFinder_<TIndex, TSpec> &finder, TDelegate &delegate, StageLower_) {
    if constexpr (isSplitSearch_<TSpec>) {
        if (_columnMinimum(finder) <= finder.maxScore)
            _appendApproximateJob(finder, delegate);
    } else if (_currentColumnLength(finder) <= 2) {
        _find(finder, delegate, StageFinal_());
    } else {
        _findBelowSeedEnd(finder, delegate, StageLower_());
    }
}

// StageDiagonal_: the band of 2k + 1 cells slides one seed prefix further per level. A column shorter than
// the band (a seed node right-terminal before depth 2k, handed on by StageInitial_ or StageUpper_) is only
// handed on: its recurrence would compare with symbols before the seed's start, and the stage that handed
// it on descends below that node itself.
template <typename TIndex, typename TSpec, typename TDelegate>
inline void _find(LevenshteinFinder_<TIndex, TSpec> &finder, TDelegate &delegate, StageDiagonal_) {
    if (_seedEnds(finder)) {
        _find(finder, delegate, StageLower_());
        if constexpr (isSplitSearch_<TSpec>)
            return;
    }
    if (_columnMinimum(finder) > finder.maxScore || _currentColumnLength(finder) < _bandCells(finder))
        return;
    _pushIterators(finder, StageDiagonal_());
    appendValue(finder.scores, _scoreColumn(finder.scores, length(finder.scores) - 1));
    _findPairChildren(finder, delegate, StageDiagonal_());
    _ascend(finder, StageDiagonal_());
}

// StageUpper_: both tries descend and the column grows by one cell a level until it spans the band.
template <typename TIndex, typename TSpec, typename TDelegate>
inline void _find(LevenshteinFinder_<TIndex, TSpec> &finder, TDelegate &delegate, StageUpper_) {
    bool const fullBand = _currentColumnLength(finder) >= _bandCells(finder);
    bool const seedEnds = _seedEnds(finder);
    if (fullBand || seedEnds) {
        _find(finder, delegate, StageDiagonal_());
        if (fullBand || isSplitSearch_<TSpec>)
            return;
    }
    if (_columnMinimum(finder) > finder.maxScore)
        return;
    _pushIterators(finder, StageUpper_());
    copyBackAndResize(finder.scores, 1);
    _findPairChildren(finder, delegate, StageUpper_());
    _ascend(finder, StageUpper_());
}

// StageInitial_, the entry of a search and of a job: the seed walks alone while its depth is below k, the
// text staying at its node; from the column [0] the column at seed depth d is [0, 1, ..., d]. The stacks
// and the score set have the same lengths on return as on entry.
template <typename TIndex, typename TSpec, typename TDelegate>
inline void _find(LevenshteinFinder_<TIndex, TSpec> &finder, TDelegate &delegate, StageInitial_) {
    bool const deepEnough = _top(finder.patternStack).node.depth >= finder.maxScore;
    bool const seedEnds = _seedEnds(finder);
    if (deepEnough || seedEnds) {
        _find(finder, delegate, StageUpper_());
        if (deepEnough || isSplitSearch_<TSpec>)
            return;
    }
    if (_columnMinimum(finder) > finder.maxScore)
        return;
    unsigned const lastCell = _lastCell(finder);
    _pushIterators(finder, StageInitial_());
    copyBackAndResize(finder.scores, 1);
    // Every seed child gets the same column: the text has not moved.
    _top(finder.scores.concat) = static_cast<unsigned char>(lastCell + 1u);
    if (_goDownFirst(_top(finder.patternStack))) {
        do {
            _recordSeedSymbol(finder, _top(finder.patternStack));
            _find(finder, delegate, StageInitial_());
        } while (_goRightNext(_top(finder.patternStack)));
    }
    _ascend(finder, StageInitial_());
}

} // namespace kavel

#endif
