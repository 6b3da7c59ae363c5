#ifndef JOIN_PARALLEL_JOIN_H
#define JOIN_PARALLEL_JOIN_H

// The parallel index join: a split search per error level on the calling thread stops at seed depth
// splitDepth and turns every node pair that survives there into a job (exact-seed jobs through the
// Hamming split hook below, approximate-seed jobs appended by the edit-distance finder itself); then all
// jobs run in two parallel loops, the exact-seed jobs first, each job searched to the end by one thread
// and its reports sent through the candidate filter.

#include "candidate_filter.h"
#include "db.h"
#include "db_finder.h"
#include "index_join.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/find/find_backtracking.h>
#include <kavel/find/find_edit.h>
#include <kavel/find/find_hamming.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>
#include <iostream>

template <typename TText, typename TIndex, typename TWriter>
struct DbFinder<TText, TIndex, void, TWriter, kavel::Tag<kavel::Parallel_>>
    : IndexJoin_<TText, TIndex, TWriter> {
    std::uint64_t splitDepth = 2;
    kavel::String<kavel::HammingFinder_<TIndex, kavel::Bottom_>> extJobs;
    kavel::String<kavel::LevenshteinFinder_<TIndex, kavel::Bottom_>> apxJobs;

    DbFinder(Db<TText, void> &db, TWriter &runWriter) : IndexJoin_<TText, TIndex, TWriter>(db, runWriter) {}
};

// The split hook of the Hamming finder: the reported node pair becomes an exact-seed job whose seed
// iterator goes on to the full seed length.
template <typename TText, typename TIndex, typename TWriter>
inline void onFind(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<kavel::Parallel_>> &finder,
                   kavel::HammingFinder_<TIndex, kavel::Top_> const &split) {
    kavel::HammingFinder_<TIndex, kavel::Bottom_> job;
    appendValue(job.textStack, kavel::_top(split.textStack));
    appendValue(job.patternStack, kavel::_top(split.patternStack));
    kavel::_top(job.patternStack).maxDepth = finder.queryIndex.seedLength;
    appendValue(job.errors, kavel::_top(split.errors));
    job.maxScore = split.maxScore;
    appendValue(finder.extJobs, job);
}

// Each job is searched by one thread, handed out one at a time; its buffers stay until the join ends.
template <typename TDelegate, typename TJobs>
inline void _runJobs(TDelegate &delegate, TJobs &jobs) {
    int const count = static_cast<int>(length(jobs));
#pragma omp parallel
    {
#pragma omp for schedule(dynamic, 1) nowait
        for (int i = 0; i < count; ++i) {
            kavel::_find(jobs[i], delegate, kavel::StageInitial_());
            _emptySearch(jobs[i]);
        }
    }
}

template <typename TText, typename TIndex, typename TWriter>
inline void execute(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<kavel::Parallel_>> &finder) {
    _searchLevels<kavel::Top_>(finder, std::min(finder.queryIndex.seedLength, finder.splitDepth));
    std::cout << "Ext jobs count:\t\t\t\t" << static_cast<std::uint32_t>(length(finder.extJobs)) << std::endl;
    std::cout << "Apx jobs count:\t\t\t\t" << static_cast<std::uint32_t>(length(finder.apxJobs)) << std::endl;
    _runJobs(finder, finder.extJobs);
    _runJobs(finder, finder.apxJobs);
}

#endif
