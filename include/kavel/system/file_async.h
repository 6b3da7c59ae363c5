#ifndef KAVEL_SYSTEM_FILE_ASYNC_H
#define KAVEL_SYSTEM_FILE_ASYNC_H

// Asynchronous requests for runs of values at value positions of a file. Counts and positions are in
// values of TValue, never bytes. A request with aio_nbytes 0 is not outstanding: a start of 0 values issues
// none, and so does a start that the system refused for lack of resources (EAGAIN), which transfers at once
// instead, so that a started request never fails for that reason. The request block and the values belong
// to the caller and must stay untouched until a wait or poll has reported completion.

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <iostream>

#include <kavel/basic/basic_exception.h>
#include <kavel/system/aio_calls.h>
#include <kavel/system/system_file.h>

namespace kavel {

constexpr char const *FILE_ASYNC_MODULE_ = "system/file_async";

// Fills the request afresh and hands it to start; true when it was queued or has no bytes. On a refusal
// the request is left without bytes and errno tells why. The request keeps its direction (LIO_READ or
// LIO_WRITE), in which a transfer that comes up short is finished.
inline bool _startRequest(int (*start)(aiocb64 *), int direction, int descriptor, void *buffer,
                          uint64_t bytes, int64_t offset, aiocb64 &request) {
    std::memset(&request, 0, sizeof request);
    request.aio_lio_opcode = direction;
    request.aio_fildes = descriptor;
    request.aio_buf = buffer;
    request.aio_nbytes = bytes;
    request.aio_offset = offset;
    request.aio_sigevent.sigev_notify = SIGEV_NONE;
    if (bytes == 0 || start(&request) == 0)
        return true;
    request.aio_nbytes = 0;
    return false;
}

// The direction's bits of a request's opcode: the C library keeps its own code for a queued request there,
// with a flag for the large-file form above them.
constexpr int LIO_DIRECTION_MASK_ = 127;

// Moves the bytes that a finished request left, synchronously at their offset: a transfer that the system
// cut short without an error (a file size limit or a full disk reached midway) then either completes or
// fails with the system's own reason. True when every byte moved; false with errno set otherwise, EIO for
// a read that met the end of the file.
inline bool _finishShortTransfer(aiocb64 const &request, uint64_t done) {
    bool const write = (request.aio_lio_opcode & LIO_DIRECTION_MASK_) == LIO_WRITE;
    return _transferAll(request.aio_fildes, write, false,
                        static_cast<char *>(const_cast<void *>(request.aio_buf)) + done,
                        request.aio_nbytes - done, request.aio_offset + static_cast<int64_t>(done));
}

// True when a finished transfer moved all bytes, those it left moved now; false with errno set otherwise.
inline bool _transferred(int64_t result, aiocb64 const &request) {
    if (result == static_cast<int64_t>(request.aio_nbytes))
        return true;
    if (result < 0) {
        errno = EIO; // the request's error was 0: the system gave no reason
        return false;
    }
    return _finishShortTransfer(request, static_cast<uint64_t>(result));
}

[[noreturn]] inline void _transferFailed(int line, char const *what, File<Async<>> const &file,
                                         void const *values, uint64_t count, int64_t position) {
    ClassTest::forceFail(FILE_ASYNC_MODULE_, line, "%s(%d, %d, %d, %d) failed: \"%s\"", what, file.descriptor,
                         static_cast<int>(reinterpret_cast<intptr_t>(values)), static_cast<int>(count),
                         static_cast<int>(position), std::strerror(errno));
    ClassTest::failOutside();
}

// Starts writing count values at value position position; false when the system refused the request for
// another reason than EAGAIN.
template <typename TValue>
bool asyncWriteAt(File<Async<>> &file, TValue const *values, uint64_t count, int64_t position,
                  aiocb64 &request) {
    uint64_t const bytes = count * sizeof(TValue);
    int64_t const offset = position * static_cast<int64_t>(sizeof(TValue));
    if (_startRequest(aioCalls.write, LIO_WRITE, file.asyncDescriptor, const_cast<TValue *>(values), bytes,
                      offset, request))
        return true;
    if (errno != EAGAIN)
        return false;
    if (!file.writeAll(values, bytes, offset))
        _transferFailed(__LINE__, "writeAt", file, values, count, position);
    return true;
}

// The reading twin of asyncWriteAt.
template <typename TValue>
bool asyncReadAt(File<Async<>> &file, TValue *values, uint64_t count, int64_t position, aiocb64 &request) {
    uint64_t const bytes = count * sizeof(TValue);
    int64_t const offset = position * static_cast<int64_t>(sizeof(TValue));
    if (_startRequest(aioCalls.read, LIO_READ, file.asyncDescriptor, values, bytes, offset, request))
        return true;
    if (errno != EAGAIN)
        return false;
    if (!file.readAll(values, bytes, offset))
        _transferFailed(__LINE__, "readAt", file, values, count, position);
    return true;
}

inline void _printRequest(std::ostream &out, aiocb64 const &request) {
    out << std::hex;
    out << "fildes:  " << request.aio_fildes << std::endl;
    out << "buffer:  " << reinterpret_cast<uintptr_t>(request.aio_buf) << std::endl;
    out << "offset:  " << request.aio_offset << std::endl;
    out << "nbytes:  " << request.aio_nbytes << std::endl;
    out << "event:   " << request.aio_sigevent.sigev_notify << std::endl;
    out << "Raddr:   " << static_cast<void const *>(&request) << std::endl;
    out << std::dec;
}

// Blocks until the request has finished; a transfer that came up short is finished at once. False when it
// failed (with a report of the system's reason and a dump of the request), or, silently, when the wait
// returned with the request still running.
inline bool waitFor(aiocb64 &request) {
    if (request.aio_nbytes == 0)
        return true;
    aiocb64 const *const list[1] = {&request};
    int const suspended = aioCalls.suspend(list, 1, nullptr);
    ssize_t const transferred = aioCalls.result(&request);
    if (suspended == 0 && transferred == static_cast<ssize_t>(request.aio_nbytes))
        return true;
    int error = aioCalls.error(&request);
    if (error == EINPROGRESS)
        return false;
    if (error == 0) {
        if (_transferred(transferred, request))
            return true;
        error = errno;
    }
    std::cerr << "Asynchronous I/O operation failed (waitFor): \"" << std::strerror(error) << '"'
              << std::endl;
    _printRequest(std::cerr, request);
    errno = error;
    return false;
}

// Polls the request, or with wait blocks until it has finished; false while it runs. A finished request
// leaves done at the bytes it transferred, or at -1 with errno set to its error.
inline bool requestFinished(aiocb64 &request, bool wait, int64_t &done) {
    done = 0;
    if (request.aio_nbytes == 0)
        return true;
    aiocb64 const *const list[1] = {&request};
    int error = 0;
    while ((error = aioCalls.error(&request)) == EINPROGRESS) {
        if (!wait)
            return false;
        aioCalls.suspend(list, 1, nullptr);
    }
    done = aioCalls.result(&request);
    if (done < 0)
        errno = error;
    return true;
}

// Polls the request, after waiting for at most timeoutMs when that is not 0. True while it runs
// (inProgress true) or when it finished complete, a short transfer finished at once; false, silently,
// when it failed.
inline bool waitFor(aiocb64 &request, int64_t timeoutMs, bool &inProgress) {
    inProgress = false;
    if (request.aio_nbytes == 0)
        return true;
    if (timeoutMs != 0) {
        timespec const timeout = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000};
        aiocb64 const *const list[1] = {&request};
        aioCalls.suspend(list, 1, &timeout);
    }
    inProgress = aioCalls.error(&request) == EINPROGRESS;
    if (inProgress)
        return true;
    int const error = aioCalls.error(&request);
    if (error != 0) {
        errno = error;
        return false;
    }
    return _transferred(aioCalls.result(&request), request);
}

} // namespace kavel

#endif
