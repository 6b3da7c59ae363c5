// The parallel q-gram sort against the naive stable bucketing, on texts cut into several runs of entries
// and directories of several parts, on 1, 3 and 8 threads; a source's keys and the parts it hands on as
// they are placed.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <omp.h>

#include <kavel/index/index_qgram.h>
#include <kavel/index/index_qgram_buckets.h>

#include "support/index_configs.h"
#include "support/index_text.h"
#include "support/naive_suffix.h"

namespace {

using namespace kavel_test;

// count entries of up to maxLength symbols, some of them prefixes of others (naive::randomText).
naive::Text entriesOf(std::mt19937 &rng, std::vector<unsigned> const &alphabet, std::size_t count,
                      unsigned maxLength) {
    naive::Text text;
    while (text.size() < count) {
        naive::Text const more = naive::randomText(rng, alphabet, static_cast<unsigned>(count), maxLength);
        text.insert(text.end(), more.begin(), more.end());
    }
    text.resize(count);
    return text;
}

template <typename TConfig>
class QGramBucketsTest : public ::testing::Test {};
TYPED_TEST_SUITE(QGramBucketsTest, IndexConfigs);

struct TextCase {
    char const *what;
    naive::Text entries;
    unsigned step;
};

TYPED_TEST(QGramBucketsTest, EqualsStableBucketingOnAnyThreadCount) {
    using TConfig = TypeParam;
    // A directory of several parts: 5^9 = 1,953,125 buckets, enough to place them on all threads, or
    // 256^2 = 65,536, placed on one.
    constexpr unsigned q = TConfig::BASE == 5 ? 9 : 2;
    std::vector<unsigned> const alphabet = TConfig::alphabet();
    std::mt19937 rng(20240612);
    naive::Text const random = entriesOf(rng, alphabet, 1500, 3 * q);
    naive::Text const oneEntry = entriesOf(rng, alphabet, 1, 3 * q);
    naive::Text oneSymbol;
    for (unsigned i = 0; i < 800; ++i)
        oneSymbol.push_back(naive::Symbols(i % (3 * q), alphabet[0]));
    std::vector<TextCase> const cases = {
        {"random entries, short and empty ones among them", random, 1},
        {"step 3", random, 3},
        {"one symbol: all positions in the first bucket", oneSymbol, 1},
        {"identical entries", naive::Text(600, naive::Symbols(3 * q, alphabet.back())), 1},
        {"fewer entries than a run", entriesOf(rng, alphabet, 20, 3 * q), 1},
        {"no entry", {}, 1},
    };
    int const before = omp_get_max_threads();
    for (TextCase const &c : cases) {
        naive::Buckets const expected = naive::stableBuckets(
            naive::sampledPositions(c.entries, q, c.step), power(TConfig::BASE, q),
            [&c](naive::Pos p) { return naive::qgramValue(c.entries, p, q, TConfig::BASE); });
        typename TConfig::TText const text = toText<typename TConfig::TValue>(c.entries);
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
            omp_set_num_threads(threads);
            kavel::String<typename TConfig::TSAValue> sa;
            kavel::String<unsigned long> dir;
            buildQGramIndex(sa, dir, text, c.entries, q, c.step);
            EXPECT_EQ(expected.sa, toPositions(sa));
            EXPECT_EQ(expected.dir, std::vector<unsigned long>(begin(dir), end(dir)));
        }
    }
    omp_set_num_threads(before);
}

// A source of its own: entry i has the positions (i, j) of values[i][j], each with a key naming it.
struct ListedPositions {
    std::vector<std::vector<std::uint64_t>> values;

    static std::uint64_t keyOf(std::uint64_t i, std::uint64_t j) { return i << 8 | j; }

    std::uint64_t entries() const { return values.size(); }

    template <typename TSAValue, typename TVisit>
    void scan(std::uint64_t first, std::uint64_t last, bool withKeys, TVisit &&visit) const {
        kavel::QGramBatch<TSAValue, std::remove_reference_t<TVisit>> batch(visit);
        for (std::uint64_t i = first; i < last; ++i)
            for (std::uint64_t j = 0; j < values[i].size(); ++j)
                batch.add(TSAValue(static_cast<unsigned>(i), static_cast<unsigned char>(j)), values[i][j],
                          withKeys ? keyOf(i, j) : 0);
        batch.flush();
    }
};

// Each slot's key is the one its position came with, into a 32-bit directory; each part is handed on
// once, placed in full, and the parts together are the directory.
TEST(QGramBuckets, KeysTravelAndEveryPartIsHandedOnPlaced) {
    using TSAValue = Dna5SmallDb::TSAValue;
    std::uint64_t const buckets = 32 * kavel::QGRAM_PART_BUCKETS + 5; // 33 parts, placed on all threads
    std::mt19937 rng(5);
    ListedPositions source;
    for (std::uint64_t i = 0; i < 2000; ++i) {
        std::vector<std::uint64_t> values(rng() % 40);
        for (std::uint64_t &v : values) // the first and the last part more often than the others
            v = rng() % 3 == 0 ? rng() % buckets : rng() % 2 ? rng() % 100 : buckets - 1 - rng() % 100;
        source.values.push_back(values);
    }
    std::vector<naive::Pos> positions;
    for (unsigned i = 0; i < source.values.size(); ++i)
        for (unsigned j = 0; j < source.values[i].size(); ++j)
            positions.push_back({i, j});
    naive::Buckets const expected = naive::stableBuckets(
        positions, buckets, [&source](naive::Pos p) { return source.values[p.entry][p.offset]; });

    struct Part {
        std::uint32_t first;
        std::vector<std::uint32_t> ends;
        std::vector<naive::Pos> slots;
    };
    int const before = omp_get_max_threads();
    for (int threads : {1, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        omp_set_num_threads(threads);
        kavel::String<TSAValue> sa;
        kavel::resize(sa, positions.size(), kavel::Exact());
        kavel::String<std::uint64_t> keys;
        kavel::resize(keys, positions.size(), kavel::Exact());
        kavel::String<std::uint32_t> dir;
        kavel::resize(dir, buckets + 1, kavel::Exact());
        std::mutex lock;
        std::vector<Part> parts;
        kavel::createQGramIndex(
            sa, dir, source, begin(keys),
            [&](std::uint32_t first, std::uint32_t const *ends, std::uint64_t width) {
                std::vector<naive::Pos> placed;
                for (std::uint32_t k = first; k < ends[width - 1]; ++k)
                    placed.push_back({static_cast<unsigned>(kavel::getFirst(sa[k])),
                                      static_cast<unsigned>(kavel::getSecond(sa[k]))});
                std::lock_guard<std::mutex> const guard(lock);
                parts.push_back({first, std::vector<std::uint32_t>(ends, ends + width), placed});
            });

        EXPECT_EQ(expected.sa, toPositions(sa));
        EXPECT_EQ(expected.dir, std::vector<unsigned long>(begin(dir), end(dir)));
        for (std::uint64_t k = 0; k < length(sa); ++k)
            EXPECT_EQ(ListedPositions::keyOf(kavel::getFirst(sa[k]), kavel::getSecond(sa[k])), keys[k])
                << "slot " << k;

        ASSERT_EQ(33u, parts.size());
        std::sort(parts.begin(), parts.end(), [](Part const &a, Part const &b) {
            return std::make_pair(a.ends.front(), a.ends.back()) <
                   std::make_pair(b.ends.front(), b.ends.back());
        });
        std::vector<unsigned long> ends = {0};
        for (Part const &part : parts) {
            EXPECT_EQ(ends.back(), part.first);
            ends.insert(ends.end(), part.ends.begin(), part.ends.end());
            EXPECT_EQ(std::vector<naive::Pos>(expected.sa.begin() + part.first,
                                              expected.sa.begin() + part.ends.back()),
                      part.slots);
        }
        EXPECT_EQ(expected.dir, ends);
    }
    omp_set_num_threads(before);
}

// A directory whose slots cannot number every slot of the array is a fault, not a wrapped slot.
TEST(QGramBuckets, RefusesADirectoryTooNarrowForTheArray) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto const build = [] {
        kavel::String<Dna5SmallDb::TSAValue> sa;
        kavel::resize(sa, 256, kavel::Exact());
        kavel::String<std::uint8_t> dir;
        kavel::resize(dir, 2, kavel::Exact());
        kavel::createQGramIndex(sa, dir, ListedPositions{}, nullptr,
                                [](auto, auto const *, std::uint64_t) {});
    };
    EXPECT_DEATH(build(), "index/index_qgram_buckets:[0-9]+ Assertion failed");
}

} // namespace
