#ifndef KAVEL_INDEX_INDEX_SYMBOL_KEYS_H
#define KAVEL_INDEX_INDEX_SYMBOL_KEYS_H

// Symbol keys: a suffix's symbols in a window of depths packed into one 64-bit number, each as its
// ordinal + 1 (0 once the suffix has ended), the first in the highest bits. Within a trie node at least as
// deep as the window's start, over slots in suffix-array order at least to the window's end, the keys
// ascend, so the child of a symbol at a depth inside the window is a range of equal bits found by
// searching one array of numbers, where a search of the suffix array reads the array, the entry limits
// and the text at scattered places.

#include <algorithm>
#include <cstdint>

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_parallel.h>
#include <kavel/basic/basic_prefetch.h>
#include <kavel/index/index_sa.h>
#include <kavel/index/index_suffix.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

// How many symbols a key holds, and in how many bits each.
template <typename TValue>
struct SymbolKeyWidth_ {
    static constexpr unsigned BITS = 9; // 257 values
    static constexpr unsigned SYMBOLS = 7;
};

template <>
struct SymbolKeyWidth_<Dna5> {
    static constexpr unsigned BITS = 3; // 6 values
    static constexpr unsigned SYMBOLS = 21;
};

// Symbol k of a suffix of the given length as a key holds it.
template <typename TValue>
inline std::uint64_t _keyCode(TValue const *suffix, std::uint64_t k, std::uint64_t suffixLength) {
    return k < suffixLength ? ordValue(suffix[k]) + 1u : 0u;
}

// Reads the keys of the window [from, to) of suffixes of a text (to - from at most SYMBOLS).
template <typename TText>
class SymbolKeyReader_ {
public:
    using TValue = typename SuffixText_<TText>::TValue;
    using TWidth = SymbolKeyWidth_<TValue>;

    SymbolKeyReader_(TText const &text, std::uint64_t from_, std::uint64_t to_)
        : view(text), from(from_), to(to_) {}

    // The key of pos, and its suffix's length.
    template <typename TSAValue>
    std::uint64_t read(TSAValue const &pos, std::uint64_t &suffixLength) const {
        auto const *suffix = view.start(pos);
        suffixLength = view.length(pos);
        std::uint64_t key = 0;
        for (std::uint64_t k = from; k < to; ++k)
            key = key << TWidth::BITS | _keyCode(suffix, k, suffixLength);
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
    SuffixText_<TText const> view;
    std::uint64_t from;
    std::uint64_t to;
};

// Slots whose keys a thread reads in a quarter millisecond (basic_parallel.h).
constexpr std::uint64_t SYMBOL_KEYS_SHARE_SLOTS = std::uint64_t(1) << 14;

// Reads the key of every slot of the index's window, in parallel over the slots.
template <typename TText, typename TSpec>
inline void _readSymbolKeys(Index<TText, IndexSa<TSpec>> &index) {
    constexpr std::int64_t AHEAD = READS_IN_FLIGHT_;
    auto const &sa = indexSA(index);
    std::int64_t const slots = static_cast<std::int64_t>(length(sa));
    SymbolKeyReader_<TText> const reader(indexText(index), index.keyFrom, index.keyFrom + index.keySymbols);
    std::uint64_t *keys = begin(index.keys);
    int const threads = threadsFor(static_cast<std::uint64_t>(slots), SYMBOL_KEYS_SHARE_SLOTS);
#pragma omp parallel for num_threads(threads) schedule(static, 1 << 14)
    for (std::int64_t j = 0; j < slots; ++j) {
        if (j + AHEAD < slots)
            reader.prefetch(sa[static_cast<std::uint64_t>(j + AHEAD)]);
        std::uint64_t suffixLength;
        keys[j] = reader.read(sa[static_cast<std::uint64_t>(j)], suffixLength);
    }
}

// Fills the index's keys with the window of `symbols` symbols from depth `from` on (at most SYMBOLS). The
// suffix array must be in suffix-array order to depth from + symbols.
template <typename TText, typename TSpec>
inline void createSymbolKeys(Index<TText, IndexSa<TSpec>> &index, std::uint64_t from, std::uint64_t symbols) {
    resize(index.keys, length(indexSA(index)), Exact());
    index.keyFrom = from;
    index.keySymbols = symbols;
    _readSymbolKeys(index);
}

// True when the index has keys for depth.
template <typename TIndex>
inline bool _keysCover(TIndex const &index, std::uint64_t depth) {
    return depth >= index.keyFrom && depth < index.keyFrom + index.keySymbols && !empty(index.keys);
}

// First slot of [first, last) whose key is at least value; the keys ascend. Branch-free halving: which
// half a probe picks is not predictable.
inline std::uint64_t _lowerBoundKey(std::uint64_t const *keys, std::uint64_t first, std::uint64_t last,
                                    std::uint64_t value) {
    if (first == last)
        return first;
    std::uint64_t const *base = keys + first;
    for (std::uint64_t n = last - first; n > 1;) {
        std::uint64_t const half = n / 2;
        base = base[half] < value ? base + half : base;
        n -= half;
    }
    return static_cast<std::uint64_t>(base - keys) + (*base < value);
}

// The same, searching outward from first in doubling steps, then bisecting the last step: a child is
// usually close to where the search starts (the node's start, or the end of a sibling just before it),
// and the first probes then read keys that are already in the cache.
inline std::uint64_t _gallopKey(std::uint64_t const *keys, std::uint64_t first, std::uint64_t last,
                                std::uint64_t value) {
    if (first == last || keys[first] >= value)
        return first;
    std::uint64_t known = first; // its key is below value
    std::uint64_t step = 1;
    while (known + step < last && keys[known + step] < value) {
        known += step;
        step *= 2;
    }
    return _lowerBoundKey(keys, known + 1, std::min(known + step, last), value);
}

// Where the symbol at depth (covered by the keys) stands in a key: its lowest bit.
template <typename TIndex>
inline unsigned _keyShift(TIndex const &index, std::uint64_t depth) {
    using TWidth = SymbolKeyWidth_<typename TIndex::TSymbol>;
    return static_cast<unsigned>(TWidth::BITS * (index.keyFrom + index.keySymbols - 1 - depth));
}

// The symbol of slot's suffix at depth (covered by the keys) as a key holds it: ordinal + 1, or 0 when the
// suffix ends there.
template <typename TIndex>
inline unsigned _keySymbol(TIndex const &index, std::uint64_t slot, std::uint64_t depth) {
    using TWidth = SymbolKeyWidth_<typename TIndex::TSymbol>;
    return static_cast<unsigned>(index.keys[slot] >> _keyShift(index, depth)) & ((1u << TWidth::BITS) - 1);
}

// First slot of [from, last) whose symbol at depth (covered by the keys), as a key holds it, is at least
// value; from lies in [first, last], a node whose slots share every key bit above the depth's symbol.
template <typename TIndex>
inline std::uint64_t _keyBound(TIndex const &index, std::uint64_t first, std::uint64_t from,
                               std::uint64_t last, std::uint64_t depth, unsigned value) {
    using TWidth = SymbolKeyWidth_<typename TIndex::TSymbol>;
    std::uint64_t const *keys = begin(index.keys);
    unsigned const shift = _keyShift(index, depth);
    std::uint64_t const label = (keys[first] >> shift >> TWidth::BITS) << TWidth::BITS;
    return _gallopKey(keys, from, last, (label | value) << shift);
}

// The child of symbol c at depth (covered by the keys) of the node [first, last), searched from slot
// from (first, or a slot up to last known to lie before the child): its slots [lo, hi), empty when
// there is no such child.
template <typename TIndex>
inline void _keyChild(TIndex const &index, std::uint64_t first, std::uint64_t from, std::uint64_t last,
                      std::uint64_t depth, unsigned c, std::uint64_t &lo, std::uint64_t &hi) {
    if (first == last) { // an empty root has no key to read the label from
        lo = hi = first;
        return;
    }
    lo = _keyBound(index, first, from, last, depth, c + 1u);
    hi = _keyBound(index, first, lo, last, depth, c + 2u);
}

} // namespace kavel

#endif
