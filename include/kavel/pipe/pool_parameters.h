#ifndef KAVEL_PIPE_POOL_PARAMETERS_H
#define KAVEL_PIPE_POOL_PARAMETERS_H

// The memory budget of an external-memory pool. Callers give it in bytes; each pool converts its own copy
// into counts of its packed value type, so that one parameter set serves pools of every record size.

#include <cstdint>

namespace kavel {

struct PoolParameters {
    uint64_t memoryLimit = 0x18000000;      // largest pool kept in memory
    uint64_t pageSize = 0x2000000;          // values per page of the temporary file
    uint64_t clusterBufferSize = 0x4000000; // the sorter's merge buffer
    uint64_t readAheadFrames = 4;           // page frames of a read-ahead reader
    uint64_t writeBackFrames = 4;           // page frames of a write-back writer
    bool sizesInBytes = true;               // the first three fields are bytes, not values

    // Turns the three byte sizes into value counts, rounding up; pages become a multiple of alignment
    // values. The pointer only selects the value type.
    template <typename TValue>
    void absolutize(uint64_t alignment, TValue *) {
        memoryLimit = _valuesFor<TValue>(memoryLimit);
        clusterBufferSize = _valuesFor<TValue>(clusterBufferSize);
        pageSize = _valuesFor<TValue>(pageSize);
        pageSize = (pageSize + alignment - 1) / alignment * alignment;
        sizesInBytes = false;
    }

    template <typename TValue>
    static uint64_t _valuesFor(uint64_t bytes) {
        return (bytes + sizeof(TValue) - 1) / sizeof(TValue);
    }
};

// ceil(size / pageSize), in 64 bits whatever the pool's size type.
inline uint64_t _pageCount(uint64_t size, uint64_t pageSize) {
    return size / pageSize + (size % pageSize != 0);
}

// Pages of a pool built from byte sizes are a whole number of this many values.
constexpr uint64_t POOL_PAGE_ALIGNMENT_ = 16384;

// The parameter set of every pool that is given none. Tests and benchmarks replace it for the time of one
// case to run pools with tiny pages and limits; the library only reads it.
inline PoolParameters poolParameters;

} // namespace kavel

#endif
