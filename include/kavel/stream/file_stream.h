#ifndef KAVEL_STREAM_FILE_STREAM_H
#define KAVEL_STREAM_FILE_STREAM_H

// A byte stream over a file, kept in page frames of 4 MiB. Bytes are copied into the current page; a full
// page is written asynchronously (write-behind) while the next one fills, and the last, partly filled page
// is written at close. With a readable mode, prepared pages that exist in the file are read first
// (read-ahead). Never more than two frames exist; frames and their page memory are recycled until close.
//
// A page write that fails or comes up short (a full disk, a pipe whose reader has quit) is no fatal error:
// the stream keeps the system's reason in error, drops every later page and reports the failure at close,
// so that its owner can say what happened and clean up. A file that cannot seek is written in order, at
// once, page by page.
//
// Chains: readAheadChain holds frames prepared for the following pages, in page order; writeBehindChain
// holds frames whose page is still being written, oldest first. The stream moves frames between them
// itself; their frame limits stay 0.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <kavel/basic/basic_exception.h>
#include <kavel/file/file_page.h>
#include <kavel/sequence/block_memory.h>
#include <kavel/system/system_file.h>

namespace kavel {

template <typename TFile, typename TValue>
struct FileStream {};

template <typename TSpec>
class Stream;

constexpr uint64_t FILE_STREAM_PAGE_SIZE_ = 4194304;
constexpr char const *FILE_STREAM_MODULE_ = "stream/file_stream";

template <>
class Stream<FileStream<File<Async<>>, char>> {
public:
    using TFrame = AsyncPageFrame<char>;

    File<Async<>> file;
    int64_t fileSize = 0; // when opened
    TFrame *current = nullptr;
    PageChain<TFrame> readAheadChain;
    PageChain<TFrame> writeBehindChain;
    uint32_t pagesTaken = 0; // frames that became current since open
    int nextPageNumber = 0;
    int lastPageNumber = -1; // of the file as opened; -1 when it was empty
    bool readPending = false;
    bool writePending = false;
    char *position = nullptr; // where the next byte goes
    char *pageEnd = nullptr;
    int mode = 0;
    int error = 0; // errno of the first failed write; 0 while every page written has reached the file

    Stream() = default;
    Stream(Stream const &) = delete;
    Stream &operator=(Stream const &) = delete;
    ~Stream();

    bool _advanceBuffer();
    bool _injectUnusedBuffer(TFrame &frame);
};

using FileStreamChar_ = Stream<FileStream<File<Async<>>, char>>;

inline bool _readable(FileStreamChar_ const &stream) {
    return (stream.mode & FileOpenMode_::read) != 0;
}
inline bool _writable(FileStreamChar_ const &stream) {
    return (stream.mode & FileOpenMode_::write) != 0;
}

[[noreturn]] inline void _inconsistentFrame(int line) {
    ClassTest::forceFail(FILE_STREAM_MODULE_, line, "PageFrame has inconsistent state.");
    ClassTest::fail();
}

inline void _resetState(FileStreamChar_ &stream, int mode) {
    stream.fileSize = 0;
    stream.current = nullptr;
    stream.position = stream.pageEnd = nullptr;
    stream.pagesTaken = 0;
    stream.nextPageNumber = 0;
    stream.readPending = stream.writePending = false;
    stream.lastPageNumber = -1;
    stream.mode = mode;
    stream.error = 0;
}

// The size of an open file, taken by three seeks that leave its position where it was.
inline int64_t _fileSize(File<Sync<>> const &file) {
    int64_t const position = file.seek(0, SEEK_CUR);
    int64_t const size = file.seek(0, SEEK_END);
    file.seek(position, SEEK_SET);
    return size;
}

inline bool open(FileStreamChar_ &stream, char const *name, int mode) {
    _resetState(stream, mode);
    if (!stream.file.open(name, mode))
        return false;
    stream.fileSize = stream.file.sequential ? 0 : _fileSize(stream.file);
    auto const pageSize = static_cast<int64_t>(FILE_STREAM_PAGE_SIZE_);
    stream.lastPageNumber = stream.fileSize > 0 ? static_cast<int>((stream.fileSize - 1) / pageSize) : -1;
    return true;
}

// Gives the frame the next page number and page memory, and reads that page when it exists in a readable
// file: a full page asynchronously (READING), the last, shorter one at once (READY).
inline void _prepareFrame(FileStreamChar_ &stream, FileStreamChar_::TFrame &frame) {
    frame.pageNumber = stream.nextPageNumber++;
    if (frame.begin == nullptr) {
        // On huge pages where the machine has them: the frame is first touched by a write into it.
        frame.begin = static_cast<char *>(std::aligned_alloc(HUGE_PAGE_BYTES_, FILE_STREAM_PAGE_SIZE_));
        if (frame.begin != nullptr)
            ::madvise(frame.begin, FILE_STREAM_PAGE_SIZE_, MADV_HUGEPAGE);
        if (frame.begin == nullptr) {
            ClassTest::forceFail(FILE_STREAM_MODULE_, __LINE__, "ERROR: Could not allocate page of size %u.",
                                 static_cast<unsigned>(FILE_STREAM_PAGE_SIZE_));
            ClassTest::fail();
        }
        frame.capacity = FILE_STREAM_PAGE_SIZE_;
        frame.end = frame.begin + frame.capacity;
    }
    if (_readable(stream) && frame.pageNumber <= stream.lastPageNumber) {
        int64_t const pageSize = static_cast<int64_t>(FILE_STREAM_PAGE_SIZE_);
        int64_t const length = frame.pageNumber < stream.lastPageNumber
                                   ? pageSize
                                   : stream.fileSize - static_cast<int64_t>(stream.lastPageNumber) * pageSize;
        frame.end = frame.begin + length;
        readPage(frame, stream.file);
    } else {
        frame.end = frame.begin;
        frame.status = PageFrameStatus::READY;
    }
}

// Opens the stream for writing on a new file named after pathTemplate (its last six characters, XXXXXX,
// are replaced in place; the name stays). False with errno set when it cannot be created.
inline bool openTemp(FileStreamChar_ &stream, char *pathTemplate) {
    _resetState(stream, FileOpenMode_::write | FileOpenMode_::create);
    return stream.file.openNamedTemp(pathTemplate);
}

inline void _writeFailed(FileStreamChar_ &stream, int error) {
    if (stream.error == 0)
        stream.error = error;
}

// Writes the frame's data from byte done on at once; once a write has failed, pages are dropped.
inline void _writeRest(FileStreamChar_ &stream, FileStreamChar_::TFrame &frame, uint64_t done) {
    auto const bytes = static_cast<uint64_t>(frame.end - frame.begin);
    uint64_t const position = _pagePosition(frame, frame.pageNumber) + done;
    if (stream.error == 0 && !stream.file.writeAll(frame.begin + done, bytes - done, position))
        _writeFailed(stream, errno);
    _makeReady(frame);
}

// Writes the frame's data as its page: a full page of a file that can seek asynchronously (WRITING), any
// other at once (READY).
inline void _writeFrame(FileStreamChar_ &stream, FileStreamChar_::TFrame &frame) {
    auto const bytes = static_cast<uint64_t>(frame.end - frame.begin);
    if (stream.error == 0 && bytes == frame.capacity && !stream.file.sequential) {
        frame.status = PageFrameStatus::WRITING;
        if (_startRequest(aioCalls.write, LIO_WRITE, stream.file.asyncDescriptor, frame.begin, bytes,
                          _pagePosition(frame, frame.pageNumber), frame.request))
            return;
        if (errno != EAGAIN) // a request the system has no room for now is written at once instead
            _writeFailed(stream, errno);
    }
    _writeRest(stream, frame, 0);
}

// Polls a page write, or waits for it; true while it runs. A write that came up short is finished at once,
// which also gives the system's reason when the rest cannot be written either.
inline bool _writeRunning(FileStreamChar_ &stream, FileStreamChar_::TFrame &frame, bool wait) {
    int64_t done = 0;
    if (!requestFinished(frame.request, wait, done))
        return true;
    auto const bytes = static_cast<int64_t>(frame.request.aio_nbytes);
    frame.request.aio_nbytes = 0;
    if (done < 0)
        _writeFailed(stream, errno);
    else if (done < bytes)
        _writeRest(stream, frame, static_cast<uint64_t>(done));
    _makeReady(frame);
    return false;
}

// Waits for the frame's read, or only polls it without wait; true while it is still running. A frame
// whose read is over is READY and clean.
inline bool _transferRunning(FileStreamChar_::TFrame &frame, bool wait) {
    bool running = false;
    if (wait)
        waitFor(frame);
    else
        waitFor(frame, 0, running);
    return running;
}

// Makes a frame ready to be used as a page; an UNUSED frame is prepared for the next page first. Without
// wait a read still running leaves inProgress true.
inline bool tryFetchBuffer(FileStreamChar_ &stream, FileStreamChar_::TFrame &frame, bool &inProgress,
                           bool wait) {
    inProgress = true;
    if (frame.status == PageFrameStatus::UNUSED)
        _prepareFrame(stream, frame);
    switch (frame.status) {
    case PageFrameStatus::READING:
        if (_transferRunning(frame, wait))
            return true;
        break;
    case PageFrameStatus::PREPROCESSING:
        return true;
    case PageFrameStatus::READY:
        break;
    default:
        _inconsistentFrame(__LINE__);
    }
    if (_writable(stream))
        frame.end = frame.begin + frame.capacity;
    inProgress = false;
    return true;
}

// Finishes the page a frame holds and leaves the frame UNUSED. In a writable stream a READY frame's data
// (up to position when that is inside the page) is written: a full page asynchronously, a shorter one at
// once. Without wait a write still running leaves inProgress true. A failed write only sets error.
inline bool tryReleaseBuffer(FileStreamChar_ &stream, FileStreamChar_::TFrame &frame, bool &inProgress,
                             bool wait) {
    inProgress = true;
    if (frame.status == PageFrameStatus::READY)
        frame.status = PageFrameStatus::POSTPROCESSED;
    if (frame.status == PageFrameStatus::POSTPROCESSED && _writable(stream)) {
        if (stream.position != stream.pageEnd)
            frame.end = stream.position;
        _writeFrame(stream, frame);
    }
    switch (frame.status) {
    case PageFrameStatus::WRITING:
        if (_writeRunning(stream, frame, wait))
            return true;
        break;
    case PageFrameStatus::POSTPROCESSING:
        return true;
    case PageFrameStatus::READY:
    case PageFrameStatus::POSTPROCESSED:
    case PageFrameStatus::UNUSED:
        break;
    default:
        _inconsistentFrame(__LINE__);
    }
    frame.status = PageFrameStatus::UNUSED;
    inProgress = false;
    return true;
}

// Prepares a frame for the next page number and appends it to the read-ahead chain.
inline bool FileStreamChar_::_injectUnusedBuffer(TFrame &frame) {
    frame.status = PageFrameStatus::UNUSED;
    _prepareFrame(*this, frame);
    bool pending = frame.status == PageFrameStatus::PREPROCESSING;
    if (frame.status == PageFrameStatus::READING)
        waitFor(frame, 0, pending);
    if (!pending && frame.status != PageFrameStatus::READY)
        _inconsistentFrame(__LINE__);
    if (!pending && _writable(*this))
        frame.end = frame.begin + frame.capacity;
    readAheadChain._append(frame);
    readPending = readPending || pending;
    return true;
}

// Makes the next page current: the full page goes to be written, finished writes are recycled for the
// following pages, and a second frame is created only while no more than one exists.
inline bool FileStreamChar_::_advanceBuffer() {
    bool inProgress = false;
    if (current != nullptr) {
        if (position != pageEnd)
            current->end = position;
        tryReleaseBuffer(*this, *current, inProgress, false);
        if (inProgress) {
            writeBehindChain._append(*current);
            writePending = true;
        } else {
            _injectUnusedBuffer(*current);
        }
    }
    if (writePending) {
        // One turn through the chain: busy frames go back in their order, finished ones are recycled.
        bool busy = false;
        for (uint32_t n = writeBehindChain.count; n != 0; --n) {
            TFrame *frame = writeBehindChain.pop();
            tryReleaseBuffer(*this, *frame, inProgress, false);
            if (inProgress) {
                busy = true;
                writeBehindChain._append(*frame);
            } else {
                tryFetchBuffer(*this, *frame, inProgress, false);
                readAheadChain._append(*frame);
                readPending = readPending || inProgress;
            }
        }
        writePending = busy;
    }
    if (readPending) {
        bool pending = false;
        for (TFrame *frame = readAheadChain.first; frame != nullptr; frame = frame->next) {
            tryFetchBuffer(*this, *frame, inProgress, false);
            pending = pending || inProgress;
        }
        readPending = pending;
    }
    if (readAheadChain.first == nullptr) {
        if (readAheadChain.count + writeBehindChain.count <= 1) {
            _injectUnusedBuffer(*new TFrame);
        } else {
            TFrame *oldest = writeBehindChain.pop();
            tryReleaseBuffer(*this, *oldest, inProgress, true);
            _injectUnusedBuffer(*oldest);
        }
    }
    current = readAheadChain.pop();
    ++pagesTaken;
    tryFetchBuffer(*this, *current, inProgress, true);
    position = current->begin;
    pageEnd = current->end;
    return true;
}

inline void _deleteFrame(FileStreamChar_::TFrame *frame) {
    std::free(frame->begin);
    delete frame;
}

// Writes what is buffered, waits for every write and for reads still in flight, frees the frames and
// closes the file. 1 on success (also when the stream was not open), 0 when a page could not be written
// (error says why) or the file's close failed.
inline int close(FileStreamChar_ &stream) {
    if (stream.file.descriptor == -1)
        return 1;
    bool inProgress = false;
    if (stream.current != nullptr) {
        tryReleaseBuffer(stream, *stream.current, inProgress, true);
        _deleteFrame(stream.current);
    }
    while (stream.writeBehindChain.first != nullptr) {
        tryReleaseBuffer(stream, *stream.writeBehindChain.first, inProgress, true);
        _deleteFrame(stream.writeBehindChain.pop());
    }
    while (stream.readAheadChain.first != nullptr) {
        FileStreamChar_::TFrame &frame = *stream.readAheadChain.first;
        // The page memory is the system's until the read is cancelled or over.
        if (!cancel(frame, stream.file))
            waitFor(frame.request);
        _deleteFrame(stream.readAheadChain.pop());
    }
    bool const written = stream.error == 0;
    int const error = stream.error;
    _resetState(stream, 0);
    stream.error = error; // the owner may still ask why
    return stream.file.close() && written ? 1 : 0;
}

inline FileStreamChar_::~Stream() {
    if (file.descriptor != -1)
        close(*this);
}

inline void writeValue(FileStreamChar_ &stream, char value) {
    if (stream.position == stream.pageEnd)
        stream._advanceBuffer();
    *stream.position++ = value;
}

// A run that crosses a page boundary ends one page and starts the next.
inline void write(FileStreamChar_ &stream, char const *values, uint64_t count) {
    while (count != 0) {
        if (stream.position == stream.pageEnd)
            stream._advanceBuffer();
        uint64_t const chunk = std::min(count, static_cast<uint64_t>(stream.pageEnd - stream.position));
        std::memcpy(stream.position, values, chunk);
        stream.position += chunk;
        values += chunk;
        count -= chunk;
    }
}

} // namespace kavel

#endif
