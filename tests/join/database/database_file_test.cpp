// The database file as a user meets it, through the built tool: a load failure says where and why, and
// empty databases, or databases of empty entries, join cleanly.

#include "join/tool_process.h"

#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using join_test::ToolRun;

TEST(DatabaseFile, LoadFailuresSayWhereAndWhy) {
    TempDir dir;
    struct Case {
        char const *what;
        std::string contents;
        std::string err;
    };
    Case const cases[] = {
        {"line without a comma", "a,ACGT\nACGT\n",
         "Error while loading database\ndb.csv:2: a line without a comma\n"},
        {"no line end after the last record", "a,ACGT\nb,AC",
         "Error while loading database\ndb.csv:2: no line end after the last record\n"},
        {"entry longer than the index holds", "a,ACGT\nb," + std::string(256, 'A') + "\n",
         "Database strings are too long\ndb.csv:2: an entry of 256 symbols; the index holds at most 255\n"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir.path("db.csv"), c.contents);
        ToolRun const run = join_test::runTool({"-i", "dna", "-o", "out.txt", "db.csv", "1"}, dir.dir());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "Loading database:\t\t\t\n");
        EXPECT_EQ(run.err, c.err);
    }
    ToolRun const missing = join_test::runTool({"-i", "geo", "-o", "out.txt", "none.csv", "1"}, dir.dir());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Error while loading database\nnone.csv: cannot open: No such file or directory\n");
}

// With no entry, and with entries that are all empty, every strategy runs to its end: the empty entries
// are all within any distance of each other.
TEST(DatabaseFile, EmptyDatabasesJoin) {
    TempDir dir;
    struct Case {
        std::string contents;
        std::string lengths;
        std::string result;
    };
    Case const databases[] = {
        {"", "Min length:\t\t\t\t0\nAvg length:\t\t\t\t0\nMax length:\t\t\t\t0\n", ""},
        {"a,\nb,\n", "Min length:\t\t\t\t0\nAvg length:\t\t\t\t0\nMax length:\t\t\t\t0\n",
         "a:b\nb:a\na:a\nb:b\n"},
    };
    for (Case const &c : databases) {
        writeFile(dir.path("db.csv"), c.contents);
        for (std::vector<std::string> const &options : std::vector<std::vector<std::string>>{
                 {"-t", "1"}, {"-t", "2"}, {"--online"}, {"--huge", "-t", "2"}}) {
            for (char const *type : {"dna", "geo"}) {
                SCOPED_TRACE(testing::Message() << '"' << c.contents << "\" " << options[0] << ' ' << type);
                std::vector<std::string> args = options;
                args.insert(args.end(), {"-i", type, "-o", "out.txt", "db.csv", "2"});
                ToolRun const run = join_test::runTool(args, dir.dir());
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_NE(run.out.find(c.lengths), std::string::npos) << run.out;
                EXPECT_EQ(readFile(dir.path("out.txt")), c.result);
            }
        }
    }
}

} // namespace
