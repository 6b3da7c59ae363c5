#ifndef KAVEL_BASIC_PACKED_TUPLE_H
#define KAVEL_BASIC_PACKED_TUPLE_H

// Tuples of SIZE values, index 0 first: a plain array (void), a gapless byte-packed array (Pack), or
// Dna5 symbols bit-packed 3 to a 16- or 32-bit word (BitPacked<>). getValue and assignValue work for
// every layout and take and return values: a Pack tuple's elements may be unaligned.

#include <cstdint>
#include <type_traits>

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>

namespace kavel {

template <typename TValue, unsigned SIZE, typename TSpec = void>
struct Tuple;

template <typename TValue, unsigned SIZE>
struct Tuple<TValue, SIZE, void> {
    TValue values[SIZE];
};

template <typename TValue, unsigned SIZE>
struct __attribute__((packed)) Tuple<TValue, SIZE, Pack> {
    TValue values[SIZE];
};

// Symbol i in bits 3 * (SIZE - 1 - i) to 3 * (SIZE - 1 - i) + 2: the first symbol lies highest, so the
// words of two tuples compare like their symbol sequences. The bits above 3 * SIZE stay 0.
template <unsigned SIZE>
struct __attribute__((packed)) Tuple<Dna5, SIZE, BitPacked<>> {
    static constexpr unsigned BITS_PER_VALUE = 3;
    static_assert(SIZE > 0 && BITS_PER_VALUE * SIZE <= 32, "bit-packed Dna5 tuples hold 1 to 10 symbols");
    using TWord = std::conditional_t<BITS_PER_VALUE * SIZE <= 16, std::uint16_t, std::uint32_t>;
    static constexpr TWord VALUE_MASK = (1u << BITS_PER_VALUE) - 1;

    TWord word;

    Tuple() : word(0) {}
};

template <typename TValue, unsigned SIZE, typename TSpec>
TValue getValue(Tuple<TValue, SIZE, TSpec> const &tuple, unsigned pos) {
    return tuple.values[pos];
}

template <typename TValue, unsigned SIZE, typename TSpec>
void assignValue(Tuple<TValue, SIZE, TSpec> &tuple, unsigned pos, TValue const &value) {
    tuple.values[pos] = value;
}

template <unsigned SIZE>
Dna5 getValue(Tuple<Dna5, SIZE, BitPacked<>> const &tuple, unsigned pos) {
    using TTuple = Tuple<Dna5, SIZE, BitPacked<>>;
    unsigned const shift = TTuple::BITS_PER_VALUE * (SIZE - 1 - pos);
    return Dna5(static_cast<unsigned char>((tuple.word >> shift) & TTuple::VALUE_MASK));
}

template <unsigned SIZE>
void assignValue(Tuple<Dna5, SIZE, BitPacked<>> &tuple, unsigned pos, Dna5 const &value) {
    using TTuple = Tuple<Dna5, SIZE, BitPacked<>>;
    using TWord = typename TTuple::TWord;
    unsigned const shift = TTuple::BITS_PER_VALUE * (SIZE - 1 - pos);
    tuple.word = static_cast<TWord>((tuple.word & ~(TTuple::VALUE_MASK << shift)) |
                                    ((ordValue(value) & TTuple::VALUE_MASK) << shift));
}

} // namespace kavel

#endif
