#ifndef JOIN_SEARCH_PARALLEL_JOIN_H
#define JOIN_SEARCH_PARALLEL_JOIN_H

// The parallel index join: a split search per error level on the calling thread stops at seed depth
// splitDepth and turns every node pair that survives there into a job (exact-seed jobs through the
// Hamming split hook below, approximate-seed jobs appended by the edit-distance finder itself); then all
// jobs run in two parallel loops, the exact-seed jobs first, each job searched to the end by one thread
// and its reports sent through the candidate filter. Where the entries with seeds with errors are joined
// by their deletions (search/deletion_join.h), that join takes the place of the approximate jobs.

#include "database/db.h"
#include "platform/share_out.h"
#include "search/candidate_filter.h"
#include "search/db_finder.h"
#include "search/deletion_join.h"
#include "search/index_join.h"

#include <kavel/basic/basic_exception.h>
#include <kavel/basic/basic_parallel.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/find/find_backtracking.h>
#include <kavel/find/find_edit.h>
#include <kavel/find/find_hamming.h>
#include <kavel/sequence/string_base.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <utility>
#include <vector>

// A job as the split search leaves it: one node pair (the seed node in the seed index of the job's level)
// and, for edit distance, one column. Only the nodes are kept, not the iterators around them, which a
// thread rebuilds over the join's indices when it runs the job: the split search of a byte database makes
// hundreds of thousands of jobs, and first touching the memory of their iterators would cost more than the
// search itself.
template <typename TIndex>
struct JobNodes_ {
    kavel::NodeDesc<TIndex> text;
    kavel::NodeDesc<TIndex> seed;
    TIndex *seedIndex;
    unsigned char maxScore;

    template <typename TFinder>
    explicit JobNodes_(TFinder const &finder)
        : text(kavel::_top(finder.textStack).node), seed(kavel::_top(finder.patternStack).node),
          seedIndex(kavel::_top(finder.patternStack).index), maxScore(finder.maxScore) {}
};

template <typename TIndex>
struct ExactSeedJob_ : JobNodes_<TIndex> {
    unsigned char errors;

    explicit ExactSeedJob_(kavel::HammingFinder_<TIndex, kavel::Top_> const &split)
        : JobNodes_<TIndex>(split), errors(kavel::_top(split.errors)) {}
};

// The split search stops at seed depth splitDepth (2), where a column has at most depth + 1 cells.
constexpr unsigned JOB_COLUMN_CELLS_ = 8;

template <typename TIndex>
struct ApproximateSeedJob_ : JobNodes_<TIndex> {
    unsigned char cells;
    std::array<unsigned char, JOB_COLUMN_CELLS_> column;

    // The edit-distance split search hands its jobs over as one-level Bottom_ finders.
    explicit ApproximateSeedJob_(kavel::LevenshteinFinder_<TIndex, kavel::Bottom_> const &finder)
        : JobNodes_<TIndex>(finder), cells(static_cast<unsigned char>(length(finder.scores.concat))),
          column() {
        KAVEL_CHECK("join/parallel_join", cells <= JOB_COLUMN_CELLS_, "a job's column of %u cells",
                    unsigned(cells));
        std::copy(begin(finder.scores.concat), end(finder.scores.concat), column.begin());
    }
};

template <typename TText, typename TIndex, typename TWriter>
struct DbFinder<TText, TIndex, void, TWriter, kavel::Tag<Parallel_>> : IndexJoin_<TText, TIndex, TWriter> {
    std::uint64_t splitDepth = 2;
    kavel::String<ExactSeedJob_<TIndex>> extJobs;
    kavel::String<ApproximateSeedJob_<TIndex>> apxJobs;

    DbFinder(Db<TText, void> &db, TWriter &runWriter) : IndexJoin_<TText, TIndex, TWriter>(db, runWriter) {}
};

// The split hook of the Hamming finder: the reported node pair becomes an exact-seed job whose seed
// iterator goes on to the full seed length.
template <typename TText, typename TIndex, typename TWriter>
inline void onFind(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<Parallel_>> &finder,
                   kavel::HammingFinder_<TIndex, kavel::Top_> const &split) {
    appendValue(finder.extJobs, ExactSeedJob_<TIndex>(split));
}

// The delegate of the split search of one job's part of the seed trie: it keeps the jobs handed on, apart
// from those of other parts, so that parts can be split on different threads.
template <typename TIndex, typename TQueryIndex>
struct SplitPart_ {
    TQueryIndex const &queryIndex;
    kavel::String<ExactSeedJob_<TIndex>> extJobs;
    kavel::String<ApproximateSeedJob_<TIndex>> apxJobs;

    explicit SplitPart_(TQueryIndex const &queryIndex_) : queryIndex(queryIndex_) {}
};

template <typename TIndex, typename TQueryIndex>
inline void onFind(SplitPart_<TIndex, TQueryIndex> &part,
                   kavel::HammingFinder_<TIndex, kavel::Top_> const &split) {
    appendValue(part.extJobs, ExactSeedJob_<TIndex>(split));
}

template <typename TIndex, typename TQueryIndex>
inline kavel::String<ExactSeedJob_<TIndex>> &_jobsOf(SplitPart_<TIndex, TQueryIndex> &part,
                                                     ExactSeedJob_<TIndex> const *) {
    return part.extJobs;
}

template <typename TIndex, typename TQueryIndex>
inline kavel::String<ApproximateSeedJob_<TIndex>> &_jobsOf(SplitPart_<TIndex, TQueryIndex> &part,
                                                           ApproximateSeedJob_<TIndex> const *) {
    return part.apxJobs;
}

// The job's node pair as the bottom of the finder's stacks, its seed iterator allowed down to the full
// seed length.
template <typename TFinder, typename TDelegate, typename TIndex>
inline void _loadNodes(TFinder &finder, TDelegate &join, JobNodes_<TIndex> const &job) {
    appendValue(finder.textStack, kavel::TextIterator_<TIndex>(join.dbIndex.index));
    kavel::_top(finder.textStack).node = job.text;
    appendValue(finder.patternStack, kavel::PatternIterator_<TIndex>(*job.seedIndex));
    kavel::_top(finder.patternStack).node = job.seed;
    kavel::_top(finder.patternStack).maxDepth = join.queryIndex.seedLength;
    finder.maxScore = job.maxScore;
}

template <typename TIndex, typename TSpec, typename TDelegate>
inline void _loadJob(kavel::HammingFinder_<TIndex, TSpec> &finder, TDelegate &join,
                     ExactSeedJob_<TIndex> const &job) {
    _loadNodes(finder, join, job);
    appendValue(finder.errors, job.errors);
}

template <typename TIndex, typename TSpec, typename TDelegate>
inline void _loadJob(kavel::LevenshteinFinder_<TIndex, TSpec> &finder, TDelegate &join,
                     ApproximateSeedJob_<TIndex> const &job) {
    _loadNodes(finder, join, job);
    kavel::_startSeedPath(finder);
    appendValue(finder.scores, kavel::infix(job.column, 0, job.cells));
}

// Jobs in the order they are handed out: the likely longest first, so that no thread starts a long job
// when the others are nearly done. A job's budget and the seeds below its seed node (counted up to 2^24 - 1)
// tell its length best; the split search leaves the large budgets' jobs at the end of the list. Jobs of
// equal weight keep their order. Each job's weight and number form one integer, sorted in a list of its
// own: a sort that compared the jobs themselves would wait on memory at every comparison. It runs on a
// thread per share of keys, since a byte database has so many jobs that sorting them is no small step
// beside the split search that made them (bench/README.md).
constexpr std::uint64_t JOB_SORT_SHARE_ = std::uint64_t(1)
                                          << 14; // keys a thread sorts in a quarter millisecond

template <typename TJobs>
inline std::vector<std::uint32_t> _longestFirst(TJobs const &jobs) {
    constexpr std::uint64_t MOST_SEEDS = (std::uint64_t(1) << 24) - 1;
    constexpr unsigned char MOST_BUDGET = std::numeric_limits<unsigned char>::max();
    std::vector<std::uint64_t> keys(length(jobs));
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        std::uint64_t const seeds = std::min(jobs[i].seed.rangeEnd - jobs[i].seed.rangeBegin, MOST_SEEDS);
        keys[i] = std::uint64_t(MOST_BUDGET - jobs[i].maxScore) << 56 | (MOST_SEEDS - seeds) << 32 | i;
    }
    kavel::sortOnThreads(keys.begin(), keys.end(), std::less<std::uint64_t>(),
                         kavel::threadsFor(keys.size(), JOB_SORT_SHARE_));
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(keys[i]);
    return order;
}

// A thread's merged reports are filtered once they hold this many seed occurrences (1.5 MB): the large
// text nodes recur in many jobs, and each filtering reads all of a node's slots, but reports held much
// longer no longer fit the caches.
constexpr std::uint64_t MERGED_SEEDS_ = std::uint64_t(1) << 16;

// Each job is searched to the end by one thread (platform/share_out.h); every thread reuses one finder
// for all its jobs, and filters what it still holds of merged reports, inserts and writes what it still
// holds of accepted pairs and adds its counts when it has no job left.
template <typename TFinder, typename TDelegate, typename TJobs>
inline void _runJobs(TDelegate &delegate, TJobs const &jobs) {
    std::vector<std::uint32_t> const order = _longestFirst(jobs);
    shareOut(
        static_cast<std::int64_t>(length(jobs)), [] { return TFinder(); },
        [&delegate, &jobs, &order](TFinder &finder, std::int64_t i) {
            _loadJob(finder, delegate, jobs[order[static_cast<std::size_t>(i)]]);
            kavel::_find(finder, delegate, kavel::StageInitial_());
            if (_threadOf(delegate).merged.held() >= MERGED_SEEDS_)
                _filterMergedReports(delegate);
            _emptySearch(finder);
        },
        [&delegate](TFinder &) {
            _filterMergedReports(delegate);
            _flushThread(delegate);
        });
}

// Replaces each job by the jobs that its split search, run with the seed iterator cut at depth, hands on:
// exactly the node pairs at that depth below which the job would have searched, in the order the split
// search of the whole trie would have handed them on. The jobs are split on all threads.
template <typename TSplitFinder, typename TJob, typename TText, typename TIndex, typename TWriter>
inline void _deepenJobs(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<Parallel_>> &finder,
                        kavel::String<TJob> &jobs, std::uint64_t depth) {
    using TPart = SplitPart_<TIndex, decltype(finder.queryIndex)>;
    kavel::String<TJob> const coarse = std::move(jobs);
    jobs = kavel::String<TJob>();
    std::vector<TPart> parts(length(coarse), TPart(finder.queryIndex));
    shareOut(
        static_cast<std::int64_t>(length(coarse)), [] { return TSplitFinder(); },
        [&finder, &coarse, &parts, depth](TSplitFinder &split, std::int64_t i) {
            _loadJob(split, finder, coarse[static_cast<std::uint64_t>(i)]);
            kavel::_top(split.patternStack).maxDepth = depth;
            kavel::_find(split, parts[static_cast<std::size_t>(i)], kavel::StageInitial_());
            _emptySearch(split);
        },
        [](TSplitFinder &) {});
    std::uint64_t total = 0;
    for (TPart &part : parts)
        total += length(_jobsOf(part, static_cast<TJob const *>(nullptr)));
    reserve(jobs, total, kavel::Exact());
    for (TPart &part : parts)
        for (TJob const &job : _jobsOf(part, static_cast<TJob const *>(nullptr)))
            appendValue(jobs, job);
}

// The split search: the whole seed tries of all levels are searched down to seed depth 1 only, on the
// calling thread; the node pairs there are then searched down to splitDepth on all threads. A byte
// database's edit-distance level has hundreds of thousands of node pairs at depth 2, and one thread
// searching for all of them would keep the others waiting.
template <typename TText, typename TIndex, typename TWriter>
inline void _splitSearch(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<Parallel_>> &finder) {
    std::uint64_t const splitDepth = std::min(finder.queryIndex.seedLength, finder.splitDepth);
    std::uint64_t depth = std::min<std::uint64_t>(splitDepth, 1);
    _searchLevels<kavel::Top_>(finder, depth);
    while (depth < splitDepth) {
        ++depth;
        _deepenJobs<kavel::HammingFinder_<TIndex, kavel::Top_>>(finder, finder.extJobs, depth);
        _deepenJobs<kavel::LevenshteinFinder_<TIndex, kavel::Top_>>(finder, finder.apxJobs, depth);
    }
}

// Exact-seed jobs are few where the alphabet is small (at most 25 for Dna5 at split depth 2) and of very
// unequal size, so threads would wait on the longest. Before they run, the jobs are split again, one seed
// level deeper at a time, until every thread has many.
template <typename TText, typename TIndex, typename TWriter>
inline void _splitExactJobs(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<Parallel_>> &finder,
                            unsigned threads) {
    constexpr std::uint64_t JOBS_PER_THREAD = 32;
    std::uint64_t depth = std::min(finder.queryIndex.seedLength, finder.splitDepth);
    while (length(finder.extJobs) < JOBS_PER_THREAD * threads && depth < finder.queryIndex.seedLength)
        _deepenJobs<kavel::HammingFinder_<TIndex, kavel::Top_>>(finder, finder.extJobs, ++depth);
}

template <typename TText, typename TIndex, typename TWriter>
inline void execute(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<Parallel_>> &finder) {
    _splitSearch(finder);
    std::cout << "Ext jobs count:\t\t\t\t" << static_cast<std::uint32_t>(length(finder.extJobs)) << std::endl;
    std::cout << "Apx jobs count:\t\t\t\t" << static_cast<std::uint32_t>(length(finder.apxJobs)) << std::endl;
    unsigned const threads = static_cast<unsigned>(omp_get_max_threads());
    _splitExactJobs(finder, threads);
    _startThreads(finder, threads);
    _runJobs<kavel::HammingFinder_<TIndex, kavel::Bottom_>>(finder, finder.extJobs);
    // The approximate jobs are made and counted either way, but their pairs are those of the entries with
    // seeds with errors, which their deletions may find sooner.
    if (_joinsByDeletions(*finder.text, finder.queryIndex.seedLength))
        _joinByDeletions(finder, static_cast<int>(threads));
    else
        _runJobs<kavel::LevenshteinFinder_<TIndex, kavel::Bottom_>>(finder, finder.apxJobs);
}

#endif
