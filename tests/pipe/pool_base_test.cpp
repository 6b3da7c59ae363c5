/*
 * Checks how a pool turns its parameters into a layout: byte sizes into counts of values, a size
 * into pages, and a size against the memory limit into a memory buffer or a temporary file. The
 * conversion is tested alone on plain parameter sets, then through sorter pools of 8-byte records,
 * whose public fields are read after construction or resize. The last tests cover ending reads,
 * release after counted passes, and the global default parameters, which one test swaps and puts
 * back.
 */
#include <kavel/pipe/pool_base.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unistd.h>

#include <kavel/basic/packed_tuple.h>
#include <kavel/pipe/pool_sorter.h>

#include "pipe/sorter_records.h"

namespace {

using namespace sorter_records;

struct Conversion {
    uint64_t valueBytes;
    uint64_t memoryLimit;
    uint64_t pageSize;
    uint64_t clusterBufferSize;
};

// The null pointer only carries the record type, from which absolutize takes the value size; no
// record is ever built.
template <unsigned BYTES>
kavel::PoolParameters converted() {
    kavel::PoolParameters parameters;
    parameters.absolutize(kavel::POOL_PAGE_ALIGNMENT_, static_cast<Bytes<BYTES> *>(nullptr));
    return parameters;
}

// Maps a run-time size to a template argument, which must be a constant. Sizes without a case
// convert as 40 bytes, so a new table row needs its own case here.
kavel::PoolParameters convertedFor(uint64_t bytes) {
    switch (bytes) {
    case 8:
        return converted<8>();
    case 9:
        return converted<9>();
    case 11:
        return converted<11>();
    case 12:
        return converted<12>();
    case 16:
        return converted<16>();
    case 18:
        return converted<18>();
    case 19:
        return converted<19>();
    case 20:
        return converted<20>();
    case 21:
        return converted<21>();
    case 22:
        return converted<22>();
    case 23:
        return converted<23>();
    case 32:
        return converted<32>();
    case 36:
        return converted<36>();
    default:
        return converted<40>();
    }
}

// The default byte sizes in values of every record size the pools hold; pages are a whole number of
// 16,384 values.
TEST(PoolParameters, ConvertsTheDefaultsForEveryRecordSize) {
    // Divisions round up: at 9 bytes the limit is 402653184 / 9 = 44739242.67, giving 44739243.
    // Pages round up further to a multiple of 16384: 33554432 / 9 is about 3728270.2 values, or
    // 227.6 blocks, so 228 * 16384 = 3735552.
    Conversion const table[] = {
        {8, 50331648, 4194304, 8388608},  {9, 44739243, 3735552, 7456541},  {11, 36604835, 3063808, 6100806},
        {12, 33554432, 2801664, 5592406}, {16, 25165824, 2097152, 4194304}, {18, 22369622, 1867776, 3728271},
        {19, 21192273, 1769472, 3532046}, {20, 20132660, 1687552, 3355444}, {21, 19173962, 1605632, 3195661},
        {22, 18302418, 1540096, 3050403}, {23, 17506661, 1474560, 2917777}, {32, 12582912, 1048576, 2097152},
        {36, 11184811, 933888, 1864136},  {40, 10066330, 851968, 1677722},
    };
    for (Conversion const &row : table) {
        SCOPED_TRACE(std::to_string(row.valueBytes) + "-byte values");
        kavel::PoolParameters const parameters = convertedFor(row.valueBytes);
        EXPECT_EQ(parameters.memoryLimit, row.memoryLimit);
        EXPECT_EQ(parameters.pageSize, row.pageSize);
        EXPECT_EQ(parameters.clusterBufferSize, row.clusterBufferSize);
        EXPECT_EQ(parameters.readAheadFrames, 4u);
        EXPECT_EQ(parameters.writeBackFrames, 4u);
    }
}

using Record = Pair<unsigned, unsigned, Pack>;
using SorterPool =
    kavel::Pool<Record, kavel::SorterSpec<kavel::SorterConfigSize<KeyCompare<Record, false>, unsigned>>>;

TEST(Pool, ConvertsItsOwnCopyOfByteSizesOnly) {
    kavel::PoolParameters const bytes;
    // Record takes 8 bytes, so the numbers below are those of the 8-byte row above.
    SorterPool const fromBytes(bytes);
    EXPECT_TRUE(bytes.sizesInBytes);
    EXPECT_EQ(fromBytes.pageSize, 4194304u);
    EXPECT_EQ(fromBytes.memoryLimit, 50331648u);
    EXPECT_EQ(fromBytes.clusterBufferSize, 8388608u);

    SorterPool const fromValues(tinyParameters(7, 1000, 30));
    EXPECT_EQ(fromValues.pageSize, 1000u);
    EXPECT_EQ(fromValues.memoryLimit, 7u);
    EXPECT_EQ(fromValues.clusterBufferSize, 30u);
}

// lastPageIndex is the quotient of size by page size and lastPageLength the remainder. For an
// exact multiple the index is therefore one past the last full page: 3000 values in pages of 1000
// give index 3, length 0.
struct PageCase {
    unsigned size;
    uint64_t pages;
    uint64_t lastPageIndex;
    uint64_t lastPageLength;
};

TEST(Pool, CountsPages) {
    PageCase const cases[] = {{0, 0, 0, 0}, {3000, 3, 3, 0}, {3005, 4, 3, 5}, {999, 1, 0, 999}};
    SorterPool pool(tinyParameters(0xffffffff, 1000, 30));
    for (PageCase const &c : cases) {
        SCOPED_TRACE(c.size);
        pool.resize(c.size);
        EXPECT_EQ(pool.pages, c.pages);
        EXPECT_EQ(pool.lastPageIndex, c.lastPageIndex);
        EXPECT_EQ(pool.lastPageLength, c.lastPageLength);
    }
}

// A 32-bit size near its maximum must not wrap the page count.
TEST(Pool, CountsPagesInSixtyFourBits) {
    // Rounding up in 32 bits would compute 0xffffffff + 0xfffff, which wraps to 0xffffe and yields
    // 0 pages instead of 4096.
    SorterPool pool(tinyParameters(0, 1u << 20, 30));
    pool.temporary = false; // counts only: no storage
    pool.resize(0xffffffffu);
    EXPECT_EQ(pool.pages, 4096u);
    EXPECT_EQ(pool.lastPageIndex, 4095u);
    EXPECT_EQ(pool.lastPageLength, (1u << 20) - 1);
}

// readlink writes no terminator, so the string is built from the returned count. A failure gives
// an empty string, which fails the searches in the caller.
std::string linkOf(int descriptor) {
    char target[4096] = {};
    ssize_t const n =
        ::readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// With the defaults, 8-byte values stay in memory up to the memory limit; one more goes to a temporary
// file that has no name from the start.
TEST(Pool, ChoosesFileModeAboveTheMemoryLimit) {
    SorterPool pool;
    // The limit is inclusive: exactly 50331648 values still fit in memory.
    pool.resize(50331648);
    EXPECT_EQ(kavel::length(pool.memoryBuffer), 50331648u);
    EXPECT_EQ(pool.file.descriptor, -1);

    pool.resize(50331649);
    EXPECT_TRUE(kavel::empty(pool.memoryBuffer));
    EXPECT_EQ(kavel::capacity(pool.memoryBuffer), 0u);
    ASSERT_NE(pool.file.descriptor, -1);
    EXPECT_EQ(pool.file.asyncDescriptor, pool.file.descriptor);
    std::string const link = linkOf(pool.file.descriptor);
    EXPECT_NE(link.find("/KVL"), std::string::npos) << link;
    // Linux appends this mark to the link target of an open file whose name has been removed.
    EXPECT_NE(link.find("(deleted)"), std::string::npos) << link;

    // Shrinking to nothing must also close the file, not just reset the counts.
    pool.resize(0);
    EXPECT_EQ(pool.file.descriptor, -1);
    EXPECT_TRUE(kavel::empty(pool.memoryBuffer));
}

TEST(Pool, EndReadWithoutAReaderChangesNothing) {
    SorterPool pool(tinyParameters(100, 8, 8));
    pool.resize(5);
    pool.endRead();
    EXPECT_EQ(pool.size, 5u);
    EXPECT_EQ(kavel::length(pool.memoryBuffer), 5u);
}

// A pool that clears itself after its last counted read pass.
TEST(Pool, ReleaseCounterClearsAfterTheLastPass) {
    SorterPool pool(tinyParameters(100, 8, 8));
    writeAll(pool, randomRecords<Record>(20, 1));
    // The first pass leaves the 20 records readable; the second uses up the count and empties the
    // pool.
    pool.releaseCounter = 2;
    EXPECT_EQ(readAll(pool).size(), 20u);
    EXPECT_EQ(pool.size, 20u);
    EXPECT_EQ(readAll(pool).size(), 20u);
    EXPECT_EQ(pool.size, 0u);
    EXPECT_EQ(pool.pages, 0u);
    EXPECT_TRUE(kavel::empty(pool.memoryBuffer));
}

// The swappable default parameter set is what a pool built without parameters gets.
TEST(Pool, TakesTheDefaultParameterSet) {
    kavel::PoolParameters const saved = kavel::poolParameters;
    kavel::poolParameters = tinyParameters(10, 4, 8);
    SorterPool const pool;
    // Restored before the checks, since the set is global and other tests rely on the real
    // defaults.
    kavel::poolParameters = saved;
    EXPECT_EQ(pool.pageSize, 4u);
    EXPECT_EQ(pool.memoryLimit, 10u);
}

} // namespace
