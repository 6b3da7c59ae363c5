#ifndef KAVEL_PIPE_POOL_WRITE_BACK_H
#define KAVEL_PIPE_POOL_WRITE_BACK_H

// The write-back page writer of a sorter pool in file mode. The value stream is cut into pages; a page
// that is full is sorted and written to its place in the file in the background while the next one fills.
// The chain holds min(pages, writeBackFrames) frames, so that many writes may be in flight; a frame is
// filled again only after its write has completed. Frames get their page memory on first use and keep it
// until end, which writes the last page (full: asynchronously, short: at once) and waits for every write.

#include <algorithm>
#include <cstdint>
#include <unistd.h>

#include <kavel/file/file_page.h>
#include <kavel/pipe/pool_frames.h>
#include <kavel/pipe/pool_handler.h>

namespace kavel {

template <typename TPool>
class BufferHandler<TPool, Tag<WriteFileSpec_>> {
public:
    using TValue = typename TPool::value_type;
    using TFrame = AsyncPageFrame<TValue>;
    using TPage = Buffer<TValue, Tag<Simple_>>;

    explicit BufferHandler(TPool &pool) : pool_(pool), pageSize_(pool.pageSize) {
        _addFrames(chain_, std::min(pool.pages, pool.writeBackFrames));
    }

    BufferHandler(BufferHandler const &) = delete;
    BufferHandler &operator=(BufferHandler const &) = delete;

    ~BufferHandler() { _releaseFrames(chain_, pool_.file); }

    TPage first() {
        nextPage_ = 0;
        return _nextFrame();
    }

    // Takes back the full page that was handed out last.
    TPage next() {
        _sortAndWrite(*chain_.last);
        return _nextFrame();
    }

    void end() {
        _sortAndWrite(*chain_.last);
        chain_.waitForAll();
        for (TFrame *frame = chain_.first; frame != nullptr; frame = frame->next)
            _freePage(*frame);
        _syncIfSplit(pool_.file);
    }

private:
    // The oldest frame, once its write has completed, for the next page.
    TPage _nextFrame() {
        TFrame &frame = chain_.getReadyPage();
        _allocatePage(frame, pageSize_);
        frame.pageNumber = static_cast<int>(nextPage_);
        frame.end = frame.begin + pool_._pageLength(nextPage_);
        ++nextPage_;
        return {frame.begin, frame.end, frame.capacity};
    }

    void _sortAndWrite(TFrame &frame) {
        _sortValues(pool_, frame.begin, frame.end);
        if (static_cast<uint64_t>(frame.end - frame.begin) == pageSize_)
            writePage(frame, frame.pageNumber, pool_.file);
        else
            writeLastPage(frame, frame.pageNumber, pool_.file);
    }

    TPool &pool_;
    PageChain<TFrame> chain_;
    uint64_t pageSize_;
    uint64_t nextPage_ = 0;
};

} // namespace kavel

#endif
