/*
 * Exercises opening, seeking, reading, closing and temporary files of File against the real file
 * system. The tests look past the return values: they read the descriptors, the captured standard
 * error, the file's bytes and the process's umask. Tests that need a named file put it in a
 * TempDir of their own, and the temporary-file tests steer the directory through ScopedEnv. Since
 * environment, umask and standard error belong to the whole process, each change or capture is
 * kept to a short stretch and then undone.
 */
#include <kavel/system/system_file.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "system/scoped_env.h"
#include "system/temp_dir.h"

namespace {

using kavel::Async;
using kavel::File;

struct OpenCase {
    char const *label;
    bool exists;
    int mode;
    bool opens;
    std::string contents; // after writing "XY" at byte 2 when the mode writes
    bool message;
};

// An existing file holds "abcdef"; writable opens then put "XY" at byte 2.
TEST(FileOpen, ModeTable) {
    // When the old contents go, writing "XY" at byte 2 leaves a gap that reads as zeros, hence
    // "\0\0XY" with an explicit length of 4. When they stay, bytes 2 and 3 of "abcdef" are
    // replaced, giving "abXYef".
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
    for (OpenCase const &c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::string const path = dir.path("f");
        if (c.exists)
            writeFile(path, "abcdef");

        File<Async<>> file;
        // The capture spans the open alone, so the text can be compared exactly, and an empty
        // string proves that nothing was printed.
        testing::internal::CaptureStderr();
        bool const opened = file.open(path.c_str(), c.mode);
        std::string const err = testing::internal::GetCapturedStderr();

        ASSERT_EQ(opened, c.opens);
        EXPECT_EQ(err, c.message ? "Open failed on file " + path + ": \"No such file or directory\"\n" : "");
        // The rows that fail all start without a file, so besides resetting both descriptors a
        // failed open must not have created one.
        if (!opened) {
            EXPECT_EQ(file.descriptor, -1);
            EXPECT_EQ(file.asyncDescriptor, -1);
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        EXPECT_NE(file.descriptor, -1);
        EXPECT_EQ(file.asyncDescriptor, file.descriptor);
        // The low two bits decide: 2 | 8 is 10, and 10 & 3 is 2, so it writes; 1 | 4 is 5, and 5 &
        // 3 is 1, so it does not. On a read-only descriptor pwrite returns -1, which makes the
        // comparison false.
        bool const writes = (c.mode & 3) >= 2;
        EXPECT_EQ(::pwrite(file.descriptor, "XY", 2, 2) == 2, writes);
        EXPECT_TRUE(file.close());
        EXPECT_EQ(readFile(path), c.contents);
    }
}

TEST(FileOpen, NewFilesGetUmaskedPermissions) {
    TempDir dir;
    // The mask 027 takes the group's write bit and all bits for others: 0666 becomes 0640, the
    // value expected below.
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
    // The first close has set both descriptors to -1; a repeat reports failure and leaves them so.
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_EQ(file.asyncDescriptor, -1);
}

TEST(FileClose, ClosesASeparateAsyncDescriptor) {
    TempDir dir;
    File<Async<>> file;
    ASSERT_TRUE(file.open(dir.path("f").c_str(), 7));
    // dup gives a second number for the same open file, so the two fields differ and close has two
    // descriptors to release.
    int const other = ::dup(file.descriptor);
    file.asyncDescriptor = other;
    EXPECT_TRUE(file.close());
    // F_GETFD fails on a number that is not open. Nothing is opened between the close and this
    // check, so the number has not been reused.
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
    // Six of the ten bytes lie before the offset, so 4 remain although 8 are asked for. The next
    // read is at the end and returns 0, not an error.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 4); // one call, short at the end
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    // The reads left the offset at 10, and three back from there is 7.
    EXPECT_EQ(file.seek(-3, SEEK_CUR), 7);
    EXPECT_TRUE(file.close());

    File<Async<>> empty;
    ASSERT_TRUE(empty.open(dir.path("e").c_str(), 7));
    EXPECT_EQ(empty.seek(0, SEEK_END), 0);
    EXPECT_TRUE(empty.close());
    // After close the descriptor is -1, so the read fails with -1 and is not mistaken for an end
    // of file.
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

// Where the system says an open descriptor's file is; an unlinked file carries " (deleted)".
std::string linkOf(int descriptor) {
    char target[PATH_MAX] = {};
    // readlink adds no terminator, so the string is built from the returned length; a failure
    // gives an empty string.
    ssize_t const n =
        ::readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), target, sizeof target);
    return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

TEST(FileOpenTemp, DirectoryFromTheEnvironment) {
    TempDir first, second;
    struct Case {
        char const *label;
        char const *tmpdir;
        char const *tmp;
        std::string dir;
    } const cases[] = {
        {"TMPDIR wins", first.dir().c_str(), second.dir().c_str(), first.dir()},
        {"TMP without TMPDIR", nullptr, second.dir().c_str(), second.dir()},
        {"empty TMPDIR counts as set", "", second.dir().c_str(), "/tmp"},
        {"neither", nullptr, nullptr, "/tmp"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.label);
        // Both overrides end with the iteration, so each row starts from the environment the
        // process came with.
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        ScopedEnv tmp("TMP", c.tmp);
        // A known mask goes in first. The later umask call both puts the old one back and returns
        // the one in force, which shows that openTemp left 022 in place.
        mode_t const mask = ::umask(022);
        File<Async<>> file;
        ASSERT_TRUE(file.openTemp(7));
        EXPECT_EQ(::umask(mask), 022u);
        EXPECT_EQ(file.asyncDescriptor, file.descriptor);

        EXPECT_TRUE(
            std::regex_match(linkOf(file.descriptor), std::regex(c.dir + "/KVL[A-Za-z0-9]{6} \\(deleted\\)")))
            << linkOf(file.descriptor);
        struct stat status {};
        ASSERT_EQ(::fstat(file.descriptor, &status), 0);
        // No links means the file has no name left, so both directories are empty while the
        // descriptor still works.
        EXPECT_EQ(status.st_nlink, 0u);
        EXPECT_TRUE(first.empty());
        EXPECT_TRUE(second.empty());

        // One byte more than is read, and zeroed, so that the four bytes end as a C string.
        char back[5] = {};
        EXPECT_EQ(::pwrite(file.descriptor, "temp", 4, 10), 4);
        EXPECT_EQ(::pread(file.descriptor, back, 4, 10), 4);
        EXPECT_STREQ(back, "temp");
        EXPECT_TRUE(file.close());
    }
}

TEST(FileOpenTemp, MissingDirectory) {
    TempDir dir;
    std::string const missing = dir.path("missing/"); // the template's slash makes it two
    ScopedEnv tmpdir("TMPDIR", missing.c_str());
    // The two modes differ only in 0x80, which silences the message; the result, the mask and the
    // descriptors must be the same for both.
    for (int mode : {7, 0x87}) {
        SCOPED_TRACE(mode);
        mode_t const mask = ::umask(022);
        File<Async<>> file;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(file.openTemp(mode));
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(::umask(mask), 022u);
        EXPECT_EQ(file.descriptor, -1);
        EXPECT_EQ(file.asyncDescriptor, -1);
        if (mode == 7)
            EXPECT_TRUE(std::regex_match(err, std::regex("Couldn't create temporary file " + missing +
                                                         "/KVL.{6}\\. \\(No such file or directory\\)\n")))
                << err;
        else
            EXPECT_EQ(err, "");
    }
}

// With an effective group id other than the real one, both variables are ignored.
TEST(FileOpenTemp, IgnoresTheEnvironmentWhenIdsDiffer) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the right to change the effective group id";
    TempDir dir;
    // The body runs in a child process, so its changed group id and environment never reach the
    // other tests. Exit code 2 means the id could not be changed, 1 a file in the wrong place.
    // rfind with position 0 tests for a prefix, and _Exit leaves without running destructors.
    EXPECT_EXIT(
        {
            ScopedEnv tmpdir("TMPDIR", dir.dir().c_str());
            ScopedEnv tmp("TMP", dir.dir().c_str());
            if (::setegid(65534) != 0)
                std::_Exit(2);
            File<Async<>> file;
            bool const inTmp = file.openTemp(7) && linkOf(file.descriptor).rfind("/tmp/KVL", 0) == 0;
            std::_Exit(inTmp && dir.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
