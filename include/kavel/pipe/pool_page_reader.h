#ifndef KAVEL_PIPE_POOL_PAGE_READER_H
#define KAVEL_PIPE_POOL_PAGE_READER_H

// The read-ahead page reader of a mapper pool in file mode. A ring of min(readAheadFrames, pages) frames
// keeps the next pages in flight while the current one is consumed; each page, which the bucket writer
// left in arrival order, is put into slot order in place just before it is handed out.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <kavel/basic/basic_exception.h>
#include <kavel/file/file_page.h>
#include <kavel/pipe/pool_frames.h>
#include <kavel/pipe/pool_handler.h>

namespace kavel {

struct ReadFileSpec_ {};

constexpr char const *POOL_PAGE_READER_MODULE_ = "pipe/pool_page_reader";

// Permutes the frame's page into slot order: each value out of place is carried along its cycle of
// targets with one spare value, so every position is settled once and the work is linear. With holes,
// values equal to undefinedValue are fill and end in the positions no value targets (a real value equal
// to it is interchangeable with fill). A value of another page or a second value for a slot is fatal:
// it would be written outside the page or keep a cycle from closing.
template <typename TValue, typename TReader>
Buffer<TValue, Tag<Simple_>> processBuffer(AsyncPageFrame<TValue> &frame, TReader &reader) {
    auto const &pool = reader.pool;
    uint64_t const firstSlot = _pagePosition(frame, frame.pageNumber);
    auto const n = static_cast<uint64_t>(frame.end - frame.begin);
    TValue *const values = frame.begin;
    auto const isHole = [&](TValue const &value) {
        return pool.holes && std::memcmp(&value, &pool.undefinedValue, sizeof(TValue)) == 0;
    };
    // Position of the value's slot in the page; slots before the page wrap round to large numbers.
    auto const target = [&](TValue const &value) {
        uint64_t const slot = pool.functor(value);
        if (slot - firstSlot >= n)
            KAVEL_FAIL(POOL_PAGE_READER_MODULE_,
                       "Slot %lu does not belong to page %d, which holds slots %lu to %lu",
                       static_cast<unsigned long>(slot), frame.pageNumber,
                       static_cast<unsigned long>(firstSlot), static_cast<unsigned long>(firstSlot + n - 1));
        return slot - firstSlot;
    };
    for (uint64_t x = 0; x < n; ++x) {
        if (isHole(values[x]))
            continue;
        uint64_t to = target(values[x]);
        if (to == x)
            continue;
        // Positions before x are settled or fill; to is never x inside the cycle.
        TValue carried = values[x];
        for (;;) {
            TValue &place = values[to];
            uint64_t const next = isHole(place) ? x : target(place);
            if (next == to)
                KAVEL_FAIL(POOL_PAGE_READER_MODULE_, "Two values for slot %lu in page %d",
                           static_cast<unsigned long>(firstSlot + to), frame.pageNumber);
            std::swap(carried, place);
            if (next == x)
                break;
            to = next;
        }
        values[x] = carried;
    }
    return {frame.begin, frame.end, frame.capacity};
}

template <typename TPool>
class BufferHandler<TPool, Tag<ReadFileSpec_>> {
public:
    using TValue = typename TPool::value_type;
    using TFrame = AsyncPageFrame<TValue>;
    using TPage = Buffer<TValue, Tag<Simple_>>;

    TPool &pool;

    explicit BufferHandler(TPool &pool_) : pool(pool_), pageSize_(pool_.pageSize), pages_(pool_.pages) {
        _addFrames(chain_, std::min(pool_.readAheadFrames, pages_));
    }

    BufferHandler(BufferHandler const &) = delete;
    BufferHandler &operator=(BufferHandler const &) = delete;

    ~BufferHandler() { end(); }

    // Requests the first pages, one per frame, and hands out page 0.
    TPage first() {
        nextPage_ = 0;
        if (pages_ == 0)
            return TPage();
        for (TFrame *frame = chain_.first; frame != nullptr; frame = frame->next)
            _read(*frame);
        return _ready(*chain_.first);
    }

    // The frame of the page handed out last asks for the page a ring further on; the next page is the
    // front frame's. Past the last page the frames hand out empty pages.
    TPage next() {
        _read(chain_.getReadyPage());
        return _ready(*chain_.first);
    }

    void end() { _releaseFrames(chain_, pool.file); }

    bool _read(TFrame &frame) {
        uint64_t const page = nextPage_++;
        if (page >= pages_) {
            _freePage(frame);
            return false;
        }
        _allocatePage(frame, pageSize_);
        frame.pageNumber = static_cast<int>(page);
        frame.end = frame.begin + pool._pageLength(page);
        return readPage(frame, pool.file);
    }

private:
    TPage _ready(TFrame &frame) {
        waitFor(frame);
        if (frame.begin == nullptr)
            return TPage();
        return processBuffer(frame, *this);
    }

    PageChain<TFrame> chain_;
    uint64_t pageSize_;
    uint64_t nextPage_ = 0;
    uint64_t pages_;
};

} // namespace kavel

#endif
