/*
 * Runs the whole join through support::runJoin and checks its status, both output streams and the
 * result file. Times differ from run to run, so output that contains them is matched against
 * regular expressions, with TIME standing for each time and its line end. The failure cases also
 * fix how far a run gets before it stops, since the statistics are printed step by step.
 */
#include "support/join_run.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>

namespace {

// A time: the stream's default floating-point format, then " sec".
std::string const TIME = "[0-9.]+(e-?[0-9]+)? sec\n";

// Standard output of an online run, line for line.
TEST(RunJoiner, OnlineRunPrintsTheStatistics) {
    TempDir dir;
    // The lengths are 4, 4, 2 and 7. Their average of 17 / 4 = 4.25 is printed as 4.
    writeFile(dir.path("db.csv"), "a,ACGT\nb,ACGA\nc,AC\nd,TTTTTTT\n");
    auto const outcome = support::runJoin({dir.path("db.csv"), "dna", dir.path("out.txt"), 1, 2, true});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // With 1 error allowed, five of the six pairs differ in length by 2 or more and fall to the
    // length filter, leaving a and b as the one verification. The six results are that pair in
    // both directions and the four entries with themselves, which count as neither filtered nor
    // verified.
    std::regex const expected("Loading database:\t\t\t" + TIME +
                              "Database entries:\t\t\t4\n"
                              "Min length:\t\t\t\t2\n"
                              "Avg length:\t\t\t\t4\n"
                              "Max length:\t\t\t\t7\n"
                              "Indexing time:\t\t\t\t" +
                              TIME + "Preparation time:\t\t\t" + TIME + "Join time:\t\t\t\t" + TIME +
                              "Length filter:\t\t\t\t5\n"
                              "Verifications:\t\t\t\t1\n"
                              "Results:\t\t\t\t6\n");
    EXPECT_TRUE(std::regex_match(outcome.out, expected)) << outcome.out;
    EXPECT_EQ(readFile(dir.path("out.txt")), "a:b\nb:a\na:a\nb:b\nc:c\nd:d\n");
}

// With no entries there is no shortest entry and nothing to divide by for the average, yet all
// three lengths must print as 0 and the run must succeed.
TEST(RunJoiner, EmptyDatabaseIsNoFailure) {
    TempDir dir;
    writeFile(dir.path("db.csv"), "");
    auto const outcome = support::runJoin({dir.path("db.csv"), "geo", dir.path("out.txt"), 2, 1, true});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("Database entries:\t\t\t0\nMin length:\t\t\t\t0\nAvg length:\t\t\t\t0\n"
                               "Max length:\t\t\t\t0\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("Results:\t\t\t\t0\n"), std::string::npos);
    EXPECT_EQ(readFile(dir.path("out.txt")), "");
}

// Each failure: its status, exactly what reached standard output, and the message.
TEST(RunJoiner, Failures) {
    TempDir dir;
    writeFile(dir.path("db.csv"), "a,ACGT\n");
    // What a run prints up to the end of indexing for the single entry of length 4; used where the
    // failure comes after the join.
    std::string const header = "Loading database:\t\t\t" + TIME +
                               "Database entries:\t\t\t1\nMin length:\t\t\t\t4\nAvg length:\t\t\t\t4\n"
                               "Max length:\t\t\t\t4\nIndexing time:\t\t\t\t" +
                               TIME;
    struct Case {
        char const *what;
        support::JoinRequest request;
        std::string out; // a pattern
        std::string err; // a pattern
    };
    // The output shows the order of the steps. A result file that cannot be opened fails before
    // the loading label is printed, while a bad database leaves that label without a time.
    // /dev/full opens normally, so the error appears when the results are written, after the
    // verification count and before the result count. An input type must match exactly, in case
    // and blanks; otherwise the run ends with status 1 and prints nothing.
    Case const cases[] = {
        {"missing database",
         {dir.path("none.csv"), "dna", dir.path("out.txt"), 1, 1, true},
         "Loading database:\t\t\t\n",
         "Error while loading database\n" + dir.path("none.csv") +
             ": cannot open: No such file or directory\n"},
        {"directory as database",
         {dir.dir(), "dna", dir.path("out.txt"), 1, 1, true},
         "Loading database:\t\t\t\n",
         "Error while loading database\n" + dir.dir() + ": cannot read: Is a directory\n"},
        {"directory as result file",
         {dir.path("db.csv"), "dna", dir.dir(), 1, 1, true},
         "",
         "Error while opening results file\n" + dir.dir() + ": Is a directory\n"},
        {"result file in a missing directory",
         {dir.path("db.csv"), "geo", dir.path("no/out.txt"), 1, 1, true},
         "",
         "Error while opening results file\n" + dir.path("no") +
             ": No such file or directory \\(the result is written in its folder under a temporary name "
             "first\\)\n"},
        {"result file on a full device",
         {dir.path("db.csv"), "dna", "/dev/full", 1, 1, true},
         header + "Preparation time:\t\t\t" + TIME + "Join time:\t\t\t\t" + TIME +
             "Length filter:\t\t\t\t0\nVerifications:\t\t\t\t0\n",
         "Error while writing results file\n/dev/full: No space left on device\n"},
        {"input type in upper case", {dir.path("db.csv"), "DNA", dir.path("out.txt"), 1, 1, true}, "", ""},
        {"input type with a trailing blank",
         {dir.path("db.csv"), "geo ", dir.path("out.txt"), 1, 1, true},
         "",
         ""},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        auto const outcome = support::runJoin(c.request);
        EXPECT_EQ(outcome.status, 1);
        // The patterns must cover the whole text, so an empty one demands an empty stream.
        EXPECT_TRUE(std::regex_match(outcome.out, std::regex(c.out))) << outcome.out;
        EXPECT_TRUE(std::regex_match(outcome.err, std::regex(c.err))) << outcome.err;
    }
}

} // namespace
