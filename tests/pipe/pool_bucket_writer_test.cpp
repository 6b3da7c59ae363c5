/*
 * Checks how a cluster buffer is divided among a pool's pages, without building a pool. cutFor
 * asks for the aligned cut first and falls back to the plain one when the answer is 0, collecting
 * one bucket length per page and whatever the two functions print. The table test compares that
 * result with expected numbers, and a second test covers a size that has no pages.
 */
#include <kavel/pipe/pool_bucket_writer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Cut {
    uint64_t pages;
    uint64_t standard; // all ones for the plain cut
    std::vector<uint64_t> buckets;
    std::string warnings;
};

// The cut the bucket writer makes, by the functions it calls: aligned when it can, else plain.
Cut cutFor(uint64_t size, uint64_t pageSize, uint64_t clusterBufferSize) {
    Cut cut{kavel::_pageCount(size, pageSize), 0, {}, ""};
    // gtest allows one stderr capture at a time, so this one must be closed before cutFor returns.
    // It spans both distribution calls, whose messages therefore arrive in call order.
    testing::internal::CaptureStderr();
    cut.standard = kavel::equiDistantAlignedDistribution(size, pageSize, clusterBufferSize);
    if (cut.standard != 0) {
        cut.buckets.assign(cut.pages, cut.standard);
        // Only the last page can hold less than a standard bucket: with 50,331,649 values, page 12
        // holds a single one and its entry becomes 1. Zero pages make the aligned function return
        // 0, so back() is not reached with an empty vector.
        cut.buckets.back() = kavel::_lastAlignedBucket(size, pageSize, cut.standard);
    } else {
        cut.standard = ~uint64_t(0);
        kavel::Buffer<uint64_t, kavel::Tag<kavel::Simple_>> buffer;
        kavel::equiDistantDistribution(
            buffer, clusterBufferSize, 0, size, pageSize, [&](kavel::PageBucket<uint64_t> const &bucket) {
                cut.buckets.push_back(static_cast<uint64_t>(bucket.end - bucket.begin));
            });
        // The storage allocated by the distribution is left to the caller; the lengths are already
        // copied out.
        std::free(buffer.begin);
    }
    cut.warnings = testing::internal::GetCapturedStderr();
    return cut;
}

std::vector<uint64_t> repeated(std::vector<uint64_t> const &run, int times) {
    std::vector<uint64_t> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), run.begin(), run.end());
    return all;
}

struct Row {
    char const *label;
    uint64_t size;
    uint64_t pageSize;
    uint64_t clusterBufferSize;
    Cut expected;
};

// 8-byte values with the default parameters have pages of 4,194,304 values and a cluster buffer of
// 8,388,608 values.
TEST(MapperBucketCut, FollowsTheAlignedAndThePlainRule) {
    uint64_t const page = 4194304;
    uint64_t const cluster = 8388608;
    uint64_t const all = ~uint64_t(0);
    // q is clusterBufferSize / pages, rounded to a multiple of 4096. For 13 pages, 8,388,608 / 13
    // = 645,277 = 157 * 4096 + 2205, which goes up to 158 * 4096 = 647,168. In the plain cut,
    // slice ends at 20,000 * i / 15 fall on 1333, 2666 and 4000, hence the run 1333, 1333, 1334.
    Row const table[] = {
        // q = 559,240 has low bits 2184 > 2048; R = 1,279,744 >= B.
        {"60M values", 60000000, page, cluster, {15, 561152, std::vector<uint64_t>(15, 561152), ""}},
        {"one value above the memory limit",
         50331649,
         page,
         cluster,
         {13, 647168,
          [] {
              std::vector<uint64_t> buckets(13, 647168);
              buckets.back() = 1;
              return buckets;
          }(),
          ""}},
        {"low bits exactly 2048 round down", 10000, 16384, 6144, {1, 4096, {4096}, ""}},
        {"low bits 2049 round up", 10000, 16384, 6145, {1, 8192, {8192}, ""}},
        {"q of 1,333 rounds to 0: plain, silently",
         60000000,
         page,
         20000,
         {15, all, repeated({1333, 1333, 1334}, 5), ""}},
        {"buffer smaller than the page count",
         60000000,
         page,
         10,
         {15, all, std::vector<uint64_t>(15, 1),
          "equiDistantAlignedDistribution: clusterBufferSize is too small -> raised to 15\n"
          "equiDistantDistribution: clusterBufferSize is too small -> raised to 15\n"}},
    };
    for (Row const &row : table) {
        SCOPED_TRACE(row.label);
        Cut const cut = cutFor(row.size, row.pageSize, row.clusterBufferSize);
        EXPECT_EQ(cut.pages, row.expected.pages);
        EXPECT_EQ(cut.standard, row.expected.standard);
        EXPECT_EQ(cut.buckets, row.expected.buckets);
        // With a buffer of 10 both warnings are expected: the raise to 15 in the first call does
        // not reach the value passed to the second.
        EXPECT_EQ(cut.warnings, row.expected.warnings);
    }
}

TEST(MapperBucketCut, ReportsZeroPages) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(kavel::equiDistantAlignedDistribution(0, 16, 100), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "equiDistantAlignedDistribution: _pages is null!\n");
}

} // namespace
