#ifndef JOIN_DB_BUCKET_SORT_H
#define JOIN_DB_BUCKET_SORT_H

// Sorting the q-gram buckets of a database index behind the q symbols each bucket shares, in parallel,
// each bucket by one thread.

#include "db_buckets.h"
#include "suffix_key_sort.h"

#include <kavel/index/index_qgram_less.h>
#include <kavel/sequence/string_base.h>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// Sorts each bucket [dir[i - 1], dir[i]) with the comparator that starts behind the shared q symbols and
// compares at most depth more, which yields the suffix-array order up to q + depth symbols. Buckets of
// fewer than two positions are left alone; buckets are handed out 16 at a time, whatever their sizes: a
// bucket takes about a microsecond, and threads taking one at a time had met on the loop's counter.
// When keys is given, it holds every slot's sort key (the symbol key of the window from q on, as the bucket
// pass left it), which the sort reads instead of the text and moves along with its slot.
template <typename TSA, typename TSlot, typename TText>
inline void _sortDbBuckets(TSA &sa, kavel::String<TSlot> const &dir, TText const &text, std::uint64_t q,
                           std::uint64_t depth, std::uint64_t *keys = nullptr) {
    using TSAValue = typename std::remove_reference<decltype(*begin(sa))>::type;
    kavel::QGramLessOffset_<TSAValue, TText const> const less(text, depth, q);
    SuffixKey_<TText> const keyOf(text, q, depth);
    TSAValue *s = begin(sa);
    TSlot const *d = begin(dir);
    kavel::String<std::uint32_t> const buckets = _bucketsOfTwoOrMore(dir);
    std::uint32_t const *b = begin(buckets);
    int const n = static_cast<int>(length(buckets));
#pragma omp parallel
    {
        std::vector<SuffixKeyed_<TSAValue>> keyed; // this thread's, reused for every bucket
#pragma omp for schedule(dynamic, 16) nowait
        for (int j = 0; j < n; ++j)
            _sortByKey(s + d[b[j] - 1], s + d[b[j]], keyOf, less, keyed, keys ? keys + d[b[j] - 1] : nullptr);
    }
}

#endif
