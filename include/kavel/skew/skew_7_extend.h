#ifndef KAVEL_SKEW_SKEW_7_EXTEND_H
#define KAVEL_SKEW_SKEW_7_EXTEND_H

// The extension of a modulus-7 construction, on one sequence or over a string set: once every sampled
// suffix (length mod 7 in {1, 2, 4}) has its rank, one pass over the text writes every suffix as an
// extended triple (skew_7_triple.h) into the pool of its residue. Symbols beyond a residue's used count
// and beyond the end of the suffix's entry are 0, as is every rank beyond that end.
//
// A sequence is a string set of one entry whose suffixes are named by their lengths (skew_7_suffixes.h),
// with the ranks of all sampled residues in one pool; a string set has a rank pool per sampled residue.

#include <cstdint>
#include <type_traits>
#include <utility>

#include <kavel/basic/packed_tuple.h>
#include <kavel/pipe/pipe_base.h>
#include <kavel/skew/skew_7_suffixes.h>
#include <kavel/skew/skew_7_triple.h>
#include <kavel/skew/skew_dc.h>
#include <kavel/skew/skew_residue_count.h>

namespace kavel {

// The symbols and ranks of positions p to p + 6, at index position & 7; rank 0 where not sampled.
struct SkewExtendWindow_ {
    unsigned symbols[8] = {};
    unsigned ranks[8] = {};
};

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

// The ranks of the sampled suffixes, each residue's in text order: from one pool that holds all of them
// or from a pool per sampled residue. The pools are begun in the order given and ended in reverse.
template <typename TRanks>
class SkewSampledRanks_ {
public:
    explicit SkewSampledRanks_(TRanks &all) : pools_{&all}, count_(1) {
        for (unsigned k = 1; k <= SkewDC_<7>::VALUE[0]; ++k)
            byResidue_[SkewDC_<7>::VALUE[k]] = &all;
    }

    SkewSampledRanks_(TRanks &ranks1, TRanks &ranks2, TRanks &ranks4)
        : pools_{&ranks1, &ranks2, &ranks4}, count_(3) {
        for (unsigned k = 1; k <= SkewDC_<7>::VALUE[0]; ++k)
            byResidue_[SkewDC_<7>::VALUE[k]] = pools_[k - 1];
    }

    void beginRead() {
        for (unsigned i = 0; i < count_; ++i)
            pools_[i]->beginRead();
    }
    void endRead() {
        for (unsigned i = count_; i-- > 0;)
            pools_[i]->endRead();
    }

    // The rank of the next suffix of a sampled residue.
    unsigned next(unsigned residue) {
        TRanks &pool = *byResidue_[residue];
        unsigned const rank = pool.front().second;
        pool.pop();
        return rank;
    }

private:
    TRanks *byResidue_[7] = {};
    TRanks *pools_[3] = {};
    unsigned count_;
};

// text yields the symbols of the entries that suffixes describes, from the first; the five pools
// (sorters of residues 0, 3, 5, 6, then the sampled mapper) are resized, written and their write passes
// ended. False, with nothing written, when the text cannot be read.
template <typename TText, typename TSuffixes, typename TRanks, typename TPool0, typename TPool3,
          typename TPool5, typename TPool6, typename TSampled>
bool _skew7ExtendEntries(TText &text, TSuffixes const &suffixes, SkewSampledRanks_<TRanks> ranks,
                         Bundle5<TPool0, TPool3, TPool5, TPool6, TSampled> pools) {
    SkewResidueCounts_ const counts = suffixes.residueCounts();
    pools.in1.resize(counts.ofResidue[0]);
    pools.in2.resize(counts.ofResidue[3]);
    pools.in3.resize(counts.ofResidue[5]);
    pools.in4.resize(counts.ofResidue[6]);
    pools.in5.resize(counts.sampled());
    if (!text.beginRead())
        return false;
    ranks.beginRead();
    pools.in1.beginWrite();
    pools.in2.beginWrite();
    pools.in3.beginWrite();
    pools.in4.beginWrite();
    pools.in5.beginWrite();

    std::uint64_t const entries = suffixes.entries();
    for (std::uint64_t entry = 0; entry < entries; ++entry) {
        unsigned const entryLength = suffixes.lengthOf(entry);
        SkewExtendWindow_ window;
        auto const load = [&](std::uint64_t offset) {
            unsigned const at = offset & 7;
            window.symbols[at] = window.ranks[at] = 0;
            if (offset >= entryLength)
                return;
            window.symbols[at] = _skewSymbolValue(*text);
            ++text;
            unsigned const residue = static_cast<unsigned>(entryLength - offset) % 7;
            if (SkewCover_<7>::VALUE[residue])
                window.ranks[at] = ranks.next(residue);
        };
        for (std::uint64_t offset = 0; offset < 7; ++offset)
            load(offset);
        for (std::uint64_t offset = 0; offset < entryLength; ++offset) {
            unsigned const residue = static_cast<unsigned>(entryLength - offset) % 7;
            auto const push = [&](auto &pool, auto) {
                using TTriple = typename std::decay_t<decltype(pool)>::value_type;
                TTriple triple = _skew7ExtendedAt<TTriple>(residue, window, offset);
                triple.first = suffixes.name(entry, offset);
                pool.push(triple);
            };
            _skew7WithPoolOf(residue, pools, push);
            load(offset + 7);
        }
    }

    pools.in5.endWrite();
    pools.in4.endWrite();
    pools.in3.endWrite();
    pools.in2.endWrite();
    pools.in1.endWrite();
    ranks.endRead();
    text.endRead();
    return true;
}

// One sequence: in yields its names, ranks the ranks of its sampled suffixes in text order.
template <typename TText, typename TRanks, typename TPool0, typename TPool3, typename TPool5, typename TPool6,
          typename TSampled>
bool _skew7Extend(TText &in, TRanks &ranks, TPool0 &pool0, TPool3 &pool3, TPool5 &pool5, TPool6 &pool6,
                  TSampled &poolSampled) {
    return _skew7ExtendEntries(
        in, SkewSequenceSuffixes_{static_cast<unsigned>(length(in))}, SkewSampledRanks_<TRanks>(ranks),
        Bundle5<TPool0, TPool3, TPool5, TPool6, TSampled>{pool0, pool3, pool5, pool6, poolSampled});
}

// A string set: text yields the symbols of its entries, which limits bounds; ranks1, ranks2 and ranks4
// give the ranks of each sampled residue in text order.
template <typename TText, typename TLimits, typename TRanks, typename TPool0, typename TPool3,
          typename TPool5, typename TPool6, typename TSampled>
void _skew7ExtendMulti(TText &text, TLimits const &limits, TRanks &ranks1, TRanks &ranks2, TRanks &ranks4,
                       TPool0 &pool0, TPool3 &pool3, TPool5 &pool5, TPool6 &pool6, TSampled &poolSampled) {
    _skew7ExtendEntries(
        text, SkewSetSuffixes_<SkewNameOf_<TPool0>, TLimits>{limits},
        SkewSampledRanks_<TRanks>(ranks1, ranks2, ranks4),
        Bundle5<TPool0, TPool3, TPool5, TPool6, TSampled>{pool0, pool3, pool5, pool6, poolSampled});
}

} // namespace kavel

#endif
