#ifndef JOIN_DB_POSITIONS_H
#define JOIN_DB_POSITIONS_H

// The positions a database index holds and their counting sort into q-gram buckets.

#include "db_text.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_symbol_keys.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// The symbol type of a database text: Dna5 or char.
template <typename TText>
using DbSymbol_ = typename decltype(std::declval<TText &>().concat)::value_type;

// q: long enough that buckets stay small, short enough that the directory (base^q + 1 entries) fits.
template <typename TValue>
struct DbGramLength_ {
    static constexpr unsigned VALUE = 3;
};

template <>
struct DbGramLength_<kavel::Dna5> {
    static constexpr unsigned VALUE = 10;
};

// The offset of a suffix-array entry has 8 bits: offsets up to 255 can be named.
constexpr std::uint64_t DB_INDEX_MAX_OFFSETS_ = 256;

// Which positions of an entry of length L the index holds: offsets 0 ... positions(L) - 1.
// Exact join: the entry's start, also for entries shorter than q and empty ones, so that identical
// entries of any length meet in one bucket. Index joins: every position the index can name, the last
// q - 1 of each entry included, so that a seed is found wherever it lies; an empty entry keeps its
// empty suffix, the first at the root, so that seeds within their budget of nothing find it there.
inline std::uint64_t _dbIndexPositions(std::uint64_t, kavel::Exact) {
    return 1;
}

// The index joins' positions when no seed matches fewer than `shortest` symbols: only those whose suffix
// is at least that long (and the empty suffix of an empty entry when shortest is 0).
struct IndexedSuffixes_ {
    std::uint64_t shortest = 0;
};

inline std::uint64_t _dbIndexPositions(std::uint64_t entryLength, IndexedSuffixes_ suffixes) {
    std::uint64_t const shortest = std::max<std::uint64_t>(suffixes.shortest, 1);
    if (entryLength < shortest)
        return entryLength == 0 && suffixes.shortest == 0 ? 1 : 0;
    return std::min(entryLength - shortest + 1, DB_INDEX_MAX_OFFSETS_);
}

inline std::uint64_t _dbIndexPositions(std::uint64_t entryLength, kavel::Tag<kavel::Default_>) {
    return _dbIndexPositions(entryLength, IndexedSuffixes_{});
}

template <typename TText, typename TBuildSpec>
inline std::uint64_t _countDbPositions(TText const &text, TBuildSpec tag) {
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < length(text); ++i)
        total += _dbIndexPositions(text.limits[i + 1] - text.limits[i], tag);
    return total;
}

// Hands the indexed positions of the entries [firstEntry, lastEntry), in scan order (ascending entry,
// then offset), to visit(pos, h, keys, n) in batches of n, h[k] being the q-gram value of pos[k]'s first q
// symbols: a batch lets the passes over the directory prefetch the slots they will touch. A suffix shorter
// than q is valued as if padded with ordinal 0: it lands in the bucket whose suffixes it is a proper prefix
// of (or which all follow it), where the bucket sort, comparing from offset q on, puts it first as the
// shorter. With keySymbols > 0, keys[k] is pos[k]'s symbol key of the keySymbols symbols behind the q (as
// SymbolKeyReader_ reads it), rolled along the entry like the q-gram value; otherwise keys is not filled.
template <typename TSAValue, typename TText, typename TBuildSpec, typename TVisit>
inline void _scanDbPositions(TText const &text, unsigned q, TBuildSpec tag, std::uint64_t firstEntry,
                             std::uint64_t lastEntry, std::uint64_t keySymbols, TVisit &&visit) {
    using TValue = DbSymbol_<TText>;
    using TKeyWidth = kavel::SymbolKeyWidth_<TValue>;
    constexpr std::size_t BATCH = 512;
    std::uint64_t const base = kavel::ValueSize<TValue>::VALUE;
    std::uint64_t topFactor = 1;
    for (unsigned k = 1; k < q; ++k)
        topFactor *= base;
    std::uint64_t const keyMask = (std::uint64_t(1) << (TKeyWidth::BITS * keySymbols)) - 1;

    TSAValue pos[BATCH];
    std::uint64_t h[BATCH];
    std::uint64_t keys[BATCH];
    std::size_t n = 0;
    TValue const *symbols = begin(text.concat);
    for (std::uint64_t i = firstEntry; i < lastEntry; ++i) {
        std::uint64_t const entryLength = text.limits[i + 1] - text.limits[i];
        TValue const *entry = symbols + text.limits[i];
        auto ordAt = [&](std::uint64_t k) -> std::uint64_t {
            return k < entryLength ? kavel::ordValue(entry[k]) : 0;
        };

        std::uint64_t value = 0;
        for (unsigned k = 0; k < q; ++k)
            value = value * base + ordAt(k);
        std::uint64_t key = 0;
        for (std::uint64_t k = q; k < q + keySymbols; ++k)
            key = key << TKeyWidth::BITS | kavel::_keyCode(entry, k, entryLength);
        std::uint64_t const positions = _dbIndexPositions(entryLength, tag);
        for (std::uint64_t j = 0; j < positions; ++j) {
            if (j > 0) { // roll: symbol j - 1 leaves the window, symbol j - 1 + q enters
                value = (value - ordAt(j - 1) * topFactor) * base + ordAt(j - 1 + q);
                if (keySymbols != 0)
                    key = (key << TKeyWidth::BITS & keyMask) |
                          kavel::_keyCode(entry, j - 1 + q + keySymbols, entryLength);
            }
            pos[n] = TSAValue(static_cast<unsigned>(i), static_cast<unsigned char>(j));
            h[n] = value;
            keys[n] = key;
            if (++n == BATCH) {
                visit(pos, h, keys, n);
                n = 0;
            }
        }
    }
    visit(pos, h, keys, n);
}

// Runs _scanDbPositions over all entries, runs of entries at a time on all threads; runs are short, so
// that the last ones keep every thread busy (100,000 reads make 391).
template <typename TSAValue, typename TText, typename TBuildSpec, typename TVisit>
inline void _scanDbPositionsInParallel(TText const &text, unsigned q, TBuildSpec tag,
                                       std::uint64_t keySymbols, TVisit const &visit) {
    constexpr std::int64_t RUN = 256; // entries
    std::int64_t const entries = static_cast<std::int64_t>(length(text));
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int64_t first = 0; first < entries; first += RUN)
        _scanDbPositions<TSAValue>(text, q, tag, static_cast<std::uint64_t>(first),
                                   static_cast<std::uint64_t>(std::min(first + RUN, entries)), keySymbols,
                                   visit);
}

// Replaces each of the n counts c[k] by the sum of those before it, in runs on all threads: each run's
// total first, then each run from the totals of the runs before it.
template <typename TCount>
inline void _shiftedPrefixSums(TCount *c, std::uint64_t n) {
    constexpr std::int64_t RUN = 1 << 16;
    std::int64_t const runs = static_cast<std::int64_t>((n + RUN - 1) / RUN);
    std::vector<TCount> totals(static_cast<std::size_t>(runs) + 1, 0);
    auto const runEnd = [n](std::int64_t r) {
        return std::min<std::uint64_t>(static_cast<std::uint64_t>((r + 1) * RUN), n);
    };
#pragma omp parallel for schedule(static)
    for (std::int64_t r = 0; r < runs; ++r)
        for (std::uint64_t k = static_cast<std::uint64_t>(r * RUN); k < runEnd(r); ++k)
            totals[static_cast<std::size_t>(r) + 1] += c[k];
    for (std::size_t r = 1; r < totals.size(); ++r)
        totals[r] += totals[r - 1];
#pragma omp parallel for schedule(static)
    for (std::int64_t r = 0; r < runs; ++r) {
        TCount sum = totals[static_cast<std::size_t>(r)];
        for (std::uint64_t k = static_cast<std::uint64_t>(r * RUN); k < runEnd(r); ++k)
            sum += std::exchange(c[k], sum);
    }
}

// Counting sort of the indexed positions into sa (sized here, exactly) and dir (base^q + 1 entries,
// dir[k] the first slot of bucket k, the last entry the total). Both passes run on all threads over
// runs of entries and update the directory atomically: it has millions of slots, so threads seldom meet
// on one. Within a bucket the positions stand in the order the threads placed them, which the bucket sort
// then replaces by one that does not depend on it. Directory and array are far larger than the caches and
// touched at random, so each pass prefetches the slots of the positions a little ahead. The directory's
// slot numbers are 64-bit, or 32-bit for an index that holds fewer than 2^32 positions. With keySymbols
// > 0, keys (as long as sa) gets each slot's symbol key of that many symbols behind the q: the scan rolls
// them along the text, where reading them later would visit the text at random.
template <typename TSA, typename TSlot, typename TText, typename TBuildSpec>
inline void _bucketDbPositions(TSA &sa, kavel::String<TSlot> &dir, TText const &text, unsigned q,
                               TBuildSpec tag, std::uint64_t *keys = nullptr, std::uint64_t keySymbols = 0) {
    using TSAValue = typename std::remove_reference<decltype(*begin(sa))>::type;
    constexpr std::size_t AHEAD = 32; // directory slots
    constexpr std::size_t NEAR = 8;   // array slots: their directory slot must have arrived
    std::uint64_t buckets = 1;
    for (unsigned k = 0; k < q; ++k)
        buckets *= kavel::ValueSize<DbSymbol_<TText>>::VALUE;

    kavel::_resizeUnwritten(sa, _countDbPositions(text, tag));
    resize(dir, buckets + 1, kavel::Exact());
    TSlot *d = begin(dir);
    TSAValue *s = begin(sa);
    std::int64_t const slots = static_cast<std::int64_t>(buckets + 1);
#pragma omp parallel for schedule(static)
    for (std::int64_t k = 0; k < slots; ++k)
        d[k] = 0;

    _scanDbPositionsInParallel<TSAValue>(
        text, q, tag, 0, [d](TSAValue const *, std::uint64_t const *h, std::uint64_t const *, std::size_t n) {
            for (std::size_t k = 0; k < n; ++k) {
                if (k + AHEAD < n)
                    __builtin_prefetch(d + h[k + AHEAD] + 1, 1);
                __atomic_fetch_add(d + h[k] + 1, TSlot(1), __ATOMIC_RELAXED);
            }
        });
    // Shifted prefix sums: dir[h + 1] becomes the first slot of bucket h; the fill then moves it on to the
    // start of bucket h + 1.
    _shiftedPrefixSums(d + 1, buckets);
    if (keys == nullptr)
        keySymbols = 0;
    _scanDbPositionsInParallel<TSAValue>(text, q, tag, keySymbols,
                                         [d, s, keys, keySymbols](TSAValue const *pos, std::uint64_t const *h,
                                                                  std::uint64_t const *key, std::size_t n) {
                                             for (std::size_t k = 0; k < n; ++k) {
                                                 if (k + AHEAD < n)
                                                     __builtin_prefetch(d + h[k + AHEAD] + 1, 1);
                                                 if (k + NEAR < n) {
                                                     TSlot const near = __atomic_load_n(d + h[k + NEAR] + 1,
                                                                                        __ATOMIC_RELAXED);
                                                     __builtin_prefetch(s + near, 1);
                                                     if (keySymbols != 0)
                                                         __builtin_prefetch(keys + near, 1);
                                                 }
                                                 TSlot const slot = __atomic_fetch_add(d + h[k] + 1, TSlot(1),
                                                                                       __ATOMIC_RELAXED);
                                                 s[slot] = pos[k];
                                                 if (keySymbols != 0)
                                                     keys[slot] = key[k];
                                             }
                                         });
}

#endif
