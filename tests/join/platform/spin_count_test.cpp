// The spin count a run of the tool gets: the tool's own when it runs several threads and the environment
// names neither a wait policy nor a spin count, else the runtime's or the user's. The OpenMP runtime
// prints what it read (OMP_DISPLAY_ENV), once for each start of the program.

#include "join/tool_process.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// The spin counts the runtime printed, in the order of the program's starts.
std::vector<std::string> spinCounts(std::string const &err) {
    std::vector<std::string> counts;
    std::regex const line("GOMP_SPINCOUNT = '([0-9]+)'");
    for (std::sregex_iterator at(err.begin(), err.end(), line), end; at != end; ++at)
        counts.push_back((*at)[1]);
    return counts;
}

// Sets (or, without a value, removes) an environment variable until the scope ends.
class EnvironmentEntry {
public:
    EnvironmentEntry(char const *name, std::optional<std::string> const &value) : name_(name) {
        if (char const *before = std::getenv(name))
            before_ = before;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentEntry() {
        if (before_)
            ::setenv(name_, before_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    char const *name_;
    std::optional<std::string> before_;
};

TEST(SpinCount, SeveralThreadsRestartWithTheToolsOwnUnlessTheEnvironmentSaysOtherwise) {
    struct Case {
        char const *threads;
        std::optional<std::string> policy, spinCount;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"1", std::nullopt, std::nullopt, {"300000"}},
        {"2", std::nullopt, std::nullopt, {"300000", "10000"}},
        {"8", std::nullopt, std::nullopt, {"300000", "10000"}},
        {"2", std::string("passive"), std::nullopt, {"0"}},
        {"2", std::string("active"), std::nullopt, {"30000000000"}},
        {"2", std::nullopt, std::string("5"), {"5"}},
    };
    TempDir dir;
    std::filesystem::copy_file(std::string(KAVEL_SOURCE_DIR) + "/data/sample-reads-10k.csv",
                               dir.path("db.csv"));
    EnvironmentEntry const display("OMP_DISPLAY_ENV", std::string("VERBOSE"));
    std::optional<std::vector<std::string>> records;
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, policy " << c.policy.value_or("none")
                                        << ", spin count " << c.spinCount.value_or("none"));
        EnvironmentEntry const policy("OMP_WAIT_POLICY", c.policy);
        EnvironmentEntry const spinCount("GOMP_SPINCOUNT", c.spinCount);
        join_test::ToolRun const run =
            join_test::runTool({"-i", "dna", "-t", c.threads, "-o", "out.txt", "db.csv", "1"}, dir.dir());
        ASSERT_EQ(run.status, 0) << run.err;
        if (run.err.find("GOMP_SPINCOUNT") == std::string::npos)
            GTEST_SKIP() << "the OpenMP runtime is not GCC's: it has no spin count";
        EXPECT_EQ(spinCounts(run.err), c.expected);
        std::vector<std::string> const got = join_test::sortedLines(readFile(dir.path("out.txt")));
        if (records)
            EXPECT_EQ(got, *records);
        else
            records = got;
    }
}

} // namespace
