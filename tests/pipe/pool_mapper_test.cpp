#include <kavel/pipe/pool_mapper.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "pipe/mapper_records.h"
#include "pipe/sorter_records.h"

namespace {

using namespace mapper_records;
using sorter_records::Layout;
using sorter_records::tinyParameters;

template <typename TCase>
class MapperPoolTest : public testing::Test {};

TYPED_TEST_SUITE(MapperPoolTest, MapperCases);

// Every record type reads back in slot order, twice: in memory; in file mode with a partial last page
// and buckets of a few values (every flush at once); with standard buckets flushed in the background;
// and with pages that divide the size exactly.
TYPED_TEST(MapperPoolTest, RandomPermutationsRoundTrip) {
    using Value = typename TypeParam::Value;
    Layout const layouts[] = {
        {"memory", 1000, tinyParameters(1000, 64, 200), false},
        {"file, plain buckets, partial last page", 3001, tinyParameters(100, 64, 200), true},
        {"file, standard buckets, partial last page", 40000, tinyParameters(100, 8192, 20480), true},
        {"file, standard buckets, exact pages, one frame", 32768, tinyParameters(100, 8192, 16384, 1), true},
        {"file, plain buckets, exact pages", 2048, tinyParameters(100, 128, 1000), true},
    };
    for (Layout const &layout : layouts) {
        SCOPED_TRACE(layout.label);
        unsigned const seed = layout.size;
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<Value> const input = TypeParam::records(layout.size, seed);
        typename TypeParam::MapperPool pool(TypeParam::map(layout.size), layout.parameters);
        sorter_records::writeAll(pool, input);
        EXPECT_EQ(pool.file.descriptor != -1, layout.fileMode);
        EXPECT_FALSE(pool.holes);
        auto const expected = bySlot(input, TypeParam::slots(layout.size), pool.functor);
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(readBytes(pool), expected);
    }
}

using MapperPool =
    kavel::Pool<NamePair, kavel::MapperSpec<kavel::MapperConfigSize<kavel::filterI1<NamePair>, unsigned>>>;

// Random sizes, pages, cluster buffers (some smaller than the page count, some large enough for standard
// buckets), frame counts and read-ahead rings, with some slots left empty, against the oracle.
TEST(MapperPool, ReadsBackBySlotForRandomLayouts) {
    unsigned const seed = 20261217;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 40; ++round) {
        unsigned const size = 1 + rng() % 30000;
        uint64_t const pageSize = 1 + rng() % (round % 2 ? 300 : 10000);
        uint64_t const clusterBufferSize = 1 + rng() % (round % 3 ? 400 : 40000);
        kavel::PoolParameters parameters = tinyParameters(0, pageSize, clusterBufferSize, 1 + rng() % 5);
        parameters.readAheadFrames = 1 + rng() % 5;
        unsigned const filled = round % 4 == 0 ? size : static_cast<unsigned>(rng() % (size + 1));
        SCOPED_TRACE("size " + std::to_string(size) + ", filled " + std::to_string(filled) + ", page " +
                     std::to_string(pageSize) + ", cluster " + std::to_string(clusterBufferSize));
        std::vector<NamePair> const input = recordsAt<NamePair>(randomSlots(size, filled, rng), rng());
        MapperPool pool(parameters);
        testing::internal::CaptureStderr();
        writeSlots(pool, size, input);
        std::string const errors = testing::internal::GetCapturedStderr();
        uint64_t const pages = kavel::_pageCount(size, pageSize);
        EXPECT_EQ(errors.empty(), clusterBufferSize >= pages) << errors;
        auto const expected = bySlot<NamePair, kavel::filterI1<NamePair>>(input, size);
        EXPECT_EQ(readBytes(pool), expected);
        EXPECT_EQ(readBytes(pool), expected);
    }
}

// The file holds each page's values in arrival order, then fill values; holes read back as
// undefinedValue and are counted as such only when end had to fill a page.
TEST(MapperPool, FillsPagesWithHoles) {
    MapperPool pool(tinyParameters(10, 8, 64));
    pool.resize(20); // pages [0, 8), [8, 16), [16, 20)
    ASSERT_TRUE(pool.beginWrite());
    std::vector<NamePair> const input = {{5, 50}, {2, 20}, {17, 170}, {0, 0}, {6, 60}};
    for (NamePair const &value : input)
        pool.push(value);
    pool.endWrite();
    EXPECT_TRUE(pool.holes);

    std::vector<NamePair> file(20);
    ASSERT_EQ(::pread(pool.file.descriptor, file.data(), sizeof(NamePair) * 20, 0),
              static_cast<ssize_t>(sizeof(NamePair) * 20));
    std::vector<unsigned> seconds;
    for (NamePair const &value : file)
        seconds.push_back(value.second);
    EXPECT_EQ(seconds,
              (std::vector<unsigned>{50, 20, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 170, 0, 0, 0}));
    // (0, 0) equals the fill value: wherever it stands in page 0, slot 0 reads back as (0, 0).
    EXPECT_EQ(readBytes(pool), (bySlot<NamePair, kavel::filterI1<NamePair>>(input, 20)));
}

TEST(MapperPool, HolesStaysFalseWhenEveryPageIsFull) {
    MapperPool pool(tinyParameters(10, 8, 64));
    pool.holes = true;
    std::mt19937 rng(7);
    sorter_records::writeAll(pool, recordsAt<NamePair>(randomSlots(20, 20, rng), 7));
    EXPECT_FALSE(pool.holes);

    MapperPool memory(tinyParameters(100, 8, 64));
    memory.holes = true;
    std::vector<NamePair> const input = {{3, 30}};
    writeSlots(memory, 20, input);
    EXPECT_TRUE(memory.holes); // memory mode leaves it alone
    EXPECT_EQ(readBytes(memory), (bySlot<NamePair, kavel::filterI1<NamePair>>(input, 20)));
}

TEST(MapperPool, EmptyPoolCannotBeWrittenAndReadsAsEmpty) {
    MapperPool pool(tinyParameters(0, 4, 4));
    pool.resize(0);
    EXPECT_FALSE(pool.beginWrite());
    pool.endWrite();
    pool.beginRead();
    EXPECT_TRUE(pool.eof());
    pool.endRead();
}

// A new pass ends the open one: the unfinished write completes its pages first.
TEST(MapperPool, ReadingEndsAnOpenWritePass) {
    MapperPool pool(tinyParameters(10, 8, 8));
    std::mt19937 rng(11);
    std::vector<NamePair> const input = recordsAt<NamePair>(randomSlots(30, 25, rng), 11);
    pool.resize(30);
    ASSERT_TRUE(pool.beginWrite());
    for (NamePair const &value : input)
        pool.push(value);
    EXPECT_EQ(readBytes(pool), (bySlot<NamePair, kavel::filterI1<NamePair>>(input, 30)));
}

} // namespace
