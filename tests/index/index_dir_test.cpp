// The bucket directory read off a suffix array: entry h is the number of suffixes whose first `depth`
// symbols, padded with ordinal 0, are valued below h.

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/index/index_dir.h>

#include "support/index_configs.h"
#include "support/naive_suffix.h"

namespace {

using namespace kavel_test;

template <typename TConfig>
class DirectoryTest : public ::testing::Test {};
TYPED_TEST_SUITE(DirectoryTest, IndexConfigs);

std::uint64_t paddedValue(naive::Text const &text, naive::Pos p, unsigned depth, unsigned base) {
    naive::Symbols const s = naive::prefix(naive::suffix(text, p), depth);
    std::uint64_t v = 0;
    for (unsigned k = 0; k < depth; ++k)
        v = v * base + (k < s.size() ? s[k] : 0u);
    return v;
}

// Random sets with short and empty entries and repeated prefixes, the array in full suffix-array order;
// depth 0 (one bucket) up to depths most suffixes do not reach.
TYPED_TEST(DirectoryTest, CountsTheSuffixesBelowEachPaddedValue) {
    std::mt19937 rng(404);
    unsigned const base = TypeParam::BASE;
    for (unsigned depth : {0u, 1u, 2u, 3u}) {
        if (base == 256 && depth == 3)
            continue; // 2^24 buckets: depth 2 already pads across byte values
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(::testing::Message() << "depth " << depth << ", round " << round);
            naive::Text const entries = naive::randomText(rng, TypeParam::alphabet(), 12, 5);
            auto text = toText<typename TypeParam::TValue>(entries);
            typename TypeParam::TIndex index(text);
            std::vector<naive::Pos> const order = naive::setSuffixArray(entries);
            for (naive::Pos p : order)
                kavel::appendValue(
                    index.sa, typename TypeParam::TSAValue(p.entry, static_cast<unsigned char>(p.offset)));

            kavel::createDirectory(index, depth);

            std::uint64_t const buckets = power(base, depth);
            std::vector<std::uint32_t> expected(buckets + 1, 0);
            for (naive::Pos p : order)
                ++expected[paddedValue(entries, p, depth, base) + 1];
            for (std::uint64_t h = 1; h <= buckets; ++h)
                expected[h] += expected[h - 1];
            EXPECT_EQ(index.dirDepth, depth);
            ASSERT_EQ(std::vector<std::uint32_t>(begin(index.dir), end(index.dir)), expected);
        }
    }
}

} // namespace
