#ifndef KAVEL_TESTS_SUPPORT_INDEX_TEXT_H
#define KAVEL_TESTS_SUPPORT_INDEX_TEXT_H

// Bridges between the naive oracles (support/naive_suffix.h) and the library's index types: texts as
// string sets of Dna5 or bytes, suffix arrays as lists of positions, and the four index configurations
// (two alphabets times two entry widths).

#include <algorithm>
#include <cstdint>
#include <vector>

#include <kavel/index/index_qgram.h>
#include <kavel/index/index_qgram_less.h>
#include <kavel/index/index_sa.h>
#include <kavel/sequence/string_set.h>

#include "support/naive_suffix.h"

namespace kavel_test {

template <typename TValue>
using Text = kavel::StringSet<kavel::String<TValue>, kavel::Owner<kavel::ConcatDirect<>>>;

template <typename TValue>
inline TValue symbolOf(unsigned ordinal) {
    return TValue(static_cast<unsigned char>(ordinal));
}

template <typename TValue>
inline Text<TValue> toText(naive::Text const &entries) {
    Text<TValue> text;
    for (naive::Symbols const &e : entries) {
        kavel::String<TValue> s;
        for (unsigned ordinal : e)
            kavel::appendValue(s, symbolOf<TValue>(ordinal));
        kavel::appendValue(text, s);
    }
    return text;
}

template <typename TSA>
inline std::vector<naive::Pos> toPositions(TSA const &sa) {
    std::vector<naive::Pos> out;
    for (std::uint64_t k = 0; k < kavel::length(sa); ++k)
        out.push_back(
            {static_cast<unsigned>(kavel::getFirst(sa[k])), static_cast<unsigned>(kavel::getSecond(sa[k]))});
    return out;
}

// The suffix strings of a range of suffix-array slots, in slot order.
template <typename TSA>
inline std::vector<naive::Symbols> suffixesAt(naive::Text const &entries, TSA const &sa, std::uint64_t b,
                                              std::uint64_t e) {
    std::vector<naive::Symbols> out;
    for (std::uint64_t k = b; k < e; ++k)
        out.push_back(naive::suffix(entries, {static_cast<unsigned>(kavel::getFirst(sa[k])),
                                              static_cast<unsigned>(kavel::getSecond(sa[k]))}));
    return out;
}

// One index configuration: the symbol type, the entry width, and the alphabet of random texts (small, so
// that suffixes repeat; the byte alphabet straddles 0x80).
template <typename TValue_, typename TSpec_>
struct IndexConfig {
    using TValue = TValue_;
    using TText = Text<TValue>;
    using TIndex = kavel::Index<TText, kavel::IndexSa<TSpec_>>;
    using TSAValue = typename TIndex::TSAValue;
    static constexpr unsigned BASE = kavel::ValueSize<TValue>::VALUE;

    static std::vector<unsigned> alphabet() {
        if (BASE == 5)
            return {0, 1, 2, 3, 4};
        return {0x00, 0x41, 0x7f, 0x80, 0xff};
    }
};

inline std::uint64_t power(std::uint64_t base, unsigned exponent) {
    std::uint64_t p = 1;
    while (exponent-- > 0)
        p *= base;
    return p;
}

// Fills sa and dir as the database index build does: the array sized to the sampled positions, the
// directory to base^q + 1, the shape's q and top factor set.
template <typename TSA, typename TText>
inline void buildQGramIndex(TSA &sa, kavel::String<unsigned long> &dir, TText const &text,
                            naive::Text const &entries, unsigned q, unsigned step) {
    using TValue = typename kavel::SuffixText_<TText>::TValue;
    std::uint64_t const base = kavel::ValueSize<TValue>::VALUE;
    kavel::Shape<TValue, kavel::UngappedShape<0>> shape;
    shape.gramLength = q;
    shape.topFactor = q == 0 ? 0 : power(base, q - 1);
    kavel::resize(sa, naive::sampledPositions(entries, q, step).size(), kavel::Exact());
    kavel::resize(dir, power(base, q) + 1, kavel::Exact());
    kavel::createQGramIndex(sa, dir, kavel::Nothing(), text, shape, step);
}

// Sorts every bucket behind the q symbols its positions share.
template <typename TSA, typename TText>
inline void sortBuckets(TSA &sa, kavel::String<unsigned long> const &dir, TText const &text, unsigned q) {
    kavel::QGramLessOffset_<typename TSA::value_type, TText const> less(text, 10000 - q, q);
    for (std::uint64_t k = 1; k < kavel::length(dir); ++k)
        std::sort(begin(sa) + dir[k - 1], begin(sa) + dir[k], less);
}

} // namespace kavel_test

#endif
