#ifndef KAVEL_INDEX_INDEX_SCATTER_H
#define KAVEL_INDEX_INDEX_SCATTER_H

// Parallel count and scatter: the stable counting sort of items into buckets on all threads. The items
// are cut into runs of consecutive ones, each run taken by one thread. A first pass counts each run's
// items per bucket; the prefix sums give every (bucket, run) its first slot, bucket by bucket and within a
// bucket run by run; a second pass hands each run its row of cursors, and the run puts each of its items
// at its bucket's cursor and moves the cursor on. Within a bucket the items then stand in input order,
// whatever the cut into runs and the thread count. Cost: one 64-bit counter per run and bucket, besides
// what the callers count and write.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <omp.h>

#include <kavel/basic/basic_parallel.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

// The items [0, items) in runs of consecutive items: about `runs` of them, each of at least minRunItems
// items, taken by a team of `threads`.
class ScatterRuns {
public:
    ScatterRuns(std::uint64_t items, std::uint64_t runs, std::uint64_t minRunItems = 1,
                int threads = omp_get_max_threads())
        : items_(items), runItems_(std::max<std::uint64_t>(std::max<std::uint64_t>(minRunItems, 1),
                                                           items / std::max<std::uint64_t>(runs, 1) + 1)),
          count_(static_cast<std::int64_t>((items + runItems_ - 1) / runItems_)),
          threads_(static_cast<int>(std::clamp<std::int64_t>(count_, 1, std::max(threads, 1)))) {}

    std::int64_t count() const { return count_; }

    int threads() const { return threads_; }

    std::uint64_t first(std::int64_t run) const {
        return std::min(static_cast<std::uint64_t>(run) * runItems_, items_);
    }

private:
    std::uint64_t items_;
    std::uint64_t runItems_;
    std::int64_t count_;
    int threads_;
};

// Runs a thread takes in the scans over the entries of a text, whose work varies with the entries'
// lengths: enough that the last ones taken keep every thread busy, and no more, as every run has a row of
// counters per bucket, whose first touch outweighs the counting once there are hundreds of runs.
constexpr std::uint64_t ENTRY_RUNS_PER_THREAD = 16;
constexpr std::uint64_t ENTRY_RUN_MIN_ENTRIES = 256;

// The runs over a text's entries, for a team of one thread per share of entries (basic_parallel.h); a
// single thread takes them in one run.
inline ScatterRuns entryRuns(std::uint64_t entries, std::uint64_t share) {
    int const threads = threadsFor(entries, share);
    std::uint64_t const runs = threads == 1 ? 1 : ENTRY_RUNS_PER_THREAD * static_cast<std::uint64_t>(threads);
    return ScatterRuns(entries, runs, ENTRY_RUN_MIN_ENTRIES, threads);
}

// The count and the prefix sums, made when constructed, and the scatter they plan. count(first, last,
// row) adds 1 to row[b] for each item of [first, last) in bucket b (the row is zeroed before); after the
// counting, start(b) is bucket b's first slot and total() the number of items. scatter(place) calls
// place(first, last, cursor) for every run: for each item of the run, in input order, slot cursor[b] of its
// bucket b is its place, and the cursor moves on. Runs are taken on all threads: count and place may touch
// only what belongs to their run and their cursors' slots.
class ScatterPlan {
public:
    template <typename TCount>
    ScatterPlan(ScatterRuns const &runs, std::uint64_t buckets, TCount &&count)
        : runs_(runs), buckets_(buckets), start_(buckets + 1, 0) {
        _resizeUnwritten(cursor_, static_cast<std::size_t>(runs_.count()) * buckets_);
        // Each row is zeroed by the thread that counts its run: zeroed on one thread, the rows' fresh
        // pages would fault in one after the other.
#pragma omp parallel for num_threads(runs_.threads()) schedule(dynamic, 1)
        for (std::int64_t r = 0; r < runs_.count(); ++r) {
            std::uint64_t *row = _row(r);
            std::fill(row, row + buckets_, std::uint64_t(0));
            count(runs_.first(r), runs_.first(r + 1), row);
        }
        _sumUp();
    }

    std::uint64_t total() const {
        return start_[buckets_];
    }
    std::uint64_t start(std::uint64_t bucket) const {
        return start_[bucket];
    }
    std::vector<std::uint64_t> const &starts() const {
        return start_;
    }

    template <typename TPlace>
    void scatter(TPlace &&place) {
#pragma omp parallel for num_threads(runs_.threads()) schedule(dynamic, 1)
        for (std::int64_t r = 0; r < runs_.count(); ++r)
            place(runs_.first(r), runs_.first(r + 1), _row(r));
    }

private:
    std::uint64_t *_row(std::int64_t run) {
        return begin(cursor_) + static_cast<std::uint64_t>(run) * buckets_;
    }

    // The buckets' totals, then their starts, then each counter becomes the slot of its run's first item in
    // its bucket: runs of a bucket in run order. On the calling thread, row by row, so that the counters
    // stream through its cache: a few hundred thousand of them take less than starting the threads.
    void _sumUp() {
        std::int64_t const runs = runs_.count();
        for (std::int64_t r = 0; r < runs; ++r) {
            std::uint64_t const *row = _row(r);
            for (std::uint64_t b = 0; b < buckets_; ++b)
                start_[b + 1] += row[b];
        }
        for (std::uint64_t b = 1; b <= buckets_; ++b)
            start_[b] += start_[b - 1];
        std::vector<std::uint64_t> at(start_.begin(), start_.end() - 1);
        for (std::int64_t r = 0; r < runs; ++r) {
            std::uint64_t *row = _row(r);
            for (std::uint64_t b = 0; b < buckets_; ++b)
                at[b] += std::exchange(row[b], at[b]);
        }
    }

    ScatterRuns runs_;
    std::uint64_t buckets_;
    // cursor_[r * buckets + b]: run r's count in bucket b, then its cursor there.
    String<std::uint64_t> cursor_;
    std::vector<std::uint64_t> start_;
};

} // namespace kavel

#endif
