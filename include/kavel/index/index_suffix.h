#ifndef KAVEL_INDEX_INDEX_SUFFIX_H
#define KAVEL_INDEX_INDEX_SUFFIX_H

// Suffixes of a concatenated string set named by suffix-array entries (entry number i, offset j): the
// suffix starts at concat[limits[i] + j] and is limits[i+1] - limits[i] - j symbols long. Nothing is
// copied: every read goes through the limits and the concatenation in place.

#include <cstdint>
#include <type_traits>
#include <utility>

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/packed_pair.h>
#include <kavel/sequence/string_set.h>

namespace kavel {

template <typename TPos>
inline std::uint64_t _seqNo(TPos const &pos) {
    return getFirst(pos);
}

template <typename TPos>
inline std::uint64_t _seqOffset(TPos const &pos) {
    return getSecond(pos);
}

// Read-only view of a text for suffix reads; two pointers, cheap to build per operation.
template <typename TText>
class SuffixText_ {
public:
    using TLimit = typename std::remove_const_t<TText>::TLimit;
    using TValue = typename decltype(std::declval<TText &>().concat)::value_type;

    explicit SuffixText_(TText const &text) : limits(begin(text.limits)), symbols(begin(text.concat)) {}

    template <typename TPos>
    TValue const *start(TPos const &pos) const {
        return symbols + limits[_seqNo(pos)] + _seqOffset(pos);
    }

    template <typename TPos>
    std::uint64_t length(TPos const &pos) const {
        std::uint64_t const i = _seqNo(pos);
        return limits[i + 1] - limits[i] - _seqOffset(pos);
    }

    // True when the suffix has a symbol at depth d (it is longer than d).
    template <typename TPos>
    bool continuesAt(TPos const &pos, std::uint64_t d) const {
        return length(pos) > d;
    }

    template <typename TPos>
    TValue symbolAt(TPos const &pos, std::uint64_t d) const {
        return start(pos)[d];
    }

private:
    TLimit const *limits;
    TValue const *symbols;
};

} // namespace kavel

#endif
