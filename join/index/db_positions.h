#ifndef JOIN_INDEX_DB_POSITIONS_H
#define JOIN_INDEX_DB_POSITIONS_H

// The positions a database index holds and their counting sort into q-gram buckets.

#include "database/db_text.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_exception.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_symbol_keys.h>
#include <kavel/sequence/string_base.h>

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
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
// is at least that long (and the empty suffix of an empty entry when shortest is 0). A database without an
// entry of q symbols keeps every position instead (the full suffix array, db_index.h).
struct IndexedSuffixes_ {
    std::uint64_t shortest = 0;
};

inline std::uint64_t _dbIndexPositions(std::uint64_t entryLength, IndexedSuffixes_ suffixes) {
    std::uint64_t const shortest = std::max<std::uint64_t>(suffixes.shortest, 1);
    if (entryLength < shortest)
        return entryLength == 0 && suffixes.shortest == 0 ? 1 : 0;
    return std::min(entryLength - shortest + 1, DB_INDEX_MAX_OFFSETS_);
}

// The index of every position the index can name, for whoever indexes without a seed plan.
struct Default_ {};

inline std::uint64_t _dbIndexPositions(std::uint64_t entryLength, kavel::Tag<Default_>) {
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
// symbols: the passes over the positions then run in tight loops, a batch at a time. A suffix shorter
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

// The runs of entries that the parallel scans over entries hand out, each to one thread: 16 a thread, so
// that the last ones keep every thread busy, and no more, as the bucket pass gives each run a row of
// counts per part of the directory: with hundreds of runs, the rows' first touch had cost more than the
// counting.
struct ScanRuns_ {
    std::uint64_t entries;
    std::uint64_t runEntries;
    std::int64_t count;

    ScanRuns_(std::uint64_t entries_, unsigned threads)
        : entries(entries_),
          runEntries(std::max<std::uint64_t>(256, entries / (16 * std::uint64_t(threads)) + 1)),
          count(static_cast<std::int64_t>((entries + runEntries - 1) / runEntries)) {}

    std::uint64_t first(std::int64_t run) const {
        return std::min(static_cast<std::uint64_t>(run) * runEntries, entries);
    }
};

// A position on its way into its bucket, with its symbol key as the scan read it and its bucket's number
// within its part of the directory. 16 bytes for either suffix-array value.
template <typename TSAValue>
struct BucketedPosition_ {
    std::uint64_t key;
    std::uint16_t bucketInPart;
    TSAValue pos;
};

// Counting sort of the indexed positions into sa (sized here, exactly) and dir (base^q + 1 entries,
// dir[k] the first slot of bucket k, the last entry the total). Directory and array are far larger than
// the caches, and placing each position straight into its bucket had waited on memory at every position,
// on all threads at once. So the buckets are taken in parts of BUCKET_PART consecutive ones, whose
// directory slots fit a core's cache: one scan counts each run's positions per part, a second writes them
// out grouped by part (16 bytes a position while the index is built, beside the 4 or 5 of the array and
// the 8 of the keys), and then each part is counted and placed by one thread, its slots in its cache. In
// a bucket the positions stand in scan order (ascending entry, then offset). The directory's slot numbers
// are 64-bit, or 32-bit for an index that holds fewer than 2^32 positions. With keySymbols > 0, keys (as
// long as sa) gets each slot's symbol key of that many symbols behind the q: the scan rolls them along the
// text, where reading them later would visit the text at random. Each part, once placed, goes to
// partPlaced(first, ends, width) on the thread that placed it: its bucket k holds the slots
// [k == 0 ? first : ends[k - 1], ends[k]). total is the count of positions, _countDbPositions(text, tag).
template <typename TSA, typename TSlot, typename TText, typename TBuildSpec, typename TPartPlaced>
inline void _bucketDbPositions(TSA &sa, kavel::String<TSlot> &dir, TText const &text, unsigned q,
                               TBuildSpec tag, std::uint64_t total, std::uint64_t *keys,
                               std::uint64_t keySymbols, TPartPlaced &&partPlaced) {
    using TSAValue = typename std::remove_reference<decltype(*begin(sa))>::type;
    using TPositioned = BucketedPosition_<TSAValue>;
    static_assert(sizeof(TPositioned) == 16, "a position on its way takes 16 bytes");
    constexpr unsigned PART_BITS = 15;
    constexpr std::uint64_t BUCKET_PART = std::uint64_t(1) << PART_BITS;
    std::uint64_t buckets = 1;
    for (unsigned k = 0; k < q; ++k)
        buckets *= kavel::ValueSize<DbSymbol_<TText>>::VALUE;
    std::uint64_t const parts = (buckets + BUCKET_PART - 1) / BUCKET_PART;
    if (keys == nullptr)
        keySymbols = 0;

    KAVEL_CHECK("join/db_positions", total <= std::numeric_limits<TSlot>::max(), "%lu positions", total);
    kavel::_resizeUnwritten(sa, total);
    resize(dir, buckets + 1, kavel::Exact());
    ScanRuns_ const runs(length(text), static_cast<unsigned>(omp_get_max_threads()));
    // cursor[r * parts + p]: the positions of run r in part p, then where the next of them goes. Each row is
    // zeroed by the thread that counts its run: zeroed on this thread, its fresh pages had faulted in one
    // after the other.
    kavel::String<TSlot> cursor;
    kavel::_resizeUnwritten(cursor, static_cast<std::size_t>(runs.count) * parts);
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int64_t r = 0; r < runs.count; ++r) {
        TSlot *row = begin(cursor) + static_cast<std::uint64_t>(r) * parts;
        std::fill(row, row + parts, TSlot(0));
        _scanDbPositions<TSAValue>(
            text, q, tag, runs.first(r), runs.first(r + 1), 0,
            [row](TSAValue const *, std::uint64_t const *h, std::uint64_t const *, std::size_t n) {
                for (std::size_t k = 0; k < n; ++k)
                    ++row[h[k] >> PART_BITS];
            });
    }
    // Part by part, run by run within a part: the parts' totals on all threads, then their starts.
    std::vector<std::uint64_t> partStart(parts + 1, 0);
    std::int64_t const partCount = static_cast<std::int64_t>(parts);
#pragma omp parallel for schedule(static)
    for (std::int64_t p = 0; p < partCount; ++p)
        for (std::int64_t r = 0; r < runs.count; ++r)
            partStart[static_cast<std::size_t>(p) + 1] += cursor[static_cast<std::uint64_t>(r) * parts + p];
    for (std::size_t p = 1; p <= parts; ++p)
        partStart[p] += partStart[p - 1];
#pragma omp parallel for schedule(static)
    for (std::int64_t p = 0; p < partCount; ++p) {
        TSlot at = static_cast<TSlot>(partStart[static_cast<std::size_t>(p)]);
        for (std::int64_t r = 0; r < runs.count; ++r)
            at += std::exchange(cursor[static_cast<std::uint64_t>(r) * parts + p], at);
    }

    kavel::String<TPositioned> grouped;
    kavel::_resizeUnwritten(grouped, total);
    TPositioned *g = begin(grouped);
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int64_t r = 0; r < runs.count; ++r) {
        TSlot *row = begin(cursor) + static_cast<std::uint64_t>(r) * parts;
        _scanDbPositions<TSAValue>(text, q, tag, runs.first(r), runs.first(r + 1), keySymbols,
                                   [row, g, keySymbols](TSAValue const *pos, std::uint64_t const *h,
                                                        std::uint64_t const *key, std::size_t n) {
                                       for (std::size_t k = 0; k < n; ++k)
                                           g[row[h[k] >> PART_BITS]++] = {
                                               keySymbols != 0 ? key[k] : 0,
                                               static_cast<std::uint16_t>(h[k] & (BUCKET_PART - 1)), pos[k]};
                                   });
    }

    // The largest parts first, so that the last ones taken are small (a text of words fills one part for
    // each initial letter).
    std::vector<std::uint32_t> partOrder(parts);
    std::iota(partOrder.begin(), partOrder.end(), 0);
    auto const partSize = [&partStart](std::uint32_t p) { return partStart[p + 1] - partStart[p]; };
    std::stable_sort(partOrder.begin(), partOrder.end(),
                     [&partSize](std::uint32_t a, std::uint32_t b) { return partSize(a) > partSize(b); });
    TSlot *d = begin(dir);
    TSAValue *s = begin(sa);
    d[0] = 0;
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int64_t i = 0; i < partCount; ++i) {
        std::uint32_t const p = partOrder[static_cast<std::size_t>(i)];
        // Slot h + 1 of the part's buckets h counts bucket h, then holds its first slot, and the placing
        // moves it on to the start of bucket h + 1.
        std::uint64_t const firstBucket = static_cast<std::uint64_t>(p) * BUCKET_PART;
        TSlot *slots = d + firstBucket + 1;
        std::uint64_t const width = std::min(BUCKET_PART, buckets - firstBucket);
        std::fill(slots, slots + width, TSlot(0));
        TPositioned const *from = g + partStart[static_cast<std::size_t>(p)];
        TPositioned const *to = g + partStart[static_cast<std::size_t>(p) + 1];
        for (TPositioned const *e = from; e < to; ++e)
            ++slots[e->bucketInPart];
        TSlot at = static_cast<TSlot>(partStart[static_cast<std::size_t>(p)]);
        for (std::uint64_t k = 0; k < width; ++k)
            at += std::exchange(slots[k], at);
        for (TPositioned const *e = from; e < to; ++e) {
            TSlot const slot = slots[e->bucketInPart]++;
            s[slot] = e->pos;
            if (keySymbols != 0)
                keys[slot] = e->key;
        }
        partPlaced(static_cast<TSlot>(partStart[static_cast<std::size_t>(p)]),
                   static_cast<TSlot const *>(slots), width);
    }
}

#endif
