#ifndef KAVEL_FIND_FIND_HAMMING_H
#define KAVEL_FIND_FIND_HAMMING_H

// Hamming backtracking finder: both tries descend one symbol per level in step; a node pair is reported
// when its labels differ in at most maxScore places and the seed node is right-terminal (seeds end there).
// Once the mismatch budget is spent, the exact stage lets the text follow the seed by symbol lookup.

#include <kavel/find/find_backtracking.h>

namespace kavel {

template <typename TIndex, typename TSpec>
struct Finder2<TIndex, TIndex, Backtracking<Tag<HammingDistance_>, Tag<TSpec>>> {
    String<TextIterator_<TIndex>> textStack;
    String<PatternIterator_<TIndex>> patternStack;
    String<PatternIterator_<TIndex>> seedChildren; // of the levels being walked, for _findPairChildren
    // Mismatches on the path, one element per level of the approximate stage; the last is the current pair's.
    String<unsigned char> errors;
    unsigned char maxScore = 0;
};

// Advances the exact stage's pair to the next seed sibling that the text node (one level down the text
// stack) has a child for.
template <typename TIndex, typename TSpec>
inline bool _moveIteratorsRight(HammingFinder_<TIndex, TSpec> &finder, StageExact_) {
    std::uint64_t const n = length(finder.textStack);
    while (_goRightNext(_top(finder.patternStack))) {
        finder.textStack[n - 1] = finder.textStack[n - 2];
        if (_goDownChar(_top(finder.textStack), _top(finder.patternStack).node.lastSymbol))
            return true;
    }
    return false;
}

// Reports the node pair when seeds end at the seed node; true when the search stops there (the split
// search leaves everything below a reported pair to its job).
template <typename TIndex, typename TSpec, typename TDelegate>
inline bool _reportSeedEnd(HammingFinder_<TIndex, TSpec> const &finder, TDelegate &delegate) {
    if (!isRightTerminal(_top(finder.patternStack)))
        return false;
    onFind(delegate, finder);
    return isSplitSearch_<TSpec>;
}

// The mismatches of a child pair: those of the pair above, plus one when the edge symbols differ.
template <typename TIndex, typename TSpec>
inline void _updateScore(HammingFinder_<TIndex, TSpec> &finder, StageInitial_) {
    std::uint64_t const n = length(finder.errors);
    bool const mismatch = _top(finder.textStack).node.lastSymbol != _top(finder.patternStack).node.lastSymbol;
    finder.errors[n - 1] = static_cast<unsigned char>(finder.errors[n - 2] + mismatch);
}

// Below a pair with mismatches to spare, every child pair may stay within the budget.
template <typename TIndex, typename TSpec>
inline ChildSymbols_ _childSymbols(HammingFinder_<TIndex, TSpec> const &, StageInitial_) {
    return ChildSymbols_::all();
}

// Exact stage: no mismatch left; every seed child is tried once, paired with the text child of the same
// symbol where there is one.
template <typename TIndex, typename TSpec, typename TDelegate>
inline void _find(HammingFinder_<TIndex, TSpec> &finder, TDelegate &delegate, StageExact_) {
    if (_reportSeedEnd(finder, delegate))
        return;
    _pushIterators(finder, StageExact_());
    if (_goDownFirst(_top(finder.patternStack))) {
        if (_goDownChar(_top(finder.textStack), _top(finder.patternStack).node.lastSymbol))
            _find(finder, delegate, StageExact_());
        while (_moveIteratorsRight(finder, StageExact_()))
            _find(finder, delegate, StageExact_());
    }
    _popIterators(finder, StageExact_());
}

// Entry stage: searches below the node pair on top of the stacks and leaves the stacks and the error
// counts as it found them.
template <typename TIndex, typename TSpec, typename TDelegate>
inline void _find(HammingFinder_<TIndex, TSpec> &finder, TDelegate &delegate, StageInitial_) {
    unsigned char const spent = _top(finder.errors);
    if (spent == finder.maxScore) {
        _find(finder, delegate, StageExact_());
        return;
    }
    if (spent > finder.maxScore || _reportSeedEnd(finder, delegate))
        return;
    _pushIterators(finder, StageInitial_());
    appendValue(finder.errors, spent);
    _findPairChildren(finder, delegate, StageInitial_());
    _popIterators(finder, StageInitial_());
    resize(finder.errors, length(finder.errors) - 1);
}

} // namespace kavel

#endif
