#ifndef KAVEL_INDEX_INDEX_QGRAM_H
#define KAVEL_INDEX_INDEX_QGRAM_H

// Q-gram counting sort: every sampled position of a string set goes into the bucket of its first q
// symbols, buckets in ascending q-gram value (the lexicographic order of the q-grams), positions within a
// bucket in scan order. The bucket directory beside the array gives each bucket's first slot.

#include <cstdint>

#include <kavel/basic/basic_tag.h>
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

// Calls visit(entry, offset, value) for every sampled position in scan order: in each entry of at least q
// symbols the offsets 0, step, 2 step, ... up to L - q. Step 1 rolls the hash; other steps hash each
// window afresh.
template <typename TText, typename TValue, typename TVisit>
inline void _qgramScan(TText const &text, Shape<TValue, UngappedShape<0>> shape, unsigned step,
                       TVisit &&visit) {
    std::uint64_t const q = shape.gramLength;
    auto const &limits = text.limits;
    TValue const *symbols = begin(text.concat);
    std::uint64_t const entries = length(text);
    for (std::uint64_t i = 0; i < entries; ++i) {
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
    _qgramScan(text, shape, step, [&](std::uint64_t, std::uint64_t, std::uint64_t h) { ++dir[h]; });
}

// Fills sa (sized by the caller to the number of sampled positions) and dir (sized base^q + 1): dir[k] is
// the first slot of bucket k, the last entry the total. The directory is built in place: after the
// shifted prefix sums dir[h + 1] is the first slot of bucket h, and the fill advances it to the start of
// bucket h + 1.
template <typename TSA, typename TDir, typename TText, typename TValue>
inline void createQGramIndex(TSA &sa, TDir &dir, Nothing const &counts, TText const &text,
                             Shape<TValue, UngappedShape<0>> const &shape, unsigned step) {
    using TSAValue = typename TSA::value_type;
    std::uint64_t const n = length(dir);
    for (std::uint64_t k = 0; k < n; ++k)
        dir[k] = 0;

    _qgramCountQGrams(dir, counts, text, shape, step);

    // dir[k] := the old counts of the values 0 to k - 2.
    std::uint64_t sum = 0;
    std::uint64_t previous = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
        std::uint64_t const count = dir[k];
        dir[k] = sum;
        sum += previous;
        previous = count;
    }

    if (shape.gramLength == 0)
        return;
    _qgramScan(text, shape, step, [&](std::uint64_t i, std::uint64_t j, std::uint64_t h) {
        sa[dir[h + 1]++] = TSAValue(static_cast<unsigned>(i), static_cast<unsigned char>(j));
    });
}

} // namespace kavel

#endif
