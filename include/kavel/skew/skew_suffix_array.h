#ifndef KAVEL_SKEW_SKEW_SUFFIX_ARRAY_H
#define KAVEL_SKEW_SKEW_SUFFIX_ARRAY_H

// Full suffix array of a string set: one (entry number, offset) pair for every symbol position of every
// entry, in suffix-array order (unsigned symbol ordinals, a proper prefix first, equal suffixes of
// different entries with the higher entry number first), by the modulus-7 construction over the set in
// bounded memory. The array's length is set here.
//
// Memory: every pool keeps at most poolParameters.memoryLimit bytes (384 MiB) and moves to an unlinked
// temporary file beyond that; the largest live set is the five output pools (about 20 bytes a symbol)
// with the rank pools (8 bytes a sampled position), so the temporary disk is some 25 bytes a symbol.

#include <cstdint>
#include <type_traits>

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_exception.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/basic/packed_pair.h>
#include <kavel/pipe/pipe_source.h>
#include <kavel/sequence/string_base.h>
#include <kavel/sequence/string_set.h>
#include <kavel/skew/skew_7_multi.h>
#include <kavel/skew/skew_modules.h>
#include <kavel/skew/skew_residue_count.h>

namespace kavel {

// Refuses a text the construction cannot represent: entries longer than the largest offset of the
// position (255 in 8 bits), more entries than its largest entry number (16,777,215 in the 24-bit field,
// whose top value the index keeps out of use as well), 2^32 or more sampled positions (32-bit slots and
// names).
template <typename TPos, typename TLimits>
void _skewCheckRepresentable(TLimits const &limits) {
    constexpr std::uint64_t MAX_ENTRY = PairFieldMax_<TPos>::FIRST;
    constexpr std::uint64_t MAX_OFFSET = PairFieldMax_<TPos>::SECOND;
    std::uint64_t const entries = empty(limits) ? 0 : length(limits) - 1;
    if (entries > MAX_ENTRY)
        KAVEL_FAIL("skew/skew_suffix_array", "Suffix-array construction: %lu entries, more than %lu",
                   static_cast<unsigned long>(entries), static_cast<unsigned long>(MAX_ENTRY));
    for (std::uint64_t e = 0; e < entries; ++e) {
        std::uint64_t const entryLength = limits[e + 1] - limits[e];
        if (entryLength > MAX_OFFSET)
            KAVEL_FAIL("skew/skew_suffix_array",
                       "Suffix-array construction: entry %lu has %lu symbols, more than %lu",
                       static_cast<unsigned long>(e), static_cast<unsigned long>(entryLength),
                       static_cast<unsigned long>(MAX_OFFSET));
    }
    std::uint64_t const sampled = _skewCountResidues(limits).sampled();
    if (sampled > 0xFFFFFFFFu)
        KAVEL_FAIL("skew/skew_suffix_array", "Suffix-array construction: %lu sampled positions, 2^32 or more",
                   static_cast<unsigned long>(sampled));
}

// Not inline, so that a program can compile it once for each of its types, in a file of its own, and
// declare it `extern template` wherever else it is used: it takes far longer to compile than its callers.
template <typename TSA, typename TText>
void _createSuffixArrayPipelining(TSA &sa, TText const &text, Skew7 const &) {
    using TPos = typename TSA::value_type;
    using TString = std::decay_t<decltype(text.concat)>;
    using TValue = typename TString::value_type;
    using TSymbol = std::conditional_t<std::is_same<TValue, Dna5>::value, Dna5, unsigned char>;
    using TLimits = std::decay_t<decltype(text.limits)>;
    using TSource = Pipe<TString, Source<>>;
    using TCaster = Pipe<TSource, Caster<TSymbol, CasterReinterpret>>;

    _skewCheckRepresentable<TPos>(text.limits);
    TSource source(text.concat);
    TCaster caster(source);
    Pipe<TCaster, Multi<Skew7, TPos, TLimits>> suffixes(caster, text.limits);

    std::uint64_t const n = length(suffixes.merger);
    resize(sa, n);
    suffixes.merger.beginRead();
    for (std::uint64_t i = 0; i < n; ++i, ++suffixes.merger)
        sa[i] = *suffixes.merger;
    suffixes.merger.endRead();
}

} // namespace kavel

#endif
