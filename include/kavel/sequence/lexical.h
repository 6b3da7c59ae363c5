#ifndef KAVEL_SEQUENCE_LEXICAL_H
#define KAVEL_SEQUENCE_LEXICAL_H

// Lexical comparison of a character sequence with a zero-terminated text, bytes read as unsigned.

#include <kavel/sequence/string_base.h>

#include <cstddef>
#include <cstring>

namespace kavel {

// Result of a comparison: the common-prefix length and exactly one of the flags.
template <typename TSize = unsigned long>
struct Lexical {
    static constexpr unsigned char EQUAL = 1;
    static constexpr unsigned char LESS = 2;           // first difference: the left byte is smaller
    static constexpr unsigned char GREATER = 4;        // first difference: the left byte is greater
    static constexpr unsigned char LEFT_IS_PREFIX = 8; // the left is a proper prefix of the right
    static constexpr unsigned char RIGHT_IS_PREFIX = 16;

    TSize prefixLength = 0;
    unsigned char flags = 0;
};

template <typename TSize>
inline bool isEqual(Lexical<TSize> const &lexical) noexcept {
    return lexical.flags == Lexical<TSize>::EQUAL;
}

template <typename TSize, typename TLeft>
inline void compare_(Lexical<TSize> &lexical, TLeft const &left, char const *right) {
    using TLex = Lexical<TSize>;
    std::size_t const leftLength = length(left);
    std::size_t const rightLength = std::strlen(right);
    std::size_t const n = leftLength < rightLength ? leftLength : rightLength;
    lexical.flags = leftLength == rightLength  ? TLex::EQUAL
                    : leftLength < rightLength ? TLex::LEFT_IS_PREFIX
                                               : TLex::RIGHT_IS_PREFIX;
    lexical.prefixLength = 0;
    auto const *l = begin(left);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char const a = static_cast<unsigned char>(l[i]);
        unsigned char const b = static_cast<unsigned char>(right[i]);
        if (a != b) {
            lexical.flags = a < b ? TLex::LESS : TLex::GREATER;
            return;
        }
        lexical.prefixLength = i + 1;
    }
}

} // namespace kavel

#endif
