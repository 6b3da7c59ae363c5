#ifndef KAVEL_PIPE_POOL_BUCKET_WRITER_H
#define KAVEL_PIPE_POOL_BUCKET_WRITER_H

// The bucket writer of a mapper pool in file mode. Values arrive in any order, each bound for its slot;
// one bucket per page collects the values of that page's slots, and a full bucket is appended to its
// page's region of the file, so page k holds its values in arrival order and the reader permutes it into
// slot order. The buckets share one cluster buffer of clusterBufferSize values: memory stays the same
// however many pages the pool has.
//
// Aligned cut: every bucket holds B values, B a multiple of 4096 (a short last page's bucket holds just
// its R values when R < B). A full standard bucket swaps its slice with that of one of the
// bucketWriterFrames frames and is written from there in the background, never copied. When no aligned B
// fits, the plain cut shares the buffer evenly and every flush writes at once.
//
// A slot at or beyond the size, a page receiving more values than it has slots (two values for one slot)
// and a bucket that cannot be written are fatal: each would leave a value the file has no place for.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include <kavel/basic/basic_exception.h>
#include <kavel/file/file_page.h>
#include <kavel/pipe/pool_frames.h>
#include <kavel/pipe/pool_handler.h>
#include <kavel/pipe/pool_merge.h>
#include <kavel/pipe/pool_parameters.h>
#include <kavel/sequence/string_base.h>
#include <kavel/system/file_async.h>

namespace kavel {

struct MapperAsyncWriter {};

constexpr char const *POOL_BUCKET_WRITER_MODULE_ = "pipe/pool_bucket_writer";

// The standard bucket length of the aligned cut, 0 when the cut declines: the buffer's share per page,
// min(clusterBufferSize, size) / pages, rounded to the nearest multiple of 4096 values, a remainder of
// exactly 2048 rounding down.
inline uint64_t equiDistantAlignedDistribution(uint64_t size, uint64_t pageSize, uint64_t clusterBufferSize) {
    uint64_t const pages = _pageCount(size, pageSize);
    if (pages == 0) {
        std::cerr << "equiDistantAlignedDistribution: _pages is null!" << std::endl;
        return 0;
    }
    if (clusterBufferSize < pages) {
        std::cerr << "equiDistantAlignedDistribution: clusterBufferSize is too small -> raised to " << pages
                  << std::endl;
        return 0;
    }
    uint64_t const share = std::min(clusterBufferSize, size) / pages;
    uint64_t const low = share & 4095;
    return share - low + (low > 2048 ? 4096 : 0);
}

// The last page's bucket in the aligned cut: a short last page shorter than a standard bucket gets just
// its own values.
inline uint64_t _lastAlignedBucket(uint64_t size, uint64_t pageSize, uint64_t standard) {
    uint64_t const rest = size % pageSize;
    return rest == 0 || standard <= rest ? standard : rest;
}

// A slot the pool has no place for; checked at every push, in both modes.
template <typename TPool>
inline bool _slotOutside(TPool const &pool, uint64_t slot) {
    return __builtin_expect(slot >= static_cast<uint64_t>(pool.size), 0);
}

[[noreturn]] inline void _slotOutsideFailed(char const *module, int line, uint64_t slot, uint64_t size) {
    ClassTest::forceFail(module, line, "Slot %lu is outside the mapper pool of %lu values",
                         static_cast<unsigned long>(slot), static_cast<unsigned long>(size));
    ClassTest::fail();
}

template <typename TPool>
class Handler<TPool, MapperAsyncWriter> {
public:
    using TValue = typename TPool::value_type;
    using TFrame = AsyncPageFrame<TValue>;
    using TBucket = PageBucket<TValue>;

    // bucketBufferSize of the plain cut: no bucket is ever that long, so no flush is asynchronous.
    static constexpr uint64_t PLAIN_ = ~uint64_t(0);

    explicit Handler(TPool &pool) : pool_(pool) { _addFrames(chain_, pool.bucketWriterFrames); }

    Handler(Handler const &) = delete;
    Handler &operator=(Handler const &) = delete;

    ~Handler() { cancel(); }

    bool begin() {
        reserve(buckets_, pool_.pages, Exact());
        bucketBufferSize_ =
            equiDistantAlignedDistribution(pool_.size, pool_.pageSize, pool_.clusterBufferSize);
        if (bucketBufferSize_ != 0) {
            _cutAligned();
            return true;
        }
        bucketBufferSize_ = PLAIN_;
        return equiDistantDistribution(bucketMemory_, pool_.clusterBufferSize, *this, pool_.size,
                                       pool_.pageSize,
                                       [this](TBucket const &bucket) { appendValue(buckets_, bucket); });
    }

    void push(TValue const &value) {
        uint64_t const slot = pool_.functor(value);
        if (_slotOutside(pool_, slot))
            _slotOutsideFailed(POOL_BUCKET_WRITER_MODULE_, __LINE__, slot, pool_.size);
        uint64_t const page = slot / pool_.pageSize;
        TBucket &bucket = buckets_[page];
        if (__builtin_expect(_received(bucket) >= pool_._pageLength(page), 0))
            KAVEL_FAIL(POOL_BUCKET_WRITER_MODULE_,
                       "Page %lu received more values than its %lu slots: two values for one slot",
                       static_cast<unsigned long>(page), static_cast<unsigned long>(pool_._pageLength(page)));
        *bucket.cur++ = value;
        if (bucket.cur == bucket.end)
            _writeBucket(bucket, page);
    }

    // Completes every page, fill values after the ones it received, and hands it to the file; then waits
    // for every write and releases the memory.
    void end() {
        if (empty(buckets_))
            return;
        pool_.holes = false;
        for (uint64_t page = 0; page < length(buckets_); ++page) {
            TBucket &bucket = buckets_[page];
            uint64_t const received = _received(bucket);
            uint64_t const pageLength = pool_._pageLength(page);
            if (received < pageLength)
                pool_.holes = true;
            for (uint64_t missing = pageLength - std::min(received, pageLength); missing != 0;) {
                uint64_t const n = std::min<uint64_t>(missing, bucket.end - bucket.cur);
                std::fill_n(bucket.cur, n, pool_.undefinedValue);
                bucket.cur += n;
                missing -= n;
                if (bucket.cur == bucket.end)
                    _writeBucket(bucket, page);
            }
            _writeBucket(bucket, page);
        }
        chain_.waitForAll();
        _syncIfSplit(pool_.file);
        cancel();
    }

    // Drops the buffered values: every frame settled, then the memory released.
    void cancel() {
        for (TFrame *frame = chain_.first; frame != nullptr; frame = frame->next) {
            _cancelFrame(*frame, pool_.file);
            frame->begin = frame->end = nullptr;
        }
        clear(buckets_);
        std::free(frameMemory_);
        frameMemory_ = nullptr;
        std::free(bucketMemory_.begin);
        bucketMemory_ = Buffer<TValue, Tag<Simple_>>();
    }

    // Hands the bucket's values to page page of the file: a full standard bucket in the background from a
    // frame, anything else at once. Failures are fatal, so the result is always true.
    bool _writeBucket(TBucket &bucket, uint64_t page) {
        auto const count = static_cast<uint64_t>(bucket.cur - bucket.begin);
        uint64_t const position = page * pool_.pageSize + bucket.pageOfs;
        if (count == bucketBufferSize_) {
            TFrame &frame = chain_.getReadyPage();
            TValue *const slice = frame.begin;
            frame.begin = bucket.begin;
            frame.end = bucket.cur;
            bucket.begin = bucket.cur = slice;
            bucket.end = slice + bucketBufferSize_;
            frame.pageNumber = static_cast<int>(page);
            frame.status = PageFrameStatus::WRITING;
            if (!asyncWriteAt(pool_.file, frame.begin, count, static_cast<int64_t>(position), frame.request))
                _bucketWriteFailed(__LINE__, "initiated", count, page, position);
        } else if (count != 0) {
            if (!pool_.file.writeAll(bucket.begin, count * sizeof(TValue),
                                     static_cast<int64_t>(position * sizeof(TValue))))
                _bucketWriteFailed(__LINE__, "completed", count, page, position);
            bucket.cur = bucket.begin;
        }
        bucket.pageOfs += static_cast<uint32_t>(count);
        return true;
    }

private:
    static uint64_t _received(TBucket const &bucket) { return bucket.pageOfs + (bucket.cur - bucket.begin); }

    [[noreturn]] static void _bucketWriteFailed(int line, char const *how, uint64_t count, uint64_t page,
                                                uint64_t position) {
        ClassTest::forceFail(POOL_BUCKET_WRITER_MODULE_, line,
                             "Writing %lu values of page %lu at value %lu could not be %s: \"%s\"",
                             static_cast<unsigned long>(count), static_cast<unsigned long>(page),
                             static_cast<unsigned long>(position), how, std::strerror(errno));
        ClassTest::failOutside();
    }

    // Standard buckets in page order, then one standard slice per frame.
    void _cutAligned() {
        uint64_t const pages = pool_.pages;
        uint64_t const standard = bucketBufferSize_;
        uint64_t const last = _lastAlignedBucket(pool_.size, pool_.pageSize, standard);
        uint64_t const total = (pages - 1) * standard + last;
        bucketMemory_.begin = _allocateValues<TValue>(total);
        bucketMemory_.end = bucketMemory_.begin + total;
        bucketMemory_.count = total;
        TValue *next = bucketMemory_.begin;
        for (uint64_t page = 0; page < pages; ++page) {
            uint64_t const length = page + 1 == pages ? last : standard;
            appendValue(buckets_, TBucket{0, next, next, next + length});
            next += length;
        }
        frameMemory_ = _allocateValues<TValue>(chain_.count * standard);
        next = frameMemory_;
        for (TFrame *frame = chain_.first; frame != nullptr; frame = frame->next) {
            frame->begin = next;
            frame->end = next += standard;
            frame->capacity = pool_.pageSize;
        }
    }

    TPool &pool_;
    Buffer<TValue, Tag<Simple_>> bucketMemory_;
    PageChain<TFrame> chain_;
    TValue *frameMemory_ = nullptr;
    String<TBucket> buckets_; // bucket k for page k
    uint64_t bucketBufferSize_ = 0;
};

} // namespace kavel

#endif
