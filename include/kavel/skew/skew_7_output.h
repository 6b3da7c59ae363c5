#ifndef KAVEL_SKEW_SKEW_7_OUTPUT_H
#define KAVEL_SKEW_SKEW_7_OUTPUT_H

// The five pools a modulus-7 construction extends its suffixes into, and its merger over them: the
// sorters of the residues 0, 3, 5 and 6 and the mapper of the sampled residues (in rank order), in this
// order, then the merger (TMergerSpec), which is destroyed first. A sorter of residue r keeps the symbols
// its residue uses and orders by them up to the shift of its first name, then by that name; the mapper
// keeps as many symbols as any sampled residue uses. TName names a triple's suffix, TSymbol is the type of
// its symbols, TSize the pools' size type.

#include <kavel/pipe/pipe_base.h>
#include <kavel/pipe/pool_mapper.h>
#include <kavel/pipe/pool_sorter.h>
#include <kavel/skew/skew_7_merger.h>
#include <kavel/skew/skew_7_triple.h>
#include <kavel/skew/skew_compare.h>
#include <kavel/skew/skew_map.h>
#include <kavel/system/system_file.h>

namespace kavel {

template <typename TName, typename TSymbol, typename TSize, typename TMergerSpec>
class SkewOutput7_ {
public:
    template <unsigned RESIDUE>
    using TTriple = SkewTriple7_<TName, TSymbol, SKEW7_EXTEND_LAYOUT_[RESIDUE].used>;
    template <unsigned RESIDUE>
    using TSorter = Pool<TTriple<RESIDUE>,
                         SorterSpec<SorterConfigSize<
                             _skew7ExtendComp<TTriple<RESIDUE>, SKEW7_EXTEND_LAYOUT_[RESIDUE].shifts[0], int>,
                             TSize, File<Async<>>>>>;
    using TSampledTriple = SkewTriple7_<TName, TSymbol, _skew7SampledUsed()>;

    using TPool0 = TSorter<0>;
    using TPool3 = TSorter<3>;
    using TPool5 = TSorter<5>;
    using TPool6 = TSorter<6>;
    using TSampled = Pool<
        TSampledTriple,
        MapperSpec<MapperConfigSize<_skew7NMapExtended<TSampledTriple, unsigned>, TSize, File<Async<>>>>>;
    using TPools = Bundle5<TPool0, TPool3, TPool5, TPool6, TSampled>;

    TPool0 pool0;
    TPool3 pool3;
    TPool5 pool5;
    TPool6 pool6;
    TSampled poolSampled;
    Pipe<TPools, TMergerSpec> merger;

    // The merger's arguments after its bundle.
    template <typename... TMergerArguments>
    explicit SkewOutput7_(TMergerArguments const &...arguments) : merger(pools(), arguments...) {}

    SkewOutput7_(SkewOutput7_ const &) = delete;
    SkewOutput7_ &operator=(SkewOutput7_ const &) = delete;

    TPools pools() { return {pool0, pool3, pool5, pool6, poolSampled}; }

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
