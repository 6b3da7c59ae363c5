// The result file as a user meets it, through the built tool: pipes and FIFOs, a full disk, a run killed
// mid-way, and result paths that must be refused.

#include "join/tool_process.h"

#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using join_test::ChildSetup;
using join_test::ToolRun;
using Strings = std::vector<std::string>;

// count entries of one sequence: every pair is a result, count * count records of 12 bytes.
std::string identicalEntries(unsigned count) {
    std::string text;
    for (unsigned i = 0; i < count; ++i)
        text += "e" + std::to_string(10000 + i) + ",ACGTACGTTGCAACGTACGT\n";
    return text;
}

using join_test::sortedLines;

// The names in dir besides the ones given.
Strings otherFiles(TempDir const &dir, Strings const &known) {
    Strings others;
    for (auto const &entry : std::filesystem::directory_iterator(dir.dir())) {
        std::string const name = entry.path().filename();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

std::string readPipe(int fd, std::size_t atMost = std::string::npos) {
    std::string text;
    char buffer[65536];
    while (text.size() < atMost) {
        ssize_t const n = read(fd, buffer, std::min(sizeof buffer, atMost - text.size()));
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

Strings joinArgs(std::string const &result, std::string const &errors = "1") {
    return {"-i", "dna", "-t", "2", "-o", result, "db.csv", errors};
}

class ResultFile : public testing::Test {
protected:
    TempDir dir;
    void SetUp() override { writeFile(dir.path("db.csv"), identicalEntries(600)); }
};

// Several pages of records through a pipe, whole and equal to a run into a regular file; then through a
// FIFO.
TEST_F(ResultFile, PipeAndFifoGetEveryRecord) {
    ASSERT_EQ(join_test::runTool(joinArgs("out.txt"), dir.dir()).status, 0);
    std::vector<std::string> const expected = sortedLines(readFile(dir.path("out.txt")));
    ASSERT_EQ(expected.size(), 600u * 600u);

    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0); // the tool must not hold the reading end
    pid_t const child =
        join_test::startTool(joinArgs("/dev/fd/3"), dir.dir(), ChildSetup{ends[1], RLIM_INFINITY});
    close(ends[1]);
    std::string const piped = readPipe(ends[0]);
    close(ends[0]);
    ToolRun const run = join_test::finishTool(child, dir.dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(sortedLines(piped), expected);

    ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
    pid_t const fifoChild = join_test::startTool(joinArgs("fifo"), dir.dir());
    int const fifo = open(dir.path("fifo").c_str(), O_RDONLY);
    std::string const fromFifo = readPipe(fifo);
    close(fifo);
    EXPECT_EQ(join_test::finishTool(fifoChild, dir.dir()).status, 0);
    EXPECT_EQ(sortedLines(fromFifo), expected);
}

TEST_F(ResultFile, ReaderQuittingEarlyFailsTheRun) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0); // the tool must not hold the reading end
    pid_t const child =
        join_test::startTool(joinArgs("/dev/fd/3"), dir.dir(), ChildSetup{ends[1], RLIM_INFINITY});
    close(ends[1]);
    EXPECT_EQ(readPipe(ends[0], 100).size(), 100u);
    close(ends[0]);
    ToolRun const run = join_test::finishTool(child, dir.dir());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error while writing results file\n/dev/fd/3: Broken pipe\n");
    EXPECT_EQ(run.out.find("Results:"), std::string::npos);
}

// A write that fails (here beyond the file size limit, as on a full disk) fails the run with the system's
// reason and leaves the earlier result as it was, with no half file beside it.
TEST_F(ResultFile, FailedWriteKeepsTheEarlierResult) {
    writeFile(dir.path("out.txt"), "earlier result\n");
    ToolRun const run = join_test::runTool(joinArgs("out.txt"), dir.dir(), ChildSetup{-1, 1 << 20});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error while writing results file\nout.txt: File too large\n");
    EXPECT_EQ(readFile(dir.path("out.txt")), "earlier result\n");
    EXPECT_EQ(otherFiles(dir, {"db.csv", "out.txt"}), Strings{});
}

// Ended by a signal after it has started writing, the run leaves the earlier result byte for byte and
// removes its temporary: every signal that ends a process and can be caught.
TEST_F(ResultFile, KilledRunKeepsTheEarlierResult) {
    writeFile(dir.path("db.csv"), identicalEntries(2500)); // 6,250,000 records: a run long enough to stop
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
                       SIGUSR1, SIGUSR2}) {
        SCOPED_TRACE(strsignal(signal));
        writeFile(dir.path("out.txt"), "earlier result\n");
        pid_t const child =
            join_test::startTool({"-i", "dna", "-t", "1", "-o", "out.txt", "db.csv", "1"}, dir.dir());
        bool writing = false;
        for (int wait = 0; wait < 20000 && !writing; ++wait) {
            for (std::string const &name : otherFiles(dir, {"db.csv", "out.txt", ".stdout", ".stderr"})) {
                std::error_code gone; // renamed or removed meanwhile
                auto const size = std::filesystem::file_size(dir.path(name), gone);
                writing = writing || (!gone && size > 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(writing);
        kill(child, signal);
        ToolRun const run = join_test::finishTool(child, dir.dir());
        EXPECT_EQ(run.status, -1); // ended by the signal
        EXPECT_EQ(readFile(dir.path("out.txt")), "earlier result\n");
        EXPECT_EQ(otherFiles(dir, {"db.csv", "out.txt"}), Strings{});
    }
}

// A finished result replaces the earlier one where a symbolic link points, with the earlier one's mode.
TEST_F(ResultFile, FinishedResultReplacesTheEarlierOne) {
    std::filesystem::create_directory(dir.path("results"));
    writeFile(dir.path("results/out.txt"), "earlier result\n");
    chmod(dir.path("results/out.txt").c_str(), 0640);
    std::filesystem::create_symlink("results/out.txt", dir.path("link.txt"));
    ToolRun const run = join_test::runTool(joinArgs("link.txt", "0"), dir.dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.txt")));
    EXPECT_EQ(sortedLines(readFile(dir.path("results/out.txt"))).size(), 600u * 600u);
    struct stat info {};
    ASSERT_EQ(stat(dir.path("results/out.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(otherFiles(dir, {"db.csv", "link.txt", "results"}), Strings{});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("results")),
                            std::filesystem::directory_iterator()),
              1);
}

// Result paths that would destroy the database or mix records into the statistics are refused before
// anything is written.
TEST_F(ResultFile, RefusedPaths) {
    std::string const database = readFile(dir.path("db.csv"));
    std::filesystem::create_symlink("db.csv", dir.path("db-link.csv"));
    std::filesystem::create_directory(dir.path("folder"));
    std::string const tooLong(256, 'r');
    std::string const temporaryFirst = " (the result is written in its folder under a temporary name first)";
    struct Case {
        std::string result;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"db.csv", "db.csv: the result file is the database file"},
        {"db-link.csv", "db-link.csv: the result file is the database file"},
        {".stdout", ".stdout: the result file is standard output, which receives the statistics"},
        {"folder", "folder: Is a directory"},
        {"missing/out.txt", "missing: No such file or directory" + temporaryFirst},
        {tooLong, tooLong + ": File name too long"},
    };
    if (geteuid() != 0) { // permissions do not hold root back
        std::filesystem::create_directory(dir.path("locked"));
        chmod(dir.path("locked").c_str(), 0500);
        writeFile(dir.path("locked/out.txt"), "");
        cases.push_back({"locked/out.txt", "locked: Permission denied" + temporaryFirst});
    }
    for (Case const &c : cases) {
        SCOPED_TRACE(c.result);
        ToolRun const run = join_test::runTool(joinArgs(c.result), dir.dir());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Error while opening results file\n" + c.reason + "\n");
        EXPECT_EQ(run.out, ""); // refused before the database is loaded
        EXPECT_EQ(readFile(dir.path("db.csv")), database);
    }
}

// Every name the folder takes is a result name: the temporary beside it is cut to fit.
TEST_F(ResultFile, LongestNameTheFolderTakes) {
    std::string const name(255, 'r');
    ToolRun const run = join_test::runTool(joinArgs(name, "0"), dir.dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sortedLines(readFile(dir.path(name))).size(), 600u * 600u);
    EXPECT_EQ(otherFiles(dir, {"db.csv", name}), Strings{});
}

} // namespace
