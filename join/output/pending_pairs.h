#ifndef JOIN_OUTPUT_PENDING_PAIRS_H
#define JOIN_OUTPUT_PENDING_PAIRS_H

// Accepted pairs on their way to the result writer, gathered per thread so that a thread takes the
// writer's lock once per batch rather than once per record: with many threads finding many pairs, the lock
// changing hands takes more time than writing. A thread formats its batch itself; when another thread is
// writing, it keeps the records and goes on joining instead of waiting, up to a limit. Each thread adds to
// and flushes its own batch; every batch is flushed before the join returns, so the records are all
// written before the writer closes, in an order that is not defined anyway.

#include "platform/cache.h"

#include <omp.h>

#include <cstdint>
#include <memory>
#include <string>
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
        if (batch.count < SIZE)
            return;
        _formatPairs(*writer_, batch.pairs, batch.count, batch.text);
        batch.count = 0;
        _writeText(*writer_, batch.text, batch.text.size() >= HELD_BYTES);
    }

    // Writes all the calling thread holds.
    void flush() {
        Batch &batch = batches_[omp_get_thread_num()];
        _formatPairs(*writer_, batch.pairs, batch.count, batch.text);
        batch.count = 0;
        if (!batch.text.empty())
            _writeText(*writer_, batch.text, true);
    }

private:
    static constexpr unsigned SIZE = 512;              // pairs formatted at a time
    static constexpr std::size_t HELD_BYTES = 1 << 20; // records kept at most while another thread writes

    // A cache line of its own for each thread's count.
    struct alignas(CACHE_LINE_BYTES_) Batch {
        unsigned count = 0;
        std::pair<std::uint32_t, std::uint32_t> pairs[SIZE];
        std::string text; // formatted records not yet written
    };

    TWriter *writer_ = nullptr;
    std::unique_ptr<Batch[]> batches_;
};

#endif
