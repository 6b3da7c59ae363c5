#ifndef JOIN_VERIFY_BANDED_EDIT_DISTANCE_H
#define JOIN_VERIFY_BANDED_EDIT_DISTANCE_H

// Banded bit-parallel edit distance (Myers' bit vectors in Hyyroe's banded form) over whole entries:
// a window of 64 pattern rows slides down one row per text column until the pattern is used up,
// then stays in place for the remaining columns; a pattern of at most 64 symbols fits one word whole and
// needs no band. Symbols are ordinals: 0-4 for Dna5, the unsigned byte for byte strings.

#include <kavel/basic/alphabet_dna5.h>

#include <cstdint>
#include <limits>

// Pattern rows of the band: the bits of a word.
constexpr unsigned BAND_ROWS_ = std::numeric_limits<std::uint64_t>::digits;
constexpr std::uint64_t BAND_TOP_ = std::uint64_t(1) << (BAND_ROWS_ - 1);

// The match masks of one thread's kernel calls over an alphabet of SIZE symbols (5 for Dna5, 256 for
// bytes), owned by whoever runs the calls on that thread and reused by every call: clearing SIZE masks
// per pair would cost as much as verifying a short pair.
// Band: bit 63 of a mask holds the pattern row added last, bit 62 the one before it, and so on. Shifting
// every mask for every row added would dominate the kernel, so each mask remembers the step at which it
// was last brought up to date and is shifted only when used: at step w its value is mask >> (w - step),
// and nothing once w - step exceeds 63. Each call numbers its steps from the table's clock onwards,
// leaving a gap of BAND_ROWS_: whatever an earlier call left behind is then more than 63 steps old and
// reads as empty.
// Whole pattern (at most BAND_ROWS_ symbols): one mask a symbol, bit i for pattern row i, all 0 between
// calls.
template <unsigned SIZE>
struct MaskTable_ {
    static constexpr unsigned SYMBOLS = SIZE;

    std::uint64_t bandMask[SIZE] = {};
    std::uint64_t bandStep[SIZE] = {};
    std::uint64_t clock = 0;
    std::uint64_t wholeMask[SIZE] = {};
};

using Dna5MaskTable_ = MaskTable_<kavel::ValueSize<kavel::Dna5>::VALUE>;
using ByteMaskTable_ = MaskTable_<kavel::ValueSize<char>::VALUE>;

// One call's view of the band masks of a table.
template <unsigned SIZE>
class BandMasks_ {
public:
    BandMasks_(MaskTable_<SIZE> &table, std::uint64_t patternLength) : table_(table), base_(table.clock) {
        // Steps base .. base + patternLength are this call's (rows added, then the horizontal phase), and
        // the gap follows them.
        table.clock = base_ + (patternLength + 1) + BAND_ROWS_;
    }

    // Adds pattern row `at`: every mask moves down one row, and the symbol's gets the top bit.
    void add(unsigned char symbol, std::uint64_t at) {
        std::uint64_t const now = base_ + at;
        table_.bandMask[symbol] = _current(symbol, now) | BAND_TOP_;
        table_.bandStep[symbol] = now;
    }
    std::uint64_t match(unsigned char symbol, std::uint64_t at) const { return _current(symbol, base_ + at); }

private:
    // Branch-free, since whether a mask is stale is not predictable.
    std::uint64_t _current(unsigned char symbol, std::uint64_t now) const {
        std::uint64_t const delta = now - table_.bandStep[symbol];
        std::uint64_t const live = std::uint64_t(0) - std::uint64_t(delta < BAND_ROWS_);
        return (table_.bandMask[symbol] >> (delta & (BAND_ROWS_ - 1))) & live;
    }

    MaskTable_<SIZE> &table_;
    std::uint64_t const base_;
};

// Edit distance of text t (length n) and a pattern p of at most BAND_ROWS_ symbols (length m >= 1) when it
// is at most k, otherwise k + 1: Myers' bit vectors over the whole pattern, one word, with the masks set
// for the pattern's symbols and cleared again after. Short entries are most of a byte database, and this
// reads each mask without the band's step arithmetic (bench/README.md).
template <unsigned SIZE>
inline unsigned _shortEditDistance(MaskTable_<SIZE> &table, unsigned char const *t, std::uint64_t n,
                                   unsigned char const *p, std::uint64_t m, unsigned k) {
    std::uint64_t *const peq = table.wholeMask;
    for (std::uint64_t i = 0; i < m; ++i)
        peq[p[i]] |= std::uint64_t(1) << i;
    std::uint64_t const last = std::uint64_t(1) << (m - 1);
    std::uint64_t vp = ~std::uint64_t(0);
    std::uint64_t vn = 0;
    std::uint64_t score = m;
    std::uint64_t x = 0;
    for (; x < n; ++x) {
        std::uint64_t const eq = peq[t[x]];
        std::uint64_t const xv = eq | vn;
        std::uint64_t const d0 = (((eq & vp) + vp) ^ vp) | eq;
        std::uint64_t hp = vn | ~(d0 | vp);
        std::uint64_t hn = vp & d0;
        score += (hp & last) != 0;
        score -= (hn & last) != 0;
        // The remaining columns lower the last row by one each at most.
        if (score > k + (n - 1 - x))
            break;
        hp = (hp << 1) | 1; // row 0 grows by one a column
        hn <<= 1;
        vp = hn | ~(xv | hp);
        vn = hp & xv;
    }
    for (std::uint64_t i = 0; i < m; ++i)
        peq[p[i]] = 0;
    return x < n || score > k ? k + 1 : static_cast<unsigned>(score);
}

// The band of _bandedEditDistance below, for a pattern of more than BAND_ROWS_ symbols, with the masks
// of `table`.
template <unsigned SIZE>
inline unsigned _bandEditDistance(MaskTable_<SIZE> &table, unsigned char const *t, std::uint64_t n,
                                  unsigned char const *p, std::uint64_t m, unsigned k) {
    BandMasks_<SIZE> masks(table, m);
    std::uint64_t const h = (k + m - n) / 2; // rows of the band above the main diagonal
    std::uint64_t const c = h < m ? h : m;   // pattern rows preloaded before the first column
    // Largest score of the tracked diagonal cell from which the end can still come within k.
    std::uint64_t const threshold = k + n + h - m;

    for (std::uint64_t x = 0; x < c; ++x)
        masks.add(p[x], x);
    std::uint64_t score = c;
    // VP / VN: positive / negative vertical deltas, bit i for window row i. The preloaded rows of
    // column 0 count 0, 1, ..., c; the rows above them lie outside the band.
    std::uint64_t vp = c > BAND_ROWS_ - 2 ? ~std::uint64_t(0) : ~std::uint64_t(0) << (BAND_ROWS_ - 1 - c);
    std::uint64_t vn = 0;

    // Diagonal phase: one pattern row enters per column; the tracked cell is the one on bit 63.
    std::uint64_t const diagonalColumns = m - c;
    for (std::uint64_t x = 0; x < diagonalColumns; ++x) {
        masks.add(p[c + x], c + x);
        std::uint64_t const eq = masks.match(t[x], c + x);
        std::uint64_t const xv = eq | vn;
        std::uint64_t const d0 = (((xv & vp) + vp) ^ vp) | xv; // diagonal zero-deltas
        score += ~d0 >> (BAND_ROWS_ - 1);
        if (score > threshold)
            return k + 1;
        std::uint64_t const hp = vn | ~(vp | d0);
        std::uint64_t const hn = vp & d0;
        std::uint64_t const shifted = d0 >> 1;
        vn = shifted & hp;
        vp = hn | ~(shifted | hp);
    }

    // Horizontal phase: the window stays one row below the last pattern row (read at step m), so
    // that row sits on bit 62; its cell moves right by the horizontal delta of that row.
    for (std::uint64_t x = diagonalColumns; x < n; ++x) {
        std::uint64_t const eq = masks.match(t[x], m);
        std::uint64_t const xv = eq | vn;
        std::uint64_t const d0 = (((xv & vp) + vp) ^ vp) | xv;
        std::uint64_t hn = vp & d0;
        std::uint64_t hp = vn | ~(vp | d0);
        score += (hp >> (BAND_ROWS_ - 2)) & 1;
        score -= (hn >> (BAND_ROWS_ - 2)) & 1;
        hp = (hp << 1) | 1;
        hn <<= 1;
        vp = hn | ~(d0 | hp);
        vn = d0 & hp;
    }
    return score > k ? k + 1 : static_cast<unsigned>(score);
}

// Alphabets of at most this many symbols (Dna5) keep the band's masks in each call's own table, on its
// stack: clearing it costs less than one column of a pattern long enough for the band, and the band runs
// faster with masks there than in the table the thread holds (bench/README.md). A short pattern's few
// columns keep the thread's table, which needs no clearing.
constexpr unsigned CALL_OWN_MASKS_SYMBOLS_ = 8;

// Edit distance of text t (length n) and pattern p (length m) when it is at most k, otherwise a
// value greater than k (k + 1 when the diagonal phase gives up). Needs k >= 1 and |n - m| <= k, and the
// calling thread's table. Scores are 64-bit, so no entry length a database can hold overflows them.
template <unsigned SIZE>
inline unsigned _bandedEditDistance(MaskTable_<SIZE> &table, unsigned char const *t, std::uint64_t n,
                                    unsigned char const *p, std::uint64_t m, unsigned k) {
    if (m >= 1 && m <= BAND_ROWS_)
        return _shortEditDistance(table, t, n, p, m, k);
    if constexpr (SIZE <= CALL_OWN_MASKS_SYMBOLS_) {
        MaskTable_<SIZE> own;
        return _bandEditDistance(own, t, n, p, m, k);
    } else {
        return _bandEditDistance(table, t, n, p, m, k);
    }
}

#endif
