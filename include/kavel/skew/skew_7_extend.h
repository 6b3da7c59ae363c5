#ifndef KAVEL_SKEW_SKEW_7_EXTEND_H
#define KAVEL_SKEW_SKEW_7_EXTEND_H

// The extension of the modulus-7 level on one sequence: once every sampled suffix (length mod 7 in
// {1, 2, 4}) has its rank, one pass over the sequence writes every suffix as an extended triple
// (L; three names; K symbols) into the pool of its residue: sorters for 0, 3, 5 and 6, which order by
// their first symbols and then their first name, and one mapper for the sampled residues, which puts them
// in rank order. The names are the ranks of the sampled suffixes at the shifts l whose residue r - l is
// sampled; the symbols are the first ones the merge may compare (the largest shift in the residue's row
// of SkewShift_), 0 beyond those and beyond the end, as is every rank beyond the end.
//
//   residue  0        1        2        3        4        5        6
//   shifts   3 5 6    0 4 6    0 1 5    1 2 6    0 2 3    1 3 4    2 4 5
//   symbols  6        6        5        6        3        4        5
//   pool     sorter   mapper   mapper   sorter   mapper   sorter   sorter  (K = 6, except 4 and 5 for
//                                                                           the residue-5 and -6 sorters)

#include <cstdint>
#include <type_traits>
#include <utility>

#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>
#include <kavel/pipe/pipe_base.h>
#include <kavel/skew/skew_dc.h>

namespace kavel {

template <unsigned K>
using SkewTriple7_ = Triple<unsigned, Tuple<unsigned, 3>, Tuple<unsigned, K, Pack>, Pack>;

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

// The symbols and ranks of positions p to p + 6, at index position & 7; rank 0 where not sampled.
struct SkewExtendWindow_ {
    unsigned symbols[8] = {};
    unsigned ranks[8] = {};
};

template <typename TValue, unsigned SIZE, typename TSpec>
constexpr unsigned _skewTupleSize(Tuple<TValue, SIZE, TSpec> const &) {
    return SIZE;
}

// The names and symbols of the triple of a suffix of the given residue that starts at position, from
// the window; the first field is the caller's. Symbols beyond the residue's used count stay 0.
template <typename TTriple>
TTriple _skew7ExtendedAt(unsigned residue, SkewExtendWindow_ const &window, uint64_t position) {
    using TSymbol = std::decay_t<decltype(getValue(std::declval<TTriple>().third, 0))>;
    SkewExtendLayout_ const &layout = SKEW7_EXTEND_LAYOUT_[residue];
    TTriple triple;
    for (unsigned i = 0; i < 3; ++i)
        triple.second.values[i] = window.ranks[(position + layout.shifts[i]) & 7];
    for (unsigned k = 0; k < _skewTupleSize(triple.third) && k < layout.used; ++k)
        assignValue(triple.third, k, static_cast<TSymbol>(window.symbols[(position + k) & 7]));
    return triple;
}

template <unsigned K>
SkewTriple7_<K> _skew7Triple(unsigned length, SkewExtendWindow_ const &window, uint64_t position) {
    SkewTriple7_<K> triple = _skew7ExtendedAt<SkewTriple7_<K>>(length % 7, window, position);
    triple.first = length;
    return triple;
}

// in yields the sequence (read from its start), ranks the ranks of the sampled suffixes in text order;
// the five pools are resized, written and their write passes ended. False, with nothing written, when
// the sequence cannot be read.
template <typename TText, typename TRanks, typename TPool0, typename TPool3, typename TPool5, typename TPool6,
          typename TSampled>
bool _skew7Extend(TText &in, TRanks &ranks, TPool0 &pool0, TPool3 &pool3, TPool5 &pool5, TPool6 &pool6,
                  TSampled &poolSampled) {
    unsigned const n = length(in);
    pool0.resize(n / 7);
    pool3.resize((n + 4) / 7);
    pool5.resize((n + 2) / 7);
    pool6.resize((n + 1) / 7);
    poolSampled.resize(ranks.size);
    if (!in.beginRead())
        return false;
    ranks.beginRead();
    pool0.beginWrite();
    pool3.beginWrite();
    pool5.beginWrite();
    pool6.beginWrite();
    poolSampled.beginWrite();

    SkewExtendWindow_ window;
    auto const load = [&](uint64_t position) {
        unsigned const at = position & 7;
        window.symbols[at] = window.ranks[at] = 0;
        if (position >= n)
            return;
        window.symbols[at] = *in;
        ++in;
        if (SkewCover_<7>::VALUE[(n - position) % 7]) {
            window.ranks[at] = ranks.front().second;
            ranks.pop();
        }
    };
    for (uint64_t position = 0; position < 7; ++position)
        load(position);
    for (uint64_t position = 0; position < n; ++position) {
        auto const length = static_cast<unsigned>(n - position);
        switch (length % 7) {
        case 0:
            pool0.push(_skew7Triple<6>(length, window, position));
            break;
        case 3:
            pool3.push(_skew7Triple<6>(length, window, position));
            break;
        case 5:
            pool5.push(_skew7Triple<4>(length, window, position));
            break;
        case 6:
            pool6.push(_skew7Triple<5>(length, window, position));
            break;
        default:
            poolSampled.push(_skew7Triple<6>(length, window, position));
        }
        load(position + 7);
    }

    poolSampled.endWrite();
    pool6.endWrite();
    pool5.endWrite();
    pool3.endWrite();
    pool0.endWrite();
    ranks.endRead();
    in.endRead();
    return true;
}

} // namespace kavel

#endif
