#ifndef KAVEL_FIND_FIND_BACKTRACKING_H
#define KAVEL_FIND_FIND_BACKTRACKING_H

// Multiple backtracking: a seed index (the pattern, walked with a depth-truncated trie iterator) is
// searched against a database index (the text, walked with a plain one) by descending both tries at once.
// The search state is a pair of iterator stacks, one element per level; the top of each is the current
// node. Hits go to a delegate through `onFind`, found by argument-dependent lookup on the delegate.
//
// Specs: BacktrackingSemiGlobal_ searches to the end; Top_ stops at the first right-terminal seed node of
// each branch and leaves what lies below to a job; Bottom_ is such a job, searched to the end.

#include <cstdint>
#include <type_traits>

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_topdown.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

struct HammingDistance_ {};
struct LevenshteinDistance_ {};

struct BacktrackingSemiGlobal_ {};
struct Top_ {};
struct Bottom_ {};

template <typename TDistance, typename TSpec>
struct Backtracking {};

// Stages of a search: the entry stage and the exact stage of the Hamming finder; the edit-distance finder
// walks the seed alone (initial), both tries with a growing column (upper), with a sliding band
// (diagonal), then the text alone after the seed has ended (lower, final).
struct StageInitial_ {};
struct StageExact_ {};
struct StageUpper_ {};
struct StageDiagonal_ {};
struct StageLower_ {};
struct StageFinal_ {};

template <typename TText, typename TPattern, typename TSpec>
struct Finder2;

// The text side walks the database index; the seed side a seed index, never below its maxDepth.
template <typename TIndex>
using TextIterator_ = Iter<TIndex, VSTree<TopDown<Preorder>>>;

template <typename TIndex>
using PatternIterator_ = Iter<TIndex, VSTree<TopDown<Truncated<Preorder>>>>;

template <typename TIndex, typename TSpec>
using HammingFinder_ = Finder2<TIndex, TIndex, Backtracking<Tag<HammingDistance_>, Tag<TSpec>>>;

template <typename TIndex, typename TSpec>
using LevenshteinFinder_ = Finder2<TIndex, TIndex, Backtracking<Tag<LevenshteinDistance_>, Tag<TSpec>>>;

template <typename TSpec>
constexpr bool isSplitSearch_ = std::is_same<TSpec, Top_>::value;

// The top of a stack (a sequence's last element).
template <typename TValue, typename TSpec>
inline TValue &_top(String<TValue, TSpec> &stack) {
    return stack[length(stack) - 1];
}

template <typename TValue, typename TSpec>
inline TValue const &_top(String<TValue, TSpec> const &stack) {
    return stack[length(stack) - 1];
}

// The first child and the next sibling, in preorder.
template <typename TIter>
inline bool _goDownFirst(TIter &it) {
    return _goDown(it, VSTreeIteratorTraits<Preorder_, True>());
}

template <typename TIter>
inline bool _goRightNext(TIter &it) {
    return _goRight(it, VSTreeIteratorTraits<Preorder_, True>());
}

// Appends a copy of the seed top, then of the text top; the stages then move the new tops.
template <typename TFinder, typename TStage>
inline void _pushIterators(TFinder &finder, TStage) {
    appendValue(finder.patternStack, _top(finder.patternStack));
    appendValue(finder.textStack, _top(finder.textStack));
}

template <typename TFinder, typename TStage>
inline void _popIterators(TFinder &finder, TStage) {
    resize(finder.textStack, length(finder.textStack) - 1);
    resize(finder.patternStack, length(finder.patternStack) - 1);
}

// Both tries descend from the node pair below the tops (the tops are fresh copies of it): text children
// in the outer loop, seed children in the inner one, each in ascending symbol order. Each pair gets the
// stage's score update, then the stage recurses on it. The seed children are listed once, in the
// finder's seedChildren, rather than found again for every text child: finding a child's end searches
// the seed array. Deeper levels list theirs after them and remove them before returning.
template <typename TFinder, typename TDelegate, typename TStage>
inline void _findPairChildren(TFinder &finder, TDelegate &delegate, TStage stage) {
    std::uint64_t const top = length(finder.patternStack) - 1;
    if (!_goDownFirst(finder.textStack[top]) || !_goDownFirst(finder.patternStack[top]))
        return;
    auto &children = finder.seedChildren;
    std::uint64_t const first = length(children);
    do
        appendValue(children, finder.patternStack[top]);
    while (_goRightNext(finder.patternStack[top]));
    std::uint64_t const last = length(children);
    do {
        for (std::uint64_t s = first; s < last; ++s) {
            finder.patternStack[top] = children[s];
            _updateScore(finder, stage);
            _find(finder, delegate, stage);
        }
    } while (_goRightNext(finder.textStack[top]));
    resize(children, first);
}

} // namespace kavel

#endif
