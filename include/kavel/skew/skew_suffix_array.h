#ifndef KAVEL_SKEW_SKEW_SUFFIX_ARRAY_H
#define KAVEL_SKEW_SKEW_SUFFIX_ARRAY_H

// Full suffix array of a string set: one (entry number, offset) pair for every symbol position of every
// entry, in suffix-array order (unsigned symbol ordinals, a proper prefix first, equal suffixes in any
// order). Built in memory by listing every position and sorting; the array's length is set here.

#include <algorithm>
#include <cstdint>
#include <parallel/algorithm>

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/basic/packed_pair.h>
#include <kavel/sequence/string_base.h>
#include <kavel/sequence/string_set.h>
#include <kavel/skew/skew_pipe_modules.h>

namespace kavel {

template <typename TSA, typename TText>
inline void _createSuffixArrayPipelining(TSA &sa, TText const &text, Skew7 const &) {
    using TSAValue = typename TSA::value_type;
    auto const &limits = text.limits;
    auto const *symbols = begin(text.concat);
    std::uint64_t const entries = length(text);

    resize(sa, length(text.concat), Exact());
    std::uint64_t slot = 0;
    for (std::uint64_t i = 0; i < entries; ++i)
        for (std::uint64_t j = 0; j < limits[i + 1] - limits[i]; ++j)
            sa[slot++] = TSAValue(static_cast<unsigned>(i), static_cast<unsigned char>(j));

    // Suffix (i, j) is the stretch [limits[i] + j, limits[i + 1]) of the concatenation.
    auto suffixLess = [&](TSAValue const &a, TSAValue const &b) {
        auto const *aEntry = symbols + limits[getFirst(a)];
        auto const *bEntry = symbols + limits[getFirst(b)];
        return std::lexicographical_compare(aEntry + getSecond(a), symbols + limits[getFirst(a) + 1],
                                            bEntry + getSecond(b), symbols + limits[getFirst(b) + 1],
                                            [](auto x, auto y) { return ordValue(x) < ordValue(y); });
    };
    __gnu_parallel::sort(begin(sa), end(sa), suffixLess);
}

} // namespace kavel

#endif
