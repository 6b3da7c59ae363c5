#ifndef JOIN_SEARCH_DB_FINDER_H
#define JOIN_SEARCH_DB_FINDER_H

// The join state of a run and the delegate its search calls back. Each join strategy (TSpec: exact,
// serial, parallel, online) defines its own, constructed from the run's database and writer.

template <typename TText, typename TIndex, typename TDbSpec, typename TWriter, typename TSpec>
struct DbFinder;

// The parallel index join's strategy, which the candidate filter below it names too.
struct Parallel_ {};

#endif
