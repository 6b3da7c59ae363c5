#ifndef JOIN_PENDING_PAIRS_H
#define JOIN_PENDING_PAIRS_H

// Accepted pairs on their way to the result writer, gathered per thread so that a thread enters the
// writer's critical section once per batch rather than once per record: with many threads finding many
// pairs, the lock changing hands took more time than writing. Each thread adds to and flushes its own
// batch; every batch is flushed before the join returns, so the records are all written before the
// writer closes, in an order that is not defined anyway.

#include <omp.h>

#include <cstdint>
#include <memory>
#include <utility>

template <typename TWriter>
class PendingPairs {
public:
    // One batch for each thread that may add pairs.
    void start(TWriter &writer, unsigned threads) {
        writer_ = &writer;
        batches_.reset(new Batch[threads]);
    }

    void add(std::uint32_t i, std::uint32_t j) {
        Batch &batch = batches_[omp_get_thread_num()];
        batch.pairs[batch.count++] = {i, j};
        if (batch.count == SIZE)
            flush();
    }

    // Writes the calling thread's batch.
    void flush() {
        Batch &batch = batches_[omp_get_thread_num()];
        if (batch.count == 0)
            return;
        _writePairs(*writer_, batch.pairs, batch.count);
        batch.count = 0;
    }

private:
    static constexpr unsigned SIZE = 512;

    // A cache line of its own for each thread's count.
    struct alignas(64) Batch {
        unsigned count = 0;
        std::pair<std::uint32_t, std::uint32_t> pairs[SIZE];
    };

    TWriter *writer_ = nullptr;
    std::unique_ptr<Batch[]> batches_;
};

#endif
