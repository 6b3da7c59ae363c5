#ifndef KAVEL_SYSTEM_AIO_CALLS_H
#define KAVEL_SYSTEM_AIO_CALLS_H

// The system's asynchronous I/O calls (large-file forms), reached through one table so that tests can put
// refusals, short transfers and requests that never finish in their place. Production uses the real calls.

#include <aio.h>
#include <cerrno>
#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace kavel {

struct AioCalls {
    int (*write)(aiocb64 *request);
    int (*read)(aiocb64 *request);
    int (*suspend)(aiocb64 const *const list[], int count, timespec const *timeout);
    int (*error)(aiocb64 const *request);
    ssize_t (*result)(aiocb64 *request);
    int (*cancel)(int descriptor, aiocb64 *request);
};

#if defined(__SANITIZE_THREAD__)
#define KAVEL_THREAD_SANITIZER
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KAVEL_THREAD_SANITIZER
#endif
#endif

#ifdef KAVEL_THREAD_SANITIZER

// ThreadSanitizer cannot follow the helper threads that the C library starts for asynchronous requests
// (its allocator crashes in their first allocation), so its builds transfer a request when it is
// submitted and leave the outcome where the library's status calls read it.
inline int _transferAtSubmission(aiocb64 *request, bool write) {
    void *const buffer = const_cast<void *>(request->aio_buf);
    ssize_t const done =
        write ? ::pwrite64(request->aio_fildes, buffer, request->aio_nbytes, request->aio_offset)
              : ::pread64(request->aio_fildes, buffer, request->aio_nbytes, request->aio_offset);
    request->__error_code = done < 0 ? errno : 0;
    request->__return_value = done;
    return 0;
}

inline AioCalls const systemAioCalls = {
    [](aiocb64 *request) { return _transferAtSubmission(request, true); },
    [](aiocb64 *request) { return _transferAtSubmission(request, false); },
    ::aio_suspend64,
    ::aio_error64,
    ::aio_return64,
    ::aio_cancel64};

#else

inline AioCalls const systemAioCalls = {::aio_write64, ::aio_read64,   ::aio_suspend64,
                                        ::aio_error64, ::aio_return64, ::aio_cancel64};

#endif

// The table in use; tests replace it for the time of one case and restore it afterwards.
inline AioCalls aioCalls = systemAioCalls;

} // namespace kavel

#endif
