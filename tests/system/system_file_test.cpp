#include <kavel/system/system_file.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "system/temp_dir.h"

namespace {

using kavel::Async;
using kavel::File;

struct OpenCase {
    char const * label;
    bool exists;
    int mode;
    bool opens;
    std::string contents; // after writing "XY" at byte 2 when the mode writes
    bool message;
};

// An existing file holds "abcdef"; writable opens then put "XY" at byte 2.
TEST(FileOpen, ModeTable) {
    OpenCase const cases[] = {
        {"read only", true, 0, true, "abcdef", false},
        {"read only (1)", true, 1, true, "abcdef", false},
        {"read missing", false, 1, false, "", true},
        {"read missing, quiet", false, 1 | 0x80, false, "", false},
        {"read, create", false, 1 | 4, true, "", false},
        {"write truncates", true, 2, true, std::string("\0\0XY", 4), false},
        {"write keeps", true, 2 | 8, true, "abXYef", false},
        {"write missing", false, 2, false, "", true},
        {"read-write truncates", true, 3, true, std::string("\0\0XY", 4), false},
        {"read-write keeps", true, 3 | 8, true, "abXYef", false},
        {"read-write-create", false, 7, true, std::string("\0\0XY", 4), false},
        {"read-write-create keeps", true, 7 | 8, true, "abXYef", false},
        {"quiet, opens", true, 7 | 0x80, true, std::string("\0\0XY", 4), false},
    };
    for (OpenCase const & c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::string const path = dir.path("f");
        if (c.exists)
            writeFile(path, "abcdef");

        File<Async<>> file;
        testing::internal::CaptureStderr();
        bool const opened = file.open(path.c_str(), c.mode);
        std::string const err = testing::internal::GetCapturedStderr();

        ASSERT_EQ(opened, c.opens);
        EXPECT_EQ(err, c.message ? "Open failed on file " + path + ": \"No such file or directory\"\n" : "");
        if (!opened) {
            EXPECT_EQ(file.descriptor, -1);
            EXPECT_EQ(file.asyncDescriptor, -1);
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        EXPECT_NE(file.descriptor, -1);
        EXPECT_EQ(file.asyncDescriptor, file.descriptor);
        bool const writes = (c.mode & 3) >= 2;
        EXPECT_EQ(::pwrite(file.descriptor, "XY", 2, 2) == 2, writes);
        EXPECT_TRUE(file.close());
        EXPECT_EQ(readFile(path), c.contents);
    }
}

TEST(FileOpen, NewFilesGetUmaskedPermissions) {
    TempDir dir;
    mode_t const previous = ::umask(027);
    File<Async<>> file;
    ASSERT_TRUE(file.open(dir.path("f").c_str(), 7));
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::fstat(file.descriptor, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_TRUE(file.close());
}

TEST(FileClose, SecondCloseFails) {
    TempDir dir;
    File<Async<>> file;
    ASSERT_TRUE(file.open(dir.path("f").c_str(), 7));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_EQ(file.asyncDescriptor, -1);
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_EQ(file.asyncDescriptor, -1);
}

TEST(FileClose, ClosesASeparateAsyncDescriptor) {
    TempDir dir;
    File<Async<>> file;
    ASSERT_TRUE(file.open(dir.path("f").c_str(), 7));
    int const other = ::dup(file.descriptor);
    file.asyncDescriptor = other;
    EXPECT_TRUE(file.close());
    EXPECT_EQ(::fcntl(other, F_GETFD), -1); // closed as well
}

TEST(FileSeekRead, SeekAndShortReads) {
    TempDir dir;
    writeFile(dir.path("f"), "0123456789");
    File<Async<>> file;
    ASSERT_TRUE(file.open(dir.path("f").c_str(), 1));
    char buffer[8] = {};
    EXPECT_EQ(file.seek(0, SEEK_END), 10);
    EXPECT_EQ(file.seek(6, SEEK_SET), 6);
    EXPECT_EQ(file.read(buffer, sizeof buffer), 4); // one call, short at the end
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    EXPECT_EQ(file.seek(-3, SEEK_CUR), 7);
    EXPECT_TRUE(file.close());

    File<Async<>> empty;
    ASSERT_TRUE(empty.open(dir.path("e").c_str(), 7));
    EXPECT_EQ(empty.seek(0, SEEK_END), 0);
    EXPECT_TRUE(empty.close());
    EXPECT_EQ(empty.read(buffer, sizeof buffer), -1);
}

TEST(FileSeekRead, FailedSeekReports) {
    TempDir dir;
    File<Async<>> file;
    ASSERT_TRUE(file.open(dir.path("f").c_str(), 7));
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.seek(-1, SEEK_SET), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "lseek returned -1. (Invalid argument)\n");
    EXPECT_TRUE(file.close());
}

} // namespace
