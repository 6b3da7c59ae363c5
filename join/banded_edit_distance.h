#pragma once
// Banded bit-parallel edit distance (Myers' bit vectors in Hyyroe's banded form) over whole entries:
// a window of 64 pattern rows slides down one row per text column until the pattern is used up,
// then stays in place for the remaining columns. Symbols are ordinals: 0-4 for Dna5, the unsigned
// byte for byte strings.

#include <cstdint>
#include <cstring>

namespace kavel {

constexpr std::uint64_t BAND_TOP_ = std::uint64_t(1) << 63;

// Match masks of the five Dna5 symbols. Bit 63 holds the pattern row added last, bit 62 the one
// before it; every mask shifts with every row added.
struct Dna5MaskTable_ {
    std::uint64_t mask[5] = {};

    void add(unsigned char symbol, std::uint64_t) {
        for (std::uint64_t &m : mask)
            m >>= 1;
        mask[symbol] |= BAND_TOP_;
    }
    std::uint64_t match(unsigned char symbol, std::uint64_t) const { return mask[symbol]; }
    // Moves the window one row past the last pattern row, where the horizontal phase reads it.
    void passEnd() {
        for (std::uint64_t &m : mask)
            m >>= 1;
    }
};

// Match masks of the 256 byte values. Shifting all of them per row would dominate the kernel, so
// each mask remembers the step at which it was last brought up to date and is shifted only when
// used: at step w its true value is mask >> (w - step). Steps are entry positions, which stay below
// 2^32 because a database holds fewer than 2^32 symbols.
struct ByteMaskTable_ {
    std::uint64_t mask[256];
    std::uint32_t step[256];

    ByteMaskTable_() {
        std::memset(mask, 0, sizeof mask);
        std::memset(step, 0, sizeof step);
    }

    void add(unsigned char symbol, std::uint64_t at) {
        std::uint32_t const delta = static_cast<std::uint32_t>(at) - step[symbol];
        mask[symbol] = (delta > 63 ? 0 : mask[symbol] >> delta) | BAND_TOP_;
        step[symbol] = static_cast<std::uint32_t>(at);
    }
    std::uint64_t match(unsigned char symbol, std::uint64_t at) const {
        std::uint32_t const delta = static_cast<std::uint32_t>(at) - step[symbol];
        return delta > 63 ? 0 : mask[symbol] >> delta;
    }
    void passEnd() {}
};

// Edit distance of text t (length n) and pattern p (length m) when it is at most k, otherwise a
// value greater than k (k + 1 when the diagonal phase gives up). Needs k >= 1 and |n - m| <= k.
// Scores are 64-bit, so no entry length a database can hold overflows them.
template <typename TMaskTable>
inline unsigned _bandedEditDistance(unsigned char const *t, std::uint64_t n, unsigned char const *p,
                                    std::uint64_t m, unsigned k) {
    TMaskTable masks;
    std::uint64_t const h = (k + m - n) / 2; // rows of the band above the main diagonal
    std::uint64_t const c = h < m ? h : m;   // pattern rows preloaded before the first column
    // Largest score of the tracked diagonal cell from which the end can still come within k.
    std::uint64_t const threshold = k + n + h - m;

    for (std::uint64_t x = 0; x < c; ++x)
        masks.add(p[x], x);
    std::uint64_t score = c;
    // VP / VN: positive / negative vertical deltas, bit i for window row i. The preloaded rows of
    // column 0 count 0, 1, ..., c; the rows above them lie outside the band.
    std::uint64_t vp = c > 62 ? ~std::uint64_t(0) : ~std::uint64_t(0) << (63 - c);
    std::uint64_t vn = 0;

    // Diagonal phase: one pattern row enters per column; the tracked cell is the one on bit 63.
    std::uint64_t const diagonalColumns = m - c;
    for (std::uint64_t x = 0; x < diagonalColumns; ++x) {
        masks.add(p[c + x], c + x);
        std::uint64_t const eq = masks.match(t[x], c + x);
        std::uint64_t const xv = eq | vn;
        std::uint64_t const d0 = (((xv & vp) + vp) ^ vp) | xv; // diagonal zero-deltas
        score += ~d0 >> 63;
        if (score > threshold)
            return k + 1;
        std::uint64_t const hp = vn | ~(vp | d0);
        std::uint64_t const hn = vp & d0;
        std::uint64_t const shifted = d0 >> 1;
        vn = shifted & hp;
        vp = hn | ~(shifted | hp);
    }

    // Horizontal phase: the window stays; the last pattern row sits on bit 62 and its cell moves
    // right by the horizontal delta of that row.
    masks.passEnd();
    for (std::uint64_t x = diagonalColumns; x < n; ++x) {
        std::uint64_t const eq = masks.match(t[x], m);
        std::uint64_t const xv = eq | vn;
        std::uint64_t const d0 = (((xv & vp) + vp) ^ vp) | xv;
        std::uint64_t hn = vp & d0;
        std::uint64_t hp = vn | ~(vp | d0);
        score += (hp >> 62) & 1;
        score -= (hn >> 62) & 1;
        hp = (hp << 1) | 1;
        hn <<= 1;
        vp = hn | ~(d0 | hp);
        vn = d0 & hp;
    }
    return score > k ? k + 1 : static_cast<unsigned>(score);
}

} // namespace kavel
