#ifndef JOIN_DB_BUCKET_SORT_H
#define JOIN_DB_BUCKET_SORT_H

// Sorting the q-gram buckets of a database index behind the q symbols each bucket shares, in parallel,
// one bucket at a time per thread.

#include "db_positions.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/index/index_qgram_less.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A sort key caches the symbols that follow the bucket's shared q, each as ordinal + 1 and 0 past the
// suffix's end, the first in the highest bits: where two keys differ they order the suffixes exactly as
// the comparator would (a suffix that ends first is the smaller), and only equal keys go to the
// comparator. Comparing keys instead of suffixes spares most of the random reads into the text.
template <typename TValue>
struct DbSortKey_ {
    static constexpr unsigned BITS = 9; // 257 values
    static constexpr unsigned SYMBOLS = 7;
};

template <>
struct DbSortKey_<kavel::Dna5> {
    static constexpr unsigned BITS = 3; // 6 values
    static constexpr unsigned SYMBOLS = 21;
};

template <typename TText>
class DbBucketKey_ {
public:
    using TValue = DbSymbol_<TText>;

    DbBucketKey_(TText const &text, std::uint64_t q) : view(text), from(q) {}

    template <typename TSAValue>
    std::uint64_t operator()(TSAValue const &pos) const {
        TValue const *suffix = view.start(pos);
        std::uint64_t const suffixLength = view.length(pos);
        std::uint64_t key = 0;
        for (std::uint64_t k = from; k < from + DbSortKey_<TValue>::SYMBOLS; ++k)
            key = key << DbSortKey_<TValue>::BITS | (k < suffixLength ? kavel::ordValue(suffix[k]) + 1u : 0u);
        return key;
    }

    template <typename TSAValue>
    void prefetch(TSAValue const &pos) const {
        __builtin_prefetch(view.start(pos) + from);
    }

private:
    kavel::SuffixText_<TText const> view;
    std::uint64_t from;
};

// Sorts each bucket [dir[i - 1], dir[i]) with the comparator that starts behind the shared q symbols and
// compares at most depth more (at least the symbols a sort key holds), which yields the suffix-array order
// up to q + depth symbols. Buckets of fewer than two positions are left alone; buckets are handed out one
// at a time, whatever their sizes.
template <typename TSA, typename TText>
inline void _sortDbBuckets(TSA &sa, kavel::String<unsigned long> const &dir, TText const &text,
                           std::uint64_t q, std::uint64_t depth) {
    using TSAValue = typename std::remove_reference<decltype(*begin(sa))>::type;
    using TKeyed = std::pair<std::uint64_t, TSAValue>;
    kavel::QGramLessOffset_<TSAValue, TText const> const less(text, depth, q);
    DbBucketKey_<TText> const keyOf(text, q);
    auto const keyedLess = [&less](TKeyed const &a, TKeyed const &b) {
        return a.first != b.first ? a.first < b.first : less(a.second, b.second);
    };
    constexpr unsigned long AHEAD = 16;
    TSAValue *s = begin(sa);
    unsigned long const *d = begin(dir);
    int const n = static_cast<int>(length(dir));
#pragma omp parallel
    {
        std::vector<TKeyed> keyed; // this thread's, reused from bucket to bucket
#pragma omp for schedule(dynamic, 1) nowait
        for (int i = 1; i < n; ++i) {
            if (d[i] - d[i - 1] < 2)
                continue;
            keyed.clear();
            // The suffixes lie anywhere in the text: have the reads of up to AHEAD of them in flight.
            for (unsigned long k = d[i - 1]; k < std::min(d[i], d[i - 1] + AHEAD); ++k)
                keyOf.prefetch(s[k]);
            for (unsigned long k = d[i - 1]; k < d[i]; ++k) {
                if (k + AHEAD < d[i])
                    keyOf.prefetch(s[k + AHEAD]);
                keyed.emplace_back(keyOf(s[k]), s[k]);
            }
            std::sort(keyed.begin(), keyed.end(), keyedLess);
            for (std::size_t k = 0; k < keyed.size(); ++k)
                s[d[i - 1] + k] = keyed[k].second;
        }
    }
}

#endif
