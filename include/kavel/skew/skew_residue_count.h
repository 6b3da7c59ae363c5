#ifndef KAVEL_SKEW_SKEW_RESIDUE_COUNT_H
#define KAVEL_SKEW_SKEW_RESIDUE_COUNT_H

// The number of suffixes of each residue modulo 7 in a text of entries, from the entry lengths alone: it
// sizes the construction's pools, its sampled records and the slices of its reduced string. A sequence is
// the text of one entry.

#include <cstdint>

#include <omp.h>

#include <kavel/sequence/string_base.h>
#include <kavel/skew/skew_dc.h>

namespace kavel {

struct SkewResidueCounts_ {
    std::uint64_t ofResidue[7] = {};

    void addEntry(unsigned entryLength) {
        for (unsigned residue = 0; residue < 7; ++residue)
            ofResidue[residue] += _skewLengthsOfResidue<7>(entryLength, residue);
    }

    void add(SkewResidueCounts_ const &other) {
        for (unsigned residue = 0; residue < 7; ++residue)
            ofResidue[residue] += other.ofResidue[residue];
    }

    std::uint64_t sampled() const {
        std::uint64_t count = 0;
        for (unsigned k = 1; k <= SkewDC_<7>::VALUE[0]; ++k)
            count += ofResidue[SkewDC_<7>::VALUE[k]];
        return count;
    }
};

// From this many entries on the count is split over a team of threads: below, the calling thread counts
// them in less time than a team takes to start when the processors are busy (bench/README.md).
constexpr std::int64_t SKEW_COUNT_PARALLEL_ENTRIES_ = std::int64_t{1} << 20;

// The counts of the entries between consecutive limits; a team splits the entries statically.
template <typename TLimits>
SkewResidueCounts_ _skewCountResidues(TLimits const &limits) {
    std::int64_t const entries = empty(limits) ? 0 : static_cast<std::int64_t>(length(limits)) - 1;
    SkewResidueCounts_ counts;
#pragma omp parallel if (entries >= SKEW_COUNT_PARALLEL_ENTRIES_)
    {
        SkewResidueCounts_ own;
#pragma omp for schedule(static) nowait
        for (std::int64_t e = 0; e < entries; ++e)
            own.addEntry(static_cast<unsigned>(limits[e + 1] - limits[e]));
#pragma omp critical
        counts.add(own);
    }
    return counts;
}

} // namespace kavel

#endif
