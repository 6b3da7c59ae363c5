#ifndef KAVEL_INDEX_INDEX_DIR_H
#define KAVEL_INDEX_INDEX_DIR_H

// The bucket directory of an index read off its suffix array: dir[h] is the first slot whose suffix's first
// `depth` symbols, as ordinals padded with 0 where the suffix is shorter, have the base-ary value h; the
// last entry is the number of slots. Along an array in suffix-array order these padded values never
// descend (a proper prefix pads to at most what it prefixes), so each slot names the entries of the values
// above its predecessor's, up to its own.

#include <algorithm>
#include <cstdint>
#include <limits>

#include <kavel/basic/basic_exception.h>
#include <kavel/basic/basic_parallel.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_sa.h>
#include <kavel/index/index_suffix.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

// The padded value of the first depth symbols of the suffix at pos.
template <typename TText, typename TPos>
inline std::uint64_t _paddedGramValue(SuffixText_<TText> const &view, TPos const &pos, std::uint64_t depth,
                                      std::uint64_t base) {
    std::uint64_t const symbols = std::min(view.length(pos), depth);
    auto const *suffix = view.start(pos);
    std::uint64_t value = 0;
    for (std::uint64_t k = 0; k < depth; ++k)
        value = value * base + (k < symbols ? ordValue(suffix[k]) : 0u);
    return value;
}

// Fills the index's directory for depth from its suffix array, which must be in suffix-array order to that
// depth, in parallel over runs of slots; every entry is written once, and each slot's value read once.
template <typename TText, typename TSpec>
inline void createDirectory(Index<TText, IndexSa<TSpec>> &index, std::uint64_t depth) {
    using TIndex = Index<TText, IndexSa<TSpec>>;
    constexpr std::uint64_t RUN = 4096;
    constexpr std::uint64_t DIRECTORY_SHARE_ENTRIES = std::uint64_t(1)
                                                      << 18; // filled by a thread in a quarter millisecond
    std::uint64_t const base = ValueSize<typename TIndex::TSymbol>::VALUE;
    std::uint64_t buckets = 1;
    for (std::uint64_t k = 0; k < depth; ++k) {
        KAVEL_CHECK("index/index_dir", buckets <= std::numeric_limits<std::uint32_t>::max() / base,
                    "a directory of depth %lu", static_cast<unsigned long>(depth));
        buckets *= base;
    }
    auto const &sa = indexSA(index);
    std::uint64_t const slots = length(sa);
    KAVEL_CHECK("index/index_dir", slots <= std::numeric_limits<std::uint32_t>::max(), "%lu slots",
                static_cast<unsigned long>(slots));
    resize(index.dir, buckets + 1, Exact());
    index.dirDepth = depth;
    std::uint32_t *dir = begin(index.dir);
    SuffixText_<TText> const view(indexText(index));
    auto valueAt = [&](std::uint64_t slot) { return _paddedGramValue(view, sa[slot], depth, base); };
    std::uint64_t const last = slots == 0 ? 0 : valueAt(slots - 1) + 1; // the first value no slot has
    std::int64_t const runs = static_cast<std::int64_t>((slots + RUN - 1) / RUN);

#pragma omp parallel num_threads(threadsFor(slots + buckets, DIRECTORY_SHARE_ENTRIES))
    {
#pragma omp for schedule(static) nowait
        for (std::int64_t r = 0; r < runs; ++r) {
            std::uint64_t const first = static_cast<std::uint64_t>(r) * RUN;
            std::uint64_t from = first == 0 ? 0 : valueAt(first - 1) + 1; // above the predecessor's value
            for (std::uint64_t slot = first; slot < std::min(first + RUN, slots); ++slot) {
                std::uint64_t const to = valueAt(slot);
                for (std::uint64_t h = from; h <= to; ++h)
                    dir[h] = static_cast<std::uint32_t>(slot);
                from = to + 1;
            }
        }
#pragma omp for schedule(static)
        for (std::int64_t h = static_cast<std::int64_t>(last); h <= static_cast<std::int64_t>(buckets); ++h)
            dir[h] = static_cast<std::uint32_t>(slots);
    }
}

} // namespace kavel

#endif
