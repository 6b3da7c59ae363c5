#ifndef KAVEL_SKEW_SKEW_MAP_H
#define KAVEL_SKEW_SKEW_MAP_H

// Map functors of the single-sequence levels' mapper pools: the slot at which a record is read back,
// computed from its suffix length L (or its rank) in unsigned 32-bit arithmetic. n is the number of
// sampled suffixes of the level.
//
//   _skew7NMapSliced    sampled lengths mod 7 in {1, 2, 4}: residue 4, then 2, then 1, each slice from
//                       the longest suffix to the shortest (the reduced string of the modulus-7 level)
//   _skew7NMapLinear    the same lengths in text order, the longest in slot 0
//   _skew3NMapSliced    lengths mod 3 in {1, 2}: residue 2, then 1, each from the longest
//   _skew3NMapLinear    the same lengths in text order
//   _skew7NMapExtended, _skew3NMapExtended
//                       extended triples by their first name, the suffix's own rank: suffix order
//
// Within a slice the next slot holds the suffix of the same residue one modulus further on, so the
// suffixes of the reduced string continue the sampled suffixes they start with.
//
//   _skewSlotLength     the inverse of the sliced maps: slot back to suffix length

#include <kavel/skew/skew_dc.h>

namespace kavel {

template <typename TValue, typename TResult>
struct _skew7NMapSliced {
    TResult off[5] = {}; // by L mod 7: the slot of the residue's shortest sampled length, 0 for unused

    _skew7NMapSliced() = default;
    explicit _skew7NMapSliced(TResult n) : off{0, n - 1, 2 * n / 3 - 1, 0, n / 3 - 1} {}

    TResult operator()(TValue const &value) const {
        TResult const length = value.first;
        return off[length % 7] - length / 7;
    }
};

// For L = 7q + r: B - 3q - r, B being n + 1 for residue 4 and n for residues 1 and 2.
template <typename TValue, typename TResult>
struct _skew7NMapLinear {
    TResult base4 = 0;
    TResult base12 = 0;

    _skew7NMapLinear() = default;
    explicit _skew7NMapLinear(TResult n) : base4(n + 1), base12(n) {}

    TResult operator()(TValue const &value) const {
        TResult const length = value.first;
        return (length % 7 == 4 ? base4 : base12) + 4 * (length / 7) - length;
    }
};

template <typename TValue, typename TResult>
struct _skew3NMapSliced {
    TResult last1 = 0; // the slot of length 1: F - 1
    TResult last2 = 0; // the slot of length 2: floor(F / 2) - 1

    _skew3NMapSliced() = default;
    explicit _skew3NMapSliced(TResult f) : last1(f - 1), last2(f / 2 - 1) {}

    TResult operator()(TValue const &value) const {
        TResult const length = value.first;
        return (length % 3 == 1 ? last1 : last2) - length / 3;
    }
};

template <typename TValue, typename TResult>
struct _skew3NMapLinear {
    TResult f = 0;

    _skew3NMapLinear() = default;
    explicit _skew3NMapLinear(TResult f_) : f(f_) {}

    TResult operator()(TValue const &value) const {
        TResult const length = value.first;
        return f + length / 3 - length;
    }
};

// Slot s of the reduced string of a sequence of total names back to the length of the sampled suffix it
// stands for. The slices are the cover's residues, largest first (as SkewDC_ lists them, backwards); slice
// k holds count[k] lengths, from longest[k] down in steps of MODULUS.
template <unsigned MODULUS>
struct _skewSlotLength {
    static constexpr unsigned SLICES = SkewDC_<MODULUS>::VALUE[0];

    unsigned count[SLICES] = {};
    unsigned longest[SLICES] = {};

    explicit _skewSlotLength(unsigned total) {
        for (unsigned k = 0; k < SLICES; ++k) {
            unsigned const residue = SkewDC_<MODULUS>::VALUE[SLICES - k];
            count[k] = _skewLengthsOfResidue<MODULUS>(total, residue);
            longest[k] = total - (total + MODULUS - residue) % MODULUS;
        }
    }

    unsigned operator()(unsigned s) const {
        unsigned k = 0;
        for (; k + 1 < SLICES && s >= count[k]; ++k)
            s -= count[k];
        return longest[k] - MODULUS * s;
    }
};

template <typename TValue, typename TResult>
struct _skewNMapRank_ {
    TResult operator()(TValue const &value) const { return value.second.values[0]; }
};

template <typename TValue, typename TResult>
struct _skew7NMapExtended : _skewNMapRank_<TValue, TResult> {};

template <typename TValue, typename TResult>
struct _skew3NMapExtended : _skewNMapRank_<TValue, TResult> {};

} // namespace kavel

#endif
