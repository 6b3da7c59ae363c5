#ifndef KAVEL_SKEW_SKEW_3_H
#define KAVEL_SKEW_SKEW_3_H

// The modulus-3 level: the suffix array of a sequence of n 32-bit names of any length, in external
// memory (the skew scheme with the difference cover {1, 2} mod 3, on suffix lengths). Its constructor
// runs the whole construction; the pipe then yields the 0-based start positions in suffix order, read
// once through its Merger3, after which the reader releases its two pools.
//
//   sample   (L, 3 names) for the F = ceil(2n / 3) lengths of residues 1 and 2, sorted
//   name     equal triples share a name; the names mapper holds the reduced string: the residue-2
//            lengths from the longest, then the residue-1 lengths from the longest
//   rank     unique names are the ranks; otherwise this level recurses into itself on the reduced
//            string, whose suffix order is that of the sampled suffixes (the names of lengths 2 and 1
//            close the two slices and are unique, so no comparison runs across a slice boundary)
//   extend   every suffix as a triple into the residue-0 sorter or the sampled mapper
//
// Every intermediate sequence is a pool, released as soon as it has been read; each level shortens the
// text to F and names are unique for n <= 4, so the recursion ends.

#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>
#include <kavel/skew/skew_3_extend.h>
#include <kavel/skew/skew_3_merger.h>
#include <kavel/skew/skew_compare.h>
#include <kavel/skew/skew_level.h>
#include <kavel/skew/skew_map.h>
#include <kavel/skew/skew_modules.h>

namespace kavel {

template <>
struct SkewLevelTypes_<3> {
    using TCompare = _skew3NComp<SkewTuple_<3>, int>;
    using TNameMap = _skew3NMapSliced<SkewNamePair_, unsigned>;
    using TRankMap = _skew3NMapLinear<SkewNamePair_, unsigned>;
};

// The ranks of the sampled suffixes from the modulus-3 level on the reduced string; the names are
// released as soon as that level has been built, its pools as soon as they have been read.
template <typename TNames, typename TRanks, typename TLengthOf>
void _skewRanksByModulus3(TNames &names, TRanks &ranks, TLengthOf const &lengthOf) {
    SkewReduced_<TNames> reduced(names);
    Pipe<SkewReduced_<TNames>, Skew3> recursion(reduced);
    names.resize(0);
    _skewRanksFromLevel(ranks, recursion, lengthOf);
    recursion.release();
}

template <typename TInput>
class Pipe<TInput, Skew3> : public PipeByMerger_<Pipe<TInput, Skew3>> {
public:
    using TSorter = SkewSorter_<SkewTriple3_, _skew3ExtendComp<SkewTriple3_, int>>;
    using TMapper = SkewMapper_<SkewTriple3_, _skew3NMapExtended<SkewTriple3_, unsigned>>;

    TSorter sorter; // residue-0 suffixes
    TMapper mapper; // residue-1 and residue-2 suffixes
    Pipe<Bundle2<TSorter, TMapper>, Merger3> merger;

    explicit Pipe(TInput &in) : merger(Bundle2<TSorter, TMapper>{sorter, mapper}) { process(in); }

    Pipe(Pipe const &) = delete;
    Pipe &operator=(Pipe const &) = delete;

    template <typename TIn>
    bool process(TIn &in) {
        _skewBuildLevel<3>(*this, in);
        return true;
    }

    // Repeated names: this level recurses over the reduced string.
    template <typename TNames, typename TRanks>
    void rankRepeated(TNames &names, TRanks &ranks, _skewSlotLength<3> const &lengthOf) {
        _skewRanksByModulus3(names, ranks, lengthOf);
    }

    template <typename TIn, typename TRanks>
    void extend(TIn &in, TRanks &ranks) {
        _skew3Extend(in, ranks, sorter, mapper);
    }

    void release() {
        sorter.resize(0);
        mapper.resize(0);
    }
};

} // namespace kavel

#endif
