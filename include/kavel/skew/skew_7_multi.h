#ifndef KAVEL_SKEW_SKEW_7_MULTI_H
#define KAVEL_SKEW_SKEW_7_MULTI_H

// The modulus-7 construction over a string set: its constructor builds the suffix array of the set into
// five pools, which its merger then yields as (entry, offset) positions in suffix order.
//
//   sample   (entry, suffix length; 7 symbols) for lengths mod 7 in {1, 2, 4}, sorted
//   name     equal 7-symbol prefixes share a name; the names mapper holds the reduced string, placed by
//            the slot functor (residue 4, 2, 1; entries ascending; each entry left to right)
//   rank     unique names are the ranks; else the reduced string is sorted by the modulus-7 level on one
//            sequence, and a suffix's place in its suffix array is its rank; either way split into one
//            rank pool per sampled residue, in text order
//   extend   every suffix as a triple into one of five pools, merged when the pipe is read
//
// Order: unsigned symbols, a suffix before every longer one that begins with it, equal suffixes of
// different entries with the higher entry number first (the naming order of equal short samples).

#include <type_traits>

#include <kavel/basic/packed_pair.h>
#include <kavel/pipe/pipe_counter.h>
#include <kavel/pipe/pipe_filter.h>
#include <kavel/pipe/pipe_namer.h>
#include <kavel/pipe/pool_map_functors.h>
#include <kavel/skew/skew_7.h>
#include <kavel/skew/skew_7_extend.h>
#include <kavel/skew/skew_7_multi_sample.h>
#include <kavel/skew/skew_7_output.h>
#include <kavel/skew/skew_compare.h>
#include <kavel/skew/skew_level.h>
#include <kavel/skew/skew_modules.h>

namespace kavel {

// The mapper of (slot, value) pairs read back in slot order: the names mapper and the rank pools.
using SkewSlotMapper_ = SkewMapper_<SkewNamePair_, filterI1<SkewNamePair_, unsigned>>;

// The reduced string's slices: residue 4's n4 slots, residue 2's n2, then residue 1's n1 from slot s1 on.
struct SkewSlices7_ {
    unsigned n4 = 0;
    unsigned n2 = 0;
    unsigned n1 = 0;
    unsigned s1 = 0;
};

// Splits (slot, value) pairs of the reduced string into the rank pools of residues 1, 2 and 4, each
// indexed from 0 within its slice.
template <typename TInput, typename TRanks>
void _skew7SeparateSlices(TInput &input, SkewSlices7_ const &slots, TRanks &ranks1, TRanks &ranks2,
                          TRanks &ranks4) {
    input.beginRead();
    ranks1.resize(slots.n1);
    ranks2.resize(slots.n2);
    ranks4.resize(slots.n4);
    ranks1.beginWrite();
    ranks2.beginWrite();
    ranks4.beginWrite();
    for (; !input.eof(); ++input) {
        auto const pair = *input;
        unsigned const slot = pair.first;
        unsigned const value = pair.second;
        if (slot < slots.n4)
            ranks4.push(SkewNamePair_(slot, value));
        else if (slot >= slots.s1)
            ranks1.push(SkewNamePair_(slot - slots.s1, value));
        else
            ranks2.push(SkewNamePair_(slot - slots.n4, value));
    }
    ranks4.endWrite();
    ranks2.endWrite();
    ranks1.endWrite();
    input.endRead();
}

// The ranks of a reduced string with repeated names, by the modulus-7 level on one sequence, split into
// the rank pools of residues 1, 2 and 4; the names are released once the level has read them. Not inline
// and alike for every string set, whatever its alphabet and positions: it is most of what a string-set
// construction compiles, so a program can compile it once, in a file of its own, and declare it
// `extern template` wherever it compiles a construction.
template <typename TNames>
void _skew7RankReduced(TNames &names, SkewSlices7_ const &slices, TNames &ranks1, TNames &ranks2,
                       TNames &ranks4) {
    SkewReduced_<TNames> reduced(names);
    Pipe<SkewReduced_<TNames>, Skew7> level(reduced);
    names.resize(0);
    Pipe<Pipe<SkewReduced_<TNames>, Skew7>, Counter> ranked(level);
    _skew7SeparateSlices(ranked, slices, ranks1, ranks2, ranks4);
}

template <typename TInput, typename TPos, typename TLimits>
class Pipe<TInput, Multi<Skew7, TPos, TLimits>>
    : public SkewOutput7_<TPos, PipeValue_<TInput>, unsigned long, Merger7Multi<TLimits>> {
public:
    using TSymbol = PipeValue_<TInput>;

    TLimits const &limits;

    Pipe(TInput &in, TLimits const &limits_)
        : SkewOutput7_<TPos, TSymbol, unsigned long, Merger7Multi<TLimits>>(limits_), limits(limits_) {
        process(in);
    }

    bool process(TInput &in) {
        using TSampler = Pipe<TInput, Multi<Sampler<7, SkewSymbolPack_<TSymbol>>, TPos, TLimits>>;
        using TTuple = typename TSampler::TValue;
        using TCompare = _skew7NCompMulti<TTuple, int>;
        using TTuples = SkewSorter_<TTuple, TCompare>;
        using TSlots = _skew7GlobalSlicedMulti<Pair<TPos, unsigned, Pack>, TLimits, unsigned, SkewNamePair_>;

        TSampler sampler(in, limits);
        TTuples tuples;
        assign(tuples, sampler);

        TSlots const slots(limits);
        SkewSlotMapper_ names;
        Pipe<TTuples, Namer<TCompare>> namer(tuples);
        Pipe<Pipe<TTuples, Namer<TCompare>>, Filter<TSlots>> slotted(namer, slots);
        assign(names, slotted);
        unsigned const lastName = (*namer).second; // the namer keeps its last name after the pass
        tuples.resize(0);

        SkewSlices7_ const slices{slots.n4, slots.n2, slots.n1, slots.s1};
        SkewSlotMapper_ ranks1;
        SkewSlotMapper_ ranks2;
        SkewSlotMapper_ ranks4;
        if (_skewNamesUnique(lastName, names.size)) {
            _skew7SeparateSlices(names, slices, ranks1, ranks2, ranks4);
            names.resize(0);
        } else {
            _skew7RankReduced(names, slices, ranks1, ranks2, ranks4);
        }
        _skew7ExtendMulti(in, limits, ranks1, ranks2, ranks4, this->pool0, this->pool3, this->pool5,
                          this->pool6, this->poolSampled);
        return true;
    }
};

} // namespace kavel

#endif
