#ifndef JOIN_PLATFORM_CACHE_LINE_ALLOCATOR_H
#define JOIN_PLATFORM_CACHE_LINE_ALLOCATOR_H

// An allocator whose blocks start on a cache line and end on one: what they hold shares no line with
// the allocator's other blocks. For objects that every thread reads all the time, beside which the
// allocator may otherwise put a buffer that one thread writes all the time, moving the line between the
// processors' caches at every write.

#include "platform/cache.h"

#include <cstddef>
#include <new>

template <typename T>
struct CacheLineAllocator {
    using value_type = T;

    CacheLineAllocator() = default;
    template <typename U>
    explicit CacheLineAllocator(CacheLineAllocator<U> const &) {}

    T *allocate(std::size_t n) {
        return static_cast<T *>(::operator new(_bytes(n), std::align_val_t(CACHE_LINE_BYTES_)));
    }
    void deallocate(T *block, std::size_t) noexcept {
        ::operator delete(block, std::align_val_t(CACHE_LINE_BYTES_));
    }

    template <typename U>
    bool operator==(CacheLineAllocator<U> const &) const {
        return true;
    }
    template <typename U>
    bool operator!=(CacheLineAllocator<U> const &) const {
        return false;
    }

private:
    static std::size_t _bytes(std::size_t n) {
        return (n * sizeof(T) + CACHE_LINE_BYTES_ - 1) / CACHE_LINE_BYTES_ * CACHE_LINE_BYTES_;
    }
};

#endif
