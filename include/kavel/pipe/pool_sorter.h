#ifndef KAVEL_PIPE_POOL_SORTER_H
#define KAVEL_PIPE_POOL_SORTER_H

// Sorter pools: values pushed in any order are read back in the order of a three-way comparator (a
// function object answering a negative, zero or positive int). In memory the buffer is sorted once when
// writing ends; in file mode every page is sorted as it is written, and reading merges the page runs.
// Values that compare equivalent come back in no particular order.
//
//   Pool<Record, SorterSpec<SorterConfigSize<Compare, unsigned>>> pool;
//   pool.resize(n); pool.beginWrite(); ...push n values...; pool.endWrite();
//   pool.beginRead(); for (; !pool.eof(); pool.pop()) use(pool.front()); pool.endRead();

#include <algorithm>
#include <cstddef>
#include <parallel/algorithm>

#include <kavel/pipe/pool_base.h>
#include <kavel/pipe/pool_handler.h>
#include <kavel/pipe/pool_merge.h>
#include <kavel/pipe/pool_write_back.h>
#include <kavel/system/system_file.h>

namespace kavel {

template <typename TCompare, typename TSize_ = unsigned long, typename TFile_ = File<Async<>>>
struct SorterConfigSize {
    using TFunctor = TCompare;
    using TSize = TSize_;
    using TFile = TFile_;
};

template <typename TConfig_>
struct SorterSpec {
    using TConfig = TConfig_;
};

// The less-than of a three-way comparator.
template <typename TCompare>
struct AdaptorCompare2Less {
    TCompare compare;

    template <typename TValue>
    bool operator()(TValue const &a, TValue const &b) const {
        return compare(a, b) < 0;
    }
};

template <typename TValue, typename TConfig>
struct PoolHandlers_<Pool<TValue, SorterSpec<TConfig>>> {
    using TPool = Pool<TValue, SorterSpec<TConfig>>;
    using TMemory = BufferHandler<TPool, Tag<MemorySpec_>>;
    using TWriter = Handler<
        BufferHandler<MemoryOrFile_<TMemory, BufferHandler<TPool, Tag<WriteFileSpec_>>>, Tag<MultiplexSpec_>>,
        AdapterSpec>;
    using TReader =
        Handler<MemoryOrFile_<Handler<TMemory, AdapterSpec>, Handler<TPool, Tag<ReadSorterSpec_>>>,
                Tag<MultiplexSpec_>>;
};

// From this many values on a sort runs on the OpenMP threads: below, the calling thread sorts them in
// less time than a team takes to start when the processors are busy (bench/README.md).
constexpr std::ptrdiff_t POOL_PARALLEL_SORT_VALUES_ = std::ptrdiff_t{1} << 15;

// Sorts [first, last) by the pool's comparator.
template <typename TValue, typename TConfig>
void _sortValues(Pool<TValue, SorterSpec<TConfig>> const &pool, TValue *first, TValue *last) {
    AdaptorCompare2Less<typename TConfig::TFunctor> const less{pool.functor};
    if (last - first < POOL_PARALLEL_SORT_VALUES_)
        std::sort(first, last, less);
    else
        std::__parallel::sort(first, last, less);
}

// A pool in memory is sorted once, when its write pass ends.
template <typename TValue, typename TConfig>
void _finishWrite(Pool<TValue, SorterSpec<TConfig>> &pool) {
    if (pool._inMemory())
        _sortValues(pool, begin(pool.memoryBuffer), end(pool.memoryBuffer));
}

} // namespace kavel

#endif
