#ifndef JOIN_INDEX_DB_POSITIONS_H
#define JOIN_INDEX_DB_POSITIONS_H

// The positions a database index holds, valued for the counting sort into q-gram buckets.

#include "database/db_text.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_qgram_buckets.h>
#include <kavel/index/index_sa.h>
#include <kavel/index/index_symbol_keys.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

// The symbol type of a database text: Dna5 or char.
template <typename TText>
using DbSymbol_ = typename decltype(std::declval<TText &>().concat)::value_type;

// q: long enough that buckets stay small, short enough that the directory (base^q + 1 entries) fits.
template <typename TValue>
struct DbGramLength_ {
    static constexpr unsigned VALUE = 3;
};

template <>
struct DbGramLength_<kavel::Dna5> {
    static constexpr unsigned VALUE = 10;
};

// The offsets a suffix-array entry can name, 0 ... 255 in its 8 bits, in either index entry type.
constexpr std::uint64_t DB_INDEX_MAX_OFFSETS_ = kavel::SAValueMax_<kavel::Tag<kavel::SmallDb_>>::SECOND + 1;
static_assert(kavel::SAValueMax_<kavel::Tag<kavel::HugeDb_>>::SECOND + 1 == DB_INDEX_MAX_OFFSETS_,
              "both index entry types must name the same offsets");

// Which positions of an entry of length L the index holds: offsets 0 ... positions(L) - 1.
// Exact join: the entry's start, also for entries shorter than q and empty ones, so that identical
// entries of any length meet in one bucket. Index joins: every position the index can name, the last
// q - 1 of each entry included, so that a seed is found wherever it lies; an empty entry keeps its
// empty suffix, the first at the root, so that seeds within their budget of nothing find it there.
inline std::uint64_t _dbIndexPositions(std::uint64_t, kavel::Exact) {
    return 1;
}

// The index joins' positions when no seed matches fewer than `shortest` symbols: only those whose suffix
// is at least that long (and the empty suffix of an empty entry when shortest is 0). A database without an
// entry of q symbols keeps every position instead (the full suffix array, db_index.h).
struct IndexedSuffixes_ {
    std::uint64_t shortest = 0;
};

inline std::uint64_t _dbIndexPositions(std::uint64_t entryLength, IndexedSuffixes_ suffixes) {
    std::uint64_t const shortest = std::max<std::uint64_t>(suffixes.shortest, 1);
    if (entryLength < shortest)
        return entryLength == 0 && suffixes.shortest == 0 ? 1 : 0;
    return std::min(entryLength - shortest + 1, DB_INDEX_MAX_OFFSETS_);
}

// The index of every position the index can name, for whoever indexes without a seed plan.
struct Default_ {};

inline std::uint64_t _dbIndexPositions(std::uint64_t entryLength, kavel::Tag<Default_>) {
    return _dbIndexPositions(entryLength, IndexedSuffixes_{});
}

template <typename TText, typename TBuildSpec>
inline std::uint64_t _countDbPositions(TText const &text, TBuildSpec tag) {
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < length(text); ++i)
        total += _dbIndexPositions(text.limits[i + 1] - text.limits[i], tag);
    return total;
}

// The indexed positions as a source of the library's parallel q-gram sort
// (kavel/index/index_qgram_buckets.h): the positions of each entry that _dbIndexPositions names, in scan
// order (ascending entry, then offset), each valued by its first q symbols. A suffix shorter than q is valued
// as if padded with ordinal 0: it lands in the bucket whose suffixes it is a proper prefix of (or which all
// follow it), where the bucket sort, comparing from offset q on, puts it first as the shorter. With
// keySymbols > 0, a scan with keys hands each position's symbol key of the keySymbols symbols behind the q
// (as SymbolKeyReader_ reads it), rolled along the entry like the q-gram value, where reading them later
// would visit the text at random.
template <typename TText, typename TBuildSpec>
class DbPositions_ {
public:
    using TValue = DbSymbol_<TText>;

    DbPositions_(TText const &text, unsigned q, TBuildSpec tag, std::uint64_t keySymbols)
        : text_(text), q_(q), tag_(tag), keySymbols_(keySymbols),
          keyMask_((std::uint64_t(1) << (TKeyWidth::BITS * keySymbols)) - 1) {
        for (unsigned k = 0; k < q; ++k)
            buckets_ *= BASE;
        topFactor_ = buckets_ / BASE;
    }

    std::uint64_t entries() const { return length(text_); }

    // The directory has one entry more.
    std::uint64_t buckets() const { return buckets_; }

    template <typename TSAValue, typename TVisit>
    void scan(std::uint64_t firstEntry, std::uint64_t lastEntry, bool withKeys, TVisit &&visit) const {
        unsigned const q = q_; // in registers for the loops, as the batch's stores might alias the fields
        std::uint64_t const topFactor = topFactor_;
        std::uint64_t const keyMask = keyMask_;
        TBuildSpec const tag = tag_;
        std::uint64_t const keySymbols = withKeys ? keySymbols_ : 0;
        kavel::QGramBatch<TSAValue, std::remove_reference_t<TVisit>> batch(visit);
        TValue const *symbols = begin(text_.concat);
        for (std::uint64_t i = firstEntry; i < lastEntry; ++i) {
            std::uint64_t const entryLength = text_.limits[i + 1] - text_.limits[i];
            TValue const *entry = symbols + text_.limits[i];
            auto ordAt = [&](std::uint64_t k) -> std::uint64_t {
                return k < entryLength ? kavel::ordValue(entry[k]) : 0;
            };

            std::uint64_t value = 0;
            for (unsigned k = 0; k < q; ++k)
                value = value * BASE + ordAt(k);
            std::uint64_t key = 0;
            for (std::uint64_t k = q; k < q + keySymbols; ++k)
                key = key << TKeyWidth::BITS | kavel::_keyCode(entry, k, entryLength);
            std::uint64_t const positions = _dbIndexPositions(entryLength, tag);
            for (std::uint64_t j = 0; j < positions; ++j) {
                if (j > 0) { // roll: symbol j - 1 leaves the window, symbol j - 1 + q enters
                    value = (value - ordAt(j - 1) * topFactor) * BASE + ordAt(j - 1 + q);
                    if (keySymbols != 0)
                        key = (key << TKeyWidth::BITS & keyMask) |
                              kavel::_keyCode(entry, j - 1 + q + keySymbols, entryLength);
                }
                batch.add(TSAValue(static_cast<unsigned>(i), static_cast<unsigned char>(j)), value, key);
            }
        }
        batch.flush();
    }

private:
    using TKeyWidth = kavel::SymbolKeyWidth_<TValue>;
    static constexpr std::uint64_t BASE = kavel::ValueSize<TValue>::VALUE;

    TText const &text_;
    unsigned q_;
    TBuildSpec tag_;
    std::uint64_t keySymbols_;
    std::uint64_t keyMask_;
    std::uint64_t buckets_ = 1;   // base^q
    std::uint64_t topFactor_ = 0; // base^(q - 1), the weight of the window's first symbol
};

#endif
