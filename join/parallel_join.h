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

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <numeric>
#include <utility>
#include <vector>

// A job as the split search leaves it: one node pair (the seed iterator already allowed down to the full
// seed length) and, for edit distance, one column. Jobs are kept in this compact form because a finder's
// stacks reserve room for 32 levels each, which for the many jobs of a byte database would take far more
// memory than the indices; a thread turns each job it runs back into a one-level Bottom_ finder.
template <typename TIndex>
struct JobNodes_ {
    kavel::TextIterator_<TIndex> text;
    kavel::PatternIterator_<TIndex> seed;
    unsigned char maxScore;
};

template <typename TIndex>
struct ExactSeedJob_ : JobNodes_<TIndex> {
    unsigned char errors;
};

// ERRORS is at most 32, so a column has at most 65 cells.
constexpr unsigned MAX_COLUMN_CELLS_ = 2 * 32 + 1;

template <typename TIndex>
struct ApproximateSeedJob_ : JobNodes_<TIndex> {
    unsigned char cells;
    std::array<unsigned char, MAX_COLUMN_CELLS_> column;

    // The edit-distance split search hands its jobs over as one-level Bottom_ finders.
    explicit ApproximateSeedJob_(kavel::LevenshteinFinder_<TIndex, kavel::Bottom_> const &finder)
        : JobNodes_<TIndex>{kavel::_top(finder.textStack), kavel::_top(finder.patternStack), finder.maxScore},
          cells(static_cast<unsigned char>(length(finder.scores.concat))), column() {
        std::copy(begin(finder.scores.concat), end(finder.scores.concat), column.begin());
    }
};

template <typename TText, typename TIndex, typename TWriter>
struct DbFinder<TText, TIndex, void, TWriter, kavel::Tag<kavel::Parallel_>>
    : IndexJoin_<TText, TIndex, TWriter> {
    std::uint64_t splitDepth = 2;
    kavel::String<ExactSeedJob_<TIndex>> extJobs;
    kavel::String<ApproximateSeedJob_<TIndex>> apxJobs;

    DbFinder(Db<TText, void> &db, TWriter &runWriter) : IndexJoin_<TText, TIndex, TWriter>(db, runWriter) {}
};

// The split hook of the Hamming finder: the reported node pair becomes an exact-seed job whose seed
// iterator goes on to the full seed length.
template <typename TText, typename TIndex, typename TWriter>
inline void onFind(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<kavel::Parallel_>> &finder,
                   kavel::HammingFinder_<TIndex, kavel::Top_> const &split) {
    ExactSeedJob_<TIndex> job{{kavel::_top(split.textStack), kavel::_top(split.patternStack), split.maxScore},
                              kavel::_top(split.errors)};
    job.seed.maxDepth = finder.queryIndex.seedLength;
    appendValue(finder.extJobs, job);
}

template <typename TFinder, typename TIndex>
inline void _loadNodes(TFinder &finder, JobNodes_<TIndex> const &job) {
    appendValue(finder.textStack, job.text);
    appendValue(finder.patternStack, job.seed);
    finder.maxScore = job.maxScore;
}

template <typename TIndex, typename TSpec>
inline void _loadJob(kavel::HammingFinder_<TIndex, TSpec> &finder, ExactSeedJob_<TIndex> const &job) {
    _loadNodes(finder, job);
    appendValue(finder.errors, job.errors);
}

template <typename TIndex>
inline void _loadJob(kavel::LevenshteinFinder_<TIndex, kavel::Bottom_> &finder,
                     ApproximateSeedJob_<TIndex> const &job) {
    _loadNodes(finder, job);
    appendValue(finder.scores, kavel::infix(job.column, 0, job.cells));
}

// Jobs in the order they are handed out: the likely longest first, so that no thread starts a long job
// when the others are nearly done. A job's budget and the seeds below its seed node tell its length best;
// the split search leaves the large budgets' jobs at the end of the list.
template <typename TJobs>
inline std::vector<std::uint32_t> _longestFirst(TJobs const &jobs) {
    auto const weight = [&jobs](std::uint32_t i) {
        return std::make_pair(jobs[i].maxScore, kavel::_nodeEnd(jobs[i].seed) - jobs[i].seed.node.rangeBegin);
    };
    std::vector<std::uint32_t> order(length(jobs));
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&weight](std::uint32_t x, std::uint32_t y) { return weight(x) > weight(y); });
    return order;
}

// Each job is searched to the end by one thread, handed out one at a time, its merged reports filtered
// when it ends; every thread reuses one finder for all its jobs and writes what it still holds of
// accepted pairs before the region ends.
template <typename TFinder, typename TDelegate, typename TJobs>
inline void _runJobs(TDelegate &delegate, TJobs const &jobs) {
    int const count = static_cast<int>(length(jobs));
    std::vector<std::uint32_t> const order = _longestFirst(jobs);
#pragma omp parallel
    {
        TFinder finder;
#pragma omp for schedule(dynamic, 1) nowait
        for (int i = 0; i < count; ++i) {
            _loadJob(finder, jobs[order[static_cast<std::size_t>(i)]]);
            kavel::_find(finder, delegate, kavel::StageInitial_());
            _filterMergedReports(delegate);
            _emptySearch(finder);
        }
        delegate.pending.flush();
    }
}

// Exact-seed jobs are few where the alphabet is small (at most 25 for Dna5 at split depth 2) and of very
// unequal size, so threads would wait on the longest. Before they run, the jobs are split again, one seed
// level deeper at a time, until every thread has many: each job's split search hands on exactly the node
// pairs below which the job would have searched, as jobs of their own.
template <typename TText, typename TIndex, typename TWriter>
inline void _splitExactJobs(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<kavel::Parallel_>> &finder,
                            unsigned threads) {
    constexpr std::uint64_t JOBS_PER_THREAD = 32;
    std::uint64_t depth = std::min(finder.queryIndex.seedLength, finder.splitDepth);
    kavel::HammingFinder_<TIndex, kavel::Top_> split;
    while (length(finder.extJobs) < JOBS_PER_THREAD * threads && depth < finder.queryIndex.seedLength) {
        ++depth;
        kavel::String<ExactSeedJob_<TIndex>> const coarse = std::move(finder.extJobs);
        finder.extJobs = kavel::String<ExactSeedJob_<TIndex>>();
        for (ExactSeedJob_<TIndex> const &job : coarse) {
            _loadJob(split, job);
            kavel::_top(split.patternStack).maxDepth = depth;
            kavel::_find(split, finder, kavel::StageInitial_());
            _emptySearch(split);
        }
    }
}

template <typename TText, typename TIndex, typename TWriter>
inline void execute(DbFinder<TText, TIndex, void, TWriter, kavel::Tag<kavel::Parallel_>> &finder) {
    _searchLevels<kavel::Top_>(finder, std::min(finder.queryIndex.seedLength, finder.splitDepth));
    std::cout << "Ext jobs count:\t\t\t\t" << static_cast<std::uint32_t>(length(finder.extJobs)) << std::endl;
    std::cout << "Apx jobs count:\t\t\t\t" << static_cast<std::uint32_t>(length(finder.apxJobs)) << std::endl;
    unsigned const threads = static_cast<unsigned>(omp_get_max_threads());
    _splitExactJobs(finder, threads);
    finder.pending.start(*finder.writer, threads);
    _runJobs<kavel::HammingFinder_<TIndex, kavel::Bottom_>>(finder, finder.extJobs);
    _runJobs<kavel::LevenshteinFinder_<TIndex, kavel::Bottom_>>(finder, finder.apxJobs);
}

#endif
