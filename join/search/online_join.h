#ifndef JOIN_SEARCH_ONLINE_JOIN_H
#define JOIN_SEARCH_ONLINE_JOIN_H

// The online join: no index; every pair of distinct entries goes through the verifier.

#include "database/db.h"
#include "output/writer.h"
#include "platform/share_out.h"
#include "search/db_finder.h"
#include "verify/verifier.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/holder.h>

#include <algorithm>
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

// One thread's state in the online join.
template <typename TText, typename TWriter>
struct OnlineJoinThread_ {
    VerifierThread_<TText> verify;
    ThreadWriter_<TWriter> out;
};

// Pair (a, i) with a < i, shared out over a (platform/share_out.h); each thread adds its counts once at
// the end.
template <typename TText, typename TWriter>
void execute(DbFinder<TText, kavel::Nothing, void, TWriter, kavel::Tag<Online_>> &finder) {
    using TThread = OnlineJoinThread_<TText, TWriter>;
    int const firstEntries = static_cast<int>(entryCount(*finder.text)) - 1;
    int const entries = static_cast<int>(entryCount(kavel::value(finder.query)));
    shareOut(
        std::max(firstEntries, 0),
        [&finder] {
            return TThread{{}, {*finder.writer, {}}};
        },
        [&finder, entries](TThread &thread, std::int64_t a) {
            for (int i = static_cast<int>(a) + 1; i < entries; ++i)
                _verify(finder.verifier, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(i),
                        thread.out, thread.verify);
        },
        [&finder](TThread &thread) { _addCounts(finder.verifier, thread.verify.counts); });
}

#endif
