#ifndef KAVEL_FILE_FILE_PAGE_H
#define KAVEL_FILE_FILE_PAGE_H

// Page frames and page chains. Page k of a frame with page size P (its capacity, in values) starts at value
// P * k of the file. A frame holds one page in memory, its page number, one asynchronous request and a status
// that says whether the system owns the page memory for a transfer. The owner allocates and frees the page
// memory; the frame object never touches it.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#include <kavel/basic/basic_exception.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/system/file_async.h>

namespace kavel {

struct Dynamic {}; // page size chosen at run time

template <typename TFile, typename TSpec>
struct PageFrame {};

template <typename TValue, typename TSpec>
struct Buffer;

// A plain block of values; its owner allocates and frees it.
struct Simple_ {};

template <typename TValue>
struct Buffer<TValue, Tag<Simple_>> {
    TValue *begin = nullptr;
    TValue *end = nullptr;
    uint64_t count = 0;
};

enum class PageFrameStatus : uint32_t {
    UNUSED = 0,
    READING = 1,
    PREPROCESSING = 2,
    READY = 3,
    POSTPROCESSING = 4,
    POSTPROCESSED = 5,
    WRITING = 6
};

inline char const *_pageFrameStatusName(PageFrameStatus status) {
    static char const *const names[] = {"UNUSED",         "READING",       "PREPROCESSING", "READY",
                                        "POSTPROCESSING", "POSTPROCESSED", "WRITING"};
    auto const index = static_cast<uint32_t>(status);
    return index < sizeof names / sizeof *names ? names[index] : "UNKNOWN";
}

template <typename TValue, typename TFile>
struct Buffer<TValue, PageFrame<TFile, Dynamic>> {
    TValue *begin = nullptr;
    TValue *end = nullptr; // end - begin is the frame's current length
    uint64_t capacity = 0; // the page size in values
    bool dirty = false;
    int pageNumber = -1;
    aiocb64 request{}; // no bytes: no request outstanding
    PageFrameStatus status = PageFrameStatus::READY;
    Buffer *next = nullptr;
};

template <typename TValue>
using AsyncPageFrame = Buffer<TValue, PageFrame<File<Async<>>, Dynamic>>;

constexpr char const *FILE_PAGE_MODULE_ = "file/file_page";

template <typename TValue>
[[noreturn]] void _pageTransferFailed(int line, char const *operation, AsyncPageFrame<TValue> const &frame) {
    ClassTest::forceFail(FILE_PAGE_MODULE_, line, "%s operation could not be %s: \"%s\"",
                         _pageFrameStatusName(frame.status), operation, std::strerror(errno));
    ClassTest::failOutside();
}

template <typename TValue>
[[noreturn]] void _pageStartFailed(int line, AsyncPageFrame<TValue> const &frame) {
    _pageTransferFailed(line, "initiated", frame);
}

template <typename TValue>
[[noreturn]] void _pageWaitFailed(int line, AsyncPageFrame<TValue> const &frame) {
    _pageTransferFailed(line, "completed", frame);
}

template <typename TValue>
void _makeReady(AsyncPageFrame<TValue> &frame) {
    frame.status = PageFrameStatus::READY;
    frame.dirty = false;
}

// Value position of page pageNumber; page numbers are signed and widened before the product.
template <typename TValue>
int64_t _pagePosition(AsyncPageFrame<TValue> const &frame, int pageNumber) {
    return static_cast<int64_t>(frame.capacity) * static_cast<int64_t>(pageNumber);
}

template <typename TValue>
uint64_t _lengthBytes(AsyncPageFrame<TValue> const &frame) {
    return static_cast<uint64_t>(frame.end - frame.begin) * sizeof(TValue);
}

// Reads page pageNumber into the frame, as many values as its current length: a full page asynchronously,
// a shorter (last) page at once.
template <typename TValue>
bool readPage(AsyncPageFrame<TValue> &frame, File<Async<>> &file) {
    auto const length = static_cast<uint64_t>(frame.end - frame.begin);
    int64_t const position = _pagePosition(frame, frame.pageNumber);
    frame.dirty = false;
    if (length == frame.capacity) {
        frame.status = PageFrameStatus::READING;
        if (!asyncReadAt(file, frame.begin, length, position, frame.request))
            _pageStartFailed(__LINE__, frame);
        return true;
    }
    frame.status = PageFrameStatus::READY;
    if (!file.readAll(frame.begin, _lengthBytes(frame), position * static_cast<int64_t>(sizeof(TValue))))
        _pageStartFailed(__LINE__, frame);
    return true;
}

// Starts writing the frame's contents as page pageNumber; for full pages. dirty is cleared by the wait.
template <typename TValue>
bool writePage(AsyncPageFrame<TValue> &frame, int pageNumber, File<Async<>> &file) {
    frame.status = PageFrameStatus::WRITING;
    if (!asyncWriteAt(file, frame.begin, static_cast<uint64_t>(frame.end - frame.begin),
                      _pagePosition(frame, pageNumber), frame.request))
        _pageStartFailed(__LINE__, frame);
    return true;
}

// Writes the frame's contents as page pageNumber at once; for the shorter last page of a file.
template <typename TValue>
bool writeLastPage(AsyncPageFrame<TValue> &frame, int pageNumber, File<Async<>> &file) {
    _makeReady(frame);
    if (!file.writeAll(frame.begin, _lengthBytes(frame),
                       _pagePosition(frame, pageNumber) * static_cast<int64_t>(sizeof(TValue))))
        _pageStartFailed(__LINE__, frame);
    return true;
}

// Blocks until the frame is READY.
template <typename TValue>
bool waitFor(AsyncPageFrame<TValue> &frame) {
    if (frame.status == PageFrameStatus::READY)
        return true;
    if (!waitFor(frame.request))
        _pageWaitFailed(__LINE__, frame);
    _makeReady(frame);
    return true;
}

// Polls the frame after waiting for at most timeoutMs; a frame whose transfer has finished becomes READY.
template <typename TValue>
bool waitFor(AsyncPageFrame<TValue> &frame, int timeoutMs, bool &inProgress) {
    inProgress = false;
    if (frame.status == PageFrameStatus::READY)
        return true;
    if (frame.request.aio_nbytes != 0) {
        if (!waitFor(frame.request, timeoutMs, inProgress))
            _pageWaitFailed(__LINE__, frame);
        if (inProgress)
            return true;
    }
    _makeReady(frame);
    return true;
}

// Asks the system to drop the frame's transfer when it is still running. True when the frame is READY
// afterwards (finished, never started, or confirmed cancelled); false when the transfer goes on, and the
// page memory must then be waited for before it is reused or freed.
template <typename TValue>
bool cancel(AsyncPageFrame<TValue> &frame, File<Async<>> &file) {
    bool running = false;
    waitFor(frame, 0, running);
    if (running && aioCalls.cancel(file.asyncDescriptor, &frame.request) == AIO_CANCELED)
        frame.status = PageFrameStatus::READY;
    return frame.status == PageFrameStatus::READY;
}

// A singly linked queue of frames, oldest first. The chain owns the frame objects, not their page memory.
template <typename TFrame>
struct PageChain {
    TFrame *first = nullptr;
    TFrame *last = nullptr;
    uint32_t count = 0;
    uint32_t limit = 0; // getReadyPage adds frames up to this count

    PageChain() = default;
    PageChain(PageChain const &) = delete;
    PageChain &operator=(PageChain const &) = delete;

    ~PageChain() {
        while (first != nullptr)
            delete pop();
    }

    void _append(TFrame &frame) {
        frame.next = nullptr;
        if (last == nullptr)
            first = &frame;
        else
            last->next = &frame;
        last = &frame;
        ++count;
    }

    // A new frame: READY, page -1, no memory.
    TFrame &pushBack() {
        auto *frame = new TFrame;
        _append(*frame);
        return *frame;
    }

    // A frame the caller may fill now. Below the limit the chain grows only while its oldest frame is
    // idle; an oldest frame still busy is waited for and reused, moved to the back with its memory and
    // old contents.
    TFrame &getReadyPage() {
        if (first == nullptr)
            return pushBack();
        if (count < limit) {
            bool running = false;
            waitFor(*first, 0, running);
            if (!running)
                return pushBack();
        }
        waitFor(*first);
        TFrame *oldest = pop();
        _append(*oldest);
        return *oldest;
    }

    // Removes the oldest frame; the caller owns it afterwards.
    TFrame *pop() {
        if (first == nullptr) {
            ClassTest::forceFail(FILE_PAGE_MODULE_, __LINE__,
                                 "pop() was called on an empty PageChain.");
            ClassTest::fail();
        }
        TFrame *frame = first;
        first = frame->next;
        if (first == nullptr)
            last = nullptr;
        frame->next = nullptr;
        --count;
        return frame;
    }

    void waitForAll() {
        for (TFrame *frame = first; frame != nullptr; frame = frame->next) {
            waitFor(*frame);
            _makeReady(*frame);
        }
    }
};

} // namespace kavel

#endif
