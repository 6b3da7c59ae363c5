/*
 * Checks positioned asynchronous reads and writes on a File, from starting a request through
 * waiting or polling to the bytes left on disk. Counts and positions are given in values, while
 * the aiocb64 holds bytes; a request whose aio_nbytes is 0 has nothing left to wait for. Tests
 * that construct a FakeAio decide when and how far a transfer runs, and the packed record tests
 * use the system's own calls. A buffer and its request must stay alive until a wait or poll has
 * seen the transfer end.
 */
#include <kavel/system/file_async.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <kavel/basic/packed_record.h>

#include "system/fake_aio.h"
#include "system/file_size_limit.h"
#include "system/temp_dir.h"

namespace {

using kavel::Async;
using kavel::File;

// The file lies inside dir, which is declared first and therefore destroyed last, after TearDown
// has closed the file.
class AsyncRequest : public testing::Test {
protected:
    TempDir dir;
    File<Async<>> file;
    // FakeAio finds a request by its address, so the object that was started must also be the one
    // waited for.
    aiocb64 request{};

    void SetUp() override { ASSERT_TRUE(file.open(dir.path("f").c_str(), 7)); }
    void TearDown() override { file.close(); }

    // Replaces only file.descriptor and leaves file.asyncDescriptor as it was. It is called inside
    // death tests, so the swap happens in the child process and the parent's file is untouched.
    void reopen(int flags) {
        ::close(file.descriptor);
        file.descriptor = ::open(dir.path("f").c_str(), flags);
    }
};

TEST_F(AsyncRequest, CountZeroStartsNothing) {
    FakeAio aio;
    uint32_t value = 7;
    ASSERT_TRUE(kavel::asyncWriteAt(file, &value, 0, 3, request));
    ASSERT_TRUE(kavel::asyncReadAt(file, &value, 0, 3, request));
    EXPECT_EQ(aio.starts, 0);
    EXPECT_EQ(request.aio_nbytes, 0u);
    EXPECT_TRUE(kavel::waitFor(request));
    // Starts as true so that the false below must have been written by the poll.
    bool inProgress = true;
    EXPECT_TRUE(kavel::waitFor(request, 0, inProgress));
    EXPECT_FALSE(inProgress);
}

TEST_F(AsyncRequest, FillsTheRequestInBytes) {
    FakeAio aio;
    uint32_t values[3] = {1, 2, 3};
    // Three 4-byte values at index 5 become 12 bytes at byte offset 20.
    ASSERT_TRUE(kavel::asyncWriteAt(file, values, 3, 5, request));
    EXPECT_EQ(request.aio_fildes, file.asyncDescriptor);
    EXPECT_EQ(request.aio_buf, values);
    EXPECT_EQ(request.aio_nbytes, 12u);
    EXPECT_EQ(request.aio_offset, 20);
    EXPECT_EQ(request.aio_sigevent.sigev_notify, SIGEV_NONE);
    EXPECT_EQ(request.aio_reqprio, 0);
    EXPECT_EQ(request.aio_lio_opcode, LIO_WRITE); // the direction in which a short transfer is finished
    // The fake moves the data only now, while values is still in scope.
    EXPECT_TRUE(kavel::waitFor(request));
}

TEST_F(AsyncRequest, PollSeesRunningThenFinished) {
    FakeAio aio;
    char const text[] = "page";
    ASSERT_TRUE(kavel::asyncWriteAt(file, text, 4, 2, request));
    bool inProgress = false;
    // The fake's suspend would finish the request whatever the time-out, so seeing it still
    // running shows that a zero time-out only polls.
    EXPECT_TRUE(kavel::waitFor(request, 0, inProgress));
    EXPECT_TRUE(inProgress);
    aio.finishAll();
    EXPECT_TRUE(kavel::waitFor(request, 0, inProgress));
    EXPECT_FALSE(inProgress);
    // The explicit length is needed because the text begins with zero bytes: the write began at
    // byte 2 of an empty file, and the gap reads as zeros.
    EXPECT_EQ(readFile(dir.path("f")), std::string("\0\0page", 6));
}

// EAGAIN: the transfer happens before the start returns, and no request is left to wait for.
TEST_F(AsyncRequest, EagainFallsBackToSynchronousTransfer) {
    FakeAio aio;
    aio.refuseWrites = aio.refuseReads = EAGAIN;
    // On a little-endian machine 0x4241 is stored as the bytes A, B, so the three values read
    // ABCDEF in the file, starting at byte 2.
    uint16_t const out[3] = {0x4241, 0x4443, 0x4645};
    ASSERT_TRUE(kavel::asyncWriteAt(file, out, 3, 1, request));
    EXPECT_EQ(request.aio_nbytes, 0u);
    EXPECT_EQ(readFile(dir.path("f")), std::string("\0\0ABCDEF", 8));
    // The refused start left no entry in the fake, which would answer EINVAL if asked about this
    // request.
    EXPECT_TRUE(kavel::waitFor(request));

    uint16_t in[2] = {};
    // Values 2 and 3 are bytes 4 to 7 of the file, CDEF.
    ASSERT_TRUE(kavel::asyncReadAt(file, in, 2, 2, request));
    EXPECT_EQ(request.aio_nbytes, 0u);
    EXPECT_EQ(in[0], 0x4443);
    EXPECT_EQ(in[1], 0x4645);
    bool inProgress = true;
    EXPECT_TRUE(kavel::waitFor(request, 0, inProgress));
    EXPECT_FALSE(inProgress);
}

TEST_F(AsyncRequest, OtherRefusalsReturnFalseWithoutRequest) {
    FakeAio aio;
    aio.refuseWrites = aio.refuseReads = ENOSYS;
    char buffer[4] = {};
    EXPECT_FALSE(kavel::asyncWriteAt(file, buffer, 4, 0, request));
    EXPECT_EQ(request.aio_nbytes, 0u);
    EXPECT_FALSE(kavel::asyncReadAt(file, buffer, 4, 0, request));
    EXPECT_EQ(request.aio_nbytes, 0u);
    // Unlike EAGAIN, this refusal must not lead to a synchronous write, so the file stays empty.
    EXPECT_EQ(readFile(dir.path("f")), "");
}

// A transfer that the system cut short without a reason is finished at once, by either wait.
TEST_F(AsyncRequest, ShortTransfersAreFinished) {
    FakeAio aio;
    // Of the 12 bytes asked for, 7 are moved. The cut falls inside the second value, so the
    // remaining 5 must be counted in bytes, from offset 16 + 7 = 23.
    aio.shortBy = 5;
    uint32_t values[3] = {1, 2, 3};
    ASSERT_TRUE(kavel::asyncWriteAt(file, values, 3, 4, request));
    EXPECT_TRUE(kavel::waitFor(request));
    uint32_t back[3] = {};
    ASSERT_TRUE(kavel::asyncReadAt(file, back, 3, 4, request));
    // The poll does not complete a running request in the fake, so the short read has to be over
    // before it.
    aio.finishAll();
    bool inProgress = true;
    EXPECT_TRUE(kavel::waitFor(request, 0, inProgress));
    EXPECT_FALSE(inProgress);
    EXPECT_EQ(std::vector<uint32_t>(back, back + 3), std::vector<uint32_t>(values, values + 3));
    EXPECT_EQ(readFile(dir.path("f")).size(), 28u);
}

// A transfer cut short by a file size limit fails with the system's reason, learnt by finishing it.
TEST_F(AsyncRequest, ShortTransferThatCannotBeFinishedReportsTheReasonAndDumpsTheRequest) {
    FakeAio aio;
    uint32_t values[3] = {1, 2, 3};
    ASSERT_TRUE(kavel::asyncWriteAt(file, values, 3, 20000, request));
    testing::internal::CaptureStderr();
    {
        // The write starts at byte 80000 and the limit is 80005, so 5 of the 12 bytes fit and
        // finishing the other 7 fails. The limit must surround the wait because the fake writes
        // only then.
        FileSizeLimit const limit(20000 * sizeof(uint32_t) + 5);
        EXPECT_FALSE(kavel::waitFor(request));
    }
    std::string const report = testing::internal::GetCapturedStderr();

    char expected[512];
    // The numbers are in hexadecimal: 13880 is byte offset 80000 and c is 12 bytes.
    std::snprintf(expected, sizeof expected,
                  "Asynchronous I/O operation failed (waitFor): \"File too large\"\n"
                  "fildes:  %x\nbuffer:  %jx\noffset:  13880\nnbytes:  c\nevent:   %x\nRaddr:   %p\n",
                  file.asyncDescriptor, static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(values)),
                  SIGEV_NONE, static_cast<void *>(&request));
    EXPECT_EQ(report, expected);
    EXPECT_EQ(errno, EFBIG);

    // The error stream is back to decimal, and a poll of the same request fails silently, again with the
    // system's reason.
    testing::internal::CaptureStderr();
    // Would print ff if the report had left the stream in hexadecimal.
    std::cerr << 255;
    bool inProgress = true;
    {
        FileSizeLimit const limit(20000 * sizeof(uint32_t) + 5);
        // The fake keeps the short result after it has been read, so the same request can be asked
        // again and its remainder fails again.
        EXPECT_FALSE(kavel::waitFor(request, 0, inProgress));
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_FALSE(inProgress);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "255");
}

TEST_F(AsyncRequest, WaitReturningEarlyIsSilent) {
    FakeAio aio;
    aio.stuck = true;
    writeFile(dir.path("f"), "data");
    char buffer[4] = {};
    ASSERT_TRUE(kavel::asyncReadAt(file, buffer, 4, 0, request));
    testing::internal::CaptureStderr();
    // The interrupted suspend finishes nothing; the request stays in flight and can be waited for
    // again below.
    EXPECT_FALSE(kavel::waitFor(request));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The time-out form suspends first, then polls.
    aio.stuck = false;
    bool inProgress = true;
    EXPECT_TRUE(kavel::waitFor(request, 5, inProgress));
    EXPECT_FALSE(inProgress);
}

// The synchronous transfer after EAGAIN fails with EBADF on a descriptor opened the other way.
TEST_F(AsyncRequest, FailedFallbackIsFatal) {
    uint32_t values[3] = {};
    // All the setup stands inside the statement because it runs in the child process. The fallback
    // fails because it uses file.descriptor, which reopen has made read-only.
    EXPECT_DEATH(
        {
            FakeAio aio;
            aio.refuseWrites = EAGAIN;
            reopen(O_RDONLY);
            kavel::asyncWriteAt(file, values, 3, 5, request);
        },
        "system/file_async:[0-9]+ FAILED!  \\(writeAt\\([0-9]+, -?[0-9]+, 3, 5\\) failed: \"Bad file "
        "descriptor\"\\)");
    EXPECT_DEATH(
        {
            FakeAio aio;
            aio.refuseReads = EAGAIN;
            reopen(O_WRONLY);
            kavel::asyncReadAt(file, values, 2, 9, request);
        },
        "system/file_async:[0-9]+ FAILED!  \\(readAt\\([0-9]+, -?[0-9]+, 2, 9\\) failed: \"Bad file "
        "descriptor\"\\)");
}

// Records of the pools' temporary files: headerless arrays, value k at byte k * sizeof(record).
template <typename TRecord>
class PackedRoundTrip : public AsyncRequest {};

using Records = testing::Types<
    kavel::Pair<unsigned, unsigned, kavel::Pack>,
    kavel::Pair<kavel::Pair<unsigned, unsigned char, kavel::BitPacked<24, 8>>,
                kavel::Tuple<kavel::Dna5, 7, kavel::BitPacked<>>, kavel::Pack>,
    kavel::Pair<kavel::Pair<unsigned, unsigned char, kavel::Pack>,
                kavel::Tuple<unsigned char, 7, kavel::Pack>, kavel::Pack>,
    kavel::Triple<kavel::Pair<unsigned, unsigned char, kavel::Pack>, kavel::Tuple<unsigned, 3>,
                  kavel::Tuple<kavel::Dna5, 5, kavel::BitPacked<>>, kavel::Pack>,
    kavel::Triple<unsigned, kavel::Tuple<unsigned, 3>, kavel::Tuple<unsigned, 6, kavel::Pack>, kavel::Pack>>;
TYPED_TEST_SUITE(PackedRoundTrip, Records);

TYPED_TEST(PackedRoundTrip, ValuesLandAtValueOffsets) {
    constexpr size_t COUNT = 1000;
    constexpr int64_t FIRST = 37;
    std::string bytes(COUNT * sizeof(TypeParam), '\0');
    // Seeding with the record size makes each run repeat the same bytes.
    std::mt19937 random(static_cast<uint32_t>(sizeof(TypeParam)));
    for (char &c : bytes)
        c = static_cast<char>(random());
    std::vector<TypeParam> out(COUNT);
    // Filling the records as raw bytes also covers padding and unused bits, which a comparison by
    // value could miss.
    std::memcpy(static_cast<void *>(out.data()), bytes.data(), bytes.size());

    aiocb64 second{};
    ASSERT_TRUE(kavel::asyncWriteAt(this->file, out.data(), 600, FIRST, this->request));
    // Both writes may be in flight together, so each needs its own control block. They cover
    // values 37 to 636 and 637 to 1036 without overlap.
    ASSERT_TRUE(kavel::asyncWriteAt(this->file, out.data() + 600, COUNT - 600, FIRST + 600, second));
    ASSERT_TRUE(kavel::waitFor(this->request));
    ASSERT_TRUE(kavel::waitFor(second));
    std::string const written = readFile(this->dir.path("f"));
    ASSERT_EQ(written.size(), (FIRST + COUNT) * sizeof(TypeParam));
    EXPECT_TRUE(written.substr(FIRST * sizeof(TypeParam)) == bytes);

    std::vector<TypeParam> in(COUNT);
    // The reads are split elsewhere than the writes, after the first value, so a wrong offset in
    // either direction shows up in the comparison.
    ASSERT_TRUE(kavel::asyncReadAt(this->file, in.data() + 1, COUNT - 1, FIRST + 1, this->request));
    ASSERT_TRUE(kavel::asyncReadAt(this->file, in.data(), 1, FIRST, second));
    bool inProgress = true;
    while (inProgress) // the system's requests, polled to their end
        ASSERT_TRUE(kavel::waitFor(this->request, 0, inProgress));
    ASSERT_TRUE(kavel::waitFor(second));
    EXPECT_EQ(std::memcmp(static_cast<void const *>(in.data()), bytes.data(), bytes.size()), 0);
}

} // namespace
