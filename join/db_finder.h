#ifndef JOIN_DB_FINDER_H
#define JOIN_DB_FINDER_H

// The join state of a run and the delegate its search calls back. Each join strategy (TSpec: exact,
// serial, parallel, online) defines its own, constructed from the run's database and writer.

template <typename TText, typename TIndex, typename TDbSpec, typename TWriter, typename TSpec>
struct DbFinder;

#endif
