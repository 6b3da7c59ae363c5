#ifndef KAVEL_PIPE_POOL_FRAMES_H
#define KAVEL_PIPE_POOL_FRAMES_H

// The page frames of a pool's file handler: page memory given to a frame on first use, and the release of
// a whole chain. The system may still own a frame's page for a transfer when its handler ends; every frame
// is therefore brought to READY, by a poll, a cancel or a wait, before its memory is freed.

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include <kavel/basic/basic_exception.h>
#include <kavel/file/file_page.h>

namespace kavel {

// count values, uninitialised and page-aligned for the transfers; freed with std::free.
// Blocks of pages are asked for huge pages: a page is permuted or sorted by random access, and with small
// ones nearly every access would miss the TLB as well.
template <typename TValue>
TValue *_allocateValues(uint64_t count) {
    auto *values = static_cast<TValue *>(::valloc(count * sizeof(TValue)));
    if (values == nullptr && count != 0)
        KAVEL_FAIL("pipe/pool_frames", "could not allocate %lu values", static_cast<unsigned long>(count));
    ::madvise(values, count * sizeof(TValue), MADV_HUGEPAGE);
    return values;
}

// Gives a frame without memory one page of pageSize values.
template <typename TValue>
void _allocatePage(AsyncPageFrame<TValue> &frame, uint64_t pageSize) {
    if (frame.begin != nullptr)
        return;
    frame.begin = _allocateValues<TValue>(pageSize);
    frame.end = frame.begin;
    frame.capacity = pageSize;
}

template <typename TValue>
void _freePage(AsyncPageFrame<TValue> &frame) {
    std::free(frame.begin);
    frame.begin = frame.end = nullptr;
}

// A finished or never started transfer leaves the frame READY at once, a failed one is fatal; a transfer
// still running is cancelled, and when the system will not drop it, waited for until it has ended.
template <typename TValue>
void _cancelFrame(AsyncPageFrame<TValue> &frame, File<Async<>> &file) {
    if (cancel(frame, file))
        return;
    while (aioCalls.error(&frame.request) == EINPROGRESS)
        waitFor(frame.request);
    _makeReady(frame);
}

// Gives the chain frames frames (without page memory yet) and makes that its limit.
template <typename TFrame>
void _addFrames(PageChain<TFrame> &chain, uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i)
        chain.pushBack();
    chain.limit = static_cast<uint32_t>(frames);
}

// A file written through a descriptor of its own for the asynchronous requests reaches the disk only when
// the synchronous one is synced as well.
inline void _syncIfSplit(File<Async<>> &file) {
    if (file.descriptor != file.asyncDescriptor)
        ::fdatasync(file.descriptor);
}

template <typename TFrame>
void _releaseFrames(PageChain<TFrame> &chain, File<Async<>> &file) {
    for (TFrame *frame = chain.first; frame != nullptr; frame = frame->next) {
        _cancelFrame(*frame, file);
        _freePage(*frame);
    }
}

} // namespace kavel

#endif
