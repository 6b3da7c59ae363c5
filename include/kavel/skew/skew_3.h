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
#include <kavel/skew/skew_sample.h>

namespace kavel {

using SkewTuple3_ = Pair<unsigned, Tuple<unsigned, 3, Pack>, Pack>;
using SkewNames3_ = SkewMapper_<SkewNamePair_, _skew3NMapSliced<SkewNamePair_, unsigned>>;

// The inverse of the sliced order of a text of n names: place q of the reduced string back to the
// length of its sampled suffix; the c2 residue-2 lengths come first, from the longest on.
struct _skew3SlotLength {
    unsigned c2;
    unsigned longest2;
    unsigned longest1;

    explicit _skew3SlotLength(unsigned n)
        : c2((n + 1) / 3), longest2(n - (n + 1) % 3), longest1(n - (n + 2) % 3) {}

    unsigned operator()(unsigned q) const { return q < c2 ? longest2 - 3 * q : longest1 - 3 * (q - c2); }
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
        using TTuples = SkewSorter_<SkewTuple3_, _skew3NComp<SkewTuple3_, int>>;
        using TRanks = SkewMapper_<SkewNamePair_, _skew3NMapLinear<SkewNamePair_, unsigned>>;

        unsigned const n = length(in);
        unsigned const f = (n + 2) / 3 + (n + 1) / 3;

        TTuples tuples;
        _skewSample<3>(in, tuples, f);

        SkewNames3_ names(_skew3NMapSliced<SkewNamePair_, unsigned>(f), poolParameters);
        unsigned const lastName = _skewName<_skew3NComp<SkewTuple3_, int>>(tuples, names);

        TRanks ranks(_skew3NMapLinear<SkewNamePair_, unsigned>(f), poolParameters);
        if (_skewNamesUnique(lastName, names.size))
            _skewNamesAreRanks(ranks, names);
        else
            _skewRanksByModulus3(names, ranks, _skew3SlotLength(n));
        _skew3Extend(in, ranks, sorter, mapper);
        return true;
    }

    void release() {
        sorter.resize(0);
        mapper.resize(0);
    }
};

} // namespace kavel

#endif
