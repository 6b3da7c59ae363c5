#ifndef JOIN_INDEX_SUFFIX_KEY_SORT_H
#define JOIN_INDEX_SUFFIX_KEY_SORT_H

// Sorting suffix-array entries by a bounded suffix comparator without reading the text at every
// comparison: each entry's next symbols are read once into a sort key, and only entries with equal keys
// are compared on the text.

#include "index/db_positions.h"

#include <kavel/basic/basic_parallel.h>
#include <kavel/basic/basic_prefetch.h>
#include <kavel/index/index_scatter.h>
#include <kavel/index/index_suffix.h>
#include <kavel/index/index_symbol_keys.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A suffix-array entry with its sort key: its symbols from offset `from` on, as many as a key holds but
// no more than the comparator's depth bound reaches, the first in the highest bits, and its length clipped
// to the window's end. A suffix that ends inside the window gets 0 where it has no symbol, so where two
// keys differ they order the suffixes as the comparator (a shorter suffix that ends before the bound comes
// first); suffixes that end before the window all get key 0, and their clipped lengths order them.
template <typename TSAValue>
struct SuffixKeyed_ {
    std::uint64_t key;
    std::uint32_t reach;
    TSAValue pos;
};

template <typename TText>
class SuffixKey_ {
public:
    using TWidth = kavel::SymbolKeyWidth_<DbSymbol_<TText>>;

    SuffixKey_(TText const &text, std::uint64_t from, std::uint64_t depth)
        : to(from + std::min<std::uint64_t>(depth, TWidth::SYMBOLS)), reader(text, from, to), view(text),
          whole(depth <= TWidth::SYMBOLS), bits(TWidth::BITS * static_cast<unsigned>(to - from)) {}

    // True when the key holds every symbol the comparator's bound reaches: equal keys and reaches then
    // tell equal windows, and the comparator would only break the tie.
    bool coversBound() const { return whole; }

    // How many low bits of a key its symbols fill.
    unsigned keyBits() const { return bits; }

    template <typename TSAValue>
    SuffixKeyed_<TSAValue> operator()(TSAValue const &pos) const {
        std::uint64_t suffixLength;
        std::uint64_t const key = reader.read(pos, suffixLength);
        return {key, static_cast<std::uint32_t>(std::min(suffixLength, to)), pos};
    }

    // The same for a key read before.
    template <typename TSAValue>
    SuffixKeyed_<TSAValue> operator()(TSAValue const &pos, std::uint64_t key) const {
        return {key, static_cast<std::uint32_t>(std::min<std::uint64_t>(view.length(pos), to)), pos};
    }

    template <typename TSAValue>
    void prefetch(TSAValue const &pos) const {
        reader.prefetch(pos);
    }

private:
    std::uint64_t to;
    kavel::SymbolKeyReader_<TText> reader;
    kavel::SuffixText_<TText const> view;
    bool whole;
    unsigned bits;
};

// The tie-break of the bounded comparators for suffixes equal up to the bound: entry number, then the
// longer suffix (smaller offset) first. Suffixes that end equal before the bound are equivalent to the
// comparators; ordering them too keeps the order a refinement of theirs.
template <typename TSAValue>
inline bool _tieLess(TSAValue const &a, TSAValue const &b) {
    std::uint64_t const ia = kavel::_seqNo(a);
    std::uint64_t const ib = kavel::_seqNo(b);
    return ia != ib ? ia < ib : kavel::_seqOffset(a) < kavel::_seqOffset(b);
}

// Work items of at least this many of n entries are too large for one of `threads` threads beside the
// others (over half a thread's share): they are shared among all threads instead.
inline std::uint64_t _tooLargeForOneThread(std::uint64_t n, std::uint64_t threads) {
    return n / (2 * threads) + 1;
}

// Reads the keys of [first, last) into keyed. The entries may point anywhere in the text, so several
// reads are kept in flight.
template <typename TSAValue, typename TText>
inline void _readKeys(SuffixKeyed_<TSAValue> *keyed, TSAValue const *first, TSAValue const *last,
                      SuffixKey_<TText> const &keyOf) {
    constexpr std::ptrdiff_t AHEAD = kavel::READS_IN_FLIGHT_;
    for (TSAValue const *p = first; p < first + std::min(last - first, AHEAD); ++p)
        keyOf.prefetch(*p);
    for (TSAValue const *p = first; p < last; ++p) {
        if (last - p > AHEAD)
            keyOf.prefetch(p[AHEAD]);
        *keyed++ = keyOf(*p);
    }
}

// Sorts keyed by key and reach and, among equal ones, by less, or by the tie-break alone where the key
// covers the comparator's bound; sort is std::sort or a parallel sort. Entries that less holds equivalent
// are ordered by the tie-break too: the order then does not depend on where they stood, which the bucket
// pass leaves to the threads.
template <typename TSAValue, typename TText, typename TLess, typename TSort>
inline void _sortKeyed(SuffixKeyed_<TSAValue> *begin, SuffixKeyed_<TSAValue> *end,
                       SuffixKey_<TText> const &keyOf, TLess const &less, TSort &&sort) {
    using TKeyed = SuffixKeyed_<TSAValue>;
    sort(begin, end, [&less, whole = keyOf.coversBound()](TKeyed const &a, TKeyed const &b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.reach != b.reach)
            return a.reach < b.reach;
        int const order = whole ? 0 : less.compare(a.pos, b.pos);
        return order != 0 ? order < 0 : _tieLess(a.pos, b.pos);
    });
}

// Sorts [first, last) by less, the comparator whose first symbols keyOf caches; keyed is a buffer the
// caller may reuse. When keys is given, it holds the entries' keys, read before, and is sorted with them.
template <typename TSAValue, typename TText, typename TLess>
inline void _sortByKey(TSAValue *first, TSAValue *last, SuffixKey_<TText> const &keyOf, TLess const &less,
                       std::vector<SuffixKeyed_<TSAValue>> &keyed, std::uint64_t *keys = nullptr) {
    keyed.resize(static_cast<std::size_t>(last - first));
    if (keys)
        for (std::size_t i = 0; i < keyed.size(); ++i)
            keyed[i] = keyOf(first[i], keys[i]);
    else
        _readKeys(keyed.data(), first, last, keyOf);
    _sortKeyed(keyed.data(), keyed.data() + keyed.size(), keyOf, less,
               [](auto begin, auto end, auto const &comp) { std::sort(begin, end, comp); });
    for (auto const &k : keyed) {
        *first++ = k.pos;
        if (keys)
            *keys++ = k.key;
    }
}

// Entries whose keys a thread reads, spreads and sorts in a quarter millisecond (bench/README.md).
constexpr std::uint64_t KEY_SORT_SHARE_ENTRIES_ = std::uint64_t(1) << 14;

// The same on all threads, for one large array; when keys is given, it receives the sorted entries' keys. The
// entries are spread over buckets by the leading bits of their keys, which keeps the order (a count and
// scatter over a run of the array per thread), and the buckets are then sorted on all threads,
// each by one; a bucket too large to share the work that way is sorted by all threads. The buckets' sorts
// need no merge afterwards, which one parallel sort of the whole array does.
template <typename TSAValue, typename TText, typename TLess>
inline void _sortByKeyInParallel(TSAValue *first, TSAValue *last, SuffixKey_<TText> const &keyOf,
                                 TLess const &less, std::uint64_t *keys = nullptr) {
    using TKeyed = SuffixKeyed_<TSAValue>;
    // Entries whose keys one thread reads, few enough that every thread gets many runs of a seed array
    // (bench/README.md), and the fewest a thread spreads.
    constexpr std::int64_t RUN = 1 << 12;
    constexpr unsigned BUCKET_BITS = 12;
    constexpr std::size_t BUCKETS = std::size_t(1) << BUCKET_BITS;
    std::int64_t const n = last - first;
    // Library blocks, left unwritten: the parallel passes touch their pages on all threads, and large
    // blocks get huge pages, which fault in far fewer times than 4 KiB ones.
    kavel::String<TKeyed> keyed;
    kavel::_resizeUnwritten(keyed, static_cast<std::size_t>(n));
    int const threads = kavel::threadsFor(static_cast<std::uint64_t>(n), KEY_SORT_SHARE_ENTRIES_);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (std::int64_t k = 0; k < n; k += RUN)
        _readKeys(begin(keyed) + k, first + k, first + std::min(k + RUN, n), keyOf);

    unsigned const shift = keyOf.keyBits() > BUCKET_BITS ? keyOf.keyBits() - BUCKET_BITS : 0;
    auto const bucketOf = [shift](TKeyed const &k) { return static_cast<std::size_t>(k.key >> shift); };
    kavel::ScatterPlan plan(
        kavel::ScatterRuns(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(threads), RUN, threads),
        BUCKETS, [&keyed, &bucketOf](std::uint64_t from, std::uint64_t to, std::uint64_t *row) {
            for (std::uint64_t k = from; k < to; ++k)
                ++row[bucketOf(keyed[k])];
        });
    kavel::String<TKeyed> placed;
    kavel::_resizeUnwritten(placed, static_cast<std::size_t>(n));
    plan.scatter([&keyed, &placed, &bucketOf](std::uint64_t from, std::uint64_t to, std::uint64_t *cursor) {
        for (std::uint64_t k = from; k < to; ++k) {
            TKeyed const &entry = keyed[k];
            placed[cursor[bucketOf(entry)]++] = entry;
        }
    });
    clear(keyed); // and its block freed: not held beside the large buckets' sort buffers
    shrinkToFit(keyed);

    // The large buckets one after another on all threads, then the others side by side.
    std::size_t const large = static_cast<std::size_t>(
        _tooLargeForOneThread(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(threads)));
    auto const sizeOf = [&plan](std::size_t b) { return plan.start(b + 1) - plan.start(b); };
    for (std::size_t b = 0; b < BUCKETS; ++b)
        if (sizeOf(b) >= large)
            _sortKeyed(begin(placed) + plan.start(b), begin(placed) + plan.start(b + 1), keyOf, less,
                       [threads](auto begin, auto end, auto const &comp) {
                           kavel::sortOnThreads(begin, end, comp, threads);
                       });
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (std::size_t b = 0; b < BUCKETS; ++b)
        if (sizeOf(b) < large)
            _sortKeyed(begin(placed) + plan.start(b), begin(placed) + plan.start(b + 1), keyOf, less,
                       [](auto begin, auto end, auto const &comp) { std::sort(begin, end, comp); });
#pragma omp parallel for num_threads(threads) schedule(static)
    for (std::int64_t k = 0; k < n; ++k) {
        first[k] = placed[static_cast<std::size_t>(k)].pos;
        if (keys)
            keys[k] = placed[static_cast<std::size_t>(k)].key;
    }
}

#endif
