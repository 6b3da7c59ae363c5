#ifndef JOIN_INDEX_DB_BUCKET_SORT_H
#define JOIN_INDEX_DB_BUCKET_SORT_H

// Sorting the q-gram buckets of a database index behind the q symbols each bucket shares, in parallel,
// each bucket by one thread.

#include "index/suffix_key_sort.h"
#include "platform/cache.h"

#include <kavel/basic/basic_parallel.h>
#include <kavel/index/index_qgram_less.h>

#include <omp.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

// Sorts each bucket with the comparator that starts behind the shared q symbols and compares at most
// depth more, which yields the suffix-array order up to q + depth symbols; buckets of fewer than two
// positions are left alone. The bucket pass hands over each part of the directory on the thread that has
// just placed it, and the part's buckets are sorted there and then: its slots and keys are still in that
// thread's cache, where a later pass over all buckets would read the whole array back from memory. A part
// holding too large a share of the positions for one thread (input of low complexity) is only noted, and
// its buckets are shared among all threads afterwards. When keys is given, it holds every slot's sort key
// (the symbol key of the window from q on, as the bucket pass left it), which the sort reads instead of
// the text and moves along with its slot. The threads' sort buffers grow while the bucket pass still holds
// its positions: by at most 16 bytes a position of the largest bucket a thread sorts.
template <typename TSA, typename TText>
class DbBucketSorter_ {
public:
    // sa is sized for its positions before the first part is placed.
    DbBucketSorter_(TSA &sa, std::uint64_t positions, TText const &text, std::uint64_t q, std::uint64_t depth,
                    std::uint64_t *keys)
        : sa_(&sa), keys_(keys), less_(text, depth, q), keyOf_(text, q, depth),
          largePart_(_tooLargeForOneThread(positions, static_cast<std::uint64_t>(omp_get_max_threads()))),
          keyed_(static_cast<std::size_t>(omp_get_max_threads())) {}

    // The buckets of one part, placed by the calling thread: bucket k holds the slots
    // [k == 0 ? first : ends[k - 1], ends[k]).
    template <typename TSlot>
    void sortPart(TSlot first, TSlot const *ends, std::uint64_t width) {
        auto const bucketFirst = [first, ends](std::uint64_t k) { return k == 0 ? first : ends[k - 1]; };
        if (ends[width - 1] - first >= largePart_) {
            std::lock_guard<std::mutex> const guard(deferredLock_);
            for (std::uint64_t k = 0; k < width; ++k)
                if (ends[k] - bucketFirst(k) >= 2)
                    deferred_.push_back({bucketFirst(k), ends[k]});
            return;
        }
        auto &keyed = keyed_[static_cast<std::size_t>(omp_get_thread_num())].buffer;
        for (std::uint64_t k = 0; k < width; ++k)
            _sortBucket(bucketFirst(k), ends[k], keyed);
    }

    // The buckets of the large parts on all threads, handed out BUCKETS_A_TAKE at a time, whatever their
    // sizes: a bucket's sort is short, and threads taking one at a time would meet on the loop's counter.
    void sortDeferred() {
        if (deferred_.empty())
            return;
        constexpr int BUCKETS_A_TAKE = 16;
        constexpr std::uint64_t SHARE_SLOTS = std::uint64_t(1)
                                              << 12; // sorted by a thread in a quarter millisecond
        std::uint64_t slots = 0;
        for (Slots const &bucket : deferred_)
            slots += bucket.last - bucket.first;
        std::int64_t const n = static_cast<std::int64_t>(deferred_.size());
        int const threads = kavel::threadsFor(slots, SHARE_SLOTS);
#pragma omp parallel num_threads(threads)
        {
            auto &keyed = keyed_[static_cast<std::size_t>(omp_get_thread_num())].buffer;
#pragma omp for schedule(dynamic, BUCKETS_A_TAKE) nowait
            for (std::int64_t j = 0; j < n; ++j)
                _sortBucket(deferred_[static_cast<std::size_t>(j)].first,
                            deferred_[static_cast<std::size_t>(j)].last, keyed);
        }
    }

private:
    using TSAValue = typename std::remove_reference<decltype(*begin(std::declval<TSA &>()))>::type;

    struct Slots {
        std::uint64_t first;
        std::uint64_t last;
    };

    void _sortBucket(std::uint64_t first, std::uint64_t last, std::vector<SuffixKeyed_<TSAValue>> &keyed) {
        if (last - first >= 2)
            _sortByKey(begin(*sa_) + first, begin(*sa_) + last, keyOf_, less_, keyed,
                       keys_ ? keys_ + first : nullptr);
    }

    TSA *sa_;
    std::uint64_t *keys_;
    kavel::QGramLessOffset_<TSAValue, TText const> less_;
    SuffixKey_<TText> keyOf_;
    std::uint64_t largePart_;
    // Each thread's buffer, reused for every bucket, on a cache line of its own: a bucket's sort resizes
    // it, and neighbours written by other threads would have bounced between their caches.
    struct alignas(CACHE_LINE_BYTES_) Keyed {
        std::vector<SuffixKeyed_<TSAValue>> buffer;
    };
    std::vector<Keyed> keyed_;
    std::mutex deferredLock_;
    std::vector<Slots> deferred_; // the buckets of two or more slots of the large parts
};

#endif
