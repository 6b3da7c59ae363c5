#include <kavel/pipe/pool_sorter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "pipe/sorter_records.h"

namespace {

using namespace sorter_records;

// Each TCase supplies the Value, Compare and SorterPool types that the test body uses.
template <typename TCase>
class SorterPoolTest : public testing::Test {};

TYPED_TEST_SUITE(SorterPoolTest, SorterCases);

// Every record type reads back in comparator order, twice: in memory, from dozens of page runs with a
// partial last page and many refills per page, and from pages that divide the size exactly.
TYPED_TEST(SorterPoolTest, ReadsBackInComparatorOrder) {
    using Value = typename TypeParam::Value;
    // The first parameter is the memory limit in values, and a size equal to it still stays in
    // memory. The second row makes 47 pages, the last with 3001 - 46 * 64 = 57 values; 200 / 47
    // leaves slices of 4 or 5 values, so a full page needs at least 13 refills.
    Layout const layouts[] = {
        {"memory", 1000, tinyParameters(1000, 64, 200), false},
        {"file, partial last page", 3001, tinyParameters(100, 64, 200), true},
        {"file, exact pages", 2048, tinyParameters(100, 128, 1000), true},
        {"file, one short page", 50, tinyParameters(10, 64, 20), true},
    };
    for (Layout const &layout : layouts) {
        SCOPED_TRACE(layout.label);
        unsigned const seed = static_cast<unsigned>(layout.size);
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<Value> const input = randomRecords<Value>(layout.size, seed);
        typename TypeParam::SorterPool pool(layout.parameters);
        writeAll(pool, input);
        EXPECT_EQ(pool.file.descriptor != -1, layout.fileMode);
        // The values live in exactly one place, the memory buffer or the file.
        EXPECT_EQ(kavel::empty(pool.memoryBuffer), layout.fileMode);
        // The second pass shows that reading does not use up the stored values.
        for (int pass = 0; pass < 2; ++pass)
            expectSorted<typename TypeParam::Compare>(input, readAll(pool));
    }
}

using Record = Pair<unsigned, unsigned, Pack>;
using Compare = KeyCompare<Record, false>;
using SorterPool = kavel::Pool<Record, kavel::SorterSpec<kavel::SorterConfigSize<Compare, unsigned>>>;

// Record i has key bytes that fall as i grows.
std::vector<Record> descending(unsigned n) {
    std::vector<Record> values;
    for (unsigned i = 0; i < n; ++i)
        values.emplace_back(__builtin_bswap32((n - i) << 8), i); // big-endian: the key bytes lead
    return values;
}

// Random sizes, pages, cluster buffers (some smaller than the page count) and frame counts, with both
// kinds of tie answers, against the oracle.
TEST(SorterPool, ReadsBackInOrderForRandomLayouts) {
    unsigned const seed = 20261217;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 40; ++round) {
        std::size_t const size = 1 + rng() % 2000;
        uint64_t const pageSize = 1 + rng() % 300;
        uint64_t const clusterBufferSize = 1 + rng() % 400;
        uint64_t const frames = 1 + rng() % 5;
        SCOPED_TRACE("size " + std::to_string(size) + ", page " + std::to_string(pageSize) + ", cluster " +
                     std::to_string(clusterBufferSize) + ", frames " + std::to_string(frames));
        // A memory limit of 0 forces file mode for every size drawn here, since the smallest is 1.
        kavel::PoolParameters const parameters = tinyParameters(0, pageSize, clusterBufferSize, frames);
        std::vector<Record> const input = randomRecords<Record>(size, seed + static_cast<unsigned>(round));
        testing::internal::CaptureStderr();
        if (round % 2 == 0) {
            SorterPool pool(parameters);
            writeAll(pool, input);
            expectSorted<Compare>(input, readAll(pool));
        } else {
            using NeverZero = KeyCompare<Record, true>;
            // This comparator does not answer 0 for equal keys, so the merge has to cope with ties
            // reported as an order.
            kavel::Pool<Record, kavel::SorterSpec<kavel::SorterConfigSize<NeverZero, unsigned>>> pool(
                parameters);
            writeAll(pool, input);
            expectSorted<NeverZero>(input, readAll(pool));
        }
        std::string const errors = testing::internal::GetCapturedStderr();
        uint64_t const pages = (size + pageSize - 1) / pageSize;
        // A warning must appear exactly when the buffer has less than one value per page: 1000
        // values in pages of 3 make 334 pages, so a buffer of 200 warns and one of 334 does not.
        EXPECT_EQ(errors.empty(), clusterBufferSize >= pages) << errors;
    }
}

// A memory buffer is sorted on the calling thread below the threshold and by a team from it on: both
// sort by the comparator, one value either side of it.
TEST(SorterPool, SortsAroundTheParallelThreshold) {
    auto const threshold = static_cast<std::size_t>(kavel::POOL_PARALLEL_SORT_VALUES_);
    for (std::size_t size : {threshold - 1, threshold, threshold + 1}) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::vector<Record> const input = randomRecords<Record>(size, static_cast<unsigned>(size));
        SorterPool pool(tinyParameters(size, 1024, 1024));
        writeAll(pool, input);
        expectSorted<Compare>(input, readAll(pool));
    }
}

TEST(SorterPool, EmptyPoolReadsAsEmptyWithoutAFile) {
    SorterPool pool(tinyParameters(0, 4, 4));
    writeAll(pool, std::vector<Record>());
    EXPECT_EQ(pool.file.descriptor, -1);
    pool.beginRead();
    EXPECT_TRUE(pool.eof());
    pool.endRead();
}

// Each page of the file is one sorted run; runs are not merged on writing.
TEST(SorterPool, WritesEachPageAsASortedRun) {
    SorterPool pool(tinyParameters(10, 8, 8));
    std::vector<Record> const input = descending(20);
    writeAll(pool, input);
    std::vector<Record> file(20);
    // pread takes an explicit offset and leaves the descriptor's file position untouched.
    ASSERT_EQ(::pread(pool.file.descriptor, file.data(), sizeof(Record) * 20, 0),
              static_cast<ssize_t>(sizeof(Record) * 20));
    std::vector<unsigned> seconds;
    for (Record const &record : file)
        seconds.push_back(record.second);
    // Keys fall in push order, so each page of 8, 8 and 4 values comes out reversed within itself.
    // A merged file would run from 19 down to 0.
    EXPECT_EQ(seconds,
              (std::vector<unsigned>{7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 19, 18, 17, 16}));
}

// A new pass ends the open one: an unfinished file-mode write still reaches the file.
TEST(SorterPool, ReadingEndsAnOpenWritePass) {
    SorterPool pool(tinyParameters(10, 8, 8));
    std::vector<Record> const input = descending(30);
    pool.resize(30);
    pool.beginWrite();
    for (Record const &record : input)
        pool.push(record);
    // There is no endWrite before this: 30 values fill three pages of 8, and the last 6 are still
    // waiting in an unfinished page when reading begins.
    expectSorted<Compare>(input, readAll(pool));
}

TEST(SorterPool, ResizeToTheSameSizeKeepsThePassOpen) {
    SorterPool pool(tinyParameters(100, 8, 8));
    std::vector<Record> const input = descending(30);
    pool.resize(30);
    pool.beginWrite();
    for (std::size_t i = 0; i < 10; ++i)
        pool.push(input[i]);
    pool.resize(30);
    // Fatal on failure, because the pushes below need the writer. They continue at position 10,
    // behind the values already stored.
    ASSERT_NE(pool.writer, nullptr);
    for (std::size_t i = 10; i < 30; ++i)
        pool.push(input[i]);
    pool.endWrite();
    expectSorted<Compare>(input, readAll(pool));

    // A different size does start over: no writer is open afterwards, and the memory buffer takes
    // the new length.
    pool.resize(31);
    EXPECT_EQ(pool.writer, nullptr);
    EXPECT_EQ(kavel::length(pool.memoryBuffer), 31u);
}

} // namespace
