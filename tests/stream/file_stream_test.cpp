/*
 * Drives a paged, asynchronous character stream through open, write and close, then compares the
 * file on disk byte for byte with what was written. Data passes from the caller into the current
 * page frame, from there into a write request or an immediate write, and is settled by close, so
 * the checks on file contents come after it. Tests that put a FakeAio in place can hold requests
 * in flight, refuse them or shorten them, and count starts, waits and cancels. The others run
 * without the fake, up to eight threads sharing one stream under a lock.
 */
#include <kavel/stream/file_stream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <omp.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "system/fake_aio.h"
#include "system/temp_dir.h"

namespace {

using Stream = kavel::Stream<kavel::FileStream<kavel::File<kavel::Async<>>, char>>;

// Has to equal the stream's own page size: the page counts, the boundary sizes and the number of
// requests expected below are all worked out from it.
constexpr size_t PAGE = 4194304;

// The same seed gives the same bytes, so a failure can be repeated from the seed in its trace.
// Each byte is the low eight bits of one draw, zero and newline included.
std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Frames the stream holds at this moment: the current one, counted as 0 or 1, plus those in the
// two chains.
size_t framesOf(Stream const &stream) {
    return (stream.current != nullptr) + stream.readAheadChain.count + stream.writeBehindChain.count;
}

// The numeric values 0, 1 and 2 go into the seed and the trace of WholeFilesAreByteIdentical.
enum class Pattern { MIXED, SINGLES, ONE_RUN };

// Writes data in pieces chosen by pattern; checks after every piece that no third frame appeared.
void writeAll(Stream &stream, std::string const &data, Pattern pattern, uint32_t seed) {
    std::mt19937 random(seed);
    size_t done = 0;
    while (done < data.size()) {
        // Starts as everything that is left, which ONE_RUN keeps, so that pattern makes a single
        // write call.
        size_t piece = data.size() - done;
        if (pattern == Pattern::SINGLES) {
            piece = 1;
        } else if (pattern == Pattern::MIXED) {
            switch (random() % 4) {
            case 0:
                piece = 1;
                break;
            case 1:
                piece = 1 + random() % 100;
                break;
            case 2:
                piece = 1 + random() % 70000;
                break;
            default:
                // Up to 8388608 bytes: begun in the middle of a page, such a piece can touch three
                // pages in one call.
                piece = 1 + random() % (2 * PAGE);
                break; // may span a whole page
            }
            piece = std::min(piece, data.size() - done);
        }
        // Single bytes take the writeValue path, also when MIXED happens to draw a 1, so both
        // entry points are interleaved on one stream.
        if (piece == 1)
            kavel::writeValue(stream, data[done]);
        else
            kavel::write(stream, data.data() + done, piece);
        done += piece;
        // A failure here returns from this helper only; the calling test goes on to its own
        // checks.
        ASSERT_LE(framesOf(stream), 2u);
    }
}

TEST(FileStream, WholeFilesAreByteIdentical) {
    // Sizes on both sides of a page boundary; the last one needs four pages, the fourth holding 7
    // bytes, and so makes the two frames go round.
    size_t const sizes[] = {0, 1, PAGE - 1, PAGE, PAGE + 1, 3 * PAGE + 7};
    for (Pattern pattern : {Pattern::MIXED, Pattern::SINGLES, Pattern::ONE_RUN}) {
        for (size_t size : sizes) {
            // Differs for each combination, as pattern is below 3: size 1 with SINGLES gives 1 * 3
            // + 1 = 4.
            uint32_t const seed = static_cast<uint32_t>(size) * 3 + static_cast<uint32_t>(pattern);
            SCOPED_TRACE(testing::Message() << "size " << size << ", pattern " << static_cast<int>(pattern)
                                            << ", seed " << seed);
            TempDir dir;
            std::string const path = dir.path("out");
            // Longer than the outputs of size 0 and 1, so leftovers would show there if open kept
            // the old file.
            writeFile(path, "old contents that must go");
            std::string const data = randomBytes(size, seed);
            Stream stream;
            ASSERT_TRUE(kavel::open(stream, path.c_str(), 7));
            writeAll(stream, data, pattern, seed);
            // Rounded up: 0 bytes take no page, PAGE bytes take 1 and PAGE + 1 take 2. A page that
            // is exactly full must not have taken the next one already.
            EXPECT_EQ(stream.pagesTaken, (size + PAGE - 1) / PAGE);
            ASSERT_EQ(kavel::close(stream), 1);
            std::string const written = readFile(path);
            // Must stop the test on a difference, because std::mismatch below reads as many bytes
            // from data as written has.
            ASSERT_EQ(written.size(), data.size());
            // Compared as a bool, so that a failure prints one offset instead of megabytes of
            // random bytes.
            EXPECT_TRUE(written == data)
                << "first difference at byte "
                << std::mismatch(written.begin(), written.end(), data.begin()).first - written.begin();
        }
    }
}

TEST(FileStream, OpenAndCloseWithNothingWritten) {
    TempDir dir;
    std::string const path = dir.path("out");
    writeFile(path, "old");
    Stream stream;
    ASSERT_TRUE(kavel::open(stream, path.c_str(), 7));
    // Opening takes no frame; the first one comes with the first byte written.
    EXPECT_EQ(framesOf(stream), 0u);
    EXPECT_EQ(stream.position, nullptr);
    EXPECT_EQ(kavel::close(stream), 1);
    EXPECT_EQ(stream.file.descriptor, -1);
    EXPECT_EQ(readFile(path), "");
}

// Close answers 1 where there is nothing to close, both for a stream never opened and for one
// whose open failed.
TEST(FileStream, CloseOfAStreamThatIsNotOpen) {
    Stream never;
    EXPECT_EQ(kavel::close(never), 1);

    TempDir dir;
    // The directory "missing" is never created, so open fails whatever the mode.
    std::string const path = dir.path("missing") + "/out";
    Stream failed;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(kavel::open(failed, path.c_str(), 7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Open failed on file " + path + ": \"No such file or directory\"\n");
    EXPECT_EQ(failed.lastPageNumber, -1);
    EXPECT_EQ(kavel::close(failed), 1);
}

TEST(FileStream, CloseReportsAFailedFileClose) {
    TempDir dir;
    Stream stream;
    ASSERT_TRUE(kavel::open(stream, dir.path("out").c_str(), 7));
    ::close(stream.file.descriptor); // behind the stream's back: its own close then fails
    EXPECT_EQ(kavel::close(stream), 0);
    // The descriptor is given up even though closing it failed.
    EXPECT_EQ(stream.file.descriptor, -1);
}

// Data that cannot reach the file at close (a full device) fails the close, not the process: the last,
// shorter page written at once, and a full page written asynchronously.
TEST(FileStream, CloseReportsWritesThatFail) {
    // The cast gives both elements one type, which a braced list in a range-based for needs.
    for (size_t size : {size_t(10), PAGE}) {
        Stream stream;
        // On Linux this device opens normally and fails writes with ENOSPC, so the error first
        // appears when a page is written.
        ASSERT_TRUE(kavel::open(stream, "/dev/full", 7));
        std::string const data(size, 'x');
        kavel::write(stream, data.data(), data.size());
        testing::internal::CaptureStderr();
        EXPECT_EQ(kavel::close(stream), 0) << size;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(stream.file.descriptor, -1);
    }
}

// A failed page write, asynchronous or at once, leaves the system's reason in error and fails the close;
// a request the system has no room for (EAGAIN) is written at once; a short transfer is completed.
TEST(FileStream, PageWritesThatFailAreReported) {
    struct Case {
        char const *what;
        bool fullDevice;
        int refuseWrites;
        size_t shortBy;
        int error; // expected; 0: the file holds every byte
    };
    // In the second case EAGAIN leads to a write at once, which then meets the full device: the
    // error expected is that of the second attempt, ENOSPC. EINVAL has no such second attempt and
    // is reported itself.
    Case const cases[] = {
        {"full device", true, 0, 0, ENOSPC},
        {"no room for a request, full device", true, EAGAIN, 0, ENOSPC},
        {"request refused", false, EINVAL, 0, EINVAL},
        {"short transfers", false, 0, 100, 0},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string const path = c.fullDevice ? "/dev/full" : dir.path("out");
        // Declared before the stream, so it is destroyed after it.
        FakeAio aio;
        aio.refuseWrites = c.refuseWrites;
        aio.shortBy = c.shortBy;
        Stream stream;
        ASSERT_TRUE(kavel::open(stream, path.c_str(), 7));
        // Two full pages and one of 10 bytes, so one close covers both asynchronous page writes
        // and the shorter write at once.
        std::string const data(2 * PAGE + 10, 'x');
        kavel::write(stream, data.data(), data.size());
        EXPECT_EQ(kavel::close(stream), c.error == 0 ? 1 : 0);
        EXPECT_EQ(stream.error, c.error);
        // Holds for the failing cases too: an error must not leave a request behind that still
        // refers to page memory.
        EXPECT_EQ(aio.inFlight(), 0u);
        if (c.error == 0) {
            EXPECT_TRUE(readFile(path) == data);
        }
    }
}

// The number counts from 0 and is that of the page holding the last byte: PAGE bytes end in page
// 0, PAGE + 1 in page 1, and an empty file gives -1.
TEST(FileStream, LastPageNumberOfAnExistingFile) {
    struct Case {
        size_t size;
        int lastPage;
    } const cases[] = {{0, -1}, {1, 0}, {PAGE, 0}, {PAGE + 1, 1}};
    for (Case const &c : cases) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        std::string const path = dir.path("in");
        writeFile(path, std::string(c.size, 'a'));
        Stream stream;
        ASSERT_TRUE(kavel::open(stream, path.c_str(), 3 | 8));
        EXPECT_EQ(stream.fileSize, static_cast<int64_t>(c.size));
        EXPECT_EQ(stream.lastPageNumber, c.lastPage);
        EXPECT_EQ(stream.file.seek(0, SEEK_CUR), 0); // the size query left the position alone
        EXPECT_EQ(kavel::close(stream), 1);
        EXPECT_EQ(stream.lastPageNumber, -1);
    }
}

// Without truncation the pages are read in before they are filled; what was not written stays.
TEST(FileStream, KeepModeOverwritesThePrefix) {
    size_t const old = 2 * PAGE + 10;
    // In turn: ends inside the first page, ends inside the second, matches the old length exactly,
    // and grows the file by 2 bytes.
    size_t const sizes[] = {5, PAGE + 3, 2 * PAGE + 10, 2 * PAGE + 12};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        TempDir dir;
        std::string const path = dir.path("f");
        writeFile(path, std::string(old, 'a'));
        std::string const data = randomBytes(size, 11);
        Stream stream;
        ASSERT_TRUE(kavel::open(stream, path.c_str(), 3 | 8));
        writeAll(stream, data, Pattern::MIXED, 5);
        ASSERT_EQ(kavel::close(stream), 1);
        std::string expected = data;
        if (size < old)
            expected += std::string(old - size, 'a');
        EXPECT_TRUE(readFile(path) == expected);
    }
}

// The order of the members matters: path is built from dir, and stream is destroyed before the
// directory. A FakeAio local to a test body dies before this stream, so those tests close the
// stream themselves.
class FileStreamPages : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.path("out");
    Stream stream;

    void writeRun(size_t count, char value) {
        std::string const run(count, value);
        kavel::write(stream, run.data(), run.size());
    }
};

TEST_F(FileStreamPages, FullLastPageIsWrittenAsynchronouslyAtClose) {
    FakeAio aio;
    ASSERT_TRUE(kavel::open(stream, path.c_str(), 7));
    writeRun(PAGE, 'a');
    EXPECT_EQ(aio.starts, 0);
    // The page is full but still current; being full does not start its write.
    EXPECT_EQ(stream.position, stream.pageEnd);
    ASSERT_EQ(kavel::close(stream), 1);
    EXPECT_EQ(aio.starts, 1);
    EXPECT_EQ(aio.inFlight(), 0u);
    EXPECT_TRUE(readFile(path) == std::string(PAGE, 'a'));
}

TEST_F(FileStreamPages, PageIsWrittenWhenTheFirstByteBeyondArrives) {
    FakeAio aio;
    ASSERT_TRUE(kavel::open(stream, path.c_str(), 7));
    writeRun(PAGE, 'a');
    kavel::writeValue(stream, 'b');
    EXPECT_EQ(aio.starts, 1);
    // The fake leaves the request unfinished, so it is close that has to wait for it.
    EXPECT_EQ(aio.inFlight(), 1u);
    ASSERT_EQ(kavel::close(stream), 1); // page 1 (one byte) is written at once
    EXPECT_EQ(aio.starts, 1);
    EXPECT_EQ(aio.inFlight(), 0u);
    EXPECT_TRUE(readFile(path) == std::string(PAGE, 'a') + "b");
}

// Page 2 reuses page 0's frame: at once when its write has finished, else after waiting for it.
TEST_F(FileStreamPages, TwoFramesAlternate) {
    for (bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "write finished" : "write still running");
        FakeAio aio;
        ASSERT_TRUE(kavel::open(stream, path.c_str(), 7));
        std::vector<Stream::TFrame *> currents;
        for (char page = 0; page < 4; ++page) {
            if (finished)
                aio.finishAll();
            // Taken just before the byte that turns the page, so the difference counts only the
            // waits of that turn.
            int const suspends = aio.suspends;
            kavel::writeValue(stream, static_cast<char>('a' + page));
            // Pages 0 and 1 get fresh frames. Pages 2 and 3 need the frame of the page two before,
            // and wait once each if its write is still running.
            EXPECT_EQ(aio.suspends - suspends, !finished && page >= 2 ? 1 : 0) << "page " << int(page);
            currents.push_back(stream.current);
            // Fills the page to its last byte, so the next turn of the loop begins with a page
            // change.
            writeRun(PAGE - 1, static_cast<char>('a' + page));
            EXPECT_LE(framesOf(stream), 2u);
        }
        EXPECT_NE(currents[0], currents[1]);
        EXPECT_EQ(currents[2], currents[0]);
        EXPECT_EQ(currents[3], currents[1]);
        ASSERT_EQ(kavel::close(stream), 1);
        EXPECT_EQ(aio.inFlight(), 0u);
        EXPECT_TRUE(readFile(path) == std::string(PAGE, 'a') + std::string(PAGE, 'b') +
                                          std::string(PAGE, 'c') + std::string(PAGE, 'd'));
    }
}

// Two recycled frames can both be reading ahead when a page is taken: the one left behind still has its
// read in flight at close, and close must cancel or wait for it before its page memory goes.
TEST_F(FileStreamPages, CloseSettlesReadsInFlight) {
    for (bool cancellable : {true, false}) {
        SCOPED_TRACE(cancellable ? "cancelled" : "waited for");
        // Four old pages, so there is still something to read ahead after page 1. Written anew for
        // each round, since the round before changed it.
        writeFile(path, std::string(4 * PAGE, 'o'));
        FakeAio aio;
        aio.cancellable = cancellable;
        ASSERT_TRUE(kavel::open(stream, path.c_str(), 3 | 8));
        writeRun(PAGE, 'a');
        kavel::writeValue(stream, 'b'); // page 0 is being written, page 1 was read into a second frame
        writeRun(PAGE - 1, 'b');
        // Frees the frame of page 0 for reuse; with the write at once below, the frame of page 1
        // becomes free at the same page change.
        aio.finishAll();           // page 0 written
        aio.refuseWrites = EAGAIN; // page 1 is written at once
        kavel::writeValue(stream, 'c');
        ASSERT_EQ(stream.readAheadChain.count, 1u);
        EXPECT_EQ(stream.readAheadChain.first->status, kavel::PageFrameStatus::READING);
        EXPECT_EQ(aio.inFlight(), 1u);

        ASSERT_EQ(kavel::close(stream), 1);
        EXPECT_EQ(aio.inFlight(), 0u);
        // Cancelling is tried once in both rounds; where it does not succeed, close falls back to
        // waiting.
        EXPECT_EQ(aio.cancels, 1);
        // Page 2 keeps its old bytes after the "c", PAGE - 1 of them, and page 3 all of its own: 2
        // * PAGE - 1 in total.
        EXPECT_TRUE(readFile(path) ==
                    std::string(PAGE, 'a') + std::string(PAGE, 'b') + "c" + std::string(2 * PAGE - 1, 'o'));
    }
}

// Fetching refuses a frame marked WRITING, and releasing one marked READING. Each block runs in a
// child process, so the abort does not end the test run.
TEST_F(FileStreamPages, InconsistentFramesAreFatal) {
    EXPECT_DEATH(
        {
            Stream::TFrame frame;
            frame.status = kavel::PageFrameStatus::WRITING;
            bool inProgress = false;
            kavel::tryFetchBuffer(stream, frame, inProgress, false);
        },
        "stream/file_stream:[0-9]+ FAILED!  \\(PageFrame has inconsistent state.\\)");
    EXPECT_DEATH(
        {
            Stream::TFrame frame;
            frame.status = kavel::PageFrameStatus::READING;
            bool inProgress = false;
            kavel::tryReleaseBuffer(stream, frame, inProgress, false);
        },
        "stream/file_stream:[0-9]+ FAILED!  \\(PageFrame has inconsistent state.\\)");
}

TEST(FileStream, RecordsFromEightThreads) {
    constexpr int THREADS = 8;
    constexpr int RECORDS = 60000; // about 8 MiB in all: the pages turn while threads write
    TempDir dir;
    std::string const path = dir.path("out");
    Stream stream;
    ASSERT_TRUE(kavel::open(stream, path.c_str(), 7));
    // A mutex, whose waiters sleep: with more threads than processors, waiters spinning in a runtime's
    // critical section had kept the holder from running (minutes on two processors).
    std::mutex writing;
#pragma omp parallel num_threads(THREADS)
    {
        int const thread = omp_get_thread_num();
        for (int i = 0; i < RECORDS; ++i) {
            // Written twice around the colon, so a record torn or mixed with another one no longer
            // matches its expected line.
            std::string const name = "thread" + std::to_string(thread) + "-record-" + std::to_string(i);
            // Held over all four writes, as the record must stay in one piece; the name is built
            // outside to keep the lock short.
            std::lock_guard<std::mutex> const lock(writing);
            kavel::write(stream, name.data(), name.size());
            kavel::writeValue(stream, ':');
            kavel::write(stream, name.data(), name.size());
            kavel::writeValue(stream, '\n');
        }
    }
    ASSERT_EQ(kavel::close(stream), 1);

    // The order of records between threads is not fixed, so lines are compared regardless of
    // order, while a lost or doubled line still counts.
    std::multiset<std::string> expected;
    for (int thread = 0; thread < THREADS; ++thread)
        for (int i = 0; i < RECORDS; ++i) {
            std::string const name = "thread" + std::to_string(thread) + "-record-" + std::to_string(i);
            expected.insert(name + ":" + name);
        }
    std::multiset<std::string> lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    EXPECT_TRUE(lines == expected);
    EXPECT_EQ(lines.size(), expected.size());
}

} // namespace
