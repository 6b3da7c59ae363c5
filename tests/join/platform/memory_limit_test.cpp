// Runs of the tool under an address-space limit, as batch schedulers set one.

#include "join/tool_process.h"
#include "support/checking_build.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using join_test::ChildSetup;
using join_test::ToolRun;

using join_test::sortedLines;

std::vector<std::string> args(unsigned threads, std::string const &result) {
    return {"-i", "dna", "-t", std::to_string(threads), "-o", result, "db.csv", "2"};
}

// A run fits in twice what it needs on one thread, on one thread and on eight, with the same records; in
// a limit it cannot fit, it ends as out of memory in the step it was in, keeping the earlier result and
// leaving no temporary.
TEST(MemoryLimit, RunsFitTwiceTheirOneThreadPeakOrEndAsOutOfMemory) {
#ifdef KAVEL_TEST_CHECKING_BUILD
    GTEST_SKIP() << "address checks reserve far more address space than the run uses";
#endif
    TempDir dir;
    std::filesystem::copy_file(std::string(KAVEL_SOURCE_DIR) + "/data/sample-reads-10k.csv",
                               dir.path("db.csv"));
    ToolRun const measured = join_test::runTool(args(1, "measured.txt"), dir.dir());
    ASSERT_EQ(measured.status, 0) << measured.err;
    std::vector<std::string> const expected = sortedLines(readFile(dir.path("measured.txt")));
    rlim_t const peak = static_cast<rlim_t>(measured.peakKb) * 1024;
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(testing::Message() << "threads " << threads);
        ToolRun const run =
            join_test::runTool(args(threads, "out.txt"), dir.dir(), ChildSetup{-1, RLIM_INFINITY, 2 * peak});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sortedLines(readFile(dir.path("out.txt"))), expected);
    }

    writeFile(dir.path("out.txt"), "earlier result\n");
    ToolRun const run =
        join_test::runTool(args(1, "out.txt"), dir.dir(), ChildSetup{-1, RLIM_INFINITY, peak * 3 / 4});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(
        run.err,
        std::regex("Error: out of memory while (loading|indexing|preparing|joining|writing results)\n")))
        << run.err;
    EXPECT_EQ(readFile(dir.path("out.txt")), "earlier result\n");
    std::vector<std::string> files;
    for (auto const &entry : std::filesystem::directory_iterator(dir.dir()))
        files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"db.csv", "measured.txt", "out.txt"}));
}

} // namespace
