/*
 * Checks that a mapper pool ends the process with a specific report when it is badly configured,
 * is given a value it cannot place, or fails to write a bucket. Each case is a small function that
 * takes a pool through construction, resize, beginWrite, push, endWrite and beginRead, going only
 * as far as the step expected to fail. The function runs in a child process, so its limits, fake
 * I/O and damaged files do not reach the next case. The expected text starts with the reporting
 * source, which pins down the stage that noticed the fault.
 */
#include <kavel/pipe/pool_mapper.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "pipe/mapper_records.h"
#include "pipe/pool_faults.h"
#include "pipe/sorter_records.h"
#include "system/fake_aio.h"
#include "system/file_size_limit.h"

namespace {

using namespace mapper_records;
using sorter_records::tinyParameters;
using MapperPool =
    kavel::Pool<NamePair, kavel::MapperSpec<kavel::MapperConfigSize<kavel::filterI1<NamePair>, unsigned>>>;

// Pages of 8 values, buckets of 8 (plain cut, every flush at once); the last page holds 4.
kavel::PoolParameters const PLAIN = tinyParameters(10, 8, 64);
// Five pages of 8,192 values and standard buckets of 4,096, written in the background.
kavel::PoolParameters const STANDARD = tinyParameters(100, 8192, 20480);

// Needs an open write pass. The two fields differ, so a report naming the slot also shows which
// field the pool took it from.
void pushSlots(MapperPool &pool, std::vector<unsigned> const &slots) {
    for (unsigned const slot : slots)
        pool.push(NamePair(slot, slot + 1));
}

// Gives each slot once, in an order seeded by the size, so a rerun in the child pushes the same
// sequence.
std::vector<unsigned> allSlots(unsigned size) {
    std::mt19937 rng(size);
    return randomSlots(size, size, rng);
}

// Values the pool has no place for end the run, in both modes, before anything is written outside a
// page or a buffer.
TEST(MapperPoolDeathTest, ValuesWithoutAPlaceAreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FatalCase const cases[] = {
        {"slot at the size, memory",
         [] {
             // 20 values fit the memory limit of 100, so the in-memory check must answer; PLAIN,
             // with a limit of 10, puts the same size in a file.
             MapperPool pool(tinyParameters(100, 8, 64));
             pool.resize(20);
             pool.beginWrite();
             pushSlots(pool, {20});
         },
         "pipe/pool_mapper:[0-9]+ FAILED!  \\(Slot 20 is outside the mapper pool of 20 values\\)"},
        {"slot beyond the size, file",
         [] {
             MapperPool pool(PLAIN);
             pool.resize(20);
             pool.beginWrite();
             pushSlots(pool, {3, 4000000000u});
         },
         "pipe/pool_bucket_writer:[0-9]+ FAILED!  \\(Slot 4000000000 is outside the mapper pool of 20 "
         "values\\)"},
        {"two values for one slot of a full page",
         [] {
             MapperPool pool(PLAIN);
             pool.resize(20);
             pool.beginWrite();
             // Slots 0 to 7 fill page 0, and the second 3 is its ninth value, so the push itself
             // fails without endWrite.
             pushSlots(pool, {0, 1, 2, 3, 4, 5, 6, 7, 3});
         },
         "pipe/pool_bucket_writer:[0-9]+ FAILED!  \\(Page 0 received more values than its 8 slots: two "
         "values for one slot\\)"},
        {"two values for one slot of a page with a hole",
         [] {
             MapperPool pool(PLAIN);
             pool.resize(20);
             pool.beginWrite();
             // Page 0 gets only three values (5, 3, 3) and 9 goes to page 1, so no count
             // overflows. The duplicate shows only when reading places values by slot.
             pushSlots(pool, {5, 3, 9, 3});
             pool.endWrite();
             pool.beginRead();
         },
         "pipe/pool_page_reader:[0-9]+ FAILED!  \\(Two values for slot 3 in page 0\\)"},
        {"a value of another page in the file",
         [] {
             MapperPool pool(PLAIN);
             pool.resize(20);
             pool.beginWrite();
             pushSlots(pool, allSlots(20));
             pool.endWrite();
             NamePair const stray(12, 0);
             // Overwrites the first record of page 0 with slot 12, which belongs to page 1 (12 / 8
             // = 1). This must come after endWrite, when the page is complete, and before
             // beginRead loads it.
             ASSERT_EQ(::pwrite(pool.file.descriptor, &stray, sizeof stray, 0), ssize_t(sizeof stray));
             pool.beginRead();
         },
         "pipe/pool_page_reader:[0-9]+ FAILED!  \\(Slot 12 does not belong to page 0, which holds slots 0 "
         "to 7\\)"},
        {"no frame to write back", [] { MapperPool pool(tinyParameters(10, 8, 64, 0)); },
         "pipe/pool_base:[0-9]+ FAILED!  \\(a pool needs at least one frame \\(readAheadFrames 4, "
         "writeBackFrames 0\\)\\)"},
        {"no frame to read ahead",
         [] {
             kavel::PoolParameters parameters = PLAIN;
             parameters.readAheadFrames = 0;
             MapperPool pool(parameters);
         },
         "pipe/pool_base:[0-9]+ FAILED!  \\(a pool needs at least one frame \\(readAheadFrames 0, "
         "writeBackFrames 4\\)\\)"},
    };
    for (FatalCase const &c : cases) {
        SCOPED_TRACE(c.label);
        // The line number is matched loosely, so edits to the pool sources do not break the
        // pattern.
        EXPECT_DEATH(c.run(), c.report);
    }
}

// A bucket that cannot be written, in the background or at once, ends the run with a report naming the
// transfer and the system's reason; no value is ever kept past its bucket's end.
TEST(MapperPoolDeathTest, FailedOrShortBucketWritesAreFatal) {
    // GoogleTest restores its flags after each test, so the style has to be set again here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FatalCase const cases[] = {
        {"standard bucket write refused",
         [] {
             FakeAio aio;
             aio.refuseWrites = EIO;
             MapperPool pool(STANDARD);
             pool.resize(40000);
             pool.beginWrite();
             // All 4,096 slots lie in page 0 and fill exactly one bucket, so its write starts
             // without endWrite.
             for (unsigned slot = 0; slot < 4096; ++slot)
                 pool.push(NamePair(slot, 0));
         },
         "pipe/pool_bucket_writer:[0-9]+ FAILED!  \\(Writing 4096 values of page 0 at value 0 could not be "
         "initiated: \"Input/output error\"\\)"},
        {"standard bucket write cut short by a full file",
         [] {
             // 65,536 bytes cannot hold 40,000 values of at least 4 bytes each.
             FileSizeLimit const limit(1 << 16);
             MapperPool pool(STANDARD);
             pool.resize(40000);
             pool.beginWrite();
             pushSlots(pool, allSlots(40000));
             pool.endWrite();
         },
         "file/file_page:[0-9]+ FAILED!  \\(WRITING operation could not be completed: \"File too large\"\\)"},
        {"bucket write failed",
         [] {
             MapperPool pool(PLAIN);
             pool.resize(20);
             // Must follow resize, which creates the file, and precede the pushes, whose eighth
             // value flushes the bucket of page 1 to a read-only descriptor.
             reopen(pool, O_RDONLY);
             pool.beginWrite();
             pushSlots(pool, {8, 9, 10, 11, 12, 13, 14, 15});
         },
         "pipe/pool_bucket_writer:[0-9]+ FAILED!  \\(Writing 8 values of page 1 at value 8 could not be "
         "completed: \"Bad file descriptor\"\\)"},
        {"bucket write short",
         [] {
             // Pages of 65,536 values in buckets of 8; the limit cuts the first write to page 1 short and
             // lies far beyond what the death test's own report file holds.
             std::signal(SIGXFSZ, SIG_IGN);
             // Page 1 starts at byte 65536 * sizeof(NamePair), so only 32 bytes of its first
             // bucket fit. Without the ignored signal, crossing the limit would kill the process
             // before any report.
             rlimit const limit = {65536 * sizeof(NamePair) + 32, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             MapperPool pool(tinyParameters(10, 65536, 24));
             pool.resize(3 * 65536);
             pool.beginWrite();
             for (unsigned slot = 65536; slot < 65536 + 8; ++slot)
                 pool.push(NamePair(slot, 0));
         },
         "pipe/pool_bucket_writer:[0-9]+ FAILED!  \\(Writing 8 values of page 1 at value 65536 could not be "
         "completed: \"File too large\"\\)"},
    };
    for (FatalCase const &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DEATH(c.run(), c.report);
    }
}

} // namespace
