#ifndef JOIN_PLATFORM_HUGE_PAGE_ARENA_H
#define JOIN_PLATFORM_HUGE_PAGE_ARENA_H

// Memory for many small arrays that live as long as their owner: handed out in order from blocks advised
// as huge pages, and freed all at once. Each small array from the heap would lie on 4 KiB pages of its
// own, and where page faults are slow, first touching them costs more than filling them.

#include "platform/cache.h"

#include <kavel/sequence/block_memory.h>

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

class HugePageArena {
public:
    HugePageArena() = default;
    HugePageArena(HugePageArena const &) = delete;
    HugePageArena &operator=(HugePageArena const &) = delete;
    ~HugePageArena() {
        for (std::pair<void *, std::size_t> const &block : blocks_)
            kavel::_freeBlock(block.first, block.second);
    }

    // bytes of uninitialised memory; with bytes a multiple of CACHE_LINE_BYTES_, each array starts on a
    // cache line. Safe to call from several threads.
    void *allocate(std::size_t bytes) {
        std::lock_guard<std::mutex> const guard(lock_);
        if (bytes >= BLOCK_BYTES)
            return _newBlock(bytes); // an array as large as a block has one of its own
        if (bytes > static_cast<std::size_t>(end_ - next_)) {
            next_ = static_cast<char *>(_newBlock(BLOCK_BYTES));
            end_ = next_ + BLOCK_BYTES;
        }
        void *const array = next_;
        next_ += bytes;
        return array;
    }

private:
    static constexpr std::size_t BLOCK_BYTES = kavel::HUGE_BLOCK_MIN_BYTES_;

    void *_newBlock(std::size_t bytes) {
        blocks_.reserve(blocks_.size() + 1); // so that recording the block cannot throw
        void *const block = kavel::_allocateBlock(bytes);
        blocks_.emplace_back(block, bytes);
        return block;
    }

    std::mutex lock_;
    std::vector<std::pair<void *, std::size_t>> blocks_;
    char *next_ = nullptr;
    char *end_ = nullptr;
};

#endif
