#ifndef JOIN_SEARCH_EXACT_JOIN_H
#define JOIN_SEARCH_EXACT_JOIN_H

// The exact join (no errors allowed): the database index built for it holds the start of every entry,
// bucketed by the first q symbols and sorted behind them, so identical entries stand next to each other
// in one bucket. Each bucket is cut into runs of identical entries and every pair of a run is written.

#include "database/db.h"
#include "index/db_buckets.h"
#include "index/db_index.h"
#include "output/writer.h"
#include "platform/share_out.h"
#include "search/db_finder.h"

#include <kavel/basic/basic_tag.h>

#include <cstdint>

template <typename TText, typename TIndex, typename TWriter>
struct DbFinder<TText, TIndex, void, TWriter, kavel::Exact> {
    Db<TText, void> *text;
    DbIndex<TIndex, void> dbIndex; // its bucket directory is kept: the join walks it
    TWriter *writer;

    DbFinder(Db<TText, void> &db, TWriter &runWriter) : text(&db), writer(&runWriter) {}
};

template <typename TText, typename TIndex, typename TWriter>
inline void _indexDatabase(DbFinder<TText, TIndex, void, TWriter, kavel::Exact> &finder, Db<TText, void> &db,
                           std::uint32_t) {
    build(finder.dbIndex, db, kavel::Exact());
}

// No seeds to plan.
template <typename TText, typename TIndex, typename TWriter>
inline void _prepareJoin(DbFinder<TText, TIndex, void, TWriter, kavel::Exact> &, Db<TText, void> &) {}

// The exact join verifies nothing, so it has no filter counters to print.
template <typename TText, typename TIndex, typename TWriter>
inline void _printFilterCounters(DbFinder<TText, TIndex, void, TWriter, kavel::Exact> const &) {}

// Writes every pair of the run in slots [first, last).
template <typename TSAValue, typename TWriter>
inline void _writeRun(TSAValue const *sa, std::uint32_t first, std::uint32_t last, TWriter &writer) {
    for (std::uint32_t l = first; l + 1 < last; ++l)
        for (std::uint32_t m = l + 1; m < last; ++m)
            _write(writer, kavel::getFirst(sa[l]), kavel::getFirst(sa[m]));
}

template <typename TText, typename TIndex, typename TWriter>
inline void execute(DbFinder<TText, TIndex, void, TWriter, kavel::Exact> &finder) {
    Db<TText, void> const &db = *finder.text;
    auto const *sa = begin(kavel::indexSA(finder.dbIndex.index));
    unsigned long const *dir = begin(finder.dbIndex.dir);
    std::uint64_t const q = finder.dbIndex.gramLength;
    kavel::String<std::uint32_t> const buckets = _bucketsOfTwoOrMore(finder.dbIndex.dir);
    std::uint32_t const *b = begin(buckets);
    shareOut(
        static_cast<std::int64_t>(length(buckets)),
        [&finder] {
            return ThreadWriter_<TWriter>{*finder.writer, {}};
        },
        [&db, sa, dir, b, q](ThreadWriter_<TWriter> &out, std::int64_t j) {
            std::uint32_t const lo = static_cast<std::uint32_t>(dir[b[j] - 1]);
            std::uint32_t const hi = static_cast<std::uint32_t>(dir[b[j]]);
            // A run is compared with its first entry only. Entries in one bucket share their first q
            // symbols (or, shorter than q, all of theirs, padded with ordinal 0).
            std::uint32_t run = lo;
            for (std::uint32_t k = lo + 1; k < hi; ++k) {
                if (_sameEntryBehind(db, kavel::getFirst(sa[run]), kavel::getFirst(sa[k]), q))
                    continue;
                _writeRun(sa, run, k, out);
                run = k;
            }
            _writeRun(sa, run, hi, out);
        },
        [](ThreadWriter_<TWriter> &) {});
}

#endif
