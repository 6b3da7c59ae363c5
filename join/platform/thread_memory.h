#ifndef JOIN_PLATFORM_THREAD_MEMORY_H
#define JOIN_PLATFORM_THREAD_MEMORY_H

// Address space that threads reserve whether they use it or not: the allocator gives a thread that meets
// a busy arena an arena of its own (64 MiB reserved each), and every thread gets a stack of the stack
// limit (often 8 MiB). Under an address-space limit, which batch schedulers set, eight threads then need
// hundreds of megabytes more than one: a run that fits on one thread fails on eight. Under such a limit,
// two arenas and stacks of 2 MiB (the searches keep their stacks on the heap) keep the reservations small.
// Without one, the arenas stay as they are: threads that share few arenas wait for each other's
// allocations.

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>

constexpr int RUN_ARENAS_ = 2;
constexpr std::size_t RUN_THREAD_STACK_ = std::size_t(2) << 20;

// Before the run's first thread starts. A stack size the user gave the OpenMP runtime stays its own.
inline void boundThreadReservations() {
    rlimit addressSpace{};
    if (::getrlimit(RLIMIT_AS, &addressSpace) != 0 || addressSpace.rlim_cur == RLIM_INFINITY)
        return;
    ::mallopt(M_ARENA_MAX, RUN_ARENAS_);
    if (std::getenv("OMP_STACKSIZE") != nullptr)
        return;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return;
    std::size_t size = 0;
    if (::pthread_attr_getstacksize(&attributes, &size) == 0 && size > RUN_THREAD_STACK_ &&
        ::pthread_attr_setstacksize(&attributes, RUN_THREAD_STACK_) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

#endif
