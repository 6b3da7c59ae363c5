#ifndef KAVEL_SKEW_SKEW_3_EXTEND_H
#define KAVEL_SKEW_SKEW_3_EXTEND_H

// The extension of the modulus-3 level: once every sampled suffix (length mod 3 in {1, 2}) has its rank,
// one more pass over the text writes every suffix as an extension triple (L; two ranks; two symbols) with
// sym(L) the first symbol of the suffix of length L, and sym and rank 0 at lengths below 1:
//
//   residue 0   (L; rank(L - 1), rank(L - 2); sym(L), sym(L - 1))   into the sorter (suffix order)
//   residue 2   (L; rank(L),     rank(L - 1); sym(L), sym(L - 1))   into the mapper (rank order)
//   residue 1   (L; rank(L),     rank(L - 2); sym(L), sym(L - 1))   into the mapper
//
// The text comes from the longest suffix on and the ranks in text order, each read once; a residue-1
// triple waits for the rank and symbol of the next block, so at most one triple is pending.

#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>
#include <kavel/pipe/pipe_base.h>

namespace kavel {

using SkewTriple3_ = Triple<unsigned, Tuple<unsigned, 2>, Tuple<unsigned, 2>, Pack>;

inline SkewTriple3_ _skew3Triple(unsigned length, unsigned rank1, unsigned rank2, unsigned sym1,
                                 unsigned sym2) {
    return SkewTriple3_(length, {{rank1, rank2}}, {{sym1, sym2}});
}

template <typename TText, typename TRanks, typename TSorter, typename TMapper>
bool _skew3Extend(TText &text, TRanks &ranks, TSorter &sorter, TMapper &mapper) {
    unsigned const n = length(text);
    sorter.resize(n / 3);
    mapper.resize(ranks.size);
    if (!text.beginRead())
        return false;
    ranks.beginRead();
    if (!sorter.beginWrite() || !mapper.beginWrite())
        return false;
    auto const sym = [&text] {
        unsigned const s = *text;
        ++text;
        return s;
    };
    auto const rank = [&ranks] {
        unsigned const r = ranks.front().second;
        ranks.pop();
        return r;
    };

    // The residue-1 triple of length L0 + 1 that waits for rank(L0 - 1) and sym(L0).
    bool pending = false;
    unsigned pendingRank = 0;
    unsigned pendingSym = 0;
    unsigned l0 = n - n % 3;
    if (n % 3 == 2) {
        unsigned const rankN = rank();
        unsigned const symN = sym();
        pendingRank = rank();
        pendingSym = sym();
        mapper.push(_skew3Triple(n, rankN, pendingRank, symN, pendingSym));
        pending = true;
    } else if (n % 3 == 1) {
        pendingRank = rank();
        pendingSym = sym();
        pending = true;
    }
    for (; !ranks.eof(); l0 -= 3) {
        unsigned const sym0 = sym();
        unsigned const sym1 = sym();
        unsigned const rank1 = rank();
        unsigned const sym2 = sym();
        if (pending)
            mapper.push(_skew3Triple(l0 + 1, pendingRank, rank1, pendingSym, sym0));
        unsigned const rank2 = rank();
        mapper.push(_skew3Triple(l0 - 1, rank1, rank2, sym1, sym2));
        sorter.push(_skew3Triple(l0, rank1, rank2, sym0, sym1));
        pending = true;
        pendingRank = rank2;
        pendingSym = sym2;
    }
    if (pending)
        mapper.push(_skew3Triple(1, pendingRank, 0, pendingSym, 0));

    mapper.endWrite();
    sorter.endWrite();
    ranks.endRead();
    text.endRead();
    return true;
}

} // namespace kavel

#endif
