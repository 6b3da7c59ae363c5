#ifndef KAVEL_INDEX_INDEX_QGRAM_LESS_H
#define KAVEL_INDEX_INDEX_QGRAM_LESS_H

// Bounded suffix comparators for sorting the buckets of a q-gram index and seed suffix arrays. They
// compare at most D symbols starting o symbols into both suffixes (a bucket already shares its first q
// symbols, so the bucket sort passes o = q); two suffixes that reach the bound without a difference are
// ordered by entry number, then the longer (smaller offset) first. Both are strict weak orders.

#include <cstdint>

#include <kavel/index/index_suffix.h>

namespace kavel {

template <typename TSAValue, typename TText>
class QGramLessOffset_ {
public:
    QGramLessOffset_(TText &text, std::uint64_t depth_, std::uint64_t offset_)
        : view(text), depth(depth_), offset(offset_) {}

    bool operator()(TSAValue const &a, TSAValue const &b) const { return compare(a, b) < 0; }

    // The same order, three-way: negative when a comes first, positive when b does, 0 when they are
    // equivalent (the same suffix, or equal suffixes that both end before the bound).
    int compare(TSAValue const &a, TSAValue const &b) const {
        std::uint64_t const ia = _seqNo(a);
        std::uint64_t const ib = _seqNo(b);
        if (ia == ib && _seqOffset(a) == _seqOffset(b))
            return 0;

        std::uint64_t const la = view.length(a);
        std::uint64_t const lb = view.length(b);
        std::uint64_t const bound = offset + depth;
        std::uint64_t end = la < lb ? la : lb;
        if (end < offset)
            end = offset;
        if (end > bound)
            end = bound;

        auto const *sa = view.start(a);
        auto const *sb = view.start(b);
        for (std::uint64_t k = offset; k < end; ++k) {
            unsigned const ca = ordValue(sa[k]);
            unsigned const cb = ordValue(sb[k]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }

        if (end < bound) // the shorter first
            return la < lb ? -1 : la > lb ? 1 : 0;
        if (ia != ib)
            return ia < ib ? -1 : 1;
        return la > lb ? -1 : 1;
    }

private:
    SuffixText_<TText> view;
    std::uint64_t depth;
    std::uint64_t offset;
};

template <typename TSAValue, typename TText>
class QGramLess_ : public QGramLessOffset_<TSAValue, TText> {
public:
    QGramLess_(TText &text, std::uint64_t depth_) : QGramLessOffset_<TSAValue, TText>(text, depth_, 0) {}
};

} // namespace kavel

#endif
