#ifndef JOIN_SEARCH_SERIAL_JOIN_H
#define JOIN_SEARCH_SERIAL_JOIN_H

// The serial index join (one thread): one search per error level on the calling thread, the exact seeds
// of level 0 through the Hamming finder and every other level through the edit-distance finder, except
// where the entries with seeds with errors are joined by their deletions (search/deletion_join.h); every
// reported node pair goes through the candidate filter.

#include "database/db.h"
#include "search/candidate_filter.h"
#include "search/db_finder.h"
#include "search/deletion_join.h"
#include "search/index_join.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/find/find_backtracking.h>

template <typename TText, typename TIndex, typename TWriter>
struct DbFinder<TText, TIndex, void, TWriter, kavel::Nothing> : IndexJoin_<TText, TIndex, TWriter> {
    DbFinder(Db<TText, void> &db, TWriter &runWriter) : IndexJoin_<TText, TIndex, TWriter>(db, runWriter) {}
};

template <typename TText, typename TIndex, typename TWriter>
inline void execute(DbFinder<TText, TIndex, void, TWriter, kavel::Nothing> &finder) {
    _startThreads(finder, 1);
    bool const byDeletions = _joinsByDeletions(*finder.text, finder.queryIndex.seedLength);
    _searchLevels<kavel::BacktrackingSemiGlobal_>(finder, finder.queryIndex.seedLength, !byDeletions);
    _filterMergedReports(finder);
    if (byDeletions)
        _joinByDeletions(finder, 1);
    _flushThread(finder);
}

#endif
