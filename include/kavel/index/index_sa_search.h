#ifndef KAVEL_INDEX_INDEX_SA_SEARCH_H
#define KAVEL_INDEX_INDEX_SA_SEARCH_H

// Binary searches over a range of a suffix array whose suffixes share their first `depth` symbols: the
// range is sorted on the symbol at `depth`, with the suffixes that end there (no symbol) first.

#include <cstdint>

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_suffix.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

struct SortedList_ {};
using SortedList = Tag<SortedList_>;

template <typename TContainer, typename TSpec>
class SearchTreeIterator;

// Cursor of a binary search over the slots [first, first + size) of a sorted container; middle is
// first + size / 2, the slot probed next.
template <typename TContainer>
class SearchTreeIterator<TContainer, SortedList> {
public:
    SearchTreeIterator(TContainer &host_, std::uint64_t beginSlot, std::uint64_t endSlot)
        : host(&host_), first(beginSlot), size(endSlot - beginSlot), half(size / 2), middle(first + half) {}

    TContainer *host;
    std::uint64_t first;
    std::uint64_t size;
    std::uint64_t half;
    std::uint64_t middle;
};

template <typename TContainer>
inline bool atEnd(SearchTreeIterator<TContainer, SortedList> const &it) {
    return it.size == 0;
}

// Keeps [first, middle).
template <typename TContainer>
inline void goLeft(SearchTreeIterator<TContainer, SortedList> &it) {
    it.size = it.half;
    it.half = it.size / 2;
    it.middle = it.first + it.half;
}

// Keeps (middle, first + size).
template <typename TContainer>
inline void goRight(SearchTreeIterator<TContainer, SortedList> &it) {
    it.first = it.middle + 1;
    it.size -= it.half + 1;
    it.half = it.size / 2;
    it.middle = it.first + it.half;
}

// Binary search for the first slot of the cursor's range at which goesLeft(entry) holds; goesLeft must be
// false on a prefix of the range and true on the rest.
template <typename TContainer, typename TGoesLeft>
inline std::uint64_t _partitionSA(SearchTreeIterator<TContainer, SortedList> treeIter, TGoesLeft goesLeft) {
    while (!atEnd(treeIter)) {
        if (goesLeft((*treeIter.host)[treeIter.middle]))
            goLeft(treeIter);
        else
            goRight(treeIter);
    }
    return treeIter.first;
}

// First slot of the range whose suffix has, at depth, a symbol greater than c (UPPER) or at least c; a
// suffix that ends at depth counts as smaller than every symbol.
template <bool UPPER, typename TText, typename TContainer, typename TValue>
inline std::uint64_t _symbolBoundSA(TText const &text, SearchTreeIterator<TContainer, SortedList> treeIter,
                                    TValue const &c, std::uint64_t depth) {
    SuffixText_<TText> const view(text);
    unsigned const sought = ordValue(c);
    return _partitionSA(treeIter, [&](auto const &pos) {
        if (!view.continuesAt(pos, depth))
            return false;
        unsigned const symbol = ordValue(view.symbolAt(pos, depth));
        return UPPER ? symbol > sought : symbol >= sought;
    });
}

// The end of the slots whose symbol at depth is at most c.
template <typename TText, typename TContainer, typename TValue>
inline std::uint64_t _upperBoundSA(TText const &text, SearchTreeIterator<TContainer, SortedList> treeIter,
                                   TValue const &c, std::uint64_t depth) {
    return _symbolBoundSA<true>(text, treeIter, c, depth);
}

// First slot of [beginSlot, endSlot) whose suffix is longer than depth, endSlot when there is none.
template <typename TText, typename TSA>
inline std::uint64_t _firstContinuing(TText const &text, TSA const &sa, std::uint64_t beginSlot,
                                      std::uint64_t endSlot, std::uint64_t depth) {
    SuffixText_<TText> const view(text);
    // Most nodes have no empty edges: one probe settles them.
    if (beginSlot == endSlot || view.continuesAt(sa[beginSlot], depth))
        return beginSlot;
    return _partitionSA(SearchTreeIterator<TSA const, SortedList>(sa, beginSlot + 1, endSlot),
                        [&](auto const &pos) { return view.continuesAt(pos, depth); });
}

} // namespace kavel

#endif
