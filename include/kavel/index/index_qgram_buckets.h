#ifndef KAVEL_INDEX_INDEX_QGRAM_BUCKETS_H
#define KAVEL_INDEX_INDEX_QGRAM_BUCKETS_H

// The counting sort of text positions into the buckets of their q-gram values, on all threads: a suffix
// array whose bucket k holds the positions of value k in scan order (ascending entry, then as the source
// hands them), and the bucket directory beside it, dir[k] the first slot of bucket k and the last entry
// the total. Which positions, with which values, a source says: the sampled positions of
// createQGramIndex (index_qgram.h), or a caller's own.
//
// A directory and an array far larger than the caches would make every position placed straight into
// its bucket wait on memory, on all threads at once. So the buckets are taken in parts of
// QGRAM_PART_BUCKETS consecutive ones, whose directory slots fit a core's cache: a count and scatter over
// runs of entries (index_scatter.h) groups the positions by part, 16 bytes a position while the index is
// built, beside the array; then each part is counted and placed by one thread, its slots in its cache.
//
// A source of positions has
//   entries(): the number of entries of its text, which the runs cut;
//   scan<TSAValue>(first, last, withKeys, visit): hands the positions of the entries [first, last), in
//     scan order, to visit(pos, value, key, n) in batches of n (QGramBatch): value[k] is pos[k]'s q-gram
//     value, below the directory's bucket count, and key[k] a 64-bit key that travels with it into its
//     slot, read only when withKeys.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

#include <kavel/basic/basic_exception.h>
#include <kavel/index/index_scatter.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

// Collects a scan's positions and hands them on a batch at a time, so that the passes over them run in
// tight loops apart from the hashing.
template <typename TSAValue, typename TVisit>
class QGramBatch {
public:
    explicit QGramBatch(TVisit &visit) : visit_(visit) {}

    void add(TSAValue const &pos, std::uint64_t value, std::uint64_t key) {
        pos_[n_] = pos;
        value_[n_] = value;
        key_[n_] = key;
        if (++n_ == SIZE)
            flush();
    }

    // Hands on what is left; a scan ends with it.
    void flush() {
        visit_(pos_, value_, key_, n_);
        n_ = 0;
    }

private:
    static constexpr std::size_t SIZE = 512;
    TVisit &visit_;
    TSAValue pos_[SIZE];
    std::uint64_t value_[SIZE];
    std::uint64_t key_[SIZE];
    std::size_t n_ = 0;
};

// Buckets of a directory part: the bits of a q-gram value below QGRAM_PART_BITS number the bucket within
// its part.
constexpr unsigned QGRAM_PART_BITS = 15;
constexpr std::uint64_t QGRAM_PART_BUCKETS = std::uint64_t(1) << QGRAM_PART_BITS;

// The threads' shares (basic_parallel.h): entries whose positions a thread groups by part, and directory
// entries and positions a thread places (with what the caller does with each placed part).
constexpr std::uint64_t QGRAM_GROUP_SHARE_ENTRIES = std::uint64_t(1) << 10;
constexpr std::uint64_t QGRAM_PLACE_SHARE = std::uint64_t(1) << 14;

// A position on its way into its bucket, grouped by part: its key and its bucket's number within its part.
template <typename TSAValue>
struct QGramGrouped_ {
    std::uint64_t key;
    std::uint16_t bucketInPart;
    TSAValue pos;
};

// Groups the source's positions by part into grouped (sized here): part p's from starts[p] on, in scan
// order. Returns the starts, parts + 1 of them, the last the number of positions.
template <typename TSAValue, typename TSource>
inline std::vector<std::uint64_t> _qgramGroupByPart(String<QGramGrouped_<TSAValue>> &grouped,
                                                    TSource const &positions, std::uint64_t parts,
                                                    bool withKeys) {
    static_assert(sizeof(QGramGrouped_<TSAValue>) == 16, "a position on its way takes 16 bytes");
    static_assert(QGRAM_PART_BITS <= 16, "a bucket's number within its part has 16 bits");
    ScatterPlan plan(entryRuns(positions.entries(), QGRAM_GROUP_SHARE_ENTRIES), parts,
                     [&positions](std::uint64_t first, std::uint64_t last, std::uint64_t *row) {
                         positions.template scan<TSAValue>(first, last, false,
                                                           [row](TSAValue const *, std::uint64_t const *value,
                                                                 std::uint64_t const *, std::size_t n) {
                                                               for (std::size_t k = 0; k < n; ++k)
                                                                   ++row[value[k] >> QGRAM_PART_BITS];
                                                           });
                     });
    _resizeUnwritten(grouped, plan.total());
    QGramGrouped_<TSAValue> *g = begin(grouped);
    plan.scatter([&positions, g, withKeys](std::uint64_t first, std::uint64_t last, std::uint64_t *cursor) {
        positions.template scan<TSAValue>(
            first, last, withKeys,
            [cursor, g](TSAValue const *pos, std::uint64_t const *value, std::uint64_t const *key,
                        std::size_t n) {
                for (std::size_t k = 0; k < n; ++k)
                    g[cursor[value[k] >> QGRAM_PART_BITS]++] = {
                        key[k], static_cast<std::uint16_t>(value[k] & (QGRAM_PART_BUCKETS - 1)), pos[k]};
            });
    });
    return plan.starts();
}

// The parts, the largest first, so that the last ones taken are small (a text of words fills one part for
// each initial letter).
inline std::vector<std::uint32_t> _qgramPartsLargestFirst(std::vector<std::uint64_t> const &partStart) {
    std::vector<std::uint32_t> order(partStart.size() - 1);
    std::iota(order.begin(), order.end(), 0);
    auto const size = [&partStart](std::uint32_t p) { return partStart[p + 1] - partStart[p]; };
    std::stable_sort(order.begin(), order.end(),
                     [&size](std::uint32_t a, std::uint32_t b) { return size(a) > size(b); });
    return order;
}

// Counts the grouped positions [from, to) of one part into its directory slots and places them, from
// slot first on, into sa and their keys into keys (when given). slots[h] is the slot after bucket h of
// the part: it counts bucket h, then holds its first slot, and the placing moves it on to the start of
// bucket h + 1, where it stays.
template <typename TSAValue, typename TSlot>
inline void _qgramPlacePart(TSAValue *sa, std::uint64_t *keys, TSlot *slots, std::uint64_t width,
                            QGramGrouped_<TSAValue> const *from, QGramGrouped_<TSAValue> const *to,
                            TSlot first) {
    std::fill(slots, slots + width, TSlot(0));
    for (QGramGrouped_<TSAValue> const *e = from; e < to; ++e)
        ++slots[e->bucketInPart];
    TSlot at = first;
    for (std::uint64_t k = 0; k < width; ++k)
        at += std::exchange(slots[k], at);
    for (QGramGrouped_<TSAValue> const *e = from; e < to; ++e) {
        TSlot const slot = slots[e->bucketInPart]++;
        sa[slot] = e->pos;
        if (keys != nullptr)
            keys[slot] = e->key;
    }
}

// Sorts the source's positions into sa and dir. The caller sizes dir to the number of buckets + 1 and
// sa to at least the number of positions; the directory's slot type must hold sa's length. keys, when
// given, is as long as sa and gets each slot's key. Each part, once placed, goes to placed(first, ends,
// width) on the thread that placed it, while its slots are in that thread's cache: its bucket k holds the
// slots [k == 0 ? first : ends[k - 1], ends[k]).
template <typename TSA, typename TSlot, typename TDirSpec, typename TSource, typename TPlaced>
inline void createQGramIndex(TSA &sa, String<TSlot, TDirSpec> &dir, TSource const &positions,
                             std::uint64_t *keys, TPlaced &&placed) {
    using TSAValue = typename std::remove_reference<decltype(*begin(sa))>::type;
    KAVEL_CHECK("index/index_qgram_buckets", length(dir) >= 2, "%lu directory entries",
                static_cast<unsigned long>(length(dir)));
    KAVEL_CHECK("index/index_qgram_buckets", length(sa) <= std::numeric_limits<TSlot>::max(), "%lu slots",
                static_cast<unsigned long>(length(sa)));
    std::uint64_t const buckets = length(dir) - 1;
    std::uint64_t const parts = (buckets + QGRAM_PART_BUCKETS - 1) / QGRAM_PART_BUCKETS;
    String<QGramGrouped_<TSAValue>> grouped;
    std::vector<std::uint64_t> const partStart =
        _qgramGroupByPart<TSAValue>(grouped, positions, parts, keys != nullptr);
    KAVEL_CHECK("index/index_qgram_buckets", partStart[parts] <= length(sa), "%lu positions",
                static_cast<unsigned long>(partStart[parts]));

    std::vector<std::uint32_t> const order = _qgramPartsLargestFirst(partStart);
    TSlot *d = begin(dir);
    d[0] = 0;
    std::int64_t const partCount = static_cast<std::int64_t>(parts);
    int const threads = parts > 1 ? threadsFor(buckets + partStart[parts], QGRAM_PLACE_SHARE) : 1;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (std::int64_t i = 0; i < partCount; ++i) {
        std::uint32_t const p = order[static_cast<std::size_t>(i)];
        std::uint64_t const firstBucket = static_cast<std::uint64_t>(p) * QGRAM_PART_BUCKETS;
        std::uint64_t const width = std::min(QGRAM_PART_BUCKETS, buckets - firstBucket);
        TSlot const first = static_cast<TSlot>(partStart[p]);
        TSlot *ends = d + firstBucket + 1;
        _qgramPlacePart(begin(sa), keys, ends, width, begin(grouped) + partStart[p],
                        begin(grouped) + partStart[p + 1], first);
        placed(first, static_cast<TSlot const *>(ends), width);
    }
}

} // namespace kavel

#endif
