#ifndef KAVEL_BASIC_ALPHABET_DNA5_H
#define KAVEL_BASIC_ALPHABET_DNA5_H

// The DNA alphabet Dna5 (A, C, G, T, N as ordinals 0 to 4) and its translation from bytes.

namespace kavel {

// A symbol of an alphabet TSpec, held as its ordinal. Packed so that it can sit in packed records.
template <typename TValue, typename TSpec>
struct __attribute__((packed)) SimpleType {
    TValue value;

    // Uninitialised, like the ordinal it holds: sequences resize symbols without writing them.
    SimpleType() = default;
    constexpr explicit SimpleType(TValue ordinal) : value(ordinal) {}
};

struct Dna5_ {};
using Dna5 = SimpleType<unsigned char, Dna5_>;

template <typename TValue, typename TSpec>
constexpr TValue ordValue(SimpleType<TValue, TSpec> symbol) {
    return symbol.value;
}

// A byte is a symbol of its own, ordered as an unsigned value: 0x80 to 0xFF after 0x7F.
constexpr unsigned char ordValue(char byte) {
    return static_cast<unsigned char>(byte);
}

// Symbols compare by ordinal.
template <typename TValue, typename TSpec>
constexpr bool operator==(SimpleType<TValue, TSpec> left, SimpleType<TValue, TSpec> right) {
    return left.value == right.value;
}
template <typename TValue, typename TSpec>
constexpr bool operator!=(SimpleType<TValue, TSpec> left, SimpleType<TValue, TSpec> right) {
    return left.value != right.value;
}
template <typename TValue, typename TSpec>
constexpr bool operator<(SimpleType<TValue, TSpec> left, SimpleType<TValue, TSpec> right) {
    return left.value < right.value;
}
template <typename TValue, typename TSpec>
constexpr bool operator>(SimpleType<TValue, TSpec> left, SimpleType<TValue, TSpec> right) {
    return left.value > right.value;
}
template <typename TValue, typename TSpec>
constexpr bool operator<=(SimpleType<TValue, TSpec> left, SimpleType<TValue, TSpec> right) {
    return left.value <= right.value;
}
template <typename TValue, typename TSpec>
constexpr bool operator>=(SimpleType<TValue, TSpec> left, SimpleType<TValue, TSpec> right) {
    return left.value >= right.value;
}

// Number of distinct values: the base of q-gram hashing.
template <typename TValue>
struct ValueSize;
template <>
struct ValueSize<Dna5> {
    static constexpr unsigned VALUE = 5;
};
template <>
struct ValueSize<char> {
    static constexpr unsigned VALUE = 256;
};
template <>
struct ValueSize<unsigned char> {
    static constexpr unsigned VALUE = 256;
};

// Byte to Dna5 ordinal: A/a 0, C/c 1, G/g 2, T/t and U/u 3, every other byte 4 (N).
template <typename T = void>
struct TranslateTableAsciiToDna5_ {
    // clang-format off
    static constexpr unsigned char VALUE[256] = {
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x00
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x10
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x20
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x30
        4, 0, 4, 1, 4, 4, 4, 2, 4, 4, 4, 4, 4, 4, 4, 4, // 0x40  A C G
        4, 4, 4, 4, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x50  T U
        4, 0, 4, 1, 4, 4, 4, 2, 4, 4, 4, 4, 4, 4, 4, 4, // 0x60  a c g
        4, 4, 4, 4, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x70  t u
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x80
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0x90
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0xA0
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0xB0
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0xC0
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0xD0
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0xE0
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0xF0
    };
    // clang-format on
};

// The table is indexed by the byte as an unsigned value, so bytes 0x80 to 0xFF give N as well.
constexpr Dna5 translateToDna5(char byte) {
    return Dna5(TranslateTableAsciiToDna5_<>::VALUE[static_cast<unsigned char>(byte)]);
}

} // namespace kavel

#endif
