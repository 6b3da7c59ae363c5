#include <kavel/pipe/pool_sorter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

#include "pipe/pool_faults.h"
#include "pipe/sorter_records.h"
#include "system/fake_aio.h"
#include "system/file_size_limit.h"
#include "system/temp_dir.h"

namespace {

using namespace sorter_records;
using Record = Pair<unsigned, unsigned, Pack>;
using SorterPool =
    kavel::Pool<Record, kavel::SorterSpec<kavel::SorterConfigSize<KeyCompare<Record, false>, unsigned>>>;
using Frame = kavel::AsyncPageFrame<uint32_t>;

// Ten pages of eight values, the last one short, with four frames in the write-back chain.
constexpr unsigned SIZE = 75;
kavel::PoolParameters const TINY = tinyParameters(10, 8, 16);

void pushAll(SorterPool &pool, std::vector<Record> const &values) {
    for (Record const &value : values)
        pool.push(value);
}

// Destroying a pool in the middle of a write pass completes the writes it started: no request is left
// in flight over page memory that is about to be freed.
TEST(PoolRelease, NoRequestOutlivesAPoolDestroyedMidWrite) {
    FakeAio aio;
    {
        SorterPool pool(TINY);
        pool.resize(SIZE);
        pool.beginWrite();
        pushAll(pool, randomRecords<Record>(40, 2));
        EXPECT_GT(aio.inFlight(), 0u);
    }
    EXPECT_EQ(aio.inFlight(), 0u);
}

// A frame whose transfer still runs is cancelled; when the system will not cancel it, it is waited for.
TEST(PoolRelease, FramesAreSettledBeforeTheirMemoryIsFreed) {
    for (bool const cancellable : {true, false}) {
        SCOPED_TRACE(cancellable ? "cancellable" : "not cancellable");
        TempDir dir;
        kavel::File<kavel::Async<>> file;
        ASSERT_TRUE(file.open(dir.path("f").c_str(), 7));
        FakeAio aio;
        aio.cancellable = cancellable;
        kavel::PageChain<Frame> chain;
        for (int page = 0; page < 3; ++page) {
            Frame &frame = chain.pushBack();
            kavel::_allocatePage(frame, 4);
            frame.end = frame.begin + 4;
            if (page != 1) // the middle frame has no request
                kavel::writePage(frame, page, file);
        }
        EXPECT_EQ(aio.inFlight(), 2u);
        kavel::_releaseFrames(chain, file);
        EXPECT_EQ(aio.inFlight(), 0u);
        EXPECT_EQ(aio.cancels, 2);
        for (Frame *frame = chain.first; frame != nullptr; frame = frame->next) {
            EXPECT_EQ(frame->status, kavel::PageFrameStatus::READY);
            EXPECT_EQ(frame->begin, nullptr);
        }
        file.close();
    }
}

std::size_t openDescriptors() {
    auto const entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// Every way a pool ends gives its temporary file back.
TEST(PoolRelease, DescriptorsReturnToTheirBaseline) {
    std::vector<Record> const values = randomRecords<Record>(SIZE, 3);
    std::size_t const baseline = openDescriptors();
    for (int i = 0; i < 100; ++i) {
        SorterPool pool(TINY);
        pool.resize(SIZE);
        pool.beginWrite();
        pushAll(pool, values);
        if (i % 3 != 0) {
            pool.endWrite();
            pool.beginRead();
            pool.pop();
        }
        if (i % 3 == 2)
            pool.resize(SIZE + 1); // from one file to another
    }
    EXPECT_EQ(openDescriptors(), baseline);
}

// A page transfer that fails or comes up short ends the run with a report naming the operation and the
// system's error text.
TEST(PoolReleaseDeathTest, FailedOrShortTransfersAreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the page sorts start OpenMP threads
    std::vector<Record> const values = randomRecords<Record>(SIZE, 4);
    FatalCase const cases[] = {
        {"page write refused",
         [&] {
             FakeAio aio;
             aio.refuseWrites = EIO;
             SorterPool pool(TINY);
             pool.resize(SIZE);
             pool.beginWrite();
             pushAll(pool, values);
         },
         "file/file_page:[0-9]+ FAILED!  \\(WRITING operation could not be initiated: \"Input/output "
         "error\"\\)"},
        {"page write cut short by a full file",
         [&] {
             FileSizeLimit const limit(1 << 16);
             SorterPool pool(TINY);
             writeAll(pool, randomRecords<Record>(20000, 5));
         },
         "file/file_page:[0-9]+ FAILED!  \\(WRITING operation could not be completed: \"File too large\"\\)"},
        {"short last page write failed",
         [&] {
             SorterPool pool(tinyParameters(2, 8, 16));
             pool.resize(5);
             reopen(pool, O_RDONLY);
             pool.beginWrite();
             pushAll(pool, std::vector<Record>(values.begin(), values.begin() + 5));
             pool.endWrite();
         },
         "file/file_page:[0-9]+ FAILED!  \\(READY operation could not be initiated: \"Bad file "
         "descriptor\"\\)"},
        {"page read failed",
         [&] {
             SorterPool pool(TINY);
             writeAll(pool, values);
             reopen(pool, O_WRONLY);
             pool.beginRead();
         },
         "pipe/pool_merge:[0-9]+ FAILED!  \\(Reading [0-9]+ values of page 0 at value 0 could not be "
         "completed: "
         "\"Bad file descriptor\"\\)"},
        {"page read short",
         [&] {
             SorterPool pool(TINY);
             writeAll(pool, values);
             ASSERT_EQ(::ftruncate(pool.file.descriptor, 8 * 8 * sizeof(Record)), 0);
             pool.beginRead();
         },
         "pipe/pool_merge:[0-9]+ FAILED!  \\(Reading 2 values of page 8 at value 64 could not be completed: "
         "\"Input/output error\"\\)"},
        {"temporary file cannot be created",
         [&] {
             ::setenv("TMPDIR", "/nonexistent-kavel-dir", 1);
             SorterPool pool(TINY);
             pool.resize(SIZE);
         },
         "pipe/pool_base:[0-9]+ FAILED!  \\(Couldn't create a temporary file in /nonexistent-kavel-dir: No "
         "such "
         "file or directory\\)"},
    };
    for (FatalCase const &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DEATH(c.run(), c.report);
    }
}

} // namespace
