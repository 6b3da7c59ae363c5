#ifndef KAVEL_SYSTEM_AIO_CALLS_H
#define KAVEL_SYSTEM_AIO_CALLS_H

// The system's asynchronous I/O calls (large-file forms), reached through one table so that tests can put
// refusals, short transfers and requests that never finish in their place. Production uses the real calls.

#include <aio.h>
#include <ctime>
#include <sys/types.h>

namespace kavel {

struct AioCalls {
    int (*write)(aiocb64 *request);
    int (*read)(aiocb64 *request);
    int (*suspend)(aiocb64 const *const list[], int count, timespec const *timeout);
    int (*error)(aiocb64 const *request);
    ssize_t (*result)(aiocb64 *request);
    int (*cancel)(int descriptor, aiocb64 *request);
};

inline AioCalls const systemAioCalls = {::aio_write64, ::aio_read64,   ::aio_suspend64,
                                        ::aio_error64, ::aio_return64, ::aio_cancel64};

// The table in use; tests replace it for the time of one case and restore it afterwards.
inline AioCalls aioCalls = systemAioCalls;

} // namespace kavel

#endif
