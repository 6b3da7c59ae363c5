#ifndef KAVEL_SEQUENCE_STRING_SET_H
#define KAVEL_SEQUENCE_STRING_SET_H

// Concatenated string sets: all strings' symbols in one sequence, plus the start offset of every string.
//
// limits holds one entry more than there are strings: limits[0] = 0, limits never decrease, and the
// last limit is the length of concat. String i is the infix concat[limits[i], limits[i + 1]).

#include <kavel/basic/basic_exception.h>
#include <kavel/sequence/segment.h>
#include <kavel/sequence/string_base.h>

#include <cstddef>
#include <limits>
#include <type_traits>

namespace kavel {

template <typename TSpec = void>
struct ConcatDirect {};

template <typename TSpec = void>
struct Owner {};

// Width of a set's limits: 64-bit unless the string type asks for less. The tool specialises it for its
// entry strings, whose sets hold fewer than 2^32 symbols and keep 32-bit limits.
template <typename TString>
struct StringSetLimitValue {
    using Type = unsigned long;
};

template <typename TString, typename TSpec = Owner<ConcatDirect<>>>
class StringSet;

// The set owns its strings and stores them without delimiters.
template <typename TString, typename TSpec>
class StringSet<TString, Owner<ConcatDirect<TSpec>>> {
public:
    using TLimit = typename StringSetLimitValue<TString>::Type;

    String<TLimit> limits;
    TString concat;

    StringSet() { appendValue(limits, TLimit(0)); }
    StringSet(StringSet const &) = default;

    // Concatenation first, then limits.
    StringSet &operator=(StringSet const &other) {
        assign(concat, other.concat);
        assign(limits, other.limits);
        return *this;
    }

    Infix<TString> operator[](std::size_t i) noexcept {
        return Infix<TString>(concat, limits[i], limits[i + 1]);
    }
    Infix<TString const> operator[](std::size_t i) const noexcept {
        return Infix<TString const>(concat, limits[i], limits[i + 1]);
    }
};

template <typename TString, typename TSpec>
inline std::size_t length(StringSet<TString, TSpec> const &set) noexcept {
    return length(set.limits) - 1;
}

template <typename TString, typename TSpec>
inline auto _lastLimit(StringSet<TString, TSpec> const &set) noexcept {
    return set.limits[length(set.limits) - 1];
}

// Appends a sequence (a string, an infix, a text) as the new last string; a char string appended to a
// set of Dna5 strings is translated. An infix of the set's own concatenation is copied by positions
// after the concatenation has grown, so it reads the new block.
template <typename TString, typename TSpec, typename TSource, typename TExpand = Generous>
void appendValue(StringSet<TString, TSpec> &set, TSource const &source, TExpand tag = TExpand()) {
    using TLimit = typename StringSet<TString, TSpec>::TLimit;
    std::size_t const n = _sourceView(source).length;
    std::size_t const newLimit = _lastLimit(set) + n;
    if constexpr (sizeof(TLimit) < sizeof(std::size_t))
        KAVEL_CHECK("sequence/string_set", newLimit <= std::numeric_limits<TLimit>::max(),
                    "a string set with %u-bit limits cannot hold %lu symbols", unsigned(8 * sizeof(TLimit)),
                    newLimit);
    appendValue(set.limits, static_cast<TLimit>(newLimit), tag);

    if constexpr (std::is_same_v<TSource, Infix<TString>> || std::is_same_v<TSource, Infix<TString const>>) {
        if (&source.host() == &set.concat) {
            std::size_t const oldLength = length(set.concat);
            ClearSpaceExpandStringBase_<TExpand>::_clearSpace_(set.concat, n, oldLength, oldLength);
            _constructCopies(set.concat.begin() + oldLength, set.concat.begin() + source.beginPosition(), n);
            return;
        }
    }
    append(set.concat, source, tag);
}

// Sets the number of strings to n. Fewer strings only move the ends; new strings are empty.
template <typename TString, typename TSpec, typename TExpand = Generous>
std::size_t resize(StringSet<TString, TSpec> &set, std::size_t n, TExpand tag = TExpand()) {
    std::size_t const count = length(set);
    if (n <= count) {
        resize(set.concat, set.limits[n]);
        resize(set.limits, n + 1);
    } else {
        auto const last = _lastLimit(set);
        resize(set.limits, n + 1, tag);
        for (std::size_t i = count + 1; i <= n; ++i)
            set.limits[i] = last;
    }
    return n;
}

// No strings again; both blocks stay.
template <typename TString, typename TSpec>
inline void clear(StringSet<TString, TSpec> &set) {
    clear(set.concat);
    resize(set.limits, 1, Exact());
}

// Pushes a copy of the last string, delta symbols longer or shorter: with -1 it lacks the last symbol,
// with +1 it has one more, uninitialised, symbol for the caller to write. The set holds at least one
// string, and a negative delta is at most the last string's length.
template <typename TString, typename TSpec>
void copyBackAndResize(StringSet<TString, TSpec> &set, int delta) {
    using TLimit = typename StringSet<TString, TSpec>::TLimit;
    std::size_t const last = length(set.limits) - 1;
    appendValue(set, infix(set.concat, set.limits[last - 1], set.limits[last]));
    set.limits[last + 1] = static_cast<TLimit>(set.limits[last + 1] + static_cast<TLimit>(delta));
    resize(set.concat, length(set.concat) + static_cast<std::size_t>(static_cast<long>(delta)));
}

} // namespace kavel

#endif
