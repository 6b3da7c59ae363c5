#ifndef KAVEL_SKEW_SKEW_7_TRIPLE_H
#define KAVEL_SKEW_SKEW_7_TRIPLE_H

// The extended triple of a modulus-7 construction, (its suffix's name; three ranks; K symbols), and
// where each residue's triples go. The names are the ranks of the sampled suffixes at the shifts l whose
// residue r - l is sampled; the symbols are the first ones the merge may compare (the largest shift in
// the residue's row of SkewShift_). The five pools, in the order of their bundle, are the sorters of the
// residues 0, 3, 5 and 6, which order by their first symbols and then their first name, and the mapper
// of the sampled residues, which puts them in rank order.
//
//   residue  0        1        2        3        4        5        6
//   shifts   3 5 6    0 4 6    0 1 5    1 2 6    0 2 3    1 3 4    2 4 5
//   symbols  6        6        5        6        3        4        5
//   pool     sorter   mapper   mapper   sorter   mapper   sorter   sorter  (K = 6, except 4 and 5 for
//                                                                           the residue-5 and -6 sorters)

#include <type_traits>
#include <utility>

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>
#include <kavel/skew/skew_dc.h>

namespace kavel {

// Dna5 symbols are bit-packed, bytes and names packed as they are.
template <typename TSymbol>
using SkewSymbolPack_ = std::conditional_t<std::is_same<TSymbol, Dna5>::value, BitPacked<>, Pack>;

// The first field names the suffix (skew_7_suffixes.h).
template <typename TName, typename TSymbol, unsigned K>
using SkewTriple7_ = Triple<TName, Tuple<unsigned, 3>, Tuple<TSymbol, K, SkewSymbolPack_<TSymbol>>, Pack>;

// The name a pool's triples give their suffixes.
template <typename TPool>
using SkewNameOf_ = std::decay_t<decltype(std::declval<typename TPool::value_type>().first)>;

// The shifts of a residue's three names and the number of symbols it keeps.
struct SkewExtendLayout_ {
    unsigned shifts[3];
    unsigned used;
};

constexpr SkewExtendLayout_ _skew7ExtendLayout(unsigned residue) {
    SkewExtendLayout_ layout{{0, 0, 0}, 0};
    unsigned named = 0;
    for (unsigned shift = 0; shift < 7; ++shift) {
        if (SkewCover_<7>::VALUE[(residue + 7 - shift) % 7])
            layout.shifts[named++] = shift;
        if (SkewShift_<7>::VALUE[residue][shift] > layout.used)
            layout.used = SkewShift_<7>::VALUE[residue][shift];
    }
    return layout;
}

inline constexpr SkewExtendLayout_ SKEW7_EXTEND_LAYOUT_[7] = {
    _skew7ExtendLayout(0), _skew7ExtendLayout(1), _skew7ExtendLayout(2), _skew7ExtendLayout(3),
    _skew7ExtendLayout(4), _skew7ExtendLayout(5), _skew7ExtendLayout(6)};

// The symbols of the sampled mapper's triples: as many as any sampled residue keeps.
constexpr unsigned _skew7SampledUsed() {
    unsigned used = 0;
    for (unsigned k = 1; k <= SkewDC_<7>::VALUE[0]; ++k)
        if (SKEW7_EXTEND_LAYOUT_[SkewDC_<7>::VALUE[k]].used > used)
            used = SKEW7_EXTEND_LAYOUT_[SkewDC_<7>::VALUE[k]].used;
    return used;
}

template <typename TValue, unsigned SIZE, typename TSpec>
constexpr unsigned _skewTupleSize(Tuple<TValue, SIZE, TSpec> const &) {
    return SIZE;
}

// A symbol as the unsigned number it orders as.
inline unsigned _skewSymbolValue(unsigned value) {
    return value;
}
inline unsigned _skewSymbolValue(Dna5 value) {
    return ordValue(value);
}

// Calls f(pool, stream) with the pool of a bundle of the five that holds the suffixes of residue: the
// sorters of 0, 3, 5 and 6, in this order, then the sampled mapper, whose stream is 1. The stream is a
// std::integral_constant, so that each pool's call knows it when compiled.
template <typename TPools, typename TFunction>
void _skew7WithPoolOf(unsigned residue, TPools &pools, TFunction const &f) {
    switch (residue) {
    case 0:
        f(pools.in1, std::integral_constant<unsigned, 0>());
        break;
    case 3:
        f(pools.in2, std::integral_constant<unsigned, 3>());
        break;
    case 5:
        f(pools.in3, std::integral_constant<unsigned, 5>());
        break;
    case 6:
        f(pools.in4, std::integral_constant<unsigned, 6>());
        break;
    default:
        f(pools.in5, std::integral_constant<unsigned, 1>());
    }
}

} // namespace kavel

#endif
