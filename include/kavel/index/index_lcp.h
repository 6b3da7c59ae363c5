#ifndef KAVEL_INDEX_INDEX_LCP_H
#define KAVEL_INDEX_INDEX_LCP_H

// Common-prefix lengths of neighbouring suffixes, one byte each: lcp[j] is the length of the common prefix
// of the suffixes in slots j - 1 and j, capped at LCP_CAP_ (lcp[0] = 0). With them a trie child at depth
// d < LCP_CAP_ ends at the first slot after its start whose value is at most d: a scan over bytes in array
// order, where a search reads the text at scattered places.

#include <algorithm>
#include <cstdint>

#include <kavel/basic/basic_parallel.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_sa.h>
#include <kavel/index/index_suffix.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

constexpr std::uint64_t LCP_CAP_ = 255;

// Slots whose common prefixes a thread measures in a quarter millisecond (basic_parallel.h).
constexpr std::uint64_t LCP_SHARE_SLOTS = std::uint64_t(1) << 14;

// Fills the index's lcp from its suffix array, in parallel over the slots.
template <typename TText, typename TSpec>
inline void createLcpTable(Index<TText, IndexSa<TSpec>> &index) {
    auto const &sa = indexSA(index);
    auto &lcp = index.lcp;
    std::int64_t const slots = static_cast<std::int64_t>(length(sa));
    resize(lcp, static_cast<std::uint64_t>(slots), Exact());
    SuffixText_<TText> const view(indexText(index));
    int const threads = threadsFor(static_cast<std::uint64_t>(slots), LCP_SHARE_SLOTS);
#pragma omp parallel for num_threads(threads) schedule(static, 4096)
    for (std::int64_t j = 0; j < slots; ++j) {
        std::uint64_t common = 0;
        if (j > 0) {
            auto const &left = sa[static_cast<std::uint64_t>(j - 1)];
            auto const &right = sa[static_cast<std::uint64_t>(j)];
            std::uint64_t const most = std::min({view.length(left), view.length(right), LCP_CAP_});
            auto const *a = view.start(left);
            auto const *b = view.start(right);
            while (common < most && ordValue(a[common]) == ordValue(b[common]))
                ++common;
        }
        lcp[static_cast<std::uint64_t>(j)] = static_cast<unsigned char>(common);
    }
}

} // namespace kavel

#endif
