#ifndef KAVEL_SKEW_SKEW_COMPARE_H
#define KAVEL_SKEW_SKEW_COMPARE_H

// Three-way comparators of the difference-cover construction's records: -1 (a before b), 0 (equal, so
// naming gives both the same name) or 1 (a after b, or simply not before). Sorts take a before b when
// the result is negative, merge heaps take a after b when it is positive.
//
// Suffixes are named by their length. Symbols and names are compared as unsigned numbers; a symbol or
// name beyond the end of an entry is never read: the comparators stop at the shorter suffix's length.
//
//   _skew7NCompMulti   sampled tuples of a string set: (entry, length) position; 7 symbols
//   _skew7NComp        sampled tuples of one sequence: 32-bit length; 7 names
//   _skew3NComp        sampled tuples of the modulus-3 level: 32-bit length; 3 names
//   _skew7ExtendComp   extended triples: position; 3 names, the first SHIFT further on; K symbols
//   _skew3ExtendComp   extended triples of the modulus-3 level: the same with SHIFT 1
//
// Only the first three ever answer 0, and only for two suffixes both at least 7 (3) long that agree on
// their first 7 (3) symbols: a suffix shorter than that always gets a name of its own. Extended triples
// that tie answer 1 both ways, which a sort treats as equivalent.

#include <algorithm>

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>

namespace kavel {

// The first n symbols of two tuples. The tuples come by value: they are fields of packed records and
// may lie unaligned.
template <typename TTuple>
inline int _skewComparePrefix(TTuple const a, TTuple const b, unsigned n) {
    for (unsigned k = 0; k < n; ++k) {
        unsigned const x = getValue(a, k);
        unsigned const y = getValue(b, k);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Packed Dna5 in one step: symbol 0 lies highest and the bits above the symbols are 0, so the top 3n
// symbol bits of the two words order their first n symbols.
template <unsigned SIZE>
inline int _skewComparePrefix(Tuple<Dna5, SIZE, BitPacked<>> const a, Tuple<Dna5, SIZE, BitPacked<>> const b,
                              unsigned n) {
    unsigned const shift = Tuple<Dna5, SIZE, BitPacked<>>::BITS_PER_VALUE * (SIZE - n);
    unsigned const x = static_cast<unsigned>(a.word) >> shift;
    unsigned const y = static_cast<unsigned>(b.word) >> shift;
    return x < y ? -1 : x > y;
}

// Pair of a string-set position (entry number, suffix length) and 7 symbols. Equal short suffixes of
// different entries come in descending entry order; a suffix shorter than 7 compared with itself is 1.
template <typename TValue, typename TResult>
struct _skew7NCompMulti {
    TResult operator()(TValue const &a, TValue const &b) const {
        unsigned const la = getSecond(a.first);
        unsigned const lb = getSecond(b.first);
        unsigned const n = std::min({7u, la, lb});
        if (int const c = _skewComparePrefix(a.second, b.second, n))
            return c;
        if (n == 7)
            return 0;
        if (la != lb)
            return la < lb ? -1 : 1;
        return getFirst(a.first) > getFirst(b.first) ? -1 : 1;
    }
};

// Pair of a 32-bit suffix length and N names, within one sequence: equal lengths mean the same suffix,
// so the shorter suffix first is the whole tie-break.
template <typename TValue, typename TResult, unsigned N>
struct _skewNComp_ {
    TResult operator()(TValue const &a, TValue const &b) const {
        unsigned const la = a.first;
        unsigned const lb = b.first;
        unsigned const n = std::min({N, la, lb});
        if (int const c = _skewComparePrefix(a.second, b.second, n))
            return c;
        if (n == N)
            return 0;
        return la >= lb ? 1 : -1;
    }
};

template <typename TValue, typename TResult>
struct _skew7NComp : _skewNComp_<TValue, TResult, 7> {};

template <typename TValue, typename TResult>
struct _skew3NComp : _skewNComp_<TValue, TResult, 3> {};

// Triple of a first field that is not read, the names tuple and the kept symbols: the first SHIFT
// symbols, then the first name (that of the suffix SHIFT positions further on). Never 0.
template <typename TValue, unsigned SHIFT, typename TResult>
struct _skew7ExtendComp {
    TResult operator()(TValue const &a, TValue const &b) const {
        if (int const c = _skewComparePrefix(a.third, b.third, SHIFT))
            return c;
        return a.second.values[0] < b.second.values[0] ? -1 : 1;
    }
};

template <typename TValue, typename TResult>
struct _skew3ExtendComp : _skew7ExtendComp<TValue, 1, TResult> {};

} // namespace kavel

#endif
