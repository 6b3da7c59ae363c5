#ifndef JOIN_OUTPUT_PAIR_BATCHES_H
#define JOIN_OUTPUT_PAIR_BATCHES_H

// One thread's insertions into a PairSet: pairs wait in a small batch per shard, and a full batch is
// inserted under one taking of the shard's lock. With many threads inserting millions of pairs one at a
// time, the lock's cache line moving from thread to thread would cost more than the insertions. A pair
// waiting in a batch is not in the set yet: a lookup misses it, and a thread that finds it again verifies
// it again; the set still takes it once.

#include "output/pair_set.h"

#include <cstdint>
#include <memory>

class PairBatches {
public:
    explicit PairBatches(PairSet &set)
        : set_(&set), keys_(new std::uint64_t[PairSet::SHARDS * BATCH]),
          counts_(new unsigned char[PairSet::SHARDS]()) {}

    // Adds the pair of entries a and b (a != b); newPair (first, second) is called for each pair of a
    // batch inserted now that was not in the set before.
    template <typename TNewPair>
    void add(std::uint32_t a, std::uint32_t b, TNewPair &&newPair) {
        std::uint64_t const key = PairSet::key(a, b);
        unsigned const shard = PairSet::shardOf(key);
        keys_[shard * BATCH + counts_[shard]] = key;
        if (++counts_[shard] == BATCH)
            _insert(shard, newPair);
    }

    // Inserts every waiting pair.
    template <typename TNewPair>
    void flush(TNewPair &&newPair) {
        for (unsigned shard = 0; shard < PairSet::SHARDS; ++shard)
            if (counts_[shard] != 0)
                _insert(shard, newPair);
    }

private:
    static constexpr unsigned BATCH = 16;

    template <typename TNewPair>
    void _insert(unsigned shard, TNewPair &newPair) {
        std::uint64_t added[BATCH];
        unsigned const count = set_->insert(shard, &keys_[shard * BATCH], counts_[shard], added);
        counts_[shard] = 0;
        for (unsigned k = 0; k < count; ++k)
            newPair(static_cast<std::uint32_t>(added[k] >> PairSet::KEY_LOW_BITS),
                    static_cast<std::uint32_t>(added[k]));
    }

    PairSet *set_;
    std::unique_ptr<std::uint64_t[]> keys_;   // BATCH per shard
    std::unique_ptr<unsigned char[]> counts_; // waiting pairs per shard
};

#endif
