#ifndef KAVEL_SKEW_SKEW_7_SUFFIXES_H
#define KAVEL_SKEW_SKEW_7_SUFFIXES_H

// How the records of a modulus-7 extension and merge name their suffixes. The extension walks a text of
// entries and gives each suffix the name(entry, offset) it carries as a triple's first field; the merge
// turns that field into the position it yields and, for the sampled mapper's heads, into the residue.
//
//   SkewSequenceSuffixes_   one sequence of n names, a string set of one entry: a suffix is named by its
//                           length L; the merge yields the start n - L and learns n from its pools' sizes
//   SkewSetSuffixes_        a string set: a suffix is named by its position (entry, offset), which the
//                           merge yields as it is; its length comes from the limits
//
// Either way a suffix's residue is its length modulo 7.

#include <cstdint>

#include <kavel/sequence/string_base.h>
#include <kavel/skew/skew_residue_count.h>

namespace kavel {

struct SkewSequenceSuffixes_ {
    unsigned n = 0;

    std::uint64_t entries() const { return 1; }
    unsigned lengthOf(std::uint64_t) const { return n; }
    SkewResidueCounts_ residueCounts() const {
        SkewResidueCounts_ counts;
        counts.addEntry(n);
        return counts;
    }
    unsigned name(std::uint64_t, std::uint64_t offset) const { return static_cast<unsigned>(n - offset); }

    // The pools hold one suffix per name of the sequence.
    void startPass(std::uint64_t suffixes) { n = static_cast<unsigned>(suffixes); }
    unsigned position(unsigned length) const { return n - length; }
    unsigned residue(unsigned length) const { return length % 7; }
};

template <typename TPos, typename TLimits>
struct SkewSetSuffixes_ {
    TLimits const &limits;

    std::uint64_t entries() const { return empty(limits) ? 0 : length(limits) - 1; }
    unsigned lengthOf(std::uint64_t entry) const {
        return static_cast<unsigned>(limits[entry + 1] - limits[entry]);
    }
    SkewResidueCounts_ residueCounts() const { return _skewCountResidues(limits); }
    TPos name(std::uint64_t entry, std::uint64_t offset) const {
        return TPos(static_cast<unsigned>(entry), static_cast<unsigned char>(offset));
    }

    void startPass(std::uint64_t) {}
    TPos position(TPos suffix) const { return suffix; }
    unsigned residue(TPos suffix) const { return (lengthOf(getFirst(suffix)) - getSecond(suffix)) % 7; }
};

} // namespace kavel

#endif
