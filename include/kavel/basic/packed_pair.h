#ifndef KAVEL_BASIC_PACKED_PAIR_H
#define KAVEL_BASIC_PACKED_PAIR_H

// Packed pairs and triples: byte-packed with Pack (fields one after another, alignment 1, machine byte
// order) or, for pairs, bit-packed into one unsigned word. Default construction makes every field 0.
//
// Fields of a Pack record are read and assigned by name (first, second, third), but a reference must
// never be bound to one of them: it may be unaligned. getFirst, getSecond, setFirst and setSecond take
// and return values and work for both pair layouts, so code generic over the two uses them.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <kavel/basic/basic_tag.h>

namespace kavel {

template <typename T1, typename T2, typename TSpec>
struct Pair;

template <typename T1, typename T2, typename T3, typename TSpec>
struct Triple;

template <typename T1, typename T2>
struct __attribute__((packed)) Pair<T1, T2, Pack> {
    T1 first;
    T2 second;

    Pair() : first(), second() {}
    Pair(T1 const &first_, T2 const &second_) : first(first_), second(second_) {}
};

template <typename T1, typename T2, typename T3>
struct __attribute__((packed)) Triple<T1, T2, T3, Pack> {
    T1 first;
    T2 second;
    T3 third;

    Triple() : first(), second(), third() {}
    Triple(T1 const &first_, T2 const &second_, T3 const &third_)
        : first(first_), second(second_), third(third_) {}
};

// Bit-packed pair: one word of B1 + B2 bits, first in the high B1 bits, second in the low B2 bits.
// A value wider than its field keeps only its low bits.
template <typename T1, typename T2, unsigned B1, unsigned B2>
struct __attribute__((packed)) Pair<T1, T2, BitPacked<B1, B2>> {
    static_assert(B1 > 0 && B2 > 0 && (B1 + B2 == 16 || B1 + B2 == 32 || B1 + B2 == 64),
                  "a bit-packed pair fills one 16-, 32- or 64-bit word");
    using TWord = std::conditional_t<B1 + B2 == 16, std::uint16_t,
                                     std::conditional_t<B1 + B2 == 32, std::uint32_t, std::uint64_t>>;
    // All ones is formed in TWord before the shift: a 16-bit word's complement would be a negative int.
    static constexpr TWord ONES = static_cast<TWord>(~TWord(0));
    static constexpr TWord MASK1 = static_cast<TWord>(ONES >> B2);
    static constexpr TWord MASK2 = static_cast<TWord>(ONES >> B1);

    TWord word;

    Pair() : word(0) {}
    Pair(T1 const &first_, T2 const &second_)
        : word(static_cast<TWord>((static_cast<TWord>(first_) & MASK1) << B2 |
                                  (static_cast<TWord>(second_) & MASK2))) {}
};

template <typename T1, typename T2>
T1 getFirst(Pair<T1, T2, Pack> const &pair) {
    return pair.first;
}
template <typename T1, typename T2>
T2 getSecond(Pair<T1, T2, Pack> const &pair) {
    return pair.second;
}
template <typename T1, typename T2, typename TValue>
void setFirst(Pair<T1, T2, Pack> &pair, TValue const &value) {
    pair.first = value;
}
template <typename T1, typename T2, typename TValue>
void setSecond(Pair<T1, T2, Pack> &pair, TValue const &value) {
    pair.second = value;
}

template <typename T1, typename T2, unsigned B1, unsigned B2>
T1 getFirst(Pair<T1, T2, BitPacked<B1, B2>> const &pair) {
    return static_cast<T1>(pair.word >> B2);
}
template <typename T1, typename T2, unsigned B1, unsigned B2>
T2 getSecond(Pair<T1, T2, BitPacked<B1, B2>> const &pair) {
    return static_cast<T2>(pair.word & Pair<T1, T2, BitPacked<B1, B2>>::MASK2);
}
template <typename T1, typename T2, unsigned B1, unsigned B2, typename TValue>
void setFirst(Pair<T1, T2, BitPacked<B1, B2>> &pair, TValue const &value) {
    pair = Pair<T1, T2, BitPacked<B1, B2>>(value, getSecond(pair));
}
template <typename T1, typename T2, unsigned B1, unsigned B2, typename TValue>
void setSecond(Pair<T1, T2, BitPacked<B1, B2>> &pair, TValue const &value) {
    pair = Pair<T1, T2, BitPacked<B1, B2>>(getFirst(pair), value);
}

// The largest value each field of a pair holds: FIRST and SECOND, what both the field's type and its
// room in the record represent. Limits that follow from a record's layout are derived from it.
template <typename TPair>
struct PairFieldMax_;

template <typename T1, typename T2>
struct PairFieldMax_<Pair<T1, T2, Pack>> {
    static constexpr std::uint64_t FIRST = std::numeric_limits<T1>::max();
    static constexpr std::uint64_t SECOND = std::numeric_limits<T2>::max();
};

template <typename T1, typename T2, unsigned B1, unsigned B2>
struct PairFieldMax_<Pair<T1, T2, BitPacked<B1, B2>>> {
    using TPair = Pair<T1, T2, BitPacked<B1, B2>>;
    static constexpr std::uint64_t FIRST =
        std::min<std::uint64_t>(std::numeric_limits<T1>::max(), TPair::MASK1);
    static constexpr std::uint64_t SECOND =
        std::min<std::uint64_t>(std::numeric_limits<T2>::max(), TPair::MASK2);
};

} // namespace kavel

#endif
