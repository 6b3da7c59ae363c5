#ifndef KAVEL_INDEX_INDEX_QGRAM_H
#define KAVEL_INDEX_INDEX_QGRAM_H

// Q-gram counting sort: every sampled position of a string set goes into the bucket of its first q
// symbols, buckets in ascending q-gram value (the lexicographic order of the q-grams), positions within a
// bucket in scan order. The bucket directory beside the array gives each bucket's first slot.

#include <cstdint>
#include <type_traits>

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_qgram_buckets.h>
#include <kavel/index/index_suffix.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

// An ungapped shape whose span is set at run time (the 0).
template <unsigned SPAN>
struct UngappedShape {};

template <typename TValue, typename TSpec>
class Shape;

// Q-gram hashing state. The caller sets gramLength and topFactor (base^(q - 1), the weight of a window's
// first symbol); hashValue and leavingSymbol are working state.
template <typename TValue>
class Shape<TValue, UngappedShape<0>> {
public:
    unsigned gramLength = 0;
    std::uint64_t hashValue = 0;
    std::uint64_t topFactor = 0;
    TValue leavingSymbol{};
};

// Value of the q symbols at window: the first symbol is the most significant base-ary digit.
template <typename TValue>
inline std::uint64_t hash(Shape<TValue, UngappedShape<0>> &shape, TValue const *window) {
    std::uint64_t const base = ValueSize<TValue>::VALUE;
    std::uint64_t v = 0;
    for (unsigned k = 0; k < shape.gramLength; ++k)
        v = v * base + ordValue(window[k]);
    return shape.hashValue = v;
}

// Rolls the window one symbol right: window[-1] leaves, window[q - 1] enters.
template <typename TValue>
inline std::uint64_t hashNext(Shape<TValue, UngappedShape<0>> &shape, TValue const *window) {
    std::uint64_t const base = ValueSize<TValue>::VALUE;
    shape.leavingSymbol = window[-1];
    shape.hashValue = (shape.hashValue - ordValue(shape.leavingSymbol) * shape.topFactor) * base +
                      ordValue(window[shape.gramLength - 1]);
    return shape.hashValue;
}

// Calls visit(entry, offset, value) for every sampled position of the entries [firstEntry, lastEntry) in
// scan order: in each entry of at least q symbols the offsets 0, step, 2 step, ... up to L - q. Step 1
// rolls the hash; other steps hash each window afresh.
template <typename TText, typename TValue, typename TVisit>
inline void _qgramScan(TText const &text, Shape<TValue, UngappedShape<0>> shape, unsigned step,
                       std::uint64_t firstEntry, std::uint64_t lastEntry, TVisit &&visit) {
    std::uint64_t const q = shape.gramLength;
    auto const &limits = text.limits;
    TValue const *symbols = begin(text.concat);
    for (std::uint64_t i = firstEntry; i < lastEntry; ++i) {
        std::uint64_t const entryLength = limits[i + 1] - limits[i];
        if (entryLength < q)
            continue;
        TValue const *entry = symbols + limits[i];
        if (step == 1) {
            visit(i, 0, hash(shape, entry));
            for (std::uint64_t j = 1; j + q <= entryLength; ++j)
                visit(i, j, hashNext(shape, entry + j));
        } else {
            for (std::uint64_t j = 0; j + q <= entryLength; j += step)
                visit(i, j, hash(shape, entry + j));
        }
    }
}

// Counting pass: adds 1 to dir[h] for every sampled position with q-gram value h; dir is not cleared.
template <typename TDir, typename TText, typename TValue>
inline void _qgramCountQGrams(TDir &dir, Nothing const &, TText const &text,
                              Shape<TValue, UngappedShape<0>> shape, unsigned step) {
    if (shape.gramLength == 0)
        return;
    _qgramScan(text, shape, step, 0, length(text),
               [&](std::uint64_t, std::uint64_t, std::uint64_t h) { ++dir[h]; });
}

// The sampled positions as a source of the parallel q-gram sort (index_qgram_buckets.h); with q = 0 there
// are none.
template <typename TText, typename TValue>
class QGramSamples_ {
public:
    QGramSamples_(TText const &text, Shape<TValue, UngappedShape<0>> const &shape, unsigned step)
        : text_(text), shape_(shape), step_(step) {}

    std::uint64_t entries() const { return length(text_); }

    template <typename TSAValue, typename TVisit>
    void scan(std::uint64_t firstEntry, std::uint64_t lastEntry, bool, TVisit &&visit) const {
        if (shape_.gramLength == 0)
            return;
        QGramBatch<TSAValue, std::remove_reference_t<TVisit>> batch(visit);
        _qgramScan(text_, shape_, step_, firstEntry, lastEntry,
                   [&batch](std::uint64_t i, std::uint64_t j, std::uint64_t h) {
                       batch.add(TSAValue(static_cast<unsigned>(i), static_cast<unsigned char>(j)), h, 0);
                   });
        batch.flush();
    }

private:
    TText const &text_;
    Shape<TValue, UngappedShape<0>> shape_;
    unsigned step_;
};

// Fills sa (sized by the caller to the number of sampled positions) and dir (sized base^q + 1): dir[k] is
// the first slot of bucket k, the last entry the total. Sorted on all threads; within a bucket the
// positions stand in scan order, whatever the thread count.
template <typename TSA, typename TDir, typename TText, typename TValue>
inline void createQGramIndex(TSA &sa, TDir &dir, Nothing const &, TText const &text,
                             Shape<TValue, UngappedShape<0>> const &shape, unsigned step) {
    createQGramIndex(sa, dir, QGramSamples_<TText, TValue>(text, shape, step), nullptr,
                     [](auto, auto const *, std::uint64_t) {});
}

} // namespace kavel

#endif
