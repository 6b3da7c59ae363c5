#include "pair_set.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<std::uint32_t, std::uint32_t>;

TEST(PairSet, PairIsUnorderedAndInsertedOnce) {
    PairSet set;
    EXPECT_FALSE(set.contains(3, 7));
    EXPECT_TRUE(set.insert(3, 7));
    EXPECT_FALSE(set.insert(3, 7));
    EXPECT_FALSE(set.insert(7, 3));
    EXPECT_TRUE(set.contains(7, 3));
    EXPECT_FALSE(set.contains(3, 8));
    // Entry 0 and the largest entry numbers are keys like any other.
    EXPECT_TRUE(set.insert(0, 1));
    EXPECT_TRUE(set.insert(0xfffffffeu, 0xffffffffu));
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
        ASSERT_EQ(set.insert(a, b), isNew) << a << " " << b;
    }
    EXPECT_EQ(set.size(), oracle.size());
    for (int i = 0; i < 100000; ++i) {
        std::uint32_t a = entry(rng), b = entry(rng);
        if (a == b)
            continue;
        ASSERT_EQ(set.contains(a, b), oracle.count(std::minmax(a, b)) == 1) << a << " " << b;
    }
}

// Threads insert overlapping pairs while others look up pairs that nobody inserts: each pair is new for
// exactly one thread, and no lookup ever sees an absent pair.
TEST(PairSet, ConcurrentInsertionsAgreeOnWhichIsNew) {
    unsigned const threads = 8;
    std::uint32_t const pairs = 60000;
    PairSet set;
    std::atomic<std::uint64_t> newCount{0};
    std::atomic<bool> phantom{false};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::mt19937_64 rng(t);
            std::uint64_t mine = 0;
            // Every thread inserts every pair (2i, 2i + 1), from its own starting point.
            for (std::uint32_t i = 0; i < pairs; ++i) {
                std::uint32_t const p = (i + t * (pairs / threads)) % pairs;
                mine += set.insert(2 * p + 1, 2 * p);
                // Pairs of an odd and the next even entry are never inserted.
                std::uint32_t const q = static_cast<std::uint32_t>(rng() % pairs);
                if (set.contains(2 * q + 1, 2 * q + 2))
                    phantom = true;
            }
            newCount += mine;
        });
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(newCount.load(), pairs);
    EXPECT_EQ(set.size(), pairs);
    EXPECT_FALSE(phantom.load());
    for (std::uint32_t p = 0; p < pairs; ++p)
        ASSERT_TRUE(set.contains(2 * p, 2 * p + 1)) << p;
}

} // namespace
