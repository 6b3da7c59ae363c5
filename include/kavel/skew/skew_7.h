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
#include <kavel/skew/skew_7_merger.h>
#include <kavel/skew/skew_compare.h>
#include <kavel/skew/skew_level.h>
#include <kavel/skew/skew_lss.h>
#include <kavel/skew/skew_map.h>
#include <kavel/skew/skew_modules.h>
#include <kavel/skew/skew_sample.h>

namespace kavel {

// The longest reduced string sorted in memory: its two arrays take 1 GiB. Tests and benchmarks lower it
// for the time of one case to take the external branch on small inputs; the library only reads it. It
// must stay below 2^31 - 1, the range of the in-memory sort.
inline unsigned skew7LssLimit = 0x8000000;

using SkewTuple7_ = Pair<unsigned, Tuple<unsigned, 7, Pack>, Pack>;
using SkewNames7_ = SkewMapper_<SkewNamePair_, _skew7NMapSliced<SkewNamePair_, unsigned>>;

// The inverse of the sliced order of a sequence of N names: place s of the reduced string (slot s of the
// names mapper) back to the length of its sampled suffix. A_r, the longest length of residue r, heads
// the slice of residue r; c_r lengths of residue r lie in [1, N].
struct _skew7SlotLength {
    unsigned c4;
    unsigned c2;
    unsigned longest4;
    unsigned longest2;
    unsigned longest1;

    explicit _skew7SlotLength(unsigned total)
        : c4((total + 3) / 7), c2((total + 5) / 7), longest4(total - (total + 3) % 7),
          longest2(total - (total + 5) % 7), longest1(total - (total + 6) % 7) {}

    unsigned operator()(unsigned s) const {
        if (s < c4)
            return longest4 - 7 * s;
        if (s < c4 + c2)
            return longest2 - 7 * (s - c4);
        return longest1 - 7 * (s - c4 - c2);
    }
};

// The ranks of the sampled suffixes by suffix-sorting the reduced string in memory; the names are
// released as soon as they are read.
template <typename TRanks>
void _skew7SortInMemory(SkewNames7_ &names, TRanks &ranks, _skew7SlotLength const &lengthOf) {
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
class Pipe<TInput, Skew7> : public PipeByMerger_<Pipe<TInput, Skew7>> {
public:
    template <unsigned K, unsigned SHIFT>
    using TSorter = SkewSorter_<SkewTriple7_<K>, _skew7ExtendComp<SkewTriple7_<K>, SHIFT, int>>;
    using TPool0 = TSorter<6, 3>;
    using TPool3 = TSorter<6, 1>;
    using TPool5 = TSorter<4, 1>;
    using TPool6 = TSorter<5, 2>;
    using TSampled = SkewMapper_<SkewTriple7_<6>, _skew7NMapExtended<SkewTriple7_<6>, unsigned>>;

    TPool0 pool0;
    TPool3 pool3;
    TPool5 pool5;
    TPool6 pool6;
    TSampled poolSampled;
    Pipe<Bundle5<TPool0, TPool3, TPool5, TPool6, TSampled>, Merger7> merger;

    explicit Pipe(TInput &in)
        : merger(Bundle5<TPool0, TPool3, TPool5, TPool6, TSampled>{pool0, pool3, pool5, pool6, poolSampled}) {
        process(in);
    }

    Pipe(Pipe const &) = delete;
    Pipe &operator=(Pipe const &) = delete;

    template <typename TIn>
    bool process(TIn &in) {
        using TTuples = SkewSorter_<SkewTuple7_, _skew7NComp<SkewTuple7_, int>>;
        using TRanks = SkewMapper_<SkewNamePair_, _skew7NMapLinear<SkewNamePair_, unsigned>>;

        unsigned const total = length(in);
        unsigned const n = (total + 6) / 7 + (total + 5) / 7 + (total + 3) / 7;
        _skew7SlotLength const lengthOf(total);
        TTuples tuples;
        _skewSample<7>(in, tuples, n);

        SkewNames7_ names(_skew7NMapSliced<SkewNamePair_, unsigned>(n), poolParameters);
        unsigned const lastName = _skewName<_skew7NComp<SkewTuple7_, int>>(tuples, names);

        TRanks ranks(_skew7NMapLinear<SkewNamePair_, unsigned>(n), poolParameters);
        if (_skewNamesUnique(lastName, names.size)) {
            _skewNamesAreRanks(ranks, names);
        } else if (n <= skew7LssLimit) {
            _skew7SortInMemory(names, ranks, lengthOf);
        } else {
            _skewRanksByModulus3(names, ranks, lengthOf);
        }
        _skew7Extend(in, ranks, pool0, pool3, pool5, pool6, poolSampled);
        return true;
    }

    void release() {
        pool0.resize(0);
        pool3.resize(0);
        pool5.resize(0);
        pool6.resize(0);
        poolSampled.resize(0);
    }
};

} // namespace kavel

#endif
