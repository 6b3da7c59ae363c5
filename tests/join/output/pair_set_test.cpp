#include "output/pair_batches.h"
#include "output/pair_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<std::uint32_t, std::uint32_t>;

// One pair inserted as a batch of its own: whether it was new.
bool insertOne(PairSet &set, std::uint32_t a, std::uint32_t b) {
    std::uint64_t const key = PairSet::key(a, b);
    std::uint64_t added;
    return set.insert(PairSet::shardOf(key), &key, 1, &added) == 1 && added == key;
}

TEST(PairSet, PairIsUnorderedAndInsertedOnce) {
    PairSet set;
    EXPECT_FALSE(set.contains(3, 7));
    EXPECT_TRUE(insertOne(set, 3, 7));
    EXPECT_FALSE(insertOne(set, 3, 7));
    EXPECT_FALSE(insertOne(set, 7, 3));
    EXPECT_TRUE(set.contains(7, 3));
    EXPECT_FALSE(set.contains(3, 8));
    // Entry 0 and the largest entry numbers are keys like any other.
    EXPECT_TRUE(insertOne(set, 0, 1));
    EXPECT_TRUE(insertOne(set, 0xfffffffeu, 0xffffffffu));
    EXPECT_TRUE(set.contains(1, 0));
    EXPECT_TRUE(set.contains(0xffffffffu, 0xfffffffeu));
    EXPECT_EQ(set.size(), 3u);
}

// Many pairs, clustered on few entries as a join finds them, so that shards grow many times.
TEST(PairSet, MatchesOrderedSetThroughGrowth) {
    std::mt19937_64 rng(20240611);
    std::uniform_int_distribution<std::uint32_t> entry(0, 2000);
    PairSet set;
    std::set<Pair> oracle;
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t a = entry(rng), b = entry(rng);
        if (a == b)
            continue;
        bool const isNew = oracle.insert(std::minmax(a, b)).second;
        ASSERT_EQ(insertOne(set, a, b), isNew) << a << " " << b;
    }
    EXPECT_EQ(set.size(), oracle.size());
    for (int i = 0; i < 100000; ++i) {
        std::uint32_t a = entry(rng), b = entry(rng);
        if (a == b)
            continue;
        ASSERT_EQ(set.contains(a, b), oracle.count(std::minmax(a, b)) == 1) << a << " " << b;
    }
}

// A pair waits in its shard's batch until the batch is full or flushed; then only the pairs new to the set
// come out, smaller entry first.
TEST(PairSet, BatchesInsertWhenFullOrFlushed) {
    PairSet set;
    PairBatches batches(set);
    std::vector<Pair> out;
    auto const collect = [&out](std::uint32_t a, std::uint32_t b) { out.emplace_back(a, b); };
    batches.add(9, 4, collect);
    batches.add(4, 9, collect); // the same pair again
    batches.add(1, 2, collect);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(set.contains(4, 9));
    batches.flush(collect);
    EXPECT_EQ(std::set<Pair>(out.begin(), out.end()), (std::set<Pair>{{1, 2}, {4, 9}}));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_TRUE(set.contains(9, 4));

    // Pairs of one shard, one of them inserted before: the batch goes in when its last place is taken.
    out.clear();
    unsigned const shard = PairSet::shardOf(PairSet::key(1, 2));
    std::uint32_t b = 3;
    for (unsigned added = 0; added < 15; ++b)
        if (PairSet::shardOf(PairSet::key(1, b)) == shard) {
            batches.add(1, b, collect);
            ++added;
        }
    EXPECT_TRUE(out.empty());
    batches.add(2, 1, collect);
    EXPECT_EQ(out.size(), 15u);
    EXPECT_EQ(std::count(out.begin(), out.end(), Pair(1, 2)), 0);
    EXPECT_EQ(set.size(), 17u);
}

// Threads insert overlapping pairs through their own batches while looking up pairs that nobody inserts:
// each pair comes out new exactly once, and no lookup ever sees an absent pair.
TEST(PairSet, ConcurrentBatchesAgreeOnWhichIsNew) {
    unsigned const threads = 8;
    std::uint32_t const pairs = 60000;
    PairSet set;
    std::vector<std::uint8_t> seen(pairs, 0);
    std::atomic<std::uint64_t> newCount{0};
    std::atomic<bool> phantom{false}, wrongPair{false};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::mt19937_64 rng(t);
            PairBatches batches(set);
            std::uint64_t mine = 0;
            auto const newPair = [&](std::uint32_t a, std::uint32_t b) {
                // Pairs come out as (smaller, larger); each slot of seen is written by one thread only.
                if (a % 2 != 0 || b != a + 1 || a / 2 >= pairs)
                    wrongPair = true;
                else
                    ++seen[a / 2];
                ++mine;
            };
            // Every thread inserts every pair (2i + 1, 2i), from its own starting point.
            for (std::uint32_t i = 0; i < pairs; ++i) {
                std::uint32_t const p = (i + t * (pairs / threads)) % pairs;
                batches.add(2 * p + 1, 2 * p, newPair);
                // Pairs of an odd and the next even entry are never inserted.
                std::uint32_t const q = static_cast<std::uint32_t>(rng() % pairs);
                if (set.contains(2 * q + 1, 2 * q + 2))
                    phantom = true;
            }
            batches.flush(newPair);
            newCount += mine;
        });
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_FALSE(wrongPair.load());
    EXPECT_EQ(newCount.load(), pairs);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), std::int64_t(pairs));
    EXPECT_EQ(set.size(), pairs);
    EXPECT_FALSE(phantom.load());
    for (std::uint32_t p = 0; p < pairs; ++p)
        ASSERT_TRUE(set.contains(2 * p, 2 * p + 1)) << p;
}

} // namespace
