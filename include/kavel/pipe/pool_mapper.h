#ifndef KAVEL_PIPE_POOL_MAPPER_H
#define KAVEL_PIPE_POOL_MAPPER_H

// Mapper pools: every value v pushed, in any order, is read back at slot map(v) of the pool; each slot
// takes at most one value, and a slot that takes none reads back as undefinedValue (a hole). In memory
// the writer stores each value at its slot; in file mode it scatters values to their pages through
// buckets, and the reader permutes each page into slot order as it reads it.
//
//   Pool<Pair, MapperSpec<MapperConfigSize<filterI1<Pair>, unsigned>>> pool;
//   pool.resize(n); pool.beginWrite(); ...push values with slots below n...; pool.endWrite();
//   pool.beginRead(); for (; !pool.eof(); pool.pop()) use(pool.front()); pool.endRead();

#include <algorithm>
#include <cstdint>

#include <kavel/basic/basic_exception.h>
#include <kavel/pipe/pool_base.h>
#include <kavel/pipe/pool_bucket_writer.h>
#include <kavel/pipe/pool_handler.h>
#include <kavel/pipe/pool_page_reader.h>
#include <kavel/system/system_file.h>

namespace kavel {

template <typename TMap, typename TSize_ = unsigned long, typename TFile_ = File<Async<>>>
struct MapperConfigSize {
    using TFunctor = TMap;
    using TSize = TSize_;
    using TFile = TFile_;
};

template <typename TConfig_>
struct MapperSpec {
    using TConfig = TConfig_;
};

struct MapperMemAdapter {};

// The memory-mode writer: the buffer starts as all holes and each value goes straight to its slot.
template <typename TPool>
class Handler<BufferHandler<TPool, Tag<MemorySpec_>>, MapperMemAdapter> {
public:
    using TValue = typename TPool::value_type;

    explicit Handler(TPool &pool) : pool_(pool), values_(kavel::begin(pool.memoryBuffer)) {}

    // False for a pool without storage (size 0): nothing may be pushed.
    bool begin() {
        std::fill_n(values_, pool_.size, pool_.undefinedValue);
        return values_ != nullptr;
    }

    void push(TValue const &value) {
        uint64_t const slot = pool_.functor(value);
        if (_slotOutside(pool_, slot))
            _slotOutsideFailed("pipe/pool_mapper", __LINE__, slot, pool_.size);
        values_[slot] = value;
    }

    void end() {}

private:
    TPool &pool_;
    TValue *values_;
};

template <typename TValue, typename TConfig>
struct PoolHandlers_<Pool<TValue, MapperSpec<TConfig>>> {
    using TPool = Pool<TValue, MapperSpec<TConfig>>;
    using TMemory = BufferHandler<TPool, Tag<MemorySpec_>>;
    using TWriter =
        Handler<MemoryOrFile_<Handler<TMemory, MapperMemAdapter>, Handler<TPool, MapperAsyncWriter>>,
                Tag<MultiplexSpec_>>;
    using TReader = Handler<
        BufferHandler<MemoryOrFile_<TMemory, BufferHandler<TPool, Tag<ReadFileSpec_>>>, Tag<MultiplexSpec_>>,
        AdapterSpec>;
};

} // namespace kavel

#endif
