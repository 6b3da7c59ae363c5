#ifndef KAVEL_PIPE_POOL_MERGE_H
#define KAVEL_PIPE_POOL_MERGE_H

// The merge reader of a sorter pool in file mode: a k-way merge of the sorted page runs in the file.
// One cluster buffer of clusterBufferSize values is cut into one slice per page; each slice is filled
// from its page by positioned reads, and a binary heap of the page buckets, ordered by their current
// values, yields the smallest. A bucket is refilled from its page when its values are used up and leaves
// the heap when its page is. Memory: the cluster buffer and one heap entry per page, however many pages.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include <kavel/basic/basic_exception.h>
#include <kavel/file/file_page.h>
#include <kavel/pipe/pool_frames.h>
#include <kavel/pipe/pool_handler.h>
#include <kavel/pipe/pool_parameters.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

struct ReadSorterSpec_ {};
struct PriorityHeap {};

// The slice of one page: pageOfs values of the page have been read so far; [cur, end) are the values
// not yet delivered, and end - begin, the size of the last fill, bounds the next one.
template <typename TValue>
struct PageBucket {
    uint32_t pageOfs = 0;
    TValue *begin = nullptr;
    TValue *cur = nullptr;
    TValue *end = nullptr;
};

template <typename TValue>
struct PageBucketExtended : PageBucket<TValue> {
    int pageNo = 0;
};

// Bucket a goes after bucket b when the comparator puts a's current value after b's.
template <typename TValue, typename TCompare>
struct MergeStreamComparer {
    TCompare compare;

    template <typename TBucket>
    bool operator()(TBucket const &a, TBucket const &b) const {
        return compare(*a.cur, *b.cur) > 0;
    }
};

template <typename TValue, typename TAfter, typename TSpec>
struct PriorityType;

// A binary heap in an array: entry i has the children 2i + 1 and 2i + 2, and no entry goes after its
// children. The storage grows by the generous rule: 32 entries, then n + n / 2.
template <typename TBucket, typename TAfter>
struct PriorityType<TBucket, TAfter, PriorityHeap> {
    TAfter after;
    String<TBucket> data;
};

// Sift-up of a new entry. With a comparator that answers 1 both ways for equal values, the new bucket
// rises above a parent with an equal value; with one that answers 0, it stays below.
template <typename TBucket, typename TAfter>
void _pushHeap(PriorityType<TBucket, TAfter, PriorityHeap> &heap, TBucket const &bucket) {
    std::size_t i = length(heap.data);
    resize(heap.data, i + 1);
    while (i > 0) {
        std::size_t const parent = (i - 1) / 2;
        if (!heap.after(heap.data[parent], bucket))
            break;
        heap.data[i] = heap.data[parent];
        i = parent;
    }
    heap.data[i] = bucket;
}

// Sift-down: moves the gap at index gap towards the leaves and stores bucket in its final place; child is
// the gap's right child, 2 * gap + 2. At most two comparisons per level, always with bucket or the left
// child first; of two equal children the left moves up unless the comparator puts the left after the
// right.
template <typename TBucket, typename TAfter, typename TIndex>
void _adjustHeapTowardLeaves(PriorityType<TBucket, TAfter, PriorityHeap> &heap, TBucket bucket, TIndex gap,
                             TIndex child) {
    auto const n = static_cast<TIndex>(length(heap.data));
    auto &data = heap.data;
    while (child < n) {
        TBucket &left = data[child - 1];
        TBucket &right = data[child];
        if (heap.after(bucket, right)) {
            if (heap.after(left, right)) {
                data[gap] = right;
                gap = child;
                child = 2 * child + 2;
                continue;
            }
        } else if (!heap.after(bucket, left)) {
            data[gap] = bucket;
            return;
        }
        data[gap] = left;
        gap = child - 1;
        child = 2 * child;
    }
    if (child == n && heap.after(bucket, data[child - 1])) {
        data[gap] = data[child - 1];
        gap = child - 1;
    }
    data[gap] = bucket;
}

// Fills the bucket with the next values of its page, at most as many as its last fill: page pageNo of
// pageLength values. Returns the number read, 0 when the page has no values left. A failed or short read
// is fatal: the merge never delivers a value that was not read from the file.
template <typename TValue, typename TFile>
unsigned readBucket(PageBucket<TValue> &bucket, int pageNo, unsigned long pageSize, unsigned long pageLength,
                    TFile &file) {
    uint64_t const n = std::min<uint64_t>(bucket.end - bucket.begin, pageLength - bucket.pageOfs);
    if (n == 0)
        return 0;
    uint64_t const position = static_cast<uint64_t>(pageNo) * pageSize + bucket.pageOfs;
    uint64_t const bytes = n * sizeof(TValue);
    if (!file.readAll(bucket.begin, bytes, static_cast<int64_t>(position * sizeof(TValue))))
        KAVEL_FAIL_OUTSIDE("pipe/pool_merge",
                           "Reading %lu values of page %d at value %lu could not be completed: \"%s\"",
                           static_cast<unsigned long>(n), pageNo, static_cast<unsigned long>(position),
                           std::strerror(errno));
    bucket.cur = bucket.begin;
    bucket.end = bucket.begin + n;
    bucket.pageOfs += static_cast<uint32_t>(n);
    return static_cast<unsigned>(n);
}

// Cuts a cluster buffer of min(clusterBufferSize, size) values into one slice per page, in page order,
// and hands each slice to insertBucket. The slices share the buffer evenly, the remainder spread over them
// one value each (r = 2 of n = 4: slice, slice + 1, slice, slice + 1); a short last page that fits in a
// slice gets exactly its values and the others share the rest. Every slice holds at least one value, and
// no page is shorter than its slice, so each first fill reads a whole slice. False when there are no pages.
template <typename TValue, typename TSize, typename TReader, typename TFunctor>
bool equiDistantDistribution(Buffer<TValue, Tag<Simple_>> &buffer, unsigned long clusterBufferSize,
                             TReader const &, TSize size, unsigned long pageSize,
                             TFunctor const &insertBucket) {
    uint64_t const size64 = size;
    uint64_t const pages = _pageCount(size64, pageSize);
    if (pages == 0) {
        std::cerr << "equiDistantDistribution: _pages is null!" << std::endl;
        return false;
    }
    uint64_t clusterSize = clusterBufferSize;
    if (clusterSize < pages) {
        std::cerr << "equiDistantDistribution: clusterBufferSize is too small -> raised to " << pages
                  << std::endl;
        clusterSize = pages;
    }
    uint64_t const rest = size64 % pageSize;
    uint64_t total = std::min(clusterSize, size64);
    buffer.begin = _allocateValues<TValue>(total);
    buffer.end = buffer.begin + total;
    buffer.count = total;

    uint64_t slice = total / pages;
    uint64_t shared = pages; // pages in the even split
    bool const holdLastWhole = rest != 0 && rest <= slice;
    if (holdLastWhole) {
        shared = pages - 1;
        if (shared != 0) {
            total -= rest;
            slice = total / shared;
        }
    }

    TValue *next = buffer.begin;
    uint64_t const remainder = total - slice * shared;
    uint64_t error = 0;
    for (uint64_t i = 0; i < shared; ++i) {
        PageBucketExtended<TValue> bucket;
        error += remainder;
        uint64_t length = slice;
        if (error >= shared) {
            ++length;
            error -= shared;
        }
        bucket.begin = bucket.cur = next;
        bucket.end = next + length;
        insertBucket(bucket);
        next = bucket.end;
    }
    if (holdLastWhole) {
        PageBucketExtended<TValue> bucket;
        bucket.begin = bucket.cur = next;
        bucket.end = next + rest;
        insertBucket(bucket);
    }
    return true;
}

template <typename TPool>
class Handler<TPool, Tag<ReadSorterSpec_>> {
public:
    using TValue = typename TPool::value_type;
    using TBucket = PageBucketExtended<TValue>;
    using THeap = PriorityType<TBucket, MergeStreamComparer<TValue, typename TPool::TFunctor>, PriorityHeap>;

    TPool &pool;
    Buffer<TValue, Tag<Simple_>> buffer;
    THeap heap;

    // Numbers a bucket by its page, fills it from the start of its page and puts it into the heap.
    struct insertBucket {
        Handler *reader;

        void operator()(TBucket &bucket) const {
            TPool &merged = reader->pool;
            bucket.pageNo = static_cast<int>(length(reader->heap.data));
            readBucket(bucket, bucket.pageNo, merged.pageSize, merged._pageLength(bucket.pageNo),
                       merged.file);
            _pushHeap(reader->heap, bucket);
        }
    };

    explicit Handler(TPool &pool_) : pool(pool_), heap{{pool_.functor}, {}} {}

    Handler(Handler const &) = delete;
    Handler &operator=(Handler const &) = delete;

    ~Handler() { end(); }

    bool begin() {
        equiDistantDistribution(buffer, pool.clusterBufferSize, *this, pool.size, pool.pageSize,
                                insertBucket{this});
        return true;
    }

    TValue const &front() const { return *heap.data[0].cur; }

    void pop() {
        TBucket &top = heap.data[0];
        if (++top.cur != top.end ||
            readBucket(top, top.pageNo, pool.pageSize, pool._pageLength(top.pageNo), pool.file) != 0) {
            _adjustHeapTowardLeaves(heap, top, 0, 2);
            return;
        }
        // The top's page is exhausted: the last entry takes its place.
        TBucket const last = heap.data[length(heap.data) - 1];
        resize(heap.data, length(heap.data) - 1);
        if (!empty(heap.data))
            _adjustHeapTowardLeaves(heap, last, 0, 2);
    }

    bool eof() const { return empty(heap.data); }

    void end() {
        clear(heap.data);
        std::free(buffer.begin);
        buffer = Buffer<TValue, Tag<Simple_>>();
    }
};

} // namespace kavel

#endif
