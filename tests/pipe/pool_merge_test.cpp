#include <kavel/pipe/pool_merge.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "pipe/sorter_records.h"
#include "system/temp_dir.h"

namespace {

using namespace sorter_records;
using kavel::Buffer;
using kavel::PageBucketExtended;
using kavel::Simple_;
using kavel::Tag;

using Bucket = PageBucketExtended<uint32_t>;

// Records the slices it is handed instead of filling them.
struct SliceRecorder {
    std::vector<uint64_t> *lengths;
    void operator()(Bucket &bucket) const {
        EXPECT_EQ(bucket.cur, bucket.begin);
        EXPECT_EQ(bucket.pageOfs, 0u);
        lengths->push_back(static_cast<uint64_t>(bucket.end - bucket.begin));
    }
};

struct Distribution {
    uint64_t size;
    uint64_t pageSize;
    uint64_t clusterBufferSize;
    std::vector<uint64_t> slices;
    std::string warning;
};

template <typename TSize>
std::vector<uint64_t> distribute(TSize size, uint64_t pageSize, uint64_t clusterBufferSize,
                                 std::string &errors) {
    Buffer<uint32_t, Tag<Simple_>> buffer;
    std::vector<uint64_t> lengths;
    testing::internal::CaptureStderr();
    bool const distributed =
        kavel::equiDistantDistribution(buffer, clusterBufferSize, 0, size, pageSize, SliceRecorder{&lengths});
    errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(distributed);
    uint64_t const used = std::accumulate(lengths.begin(), lengths.end(), uint64_t(0));
    EXPECT_EQ(buffer.count, used);
    EXPECT_EQ(static_cast<uint64_t>(buffer.end - buffer.begin), used);
    std::free(buffer.begin);
    return lengths;
}

std::vector<uint64_t> slicesOf2And3() {
    std::vector<uint64_t> slices(34, 3);
    slices[0] = slices[17] = 2;
    return slices;
}

// One slice per page, laid end to end: an even split with the remainder spread evenly, and a short last
// page that fits in a slice held whole.
TEST(EquiDistantDistribution, CutsTheClusterBufferIntoSlices) {
    Distribution const table[] = {
        {100, 30, 1000, {30, 30, 30, 10}, ""},
        {100, 30, 10, {2, 3, 2, 3}, ""},
        {100,
         30,
         3,
         {1, 1, 1, 1},
         "equiDistantDistribution: clusterBufferSize is too small -> raised to 4\n"},
        {90, 30, 7, {2, 2, 3}, ""},
        {65, 30, 20, {7, 8, 5}, ""},
        {5, 30, 20, {5}, ""},
        {30, 30, 20, {20}, ""},
        {1000, 30, 100, slicesOf2And3(), ""},
    };
    for (Distribution const &row : table) {
        SCOPED_TRACE("(" + std::to_string(row.size) + ", " + std::to_string(row.pageSize) + ", " +
                     std::to_string(row.clusterBufferSize) + ")");
        std::string errors;
        EXPECT_EQ(distribute(row.size, row.pageSize, row.clusterBufferSize, errors), row.slices);
        EXPECT_EQ(errors, row.warning);
    }
}

// size + pageSize - 1 wraps in 32 bits; the page count must not.
TEST(EquiDistantDistribution, CountsPagesOfA32BitSizeWithoutWrapping) {
    std::string errors;
    std::vector<uint64_t> const slices = distribute(0xffffffffu, uint64_t(1) << 20, 8192, errors);
    EXPECT_EQ(slices.size(), 4096u);
    EXPECT_EQ(errors, "");
}

TEST(EquiDistantDistribution, ReportsZeroPages) {
    Buffer<uint32_t, Tag<Simple_>> buffer;
    std::vector<uint64_t> lengths;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(kavel::equiDistantDistribution(buffer, 10, 0, 0u, 30, SliceRecorder{&lengths}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "equiDistantDistribution: _pages is null!\n");
    EXPECT_EQ(buffer.begin, nullptr);
    EXPECT_TRUE(lengths.empty());
}

// A page longer than its slice arrives in fills of the slice length, the last one shorter, then 0.
TEST(ReadBucket, FillsAPageSliceBySlice) {
    TempDir dir;
    kavel::File<kavel::Async<>> file;
    ASSERT_TRUE(file.open(dir.path("f").c_str(), 7));
    std::vector<uint32_t> values(90);
    std::iota(values.begin(), values.end(), 0u);
    ASSERT_EQ(::write(file.descriptor, values.data(), 90 * sizeof(uint32_t)), ssize_t(90 * sizeof(uint32_t)));

    std::vector<uint32_t> slice(20);
    Bucket bucket;
    bucket.begin = bucket.cur = slice.data();
    bucket.end = slice.data() + 20;
    std::vector<unsigned> fills;
    std::vector<uint32_t> delivered;
    while (unsigned const n = kavel::readBucket(bucket, 1, 30, 30, file)) {
        fills.push_back(n);
        delivered.insert(delivered.end(), bucket.cur, bucket.end);
    }
    EXPECT_EQ(fills, (std::vector<unsigned>{20, 10}));
    std::vector<uint32_t> page1(30);
    std::iota(page1.begin(), page1.end(), 30u);
    EXPECT_EQ(delivered, page1);
    file.close();
}

// The first insertion makes room for 32 entries; the 33rd grows the storage to 33 + 16.
TEST(MergeHeap, GrowsItsStorageGenerously) {
    using Heap =
        kavel::PriorityType<Bucket, kavel::MergeStreamComparer<uint32_t, KeyCompare<uint32_t, false>>,
                            kavel::PriorityHeap>;
    Heap heap;
    std::vector<uint32_t> values(33);
    for (uint32_t i = 0; i < 33; ++i) {
        Bucket bucket;
        bucket.cur = &values[i];
        kavel::_pushHeap(heap, bucket);
        if (i == 0) {
            EXPECT_EQ(kavel::capacity(heap.data), 32u);
        }
    }
    EXPECT_EQ(kavel::capacity(heap.data), 49u);
}

// Ties between the current values of two pages: a comparator answering 0 keeps the older entry above,
// one answering 1 both ways lets the new one rise; sift-down moves the left child up unless the
// comparator puts it after the right one.
TEST(MergeHeap, BreaksTiesByTheComparatorsAnswer) {
    auto order = [](auto compare) {
        using Heap = kavel::PriorityType<Bucket, kavel::MergeStreamComparer<uint32_t, decltype(compare)>,
                                         kavel::PriorityHeap>;
        Heap heap{{compare}, {}};
        std::vector<uint32_t> values = {7, 7, 7};
        for (int page = 0; page < 3; ++page) {
            Bucket bucket;
            bucket.cur = &values[page];
            bucket.pageNo = page;
            kavel::_pushHeap(heap, bucket);
        }
        std::vector<int> pages;
        for (std::size_t i = 0; i < kavel::length(heap.data); ++i)
            pages.push_back(heap.data[i].pageNo);
        kavel::_adjustHeapTowardLeaves(heap, Bucket(heap.data[0]), 0, 2);
        pages.push_back(heap.data[0].pageNo);
        return pages;
    };
    EXPECT_EQ(order(KeyCompare<uint32_t, false>()), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(order(KeyCompare<uint32_t, true>()), (std::vector<int>{2, 0, 1, 1}));
}

} // namespace
