/*
 * Joins databases with zero errors through support::runJoin, so that only equal entries pair up,
 * and judges the exit status, both output streams or the result file. Each test writes db.csv into
 * its own TempDir and passes a JoinRequest over it. Two tests compare the records of out.txt as
 * multisets, one with a brute-force join of random entries, one with pairs written by hand; the
 * other two look at the printed text. A group of n equal entries gives n * n records, self pairs
 * included.
 */
#include "support/brute_force_join.h"
#include "support/join_run.h"
#include "support/random_database.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// A multiset leaves the order of the records open but keeps their number, so a pair written twice
// or left out makes the comparison fail.
std::multiset<std::string> recordsOf(std::string const &path) {
    std::vector<std::string> const records = support::resultRecords(path);
    return {records.begin(), records.end()};
}

// Random databases with many identical entries, short and empty ones among them.
std::vector<support::DbEntry> duplicateRich(std::mt19937_64 &rng, support::Alphabet alphabet) {
    support::RandomDatabase random(rng, alphabet);
    support::RandomDatabaseShape shape;
    shape.entries = 150;
    shape.maxLength = alphabet == support::Alphabet::Dna ? 16 : 6; // around q
    shape.maxEdits = 1;
    std::vector<support::DbEntry> entries = random.make(shape);
    // The list grows while it is drawn from, so a copy can be the source of a later copy and runs
    // of three or more equal entries can arise.
    for (std::size_t k = 0; k < 10; ++k) // exact copies, also of short and empty entries
        entries.push_back({"copy" + std::to_string(k), entries[rng() % entries.size()].sequence});
    entries.push_back({"empty1", ""});
    entries.push_back({"empty2", ""});
    // Scatters the copies and the two empty entries, which would otherwise all stand at the end of
    // the database.
    std::shuffle(entries.begin(), entries.end(), rng);
    return entries;
}

TEST(ExactJoin, MatchesBruteForce) {
    // One generator runs through all eight configurations, so each joins a different database, and
    // the fixed seed gives the same numbers on every run.
    std::mt19937_64 rng(99);
    for (support::Alphabet alphabet : {support::Alphabet::Dna, support::Alphabet::Geo})
        for (bool huge : {false, true})
            for (unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(testing::Message() << support::inputTypeName(alphabet) << (huge ? " huge" : "")
                                                << ", " << threads << " threads");
                TempDir dir;
                std::vector<support::DbEntry> const entries = duplicateRich(rng, alphabet);
                writeFile(dir.path("db.csv"), support::databaseText(entries));
                support::JoinRequest request{dir.path("db.csv"), support::inputTypeName(alphabet),
                                             dir.path("out.txt"), 0, threads};
                request.huge = huge;
                auto const outcome = support::runJoin(request);
                ASSERT_EQ(outcome.status, 0) << outcome.err;
                EXPECT_EQ(outcome.err, "");
                // With zero errors the join prints none of the lines about filtering, verifying or
                // seeds that a join with errors prints.
                EXPECT_EQ(outcome.out.find("Length filter"), std::string::npos);
                EXPECT_EQ(outcome.out.find("Verifications"), std::string::npos);
                EXPECT_EQ(outcome.out.find("Seed"), std::string::npos);
                auto const expected = support::bruteForceJoin(entries, alphabet, 0);
                EXPECT_EQ(recordsOf(dir.path("out.txt")), expected);
                // The count includes the self pairs, and the newline after it keeps an expected 16
                // from matching a printed 162.
                EXPECT_NE(outcome.out.find("Results:\t\t\t\t" + std::to_string(expected.size()) + "\n"),
                          std::string::npos);
            }
}

// Standard output of an exact run, line for line: no seed, filter or verification lines.
TEST(ExactJoin, PrintsTheStatistics) {
    TempDir dir;
    writeFile(dir.path("db.csv"), "a,ACGTACGTACGT\nb,AC\nc,ACGTACGTACGT\n");
    auto const outcome = support::runJoin({dir.path("db.csv"), "dna", dir.path("out.txt"), 0, 1});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // Accepts plain and exponent notation, as a very short time may print as 1.2e-05.
    std::string const time = "[0-9.]+(e-?[0-9]+)? sec\n";
    // The lengths 12, 2 and 12 add up to 26, and 26 / 3 is printed as the whole number 8. The 5
    // results are three self pairs plus a:c and c:a.
    std::regex const expected("Loading database:\t\t\t" + time +
                              "Database entries:\t\t\t3\n"
                              "Min length:\t\t\t\t2\n"
                              "Avg length:\t\t\t\t8\n"
                              "Max length:\t\t\t\t12\n"
                              "Indexing time:\t\t\t\t" +
                              time + "Preparation time:\t\t\t" + time + "Join time:\t\t\t\t" + time +
                              "Results:\t\t\t\t5\n");
    // regex_match has to cover the whole output, so an additional line fails the test as surely as
    // a missing one.
    EXPECT_TRUE(std::regex_match(outcome.out, expected)) << outcome.out;
}

TEST(ExactJoin, RunsOfIdenticalEntries) {
    struct Case {
        char const *what;
        std::string database;
        std::string records; // besides the self pairs, in any order
    };
    // The pairs that must not appear matter as much as those that must. AC filled up with A to ten
    // symbols spells entry b of the zero-padded case, yet the two differ in length and may not be
    // joined.
    Case const cases[] = {
        {"three identical entries", "a,ACGTACGTACGT\nb,ACGTACGTACGT\nc,ACGTACGTACGT\n",
         "a:b\nb:a\na:c\nc:a\nb:c\nc:b\n"},
        {"identical entries shorter than q", "a,ACG\nx,ACGA\nb,ACG\n", "a:b\nb:a\n"},
        {"differ only in length", "a,ACGTACGTACGT\nb,ACGTACGTACGTA\nc,ACGTACGTAC\n", ""},
        {"share the first q symbols, differ later", "a,ACGTACGTACGTT\nb,ACGTACGTACGTA\n", ""},
        {"a short entry and its zero-padded q-gram", "a,AC\nb,ACAAAAAAAA\nc,ACA\n", ""},
        {"empty entries", "a,\nb,AAAA\nc,\n", "a:c\nc:a\n"},
        {"no entries", "", ""},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.path("db.csv"), c.database);
        auto const outcome = support::runJoin({dir.path("db.csv"), "dna", dir.path("out.txt"), 0, 2});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        std::multiset<std::string> expected;
        // Cuts the records after each newline and keeps it, since the records read back end in one
        // too.
        for (std::size_t start = 0, end; (end = c.records.find('\n', start)) != std::string::npos;
             start = end + 1)
            expected.insert(c.records.substr(start, end + 1 - start));
        // Takes the name before each comma and goes on after the next newline: in
        // "a,ACG\nx,ACGA\n" it finds a at 0 and x at 6. Every database line must end in a newline,
        // or npos + 1 would wrap to 0 and the loop would start over without end.
        for (std::size_t start = 0, end; (end = c.database.find(',', start)) != std::string::npos;
             start = c.database.find('\n', end) + 1) {
            std::string const name = c.database.substr(start, end - start);
            expected.insert(name + ":" + name + "\n");
        }
        EXPECT_EQ(recordsOf(dir.path("out.txt")), expected);
    }
}

// Both index widths hold offsets in 8 bits: an entry of 255 symbols is joined, one of 256 refused.
TEST(ExactJoin, EntryLengthLimit) {
    TempDir dir;
    for (std::size_t entryLength : {255u, 256u})
        for (bool huge : {false, true}) {
            SCOPED_TRACE(testing::Message() << entryLength << (huge ? " huge" : ""));
            std::string const sequence(entryLength, 'C');
            writeFile(dir.path("db.csv"), "a," + sequence + "\nb," + sequence + "\n");
            support::JoinRequest request{dir.path("db.csv"), "geo", dir.path("out.txt"), 0, 2};
            request.huge = huge;
            auto const outcome = support::runJoin(request);
            if (entryLength == 256) {
                EXPECT_EQ(outcome.status, 1);
                EXPECT_EQ(outcome.err, "Database strings are too long\n" + dir.path("db.csv") +
                                           ":1: an entry of 256 symbols; the index holds at most 255\n");
                EXPECT_EQ(outcome.out, "Loading database:\t\t\t\n");
            } else {
                EXPECT_EQ(outcome.status, 0);
                EXPECT_NE(outcome.out.find("Results:\t\t\t\t4\n"), std::string::npos);
            }
        }
}

} // namespace
