#ifndef KAVEL_SKEW_SKEW_7_H
#define KAVEL_SKEW_SKEW_7_H

// The modulus-7 level on one sequence of N 32-bit names (the reduced string of a string-set level): its
// constructor builds the suffix array; the pipe then yields the 0-based start positions in suffix order,
// read once through its Merger7, after which the reader releases its five pools.
//
//   sample   (L, 7 names) for the n lengths of residues 1, 2 and 4, sorted
//   name     equal 7-tuples share a name; the names mapper holds the reduced string R: residue 4, 2, 1,
//            each slice from the longest suffix (a slice ends with a length below 7, whose name is unique,
//            so the suffix order of R is that of the sampled suffixes)
//   rank     unique names are the ranks; else R is suffix-sorted in memory (Larsson-Sadakane, two int
//            arrays of n + 1) up to skew7LssLimit names, beyond that by the modulus-3 level in pools
//   extend   every suffix as a triple into one of five pools, merged when the pipe is read

#include <algorithm>
#include <memory>

#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>
#include <kavel/skew/skew_3.h>
#include <kavel/skew/skew_7_extend.h>
#include <kavel/skew/skew_7_output.h>
#include <kavel/skew/skew_compare.h>
#include <kavel/skew/skew_level.h>
#include <kavel/skew/skew_lss.h>
#include <kavel/skew/skew_map.h>
#include <kavel/skew/skew_modules.h>

namespace kavel {

// The longest reduced string sorted in memory: its two arrays take 1 GiB. Tests and benchmarks lower it
// for the time of one case to take the external branch on small inputs; the library only reads it. It
// must stay below 2^31 - 1, the range of the in-memory sort.
inline unsigned skew7LssLimit = 0x8000000;

using SkewNames7_ = SkewMapper_<SkewNamePair_, _skew7NMapSliced<SkewNamePair_, unsigned>>;

template <>
struct SkewLevelTypes_<7> {
    using TCompare = _skew7NComp<SkewTuple_<7>, int>;
    using TNameMap = _skew7NMapSliced<SkewNamePair_, unsigned>;
    using TRankMap = _skew7NMapLinear<SkewNamePair_, unsigned>;
};

// The ranks of the sampled suffixes by suffix-sorting the reduced string in memory; the names are
// released as soon as they are read.
template <typename TRanks>
void _skew7SortInMemory(SkewNames7_ &names, TRanks &ranks, _skewSlotLength<7> const &lengthOf) {
    int const n = static_cast<int>(names.size);
    std::unique_ptr<int[]> x(new int[n + 1]);
    SkewReduced_<SkewNames7_> reduced(names);
    reduced.beginRead();
    int k = 0;
    for (int i = 0; i < n; ++i, ++reduced) {
        x[i] = static_cast<int>(*reduced + 1); // 0 is the terminator
        k = std::max(k, x[i]);
    }
    reduced.endRead();
    std::unique_ptr<int[]> p(new int[n + 1]);
    ContextLss_<int>().suffix_sort(x.get(), p.get(), n, k + 1, 0);
    x.reset();
    names.resize(0);

    ranks.resize(static_cast<unsigned>(n));
    if (!ranks.beginWrite())
        return;
    for (int j = 1; j <= n; ++j) // p[0] is the empty suffix
        ranks.push(SkewNamePair_(lengthOf(static_cast<unsigned>(p[j])), static_cast<unsigned>(j - 1)));
    ranks.endWrite();
}

template <typename TInput>
class Pipe<TInput, Skew7> : public PipeByMerger_<Pipe<TInput, Skew7>>,
                            public SkewOutput7_<unsigned, unsigned, unsigned, Merger7> {
public:
    explicit Pipe(TInput &in) { process(in); }

    template <typename TIn>
    bool process(TIn &in) {
        _skewBuildLevel<7>(*this, in);
        return true;
    }

    // Repeated names: the reduced string is sorted in memory up to skew7LssLimit names, beyond that by the
    // modulus-3 level.
    template <typename TRanks>
    void rankRepeated(SkewNames7_ &names, TRanks &ranks, _skewSlotLength<7> const &lengthOf) {
        if (names.size <= skew7LssLimit)
            _skew7SortInMemory(names, ranks, lengthOf);
        else
            _skewRanksByModulus3(names, ranks, lengthOf);
    }

    template <typename TIn, typename TRanks>
    void extend(TIn &in, TRanks &ranks) {
        _skew7Extend(in, ranks, pool0, pool3, pool5, pool6, poolSampled);
    }
};

} // namespace kavel

#endif
