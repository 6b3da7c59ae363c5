#ifndef JOIN_SUFFIX_KEY_SORT_H
#define JOIN_SUFFIX_KEY_SORT_H

// Sorting suffix-array entries by a bounded suffix comparator without reading the text at every
// comparison: each entry's next symbols are read once into a sort key, and only entries with equal keys
// are compared on the text.

#include "db_positions.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/index/index_suffix.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// How many symbols a 64-bit key holds, each as ordinal + 1 (0 past the suffix's end).
template <typename TValue>
struct SuffixKeyWidth_ {
    static constexpr unsigned BITS = 9; // 257 values
    static constexpr unsigned SYMBOLS = 7;
};

template <>
struct SuffixKeyWidth_<kavel::Dna5> {
    static constexpr unsigned BITS = 3; // 6 values
    static constexpr unsigned SYMBOLS = 21;
};

// The key of a suffix: its symbols from offset `from` on, as many as a key holds but no more than the
// comparator's depth bound reaches, the first in the highest bits. A suffix that ends inside the window
// gets 0 where it has no symbol, so where two keys differ they order the suffixes as the comparator
// (a shorter suffix that ends before the bound comes first); the bound itself is left to the comparator.
template <typename TText>
class SuffixKey_ {
public:
    using TValue = DbSymbol_<TText>;
    using TWidth = SuffixKeyWidth_<TValue>;

    SuffixKey_(TText const &text, std::uint64_t from_, std::uint64_t depth)
        : view(text), from(from_), to(from_ + std::min<std::uint64_t>(depth, TWidth::SYMBOLS)) {}

    template <typename TSAValue>
    std::uint64_t operator()(TSAValue const &pos) const {
        TValue const *suffix = view.start(pos);
        std::uint64_t const suffixLength = view.length(pos);
        std::uint64_t key = 0;
        for (std::uint64_t k = from; k < to; ++k)
            key = key << TWidth::BITS | (k < suffixLength ? kavel::ordValue(suffix[k]) + 1u : 0u);
        return key;
    }

    // The window may lie past the suffix's end, even past the text's (or the text may have no storage at
    // all), so its address is computed as a number: a prefetch never faults, pointer arithmetic could.
    template <typename TSAValue>
    void prefetch(TSAValue const &pos) const {
        auto const address = reinterpret_cast<std::uintptr_t>(view.start(pos)) + from * sizeof(TValue);
        __builtin_prefetch(reinterpret_cast<void const *>(address));
    }

private:
    kavel::SuffixText_<TText const> view;
    std::uint64_t from;
    std::uint64_t to;
};

// Sorts [first, last) by less, the comparator whose first symbols keyOf caches; keyed is a buffer the
// caller may reuse. The entries may point anywhere in the text, so up to AHEAD reads are kept in flight.
template <typename TSAValue, typename TText, typename TLess>
inline void _sortByKey(TSAValue *first, TSAValue *last, SuffixKey_<TText> const &keyOf, TLess const &less,
                       std::vector<std::pair<std::uint64_t, TSAValue>> &keyed) {
    using TKeyed = std::pair<std::uint64_t, TSAValue>;
    constexpr std::ptrdiff_t AHEAD = 16;
    keyed.clear();
    for (TSAValue *p = first; p < first + std::min(last - first, AHEAD); ++p)
        keyOf.prefetch(*p);
    for (TSAValue *p = first; p < last; ++p) {
        if (last - p > AHEAD)
            keyOf.prefetch(p[AHEAD]);
        keyed.emplace_back(keyOf(*p), *p);
    }
    std::sort(keyed.begin(), keyed.end(), [&less](TKeyed const &a, TKeyed const &b) {
        return a.first != b.first ? a.first < b.first : less(a.second, b.second);
    });
    for (TKeyed const &k : keyed)
        *first++ = k.second;
}

#endif
