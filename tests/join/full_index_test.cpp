// The full suffix array of a database in which no entry has q symbols, with pools small enough to keep
// everything in temporary files: the records stay those of brute force, and a temporary folder that
// cannot take them ends the run as an indexing error that keeps the earlier result.

#include "support/brute_force_join.h"
#include "support/join_run.h"
#include "support/random_database.h"
#include "system/file_size_limit.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <kavel/pipe/pool_parameters.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using support::Alphabet;

// Every pool of the run goes to a file of a few pages.
class TinyPools {
public:
    TinyPools() {
        kavel::poolParameters.memoryLimit = 64;
        kavel::poolParameters.pageSize = 32;
        kavel::poolParameters.clusterBufferSize = 64;
        kavel::poolParameters.sizesInBytes = false;
    }
    ~TinyPools() { kavel::poolParameters = saved_; }

private:
    kavel::PoolParameters const saved_ = kavel::poolParameters;
};

class ScopedTmpdir {
public:
    explicit ScopedTmpdir(std::string const &dir) {
        if (char const *old = std::getenv("TMPDIR"))
            saved_ = old, hadOne_ = true;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~ScopedTmpdir() { hadOne_ ? ::setenv("TMPDIR", saved_.c_str(), 1) : ::unsetenv("TMPDIR"); }

private:
    std::string saved_;
    bool hadOne_ = false;
};

// Entries shorter than q over the alphabet, with near-copies.
std::vector<support::DbEntry> shortEntries(Alphabet alphabet, std::size_t count = 120) {
    std::mt19937_64 rng(alphabet == Alphabet::Dna ? 71 : 72);
    std::size_t const shorterThanQ = alphabet == Alphabet::Dna ? 9 : 2;
    std::vector<support::DbEntry> entries =
        support::RandomDatabase(rng, alphabet).make({count, shorterThanQ, 1});
    for (auto &entry : entries)
        entry.sequence.resize(std::min(entry.sequence.size(), shorterThanQ));
    return entries;
}

TEST(FullIndex, PoolsInTemporaryFilesJoinLikeBruteForce) {
    TempDir dir;
    TempDir spill;
    ScopedTmpdir const tmpdir(spill.dir());
    TinyPools const pools;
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

// A temporary folder that is missing, or that fills up midway, ends the run as an indexing error.
TEST(FullIndexDeathTest, TemporaryFolderFailuresEndTheRunAsAnIndexingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    // Enough symbols that the pools' files outgrow the file size limit below.
    writeFile(dir.path("db.csv"), support::databaseText(shortEntries(Alphabet::Dna, 10000)));
    writeFile(dir.path("out.txt"), "earlier result\n");
    Options options = support::makeOptions({dir.path("db.csv"), "dna", dir.path("out.txt"), 1, 2});
    EXPECT_EXIT(
        {
            ScopedTmpdir const tmpdir("/nonexistent-kavel-dir");
            TinyPools const pools;
            std::exit(mainWithOptions(options));
        },
        testing::ExitedWithCode(1),
        "Couldn't create a temporary file in /nonexistent-kavel-dir: No such file or directory\\).*\n"
        "Error while indexing database \\(temporary files in /nonexistent-kavel-dir\\)\n$");
    EXPECT_EQ(readFile(dir.path("out.txt")), "earlier result\n");
    TempDir spill;
    EXPECT_EXIT(
        {
            ScopedTmpdir const tmpdir(spill.dir());
            TinyPools const pools;
            FileSizeLimit const limit(1 << 16);
            std::exit(mainWithOptions(options));
        },
        testing::ExitedWithCode(1),
        "FAILED!  \\(WRITING operation could not be completed: \"File too large\"\\)\n"
        "Error while indexing database \\(temporary files in /[^)]*\\)\n$"); // the child's own folder
}

} // namespace
