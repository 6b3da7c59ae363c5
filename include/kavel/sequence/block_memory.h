#ifndef KAVEL_SEQUENCE_BLOCK_MEMORY_H
#define KAVEL_SEQUENCE_BLOCK_MEMORY_H

// Memory blocks of sequences. Large blocks (suffix arrays, bucket directories, concatenated texts) are
// aligned to 2 MiB and advised as transparent huge pages: first touching a fresh block then costs one page
// fault per 2 MiB instead of one per 4 KiB, which otherwise dominates building an index on a machine with
// slow page faults.

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace kavel {

constexpr std::size_t HUGE_PAGE_BYTES_ = std::size_t(2) << 20;
// Below one huge page a block is an ordinary heap block; above, rounding at most doubles it, and the pages
// it adds are touched only when the block's use reaches them (the sort buffers and arrays of a few MiB had
// faulted in 4 KiB pages as well).
constexpr std::size_t HUGE_BLOCK_MIN_BYTES_ = HUGE_PAGE_BYTES_;

inline void *_allocateBlock(std::size_t bytes) {
    if (bytes < HUGE_BLOCK_MIN_BYTES_)
        return ::operator new(bytes);
    std::size_t const rounded = (bytes + HUGE_PAGE_BYTES_ - 1) & ~(HUGE_PAGE_BYTES_ - 1);
    void *block = ::operator new(rounded, std::align_val_t(HUGE_PAGE_BYTES_));
    ::madvise(block, rounded, MADV_HUGEPAGE); // only advice: without huge pages the block works as well
    return block;
}

// bytes must be the size the block was allocated with.
inline void _freeBlock(void *block, std::size_t bytes) noexcept {
    if (bytes < HUGE_BLOCK_MIN_BYTES_)
        ::operator delete(block);
    else
        ::operator delete(block, std::align_val_t(HUGE_PAGE_BYTES_));
}

} // namespace kavel

#endif
