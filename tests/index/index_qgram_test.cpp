// Q-gram counting sort and bucket sort against brute force on random small texts.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/index/index_qgram.h>
#include <kavel/index/index_qgram_less.h>

#include "support/index_configs.h"
#include "support/naive_suffix.h"

namespace {

using namespace kavel_test;

// Builds q-gram indexes over small texts and compares the position array and the bucket directory
// with naive results. The typed tests draw random entries from a fixed seed and run for each type
// in IndexConfigs, while the plain tests fix one configuration and check a single rule by worked
// values. QGramBuild converts the entries and fills both arrays in one step, keeping the text so
// that the buckets can be sorted afterwards. Tests that need to choose what the arrays hold
// beforehand call the library directly.
template <typename TConfig>
class QGramIndexTest : public ::testing::Test {};
TYPED_TEST_SUITE(QGramIndexTest, IndexConfigs);

// A text with its q-gram index.
template <typename TConfig>
struct QGramBuild {
    typename TConfig::TText text;
    kavel::String<typename TConfig::TSAValue> sa;
    kavel::String<unsigned long> dir;

    QGramBuild(naive::Text const &entries, unsigned q, unsigned step)
        : text(toText<typename TConfig::TValue>(entries)) {
        buildQGramIndex(sa, dir, text, entries, q, step);
    }
};

// The counting sort is stable: buckets in ascending q-gram value, scan order inside each.
TYPED_TEST(QGramIndexTest, ArrayAndDirectoryMatchStableBucketing) {
    std::mt19937 rng(20240601);
    // The directory has BASE^q + 1 entries, so q stays small: base 5 with q = 4 gives 626, and a
    // larger base grows much faster.
    unsigned const maxQ = TypeParam::BASE == 5 ? 4 : 2;
    for (int round = 0; round < 300; ++round) {
        naive::Text const entries = naive::randomText(rng, TypeParam::alphabet(), 6, 9);
        unsigned const q = rng() % (maxQ + 1);
        unsigned const step = 1 + rng() % 3;
        SCOPED_TRACE(::testing::Message() << "round " << round << " q " << q << " step " << step);
        QGramBuild<TypeParam> build(entries, q, step);

        std::vector<naive::Pos> expected = naive::sampledPositions(entries, q, step);
        std::uint64_t const buckets = power(TypeParam::BASE, q);
        std::vector<unsigned long> expectedDir(buckets + 1, 0);
        // power(BASE, 0) is 1, so the directory has two entries. The counting below would put any
        // sampled position into bucket 0, but both entries are expected to stay zero, so the round
        // ends here without comparing the array.
        if (q == 0) {
            EXPECT_EQ(std::vector<unsigned long>(2, 0),
                      std::vector<unsigned long>(begin(build.dir), end(build.dir)));
            continue;
        }
        auto value = [&](naive::Pos p) { return naive::qgramValue(entries, p, q, TypeParam::BASE); };
        std::stable_sort(expected.begin(), expected.end(),
                         [&](naive::Pos a, naive::Pos b) { return value(a) < value(b); });
        // Counting one place above the value lets the running sum turn counts into bucket starts.
        // With base 5, q = 1 and values 0, 2, 2, the counts 0 1 0 2 0 0 become 0 1 1 3 3 3, so
        // bucket 2 spans slots 1 and 2.
        for (naive::Pos p : expected)
            ++expectedDir[value(p) + 1];
        for (std::uint64_t k = 1; k <= buckets; ++k)
            expectedDir[k] += expectedDir[k - 1];

        EXPECT_EQ(expected, toPositions(build.sa));
        EXPECT_EQ(expectedDir, std::vector<unsigned long>(begin(build.dir), end(build.dir)));
    }
}

// Sorting each bucket with the offset comparator behind the shared q symbols gives the suffix-array
// order of the sampled positions. Suffixes are compared as strings: equal ones have no defined order.
TYPED_TEST(QGramIndexTest, SortedBucketsGiveTheSuffixOrder) {
    std::mt19937 rng(7);
    unsigned const maxQ = TypeParam::BASE == 5 ? 3 : 2;
    for (int round = 0; round < 300; ++round) {
        naive::Text const entries = naive::randomText(rng, TypeParam::alphabet(), 8, 12);
        unsigned const q = 1 + rng() % maxQ;
        SCOPED_TRACE(::testing::Message() << "round " << round << " q " << q);
        QGramBuild<TypeParam> build(entries, q, 1);

        sortBuckets(build.sa, build.dir, build.text, q);

        EXPECT_EQ(naive::sortedSuffixes(entries, naive::sampledPositions(entries, q, 1)),
                  suffixesAt(entries, build.sa, 0, kavel::length(build.sa)));
    }
}

struct SamplingCase {
    char const *what;
    naive::Text entries;
    unsigned q;
    unsigned step;
    std::vector<naive::Pos> expected;
};

TEST(QGramIndex, SamplesOnlyWholeQGrams) {
    // Expected positions are entry and offset pairs in array order. In the last case 4 4 has the
    // value 4 * 5 + 4 = 24 and 0 4 has the value 4, so entry 1 comes first.
    std::vector<SamplingCase> const cases = {
        {"entries shorter than q contribute nothing", {{0, 1}, {}, {3}}, 3, 1, {}},
        {"an entry of exactly q symbols contributes offset 0", {{1, 2, 3}, {0, 0}}, 3, 1, {{0, 0}}},
        {"a step beyond L - q samples offset 0 only", {{0, 1, 2, 3, 4}, {4, 4, 4}}, 2, 5, {{0, 0}, {1, 0}}},
        {"N hashes like any symbol", {{4, 4}, {0, 4}}, 2, 1, {{1, 0}, {0, 0}}},
    };
    using Config = IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>;
    for (SamplingCase const &c : cases) {
        SCOPED_TRACE(c.what);
        QGramBuild<Config> build(c.entries, c.q, c.step);
        EXPECT_EQ(c.expected, toPositions(build.sa));
        // The last directory entry is the end of the last bucket, hence the number of sampled
        // positions.
        EXPECT_EQ(c.expected.size(), build.dir[kavel::length(build.dir) - 1]);
    }
}

// With q = 0 nothing is counted or written: the directory is zero and the array keeps its contents.
TEST(QGramIndex, ZeroGramLengthWritesNoSlot) {
    using Config = IndexConfig<char, kavel::Tag<kavel::HugeDb_>>;
    Config::TText text = toText<char>({{0x41, 0x42}});
    kavel::String<Config::TSAValue> sa;
    kavel::resize(sa, 1, kavel::Exact());
    // The text has no entry 7, so a write to this slot would show, as would a directory still
    // holding its 5s.
    sa[0] = Config::TSAValue(7, 9);
    kavel::String<unsigned long> dir;
    kavel::resize(dir, 2, kavel::Exact());
    dir[0] = dir[1] = 5;
    kavel::Shape<char, kavel::UngappedShape<0>> shape;
    kavel::createQGramIndex(sa, dir, kavel::Nothing(), text, shape, 1);
    EXPECT_EQ(0u, dir[0]);
    EXPECT_EQ(0u, dir[1]);
    EXPECT_EQ(7u, kavel::getFirst(sa[0]));
    EXPECT_EQ(9u, kavel::getSecond(sa[0]));
}

// The counting pass adds each sampled position's 1 to what the directory holds.
TEST(QGramIndex, CountingPassAddsWithoutClearing) {
    using Config = IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>;
    std::mt19937 rng(3);
    naive::Text const entries = naive::randomText(rng, Config::alphabet(), 40, 12);
    unsigned const q = 3;
    unsigned const step = 2;
    // One entry per bucket and no end entry: the counting pass adds at the q-gram's own value, not
    // one above it. Starting from 1 makes a pass that clears first fail.
    std::vector<unsigned long> expected(power(Config::BASE, q), 1);
    for (naive::Pos p : naive::sampledPositions(entries, q, step))
        ++expected[naive::qgramValue(entries, p, q, Config::BASE)];
    kavel::Shape<kavel::Dna5, kavel::UngappedShape<0>> shape;
    shape.gramLength = q;
    // The weight of a q-gram's first symbol, here 5^2 = 25; it has to agree with the gramLength
    // set above.
    shape.topFactor = power(Config::BASE, q - 1);
    std::vector<unsigned long> dir(expected.size(), 1);
    kavel::_qgramCountQGrams(dir, kavel::Nothing(), toText<kavel::Dna5>(entries), shape, step);
    EXPECT_EQ(expected, dir);
}

// Bytes are unsigned digits: 0x80 and above land in later buckets than 0x7F.
TEST(QGramIndex, HighBytesBucketAfterLowBytes) {
    using Config = IndexConfig<char, kavel::Tag<kavel::SmallDb_>>;
    QGramBuild<Config> build({{0xff}, {0x80}, {0x7f}, {0x00}}, 1, 1);
    EXPECT_EQ((std::vector<naive::Pos>{{3, 0}, {2, 0}, {1, 0}, {0, 0}}), toPositions(build.sa));
    // 0x00 and 0x7f lie below 0x80, so its bucket starts at 2, and the next one at 3.
    EXPECT_EQ(2u, build.dir[0x80]);
    EXPECT_EQ(3u, build.dir[0x81]);
}

} // namespace
