#ifndef KAVEL_INDEX_INDEX_TOPDOWN_H
#define KAVEL_INDEX_INDEX_TOPDOWN_H

// Top-down trie iterators over a suffix-array index, with no table beyond the array (a virtual suffix
// tree). A node is the range of slots whose suffixes share its label, its first `depth` symbols. Within
// it the suffixes that end at `depth` (the node's empty edges) come first, then the children: sub-ranges
// of equal symbol at `depth`, in ascending symbol order. Every move reads the index only, allocates
// nothing and, when it cannot be made, returns false and leaves the iterator unchanged.
//
// Iterators are plain values: copies move independently over the same index, which must outlive them.
//
// Concurrency: the constructor writes the index when its suffix array is empty (it builds the full
// array). Construct the first iterator over a fresh index on one thread, before any other thread reads
// that index; afterwards any number of threads may construct, copy and move iterators over it.

#include <cstdint>

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_lcp.h>
#include <kavel/index/index_sa.h>
#include <kavel/index/index_sa_search.h>
#include <kavel/index/index_symbol_keys.h>
#include <kavel/sequence/segment.h>
#include <kavel/sequence/string_base.h>
#include <kavel/skew/skew_suffix_array.h>

namespace kavel {

template <typename TContainer, typename TSpec>
class Iter;

struct Preorder_ {};
using Preorder = Tag<Preorder_>;

template <typename TSpec = Preorder>
struct TopDown {};

// A top-down walk that never descends below the iterator's maxDepth.
template <typename TSpec = Preorder>
struct Truncated {};

template <typename TSpec>
struct VSTree {};

// The traversal argument of _goDown and _goRight: preorder, empty edges hidden.
template <typename TDfsOrder, typename THideEmptyEdges>
struct VSTreeIteratorTraits {};

// rangeEnd of the root of a non-empty array: to the end of the suffix array.
constexpr std::uint64_t RANGE_TO_END_ = ~std::uint64_t(0);

template <typename TIndex>
struct NodeDesc {
    std::uint64_t rangeBegin = 0;
    std::uint64_t rangeEnd = 0;       // RANGE_TO_END_ only at the root of a non-empty array
    std::uint64_t parentRangeEnd = 0; // the parent's rangeEnd when this node was entered: ends the siblings
    std::uint64_t depth = 0;          // symbols in the label
    typename TIndex::TSymbol lastSymbol{}; // the edge symbol into the node; 0 at the root
};

template <typename TIndex>
class TopDownState_ {
public:
    TIndex *index = nullptr;
    NodeDesc<TIndex> node;
    NodeDesc<TIndex> parentNode; // the node last descended from, as it stood then; all zero at the root

    TopDownState_() = default;

    // The root of index. An empty suffix array is first filled with every position of every entry.
    explicit TopDownState_(TIndex &index_) : index(&index_) {
        auto &sa = indexSA(index_);
        if (empty(sa)) {
            auto &text = indexText(index_);
            resize(sa, length(text.concat), Exact());
            _createSuffixArrayPipelining(sa, text, Skew7());
        }
        node.rangeEnd = empty(sa) ? 0 : RANGE_TO_END_;
    }
};

template <typename TIndex, typename TSpec>
class Iter<TIndex, VSTree<TopDown<TSpec>>> : public TopDownState_<TIndex> {
public:
    Iter() = default;
    explicit Iter(TIndex &index_) : TopDownState_<TIndex>(index_) {}
};

template <typename TIndex, typename TSpec>
class Iter<TIndex, VSTree<TopDown<Truncated<TSpec>>>> : public TopDownState_<TIndex> {
public:
    std::uint64_t maxDepth = ~std::uint64_t(0); // set by the caller after construction

    Iter() = default;
    explicit Iter(TIndex &index_) : TopDownState_<TIndex>(index_) {}
};

// The end slot of the current node, RANGE_TO_END_ resolved.
template <typename TIndex>
inline std::uint64_t _nodeEnd(TopDownState_<TIndex> const &it) {
    return it.node.rangeEnd == RANGE_TO_END_ ? length(indexSA(*it.index)) : it.node.rangeEnd;
}

template <typename TIndex, typename TSpec>
inline bool _atDepthLimit(Iter<TIndex, VSTree<TopDown<TSpec>>> const &) {
    return false;
}

template <typename TIndex, typename TSpec>
inline bool _atDepthLimit(Iter<TIndex, VSTree<TopDown<Truncated<TSpec>>>> const &it) {
    return it.node.depth >= it.maxDepth;
}

// End of the child that starts at slot f of [f, e) with symbol c at depth: e when the range's last suffix
// has c too (the only child left), else a search outward from f, then a binary search in the last step.
// A child is usually far smaller than the rest of the range (up to 256 siblings follow it), so doubling
// steps from its start read fewer suffixes, each a cache miss, than bisecting the whole range.
template <typename TText, typename TSA, typename TValue>
inline std::uint64_t _childEnd(TText const &text, TSA const &sa, std::uint64_t f, std::uint64_t e,
                               TValue const &c, std::uint64_t depth) {
    SuffixText_<TText> const view(text);
    unsigned const sought = ordValue(c);
    if (ordValue(view.symbolAt(sa[e - 1], depth)) == sought)
        return e;
    // Slot known has c, slot beyond does not; every slot after f continues past depth.
    std::uint64_t known = f;
    std::uint64_t beyond = e - 1;
    for (std::uint64_t step = 1; known + step < beyond; step *= 2) {
        if (ordValue(view.symbolAt(sa[known + step], depth)) != sought) {
            beyond = known + step;
            break;
        }
        known += step;
    }
    return _upperBoundSA(text, SearchTreeIterator<TSA const, SortedList>(sa, known + 1, beyond), c, depth);
}

// The directory of an index, read at the label of slot f's suffix cut at depth (< dirDepth): entry(o) is
// where the bucket of that label followed by the ordinal o starts (o = base is the next label's first), so
// the child of symbol c spans [entry(c), entry(c + 1)), the label's symbols read once for both ends.
template <typename TIndex>
class DirectoryAt_ {
public:
    DirectoryAt_(TIndex &index, std::uint64_t f, std::uint64_t depth) : dir_(begin(index.dir)) {
        SuffixText_<typename TIndex::TText> const view(indexText(index));
        auto const &pos = indexSA(index)[f];
        for (std::uint64_t k = 0; k < depth; ++k)
            label_ = label_ * BASE + ordValue(view.symbolAt(pos, k));
        for (std::uint64_t k = depth + 1; k < index.dirDepth; ++k)
            step_ *= BASE;
    }

    std::uint32_t entry(std::uint64_t ordinal) const { return dir_[(label_ * BASE + ordinal) * step_]; }

private:
    static constexpr std::uint64_t BASE = ValueSize<typename TIndex::TSymbol>::VALUE;
    std::uint32_t const *dir_;
    std::uint64_t label_ = 0;
    std::uint64_t step_ = 1; // the buckets of one symbol more at depth
};

// End of the child with symbol c at depth that starts at slot f of [f, e). Above the directory's depth it
// is where the bucket of the child's label followed by the largest ordinal ends: the label's first depth
// symbols are those of slot f's suffix. Below it, the first slot that shares no more than depth symbols
// with its predecessor, when the index has its common-prefix lengths.
template <typename TIndex>
inline std::uint64_t _childEndOf(TIndex &index, std::uint64_t f, std::uint64_t e, typename TIndex::TSymbol c,
                                 std::uint64_t depth) {
    if (depth < index.dirDepth)
        return DirectoryAt_<TIndex>(index, f, depth).entry(ordValue(c) + 1u);
    if (_keysCover(index, depth))
        return _keyBound(index, f, f, e, depth, ordValue(c) + 2u);
    if (depth >= LCP_CAP_ || empty(index.lcp))
        return _childEnd(indexText(index), indexSA(index), f, e, c, depth);
    unsigned char const *common = begin(index.lcp);
    std::uint64_t end = f + 1;
    while (end < e && common[end] > depth)
        ++end;
    return end;
}

// The symbol at depth of the suffix in slot f, which continues past depth: from the keys where they hold
// it.
template <typename TIndex>
inline typename TIndex::TSymbol _slotSymbol(TIndex &index, std::uint64_t f, std::uint64_t depth) {
    if (_keysCover(index, depth))
        return typename TIndex::TSymbol(static_cast<unsigned char>(_keySymbol(index, f, depth) - 1u));
    return SuffixText_<typename TIndex::TText>(indexText(index)).symbolAt(indexSA(index)[f], depth);
}

// What a step reads: the index's text and array, and the current node's depth and resolved range.
template <typename TIndex>
class TopDownStep_ {
public:
    using TText = typename TIndex::TText;
    using TSA = typename Fibre<TIndex, FibreSA>::Type;

    explicit TopDownStep_(TopDownState_<TIndex> const &it)
        : index(*it.index), text(indexText(*it.index)), sa(indexSA(*it.index)), view(text),
          depth(it.node.depth), begin(it.node.rangeBegin), end(_nodeEnd(it)),
          keyed(_keysCover(index, depth)) {}

    // The empty edges stand first, so when the last suffix ends at the node, all do.
    bool childless() const {
        return begin >= end ||
               (keyed ? _keySymbol(index, end - 1, depth) == 0 : !view.continuesAt(sa[end - 1], depth));
    }

    // The first slot whose suffix continues past the node, end when there is none.
    std::uint64_t firstContinuing() const {
        return keyed ? _keyBound(index, begin, begin, end, depth, 1u)
                     : _firstContinuing(text, sa, begin, end, depth);
    }

    // The symbol at the node's depth of the suffix in slot f, which continues past it.
    typename TIndex::TSymbol symbolAt(std::uint64_t f) const { return _slotSymbol(index, f, depth); }

    TIndex &index;

    TText const &text;
    TSA const &sa;
    SuffixText_<TText> const view;
    std::uint64_t const depth;
    std::uint64_t const begin;
    std::uint64_t const end;
    bool const keyed; // whether the keys hold the symbols at depth
};

template <typename TIndex>
inline void _enterChild(TopDownState_<TIndex> &it, std::uint64_t beginSlot, std::uint64_t endSlot,
                        typename TIndex::TSymbol c) {
    it.parentNode = it.node;
    it.node.parentRangeEnd = it.node.rangeEnd;
    it.node.rangeBegin = beginSlot;
    it.node.rangeEnd = endSlot;
    it.node.lastSymbol = c;
    ++it.node.depth;
}

// Moves to the first child: the empty edges are skipped, the child is the run of the next symbol.
template <typename TIndex, typename TSpec>
inline bool _goDown(Iter<TIndex, VSTree<TopDown<TSpec>>> &it, VSTreeIteratorTraits<Preorder_, True> const &) {
    if (_atDepthLimit(it))
        return false;
    TopDownStep_<TIndex> const step(it);
    if (step.childless())
        return false;
    std::uint64_t const f = step.firstContinuing();
    auto const c = step.symbolAt(f);
    _enterChild(it, f, _childEndOf(*it.index, f, step.end, c, step.depth), c);
    return true;
}

// Moves to the next sibling, which starts where this node ends and ends at most at the parent's end.
template <typename TIndex, typename TSpec>
inline bool _goRight(Iter<TIndex, VSTree<TopDown<TSpec>>> &it,
                     VSTreeIteratorTraits<Preorder_, True> const &) {
    if (it.node.rangeEnd == RANGE_TO_END_)
        return false;
    auto const &sa = indexSA(*it.index);
    std::uint64_t const p = it.node.parentRangeEnd == RANGE_TO_END_ ? length(sa) : it.node.parentRangeEnd;
    if (it.node.rangeEnd >= p)
        return false;
    std::uint64_t const d = it.node.depth - 1; // the depth of the edge symbol
    // The parent's empty edges all stand before its first child, so the sibling starts right here.
    std::uint64_t const f = it.node.rangeEnd;
    auto const c = _slotSymbol(*it.index, f, d);
    it.node.rangeBegin = f;
    it.node.rangeEnd = _childEndOf(*it.index, f, p, c, d);
    it.node.lastSymbol = c;
    return true;
}

// Moves to the child whose edge symbol is c: the first slot with c by binary search, its end as for
// _goDown. Plain iterator only. A search in the keys starts at slot from, which lies in the node or at its
// end, not after the child (the end of a sibling with a smaller symbol).
template <typename TIndex>
inline bool _goDownChar(Iter<TIndex, VSTree<TopDown<Preorder>>> &it, typename TIndex::TSymbol c,
                        std::uint64_t from) {
    using TSA = typename Fibre<TIndex, FibreSA>::Type;
    TopDownStep_<TIndex> const step(it);
    // Above the directory's depth both ends are directory entries; not for ordinal 0, whose bucket also
    // holds the suffixes that end at the node (the directory pads short suffixes with 0).
    if (step.depth < it.index->dirDepth && ordValue(c) != 0) {
        DirectoryAt_<TIndex> const directory(*it.index, step.begin, step.depth);
        std::uint64_t const first = directory.entry(ordValue(c));
        std::uint64_t const last = directory.entry(ordValue(c) + 1u);
        if (first == last)
            return false;
        _enterChild(it, first, last, c);
        return true;
    }
    if (_keysCover(*it.index, step.depth)) {
        std::uint64_t first, last;
        _keyChild(*it.index, step.begin, from, step.end, step.depth, ordValue(c), first, last);
        if (first == last)
            return false;
        _enterChild(it, first, last, c);
        return true;
    }
    if (step.childless())
        return false;
    std::uint64_t const lower = _symbolBoundSA<false>(
        step.text, SearchTreeIterator<TSA const, SortedList>(step.sa, step.begin, step.end), c, step.depth);
    if (lower == step.end || ordValue(step.view.symbolAt(step.sa[lower], step.depth)) != ordValue(c))
        return false;
    _enterChild(it, lower, _childEndOf(*it.index, lower, step.end, c, step.depth), c);
    return true;
}

template <typename TIndex>
inline bool _goDownChar(Iter<TIndex, VSTree<TopDown<Preorder>>> &it, typename TIndex::TSymbol c) {
    return _goDownChar(it, c, it.node.rangeBegin);
}

// True at the depth limit, and above it when seeds end at the node (it has empty edges).
template <typename TIndex, typename TSpec>
inline bool isRightTerminal(Iter<TIndex, VSTree<TopDown<Truncated<TSpec>>>> const &it) {
    if (_atDepthLimit(it))
        return true;
    TopDownStep_<TIndex> const step(it);
    return step.begin < step.end && !step.view.continuesAt(step.sa[step.begin], step.depth);
}

// The occurrences that end at the node: at the depth limit the whole range (seeds are cut there), above it
// the leading run of suffixes that end at the node's depth.
template <typename TIndex, typename TSpec>
inline Infix<typename Fibre<TIndex, FibreSA>::Type const>
getEmptyEdges(Iter<TIndex, VSTree<TopDown<Truncated<TSpec>>>> const &it) {
    TopDownStep_<TIndex> const step(it);
    std::uint64_t const emptyEnd =
        _atDepthLimit(it) ? step.end : _firstContinuing(step.text, step.sa, step.begin, step.end, step.depth);
    return Infix<typename Fibre<TIndex, FibreSA>::Type const>(step.sa, step.begin, emptyEnd);
}

} // namespace kavel

#endif
