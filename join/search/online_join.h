#ifndef JOIN_SEARCH_ONLINE_JOIN_H
#define JOIN_SEARCH_ONLINE_JOIN_H

// The online join: no index; every pair of distinct entries goes through the verifier.

#include "database/db.h"
#include "output/writer.h"
#include "search/db_finder.h"
#include "verify/verifier.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/holder.h>

#include <cstdint>

struct Online_ {};

template <typename TText, typename TWriter>
struct DbFinder<TText, kavel::Nothing, void, TWriter, kavel::Tag<Online_>> {
    using TDb = Db<TText, void>;

    TDb *text;
    kavel::Holder<TDb, kavel::Tag<kavel::Tristate_>> query;
    TWriter *writer;
    Verifier<TText, void> verifier;

    DbFinder(TDb &db, TWriter &runWriter) : text(&db), writer(&runWriter), verifier(db) {}
};

// Nothing to index.
template <typename TText, typename TWriter>
void _indexDatabase(DbFinder<TText, kavel::Nothing, void, TWriter, kavel::Tag<Online_>> &, Db<TText, void> &,
                    std::uint32_t) {}

// Both sides of every pair come from the run's database.
template <typename TText, typename TWriter>
void _prepareJoin(DbFinder<TText, kavel::Nothing, void, TWriter, kavel::Tag<Online_>> &finder,
                  Db<TText, void> &db) {
    kavel::setValue(finder.query, db);
    kavel::setValue(finder.verifier.query, db);
}

// Pair (a, i) with a < i, parallel over a; each thread adds its counts once at the end.
template <typename TText, typename TWriter>
void execute(DbFinder<TText, kavel::Nothing, void, TWriter, kavel::Tag<Online_>> &finder) {
    int const firstEntries = static_cast<int>(entryCount(*finder.text)) - 1;
    int const entries = static_cast<int>(entryCount(kavel::value(finder.query)));
#pragma omp parallel
    {
        VerifierThread_<TText> thread;
        ThreadWriter_<TWriter> out{*finder.writer, {}};
#pragma omp for schedule(dynamic, 1) nowait
        for (int a = 0; a < firstEntries; ++a)
            for (int i = a + 1; i < entries; ++i)
                _verify(finder.verifier, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(i), out,
                        thread);
        _addCounts(finder.verifier, thread.counts);
    }
}

#endif
