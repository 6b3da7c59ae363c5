#ifndef KAVEL_FIND_FIND_BACKTRACKING_H
#define KAVEL_FIND_FIND_BACKTRACKING_H

// Multiple backtracking: a seed index (the pattern, walked with a depth-truncated trie iterator) is
// searched against a database index (the text, walked with a plain one) by descending both tries at once.
// The search state is a pair of iterator stacks, one element per level; the top of each is the current
// node. Hits go to a delegate through `onFind`, found by argument-dependent lookup on the delegate.
//
// Specs: BacktrackingSemiGlobal_ searches to the end; Top_ stops at the first right-terminal seed node of
// each branch and leaves what lies below to a job; Bottom_ is such a job, searched to the end.

#include <algorithm>
#include <cstdint>
#include <iterator>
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

// Moves the seed side of level top to one of the listed seed children; a finder that keeps the seed's
// symbols overloads it.
template <typename TFinder, typename TPatternIterator>
inline void _takeSeedChild(TFinder &finder, std::uint64_t top, TPatternIterator const &child) {
    finder.patternStack[top] = child;
}

// The text symbols that a child pair may have and stay within the search's budget, as the stage's filter
// (_childSymbols) tells them: some pair with any seed child, and when the filter says so, any symbol pairs
// with the seed child of the same symbol.
class ChildSymbols_ {
public:
    // Every symbol, with every seed child.
    static ChildSymbols_ all() {
        ChildSymbols_ symbols;
        std::fill(std::begin(symbols.any_), std::end(symbols.any_), ~std::uint64_t(0));
        symbols.all_ = true;
        return symbols;
    }
    // None yet; add them.
    static ChildSymbols_ none() { return ChildSymbols_(); }

    void add(unsigned symbol) { any_[symbol >> 6] |= std::uint64_t(1) << (symbol & 63); }
    void addSame() { same_ = true; }

    bool isAll() const { return all_; }
    bool admits(unsigned text) const { return (any_[text >> 6] >> (text & 63)) & 1; }
    bool admits(unsigned text, unsigned seed) const { return admits(text) || (same_ && text == seed); }

    // The text symbols that may pair with one of the seed children whose symbols are seedSymbols.
    ChildSymbols_ textSymbols(ChildSymbols_ const &seedSymbols) const {
        ChildSymbols_ text = *this;
        if (same_)
            for (unsigned w = 0; w < 4; ++w)
                text.any_[w] |= seedSymbols.any_[w];
        text.same_ = false;
        return text;
    }

    // Calls visit(symbol) for each symbol of the set, in ascending order.
    template <typename TVisit>
    void forEach(TVisit &&visit) const {
        for (unsigned w = 0; w < 4; ++w)
            for (std::uint64_t bits = any_[w]; bits != 0; bits &= bits - 1)
                visit(64 * w + static_cast<unsigned>(__builtin_ctzll(bits)));
    }

private:
    std::uint64_t any_[4] = {};
    bool same_ = false;
    bool all_ = false;
};

// Moves stack[top] (a copy of stack[top - 1]) to each child of stack[top - 1] whose symbol is in symbols,
// in ascending order, and calls visit there. A few symbols are looked up; all of them are walked. The
// stack is indexed afresh after each visit, which may grow it.
template <typename TStack, typename TVisit>
inline void _forTextChildren(TStack &stack, std::uint64_t top, ChildSymbols_ const &symbols, TVisit &&visit) {
    if (symbols.isAll()) {
        if (!_goDownFirst(stack[top]))
            return;
        do
            visit();
        while (_goRightNext(stack[top]));
        return;
    }
    using TSymbol = typename std::remove_reference<decltype(stack[top].node.lastSymbol)>::type;
    std::uint64_t from = stack[top - 1].node.rangeBegin; // the children ascend: the next starts after this
    symbols.forEach([&](unsigned symbol) {
        stack[top] = stack[top - 1];
        if (_goDownChar(stack[top], TSymbol(static_cast<unsigned char>(symbol)), from)) {
            from = stack[top].node.rangeEnd;
            visit();
        }
    });
}

// Both tries descend from the node pair below the tops (the tops are fresh copies of it): text children
// in the outer loop, seed children in the inner one, each in ascending symbol order. Each pair that the
// stage's filter admits gets the stage's score update, then the stage recurses on it. The seed children
// are listed once, in the finder's seedChildren, rather than found again for every text child: finding a
// child's end searches the seed array. Deeper levels list theirs after them and remove them before
// returning.
template <typename TFinder, typename TDelegate, typename TStage>
inline void _findPairChildren(TFinder &finder, TDelegate &delegate, TStage stage) {
    std::uint64_t const top = length(finder.patternStack) - 1;
    if (!_goDownFirst(finder.patternStack[top]))
        return;
    ChildSymbols_ seedSymbols = ChildSymbols_::none();
    auto &children = finder.seedChildren;
    std::uint64_t const first = length(children);
    do {
        appendValue(children, finder.patternStack[top]);
        seedSymbols.add(ordValue(finder.patternStack[top].node.lastSymbol));
    } while (_goRightNext(finder.patternStack[top]));
    std::uint64_t const last = length(children);
    ChildSymbols_ const admitted = _childSymbols(finder, stage);
    _forTextChildren(finder.textStack, top, admitted.textSymbols(seedSymbols), [&] {
        unsigned const text = ordValue(finder.textStack[top].node.lastSymbol);
        for (std::uint64_t s = first; s < last; ++s) {
            if (!admitted.admits(text, ordValue(children[s].node.lastSymbol)))
                continue;
            _takeSeedChild(finder, top, children[s]);
            _updateScore(finder, stage);
            _find(finder, delegate, stage);
        }
    });
    resize(children, first);
}

} // namespace kavel

#endif
