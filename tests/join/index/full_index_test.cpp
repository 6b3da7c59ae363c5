// The full suffix array of a database in which no entry has q symbols, with pools small enough to keep
// everything in temporary files: the records stay those of brute force, and a temporary folder that
// cannot take them ends the run as an indexing error that keeps the earlier result.

#include "pipe/scoped_pool_parameters.h"
#include "pipe/sorter_records.h"
#include "support/brute_force_join.h"
#include "support/join_run.h"
#include "support/random_database.h"
#include "system/scoped_env.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using support::Alphabet;

// Every pool of the run goes to a file of a few pages.
kavel::PoolParameters const POOLS_IN_FILES = sorter_records::tinyParameters(64, 32, 64);

// Entries shorter than q over the alphabet, with near-copies.
std::vector<support::DbEntry> shortEntries(Alphabet alphabet, std::size_t count = 120) {
    std::mt19937_64 rng(alphabet == Alphabet::Dna ? 71 : 72);
    std::vector<support::DbEntry> entries = support::RandomDatabase(rng, alphabet).make({count, 9, 1});
    support::cutEntries(entries, alphabet == Alphabet::Dna ? 9 : 2);
    return entries;
}

TEST(FullIndex, PoolsInTemporaryFilesJoinLikeBruteForce) {
    TempDir dir;
    TempDir spill;
    ScopedEnv const tmpdir("TMPDIR", spill.dir().c_str());
    ScopedPoolParameters const pools(POOLS_IN_FILES);
    for (Alphabet alphabet : {Alphabet::Dna, Alphabet::Geo}) {
        auto const entries = shortEntries(alphabet);
        writeFile(dir.path("db.csv"), support::databaseText(entries));
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(testing::Message() << support::inputTypeName(alphabet) << ", threads " << threads);
            support::JoinRequest const request{dir.path("db.csv"), support::inputTypeName(alphabet),
                                               dir.path("out.txt"), 2, threads};
            auto const outcome = support::runJoin(request);
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            auto const records = support::resultRecords(dir.path("out.txt"));
            EXPECT_EQ(std::multiset<std::string>(records.begin(), records.end()),
                      support::bruteForceJoin(entries, alphabet, 2));
        }
    }
    EXPECT_TRUE(spill.empty()); // the pools' files had no name
}

// A temporary folder that is missing, or that fills up midway (a file size limit, which the run must not
// die of), ends the run as an indexing error; the earlier result stays. The dying run is this program
// started afresh, which inherits the folder of the files through the environment.
TEST(FullIndexDeathTest, TemporaryFolderFailuresEndTheRunAsAnIndexingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char const *const FOLDER = "KAVEL_FULL_INDEX_TEST_FOLDER";
    std::optional<TempDir> own;
    if (std::getenv(FOLDER) == nullptr)
        own.emplace();
    std::string const folder = own ? own->dir() : std::getenv(FOLDER);
    ScopedEnv const inherited(FOLDER, folder.c_str());
    std::string const database = folder + "/db.csv";
    std::string const result = folder + "/out.txt";
    std::string const spill = folder + "/spill";
    if (own) {
        // Enough symbols that the pools' files outgrow the file size limit below.
        writeFile(database, support::databaseText(shortEntries(Alphabet::Dna, 10000)));
        writeFile(result, "earlier result\n");
        ASSERT_EQ(::mkdir(spill.c_str(), 0700), 0);
    }
    Options options = support::makeOptions({database, "dna", result, 1, 2});
    struct Case {
        char const *label;
        std::string tmpdir;
        rlim_t fileSizeLimit;
        std::string report;
    };
    Case const cases[] = {
        {"missing folder", "/nonexistent-kavel-dir", RLIM_INFINITY,
         "Couldn't create a temporary file in /nonexistent-kavel-dir: No such file or directory\\)\n"
         "Error while indexing database \\(temporary files in /nonexistent-kavel-dir\\)\n$"},
        {"full folder", spill, (1 << 16) + 5, // midway through a page: its write comes up short first
         "FAILED!.*\"File too large\"\\)\nError while indexing database \\(temporary files in " + spill +
             "\\)\n$"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EXIT(
            {
                ScopedEnv const tmpdir("TMPDIR", c.tmpdir.c_str());
                ScopedPoolParameters const pools(POOLS_IN_FILES);
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = c.fileSizeLimit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::exit(mainWithOptions(options));
            },
            testing::ExitedWithCode(1), c.report);
        EXPECT_EQ(readFile(result), "earlier result\n");
    }
}

} // namespace
