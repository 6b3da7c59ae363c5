#ifndef KAVEL_SKEW_SKEW_DC_H
#define KAVEL_SKEW_SKEW_DC_H

// The difference cover {1, 2, 4} modulo 7. A suffix is named by its length (symbols to the end of its
// entry), its residue is that length modulo 7; the suffixes of residues 1, 2 and 4 are sampled and named,
// the others are ordered through the names of sampled suffixes a few positions further. Counting from
// the end keeps every such shift inside the suffix's own entry, so entries need no separators.
//
// The modulus-3 level (cover {1, 2}) needs only its cover: its few shifts are written out where they are
// used.

namespace kavel {

template <unsigned MODULUS>
struct SkewDC_;

// The number of sampled residues, then the residues in ascending order.
template <>
struct SkewDC_<7> {
    static constexpr unsigned VALUE[4] = {3, 1, 2, 4};
};

template <>
struct SkewDC_<3> {
    static constexpr unsigned VALUE[3] = {2, 1, 2};
};

// Cover membership by residue: 1 for a sampled residue.
template <unsigned MODULUS>
struct SkewCover_;

template <>
struct SkewCover_<7> {
    static constexpr unsigned char VALUE[7] = {0, 1, 1, 0, 1, 0, 0};
};

template <>
struct SkewCover_<3> {
    static constexpr unsigned char VALUE[3] = {0, 1, 1};
};

// The suffix lengths 1..entryLength of a residue: floor((L + MODULUS - r) / MODULUS) for r != 0.
template <unsigned MODULUS>
constexpr unsigned _skewLengthsOfResidue(unsigned entryLength, unsigned residue) {
    return residue == 0 ? entryLength / MODULUS : (entryLength + MODULUS - residue) / MODULUS;
}

// The sampled suffix lengths 1..entryLength: those of the cover's residues.
template <unsigned MODULUS>
constexpr unsigned _skewSampledLengths(unsigned entryLength) {
    unsigned count = 0;
    for (unsigned k = 1; k <= SkewDC_<MODULUS>::VALUE[0]; ++k)
        count += _skewLengthsOfResidue<MODULUS>(entryLength, SkewDC_<MODULUS>::VALUE[k]);
    return count;
}

// [i][j]: the smallest shift l with residues i - l and j - l both sampled, so two suffixes of residues i
// and j are ordered by their first l symbols and then by the names of their suffixes l further on. The
// diagonal is 0 in every row.
template <unsigned MODULUS>
struct SkewShift_;

template <>
struct SkewShift_<7> {
    // clang-format off
    static constexpr unsigned VALUE[7][7] = {
        {0, 6, 5, 6, 3, 3, 5},
        {6, 0, 0, 6, 0, 4, 4},
        {5, 0, 0, 1, 0, 1, 5},
        {6, 6, 1, 0, 2, 1, 2},
        {3, 0, 0, 2, 0, 3, 2},
        {3, 4, 1, 1, 3, 0, 4},
        {5, 4, 5, 2, 2, 4, 0},
    };
    // clang-format on
};

// [i][l]: where a record of residue i keeps the name of its suffix l further on. Such a record holds
// three names, at the shifts l whose residue i - l is sampled, in ascending order of l:
//   residue 0: 3, 5, 6   1: 0, 4, 6   2: 0, 1, 5   3: 1, 2, 6   4: 0, 2, 3   5: 1, 3, 4   6: 2, 4, 5.
// A shift that is not listed gets the index of the largest listed shift below it (0 when none is).
template <unsigned MODULUS>
struct SkewNIndex_;

template <>
struct SkewNIndex_<7> {
    // clang-format off
    static constexpr unsigned VALUE[7][7] = {
        {0, 0, 0, 0, 0, 1, 2},
        {0, 0, 0, 0, 1, 1, 2},
        {0, 1, 1, 1, 1, 2, 2},
        {0, 0, 1, 1, 1, 1, 2},
        {0, 0, 1, 2, 2, 2, 2},
        {0, 0, 0, 1, 2, 2, 2},
        {0, 0, 0, 0, 1, 2, 2},
    };
    // clang-format on
};

} // namespace kavel

#endif
