/*
 * Tests page frames and the chain that recycles them, against a real temporary file. A frame gets
 * memory from the fixture's fill, is started with readPage or writePage, and stays READING or
 * WRITING until a wait, poll or cancel makes it READY; shorter pages are transferred at once.
 * Tests that control when a request ends create a FakeAio first and call finishAll. The last test
 * runs failing operations in child processes and matches the reports they print.
 */
#include <kavel/file/file_page.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "system/fake_aio.h"
#include "system/file_size_limit.h"
#include "system/temp_dir.h"

namespace {

using kavel::Async;
using kavel::AsyncPageFrame;
using kavel::File;
using kavel::PageChain;
using kavel::PageFrameStatus;
using Frame = AsyncPageFrame<uint32_t>;

constexpr uint64_t PAGE = 4; // values per page

class PageTest : public testing::Test {
public:
    TempDir dir;
    File<Async<>> file;
    // Frames hold plain pointers into these vectors, so the vectors must outlive the requests
    // started on them. Adding to the back of a deque leaves the earlier vectors where they are.
    std::deque<std::vector<uint32_t>> memory; // page memory of the test's frames

    void SetUp() override { ASSERT_TRUE(file.open(dir.path("f").c_str(), 7)); }
    void TearDown() override { file.close(); }

    // Gives a frame page memory (once) and a full page of values that tell the page apart.
    void fill(Frame &frame, int page) {
        // A recycled frame still has its old memory. Its end is reset all the same, because a test
        // may have shortened the page.
        if (frame.begin == nullptr) {
            memory.emplace_back(PAGE);
            frame.begin = memory.back().data();
            frame.capacity = PAGE;
        }
        frame.end = frame.begin + PAGE;
        for (uint64_t i = 0; i < PAGE; ++i)
            frame.begin[i] = static_cast<uint32_t>(100 * page + i);
    }

    // Reads the file by its path and sees what has been written so far, so wait for pending writes
    // first. The division drops trailing bytes that make no whole value.
    std::vector<uint32_t> fileValues() {
        std::string const bytes = readFile(dir.path("f"));
        std::vector<uint32_t> values(bytes.size() / sizeof(uint32_t));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(uint32_t));
        return values;
    }
};

TEST(PageFrameStatusName, NamesEveryValue) {
    char const *const names[] = {"UNUSED",         "READING",       "PREPROCESSING", "READY",
                                 "POSTPROCESSING", "POSTPROCESSED", "WRITING",       "UNKNOWN"};
    for (uint32_t value = 0; value < 8; ++value)
        EXPECT_STREQ(kavel::_pageFrameStatusName(static_cast<PageFrameStatus>(value)), names[value]);
}

TEST_F(PageTest, NewFrameOfAnEmptyChain) {
    PageChain<Frame> chain;
    Frame &frame = chain.getReadyPage();
    EXPECT_EQ(chain.count, 1u);
    EXPECT_EQ(frame.pageNumber, -1);
    EXPECT_EQ(frame.status, PageFrameStatus::READY);
    EXPECT_EQ(frame.begin, nullptr);
    EXPECT_EQ(frame.end, nullptr);
    EXPECT_EQ(frame.capacity, 0u);
    EXPECT_FALSE(frame.dirty);
}

// One call of getReadyPage and what follows it. The order within a step is fixed: get the frame,
// check it, write, then finish.
struct ChainStep {
    bool write;        // start writing the returned frame
    bool finishBefore; // the system finishes every write before the next call
    int frame;         // expected frame, numbered in order of creation
};

struct ChainCase {
    char const *label;
    uint32_t limit;
    std::vector<ChainStep> steps;
};

TEST_F(PageTest, GetReadyPageSequences) {
    // While the oldest frame is idle, a chain below its limit grows, and at the limit it hands out
    // the oldest. While the oldest is still being written, that frame itself comes back, even
    // below the limit: with limit 3, an unfinished first write makes step 1 return frame 0 again,
    // and frame 1 appears at step 2, once the write is done.
    ChainCase const cases[] = {
        {"limit 0 keeps one frame",
         0,
         {{true, false, 0}, {true, false, 0}, {true, true, 0}, {false, false, 0}}},
        {"limit 1 keeps one frame", 1, {{true, false, 0}, {true, false, 0}, {true, false, 0}}},
        {"limit 3, writes done in time",
         3,
         {{true, true, 0},
          {true, true, 1},
          {true, true, 2},
          {true, true, 0},
          {true, true, 1},
          {true, true, 2}}},
        {"limit 3, idle frames",
         3,
         {{false, false, 0}, {false, false, 1}, {false, false, 2}, {false, false, 0}}},
        {"limit 3, first write still running", 3, {{true, false, 0}, {true, true, 0}, {true, true, 1}}},
        {"limit 2, busy oldest at the limit",
         2,
         {{true, false, 0}, {true, true, 0}, {true, false, 1}, {true, false, 0}, {true, false, 1}}},
    };
    for (ChainCase const &c : cases) {
        SCOPED_TRACE(c.label);
        FakeAio aio;
        PageChain<Frame> chain;
        chain.limit = c.limit;
        std::map<Frame *, int> numbers;
        int page = 0;
        for (ChainStep const &step : c.steps) {
            Frame &frame = chain.getReadyPage();
            // An existing entry is left alone by emplace, so a frame keeps the number of its first
            // appearance and a reused one is recognised by its address.
            numbers.emplace(&frame, static_cast<int>(numbers.size()));
            EXPECT_EQ(numbers[&frame], step.frame) << "step " << page;
            EXPECT_EQ(frame.status, PageFrameStatus::READY);
            EXPECT_EQ(chain.last, &frame);
            EXPECT_LE(chain.count, std::max(c.limit, 1u));
            if (step.write) {
                fill(frame, page);
                kavel::writePage(frame, page, file);
                EXPECT_EQ(frame.status, PageFrameStatus::WRITING);
            }
            if (step.finishBefore)
                aio.finishAll();
            ++page;
        }
        // Requests may still use the frames, so they must end before the chain goes out of scope.
        chain.waitForAll();
        EXPECT_EQ(aio.inFlight(), 0u);
    }
}

TEST_F(PageTest, ReadPageFullAsynchronousShortAtOnce) {
    std::vector<uint32_t> values(PAGE * 3 + 2);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<uint32_t>(i * 7 + 1);
    ASSERT_EQ(::pwrite(file.descriptor, values.data(), values.size() * 4, 0),
              static_cast<ssize_t>(values.size() * 4));

    Frame frame;
    fill(frame, 0);
    // Page 1 covers values 4 to 7, that is 29, 36, 43 and 50, which differ from the 0 to 3 that
    // fill left in the frame.
    frame.pageNumber = 1;
    frame.dirty = true;
    ASSERT_TRUE(kavel::readPage(frame, file));
    EXPECT_EQ(frame.status, PageFrameStatus::READING);
    EXPECT_FALSE(frame.dirty);
    ASSERT_TRUE(kavel::waitFor(frame));
    EXPECT_EQ(frame.status, PageFrameStatus::READY);
    EXPECT_EQ(std::vector<uint32_t>(frame.begin, frame.end),
              std::vector<uint32_t>(values.begin() + PAGE, values.begin() + 2 * PAGE));

    frame.pageNumber = 3;
    // The length comes from end: two values are less than the capacity, so the read completes
    // inside the call and needs no wait. They are 85 and 92, values 12 and 13 of the file.
    frame.end = frame.begin + 2; // the shorter last page
    ASSERT_TRUE(kavel::readPage(frame, file));
    EXPECT_EQ(frame.status, PageFrameStatus::READY);
    EXPECT_EQ(frame.begin[0], values[3 * PAGE]);
    EXPECT_EQ(frame.begin[1], values[3 * PAGE + 1]);
}

TEST_F(PageTest, WritePagesThenShortLastPage) {
    Frame frames[2];
    for (int page = 0; page < 3; ++page) {
        Frame &frame = frames[page % 2];
        // Pages 0 and 2 share frame 0. Its write must end before fill changes the memory the
        // system may still be reading; on a new frame the wait has nothing to do.
        ASSERT_TRUE(kavel::waitFor(frame));
        fill(frame, page);
        frame.dirty = true;
        ASSERT_TRUE(kavel::writePage(frame, page, file));
        EXPECT_EQ(frame.status, PageFrameStatus::WRITING);
        EXPECT_TRUE(frame.dirty); // until the wait
    }
    ASSERT_TRUE(kavel::waitFor(frames[0]));
    EXPECT_FALSE(frames[0].dirty);
    frames[0].end = frames[0].begin + 1;
    frames[0].begin[0] = 999;
    ASSERT_TRUE(kavel::writeLastPage(frames[0], 3, file));
    EXPECT_EQ(frames[0].status, PageFrameStatus::READY);
    // Page 1 may still be under way in the other frame and has to land before the file is
    // compared.
    ASSERT_TRUE(kavel::waitFor(frames[1]));

    EXPECT_EQ(fileValues(), (std::vector<uint32_t>{0, 1, 2, 3, 100, 101, 102, 103, 200, 201, 202, 203, 999}));
}

TEST_F(PageTest, PollAFrame) {
    FakeAio aio;
    Frame frame;
    bool inProgress = true;
    ASSERT_TRUE(kavel::waitFor(frame, 0, inProgress)); // READY
    EXPECT_FALSE(inProgress);

    frame.status = PageFrameStatus::READING; // a start that fell back: no request
    frame.dirty = true;
    ASSERT_TRUE(kavel::waitFor(frame, 0, inProgress));
    EXPECT_FALSE(inProgress);
    EXPECT_EQ(frame.status, PageFrameStatus::READY);
    EXPECT_FALSE(frame.dirty);

    fill(frame, 0);
    kavel::writePage(frame, 0, file);
    frame.dirty = true;
    // A poll that finds the request running also returns true; inProgress tells it apart from a
    // finished one, and status and dirty stay as they were.
    ASSERT_TRUE(kavel::waitFor(frame, 0, inProgress));
    EXPECT_TRUE(inProgress);
    EXPECT_EQ(frame.status, PageFrameStatus::WRITING);
    EXPECT_TRUE(frame.dirty);
    aio.finishAll();
    ASSERT_TRUE(kavel::waitFor(frame, 0, inProgress));
    EXPECT_FALSE(inProgress);
    EXPECT_EQ(frame.status, PageFrameStatus::READY);
    EXPECT_FALSE(frame.dirty);
}

TEST_F(PageTest, CancelAFrame) {
    FakeAio aio;
    Frame frame;
    EXPECT_TRUE(kavel::cancel(frame, file)); // READY: left alone
    EXPECT_EQ(aio.cancels, 0);

    fill(frame, 0);
    kavel::writePage(frame, 0, file);
    EXPECT_TRUE(kavel::cancel(frame, file));
    EXPECT_EQ(frame.status, PageFrameStatus::READY);
    EXPECT_EQ(aio.inFlight(), 0u);

    // A cancelled write may have left nothing in the file, so the page is put there directly for
    // the read below.
    ASSERT_EQ(::pwrite(file.descriptor, frame.begin, PAGE * 4, 0), static_cast<ssize_t>(PAGE * 4));
    frame.pageNumber = 0;
    kavel::readPage(frame, file);
    aio.cancellable = false;
    // A false result means the system may still write into the frame's memory, so the frame stays
    // READING and must not be reused.
    EXPECT_FALSE(kavel::cancel(frame, file)); // still the system's
    EXPECT_EQ(frame.status, PageFrameStatus::READING);
    aio.finishAll();
    EXPECT_TRUE(kavel::cancel(frame, file)); // finished meanwhile
    EXPECT_EQ(frame.status, PageFrameStatus::READY);
    EXPECT_EQ(aio.cancels, 2);
}

TEST_F(PageTest, WaitForAllMakesEveryFrameReadyAndClean) {
    FakeAio aio;
    PageChain<Frame> chain;
    for (int page = 0; page < 3; ++page) {
        Frame &frame = chain.pushBack();
        fill(frame, page);
        frame.dirty = true;
        // Page 1 is dirty but not written. waitForAll clears its flag without saving the values,
        // and writing page 2 past the end leaves zeros in the gap.
        if (page != 1)
            kavel::writePage(frame, page, file);
    }
    chain.waitForAll();
    EXPECT_EQ(aio.inFlight(), 0u);
    for (Frame *frame = chain.first; frame != nullptr; frame = frame->next) {
        EXPECT_EQ(frame->status, PageFrameStatus::READY);
        EXPECT_FALSE(frame->dirty);
    }
    EXPECT_EQ(fileValues(), (std::vector<uint32_t>{0, 1, 2, 3, 0, 0, 0, 0, 200, 201, 202, 203}));
}

TEST_F(PageTest, PopHandsOutTheOldest) {
    PageChain<Frame> chain;
    Frame &a = chain.pushBack();
    Frame &b = chain.pushBack();
    // The caller owns the popped frame, hence the deletes below; its next is cleared so that it no
    // longer points into the chain.
    Frame *popped = chain.pop();
    EXPECT_EQ(popped, &a);
    EXPECT_EQ(popped->next, nullptr);
    EXPECT_EQ(chain.first, &b);
    EXPECT_EQ(chain.count, 1u);
    delete popped;
    delete chain.pop();
    EXPECT_EQ(chain.first, nullptr);
    EXPECT_EQ(chain.last, nullptr);
}

struct FatalCase {
    char const *label;
    std::function<void(PageTest &)> run;
    char const *report;
};

TEST_F(PageTest, FailuresAreFatal) {
    FatalCase const cases[] = {
        {"pop on an empty chain", [](PageTest &) { PageChain<Frame>().pop(); },
         "file/file_page:[0-9]+ FAILED!  \\(pop\\(\\) was called on an empty PageChain.\\)"},
        {"read start refused",
         [](PageTest &t) {
             FakeAio aio;
             aio.refuseReads = ENOSYS;
             Frame frame;
             t.fill(frame, 0);
             frame.pageNumber = 0;
             kavel::readPage(frame, t.file);
         },
         "file/file_page:[0-9]+ FAILED!  \\(READING operation could not be initiated: \"Function not "
         "implemented\"\\)"},
        {"short synchronous read",
         [](PageTest &t) {
             Frame frame;
             t.fill(frame, 0);
             // One value is a short page, so the read is synchronous and the report names READY.
             // Page 5 lies beyond the end of the empty file: reading nothing sets no error, so the
             // pattern accepts any text between the quotes.
             frame.end = frame.begin + 1;
             frame.pageNumber = 5;
             kavel::readPage(frame, t.file);
         },
         "file/file_page:[0-9]+ FAILED!  \\(READY operation could not be initiated: \"[^\"]*\"\\)"},
        {"write start refused",
         [](PageTest &t) {
             FakeAio aio;
             aio.refuseWrites = ENOSYS;
             Frame frame;
             t.fill(frame, 0);
             kavel::writePage(frame, 0, t.file);
         },
         "file/file_page:[0-9]+ FAILED!  \\(WRITING operation could not be initiated: \"Function not "
         "implemented\"\\)"},
        {"short synchronous write",
         [](PageTest &t) {
             Frame frame;
             t.fill(frame, 0);
             ::close(t.file.descriptor);
             t.file.descriptor = ::open(t.dir.path("f").c_str(), O_RDONLY);
             kavel::writeLastPage(frame, 0, t.file);
         },
         "file/file_page:[0-9]+ FAILED!  \\(READY operation could not be initiated: \"Bad file "
         "descriptor\"\\)"},
        {"failed write wait",
         [](PageTest &t) {
             FakeAio aio; // the system's requests would not finish in a forked child
             // A page is 16 bytes, so page 5000 starts at byte 80000 and the limit of 80005 falls
             // five bytes into it.
             FileSizeLimit const limit(5000 * PAGE * sizeof(uint32_t) + 5);
             Frame frame;
             t.fill(frame, 0);
             kavel::writePage(frame, 5000, t.file);
             kavel::waitFor(frame);
         },
         "Asynchronous I/O operation failed \\(waitFor\\): \"File too large\"\n(.*\n){6}"
         "file/file_page:[0-9]+ FAILED!  \\(WRITING operation could not be completed: \"File too large\"\\)"},
        {"failed poll in getReadyPage",
         [](PageTest &t) {
             FakeAio aio;
             ASSERT_EQ(::ftruncate(t.file.descriptor, 5), 0); // the page's read ends early for good
             PageChain<Frame> chain;
             chain.limit = 2;
             Frame &frame = chain.getReadyPage();
             t.fill(frame, 0);
             frame.pageNumber = 0;
             kavel::readPage(frame, t.file);
             aio.finishAll();
             // The chain has room for a second frame, but this call polls the first one and finds
             // a read that got 5 of its 16 bytes.
             chain.getReadyPage();
         },
         "file/file_page:[0-9]+ FAILED!  \\(READING operation could not be completed: \"Input/output "
         "error\"\\)"},
    };
    for (FatalCase const &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case dies in a child process, so a descriptor it replaces stays intact here. The
        // file on disk is shared, though, and the order of the cases matters: the short read
        // expects a file that is still empty.
        EXPECT_DEATH(c.run(*this), c.report);
    }
}

} // namespace
