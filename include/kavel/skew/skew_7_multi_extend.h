#ifndef KAVEL_SKEW_SKEW_7_MULTI_EXTEND_H
#define KAVEL_SKEW_SKEW_7_MULTI_EXTEND_H

// The extension over a string set: once every sampled suffix has its rank, one pass over the text writes
// every suffix as an extended triple ((entry, offset); three ranks; K symbols) into the pool of its
// residue, as the single-sequence extension does, entry by entry: a suffix's shifts, symbols and ranks
// stay inside its entry, 0 beyond its end. The rank pools of residues 1, 2 and 4 give the ranks of their
// suffixes in text order.

#include <cstdint>
#include <type_traits>

#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>
#include <kavel/pipe/pipe_base.h>
#include <kavel/skew/skew_7_extend.h>
#include <kavel/skew/skew_7_multi_sample.h>
#include <kavel/skew/skew_dc.h>

namespace kavel {

// Symbols packed as the text's windows are: 3 bits each for Dna5, bytes otherwise.
template <typename TPos, typename TSymbol, unsigned K>
using SkewTripleMulti_ = Triple<TPos, Tuple<unsigned, 3>, Tuple<TSymbol, K, SkewSymbolPack_<TSymbol>>, Pack>;

// The pool sizes are the numbers of suffix lengths of each residue; the sampled mapper takes residues
// 1, 2 and 4. The five pools are written and ended (mapper first), the rank pools read once.
template <typename TText, typename TLimits, typename TRanks, typename TPool0, typename TPool3,
          typename TPool5, typename TPool6, typename TSampled>
void _skew7ExtendMulti(TText &text, TLimits const &limits, TRanks &ranks1, TRanks &ranks2, TRanks &ranks4,
                       TPool0 &pool0, TPool3 &pool3, TPool5 &pool5, TPool6 &pool6, TSampled &poolSampled) {
    using TPos = std::decay_t<decltype(std::declval<typename TPool0::value_type>().first)>;
    std::uint64_t const entries = empty(limits) ? 0 : length(limits) - 1;
    std::uint64_t sizes[7] = {};
    for (std::uint64_t e = 0; e < entries; ++e) {
        auto const entryLength = static_cast<unsigned>(limits[e + 1] - limits[e]);
        sizes[0] += entryLength / 7;
        for (unsigned r = 1; r < 7; ++r)
            sizes[r] += _skew7LengthsOfResidue(entryLength, r);
    }
    pool0.resize(sizes[0]);
    pool3.resize(sizes[3]);
    pool5.resize(sizes[5]);
    pool6.resize(sizes[6]);
    poolSampled.resize(sizes[1] + sizes[2] + sizes[4]);

    text.beginRead();
    ranks1.beginRead();
    ranks2.beginRead();
    ranks4.beginRead();
    pool0.beginWrite();
    pool3.beginWrite();
    pool5.beginWrite();
    pool6.beginWrite();
    poolSampled.beginWrite();

    TRanks *const ranks[7] = {nullptr, &ranks1, &ranks2, nullptr, &ranks4, nullptr, nullptr};
    for (std::uint64_t e = 0; e < entries; ++e) {
        auto const entryLength = static_cast<unsigned>(limits[e + 1] - limits[e]);
        SkewExtendWindow_ window;
        auto const load = [&](unsigned offset) {
            unsigned const at = offset & 7;
            window.symbols[at] = window.ranks[at] = 0;
            if (offset >= entryLength)
                return;
            window.symbols[at] = ordValue(*text);
            ++text;
            if (TRanks *const pool = ranks[(entryLength - offset) % 7]) {
                window.ranks[at] = pool->front().second;
                pool->pop();
            }
        };
        for (unsigned offset = 0; offset < 7; ++offset)
            load(offset);
        for (unsigned offset = 0; offset < entryLength; ++offset) {
            unsigned const residue = (entryLength - offset) % 7;
            auto const triple = [&](auto &pool) {
                auto extended = _skew7ExtendedAt<typename std::decay_t<decltype(pool)>::value_type>(
                    residue, window, offset);
                extended.first = TPos(static_cast<unsigned>(e), static_cast<unsigned char>(offset));
                pool.push(extended);
            };
            switch (residue) {
            case 0:
                triple(pool0);
                break;
            case 3:
                triple(pool3);
                break;
            case 5:
                triple(pool5);
                break;
            case 6:
                triple(pool6);
                break;
            default:
                triple(poolSampled);
            }
            load(offset + 7);
        }
    }

    poolSampled.endWrite();
    pool6.endWrite();
    pool5.endWrite();
    pool3.endWrite();
    pool0.endWrite();
    ranks4.endRead();
    ranks2.endRead();
    ranks1.endRead();
    text.endRead();
}

} // namespace kavel

#endif
