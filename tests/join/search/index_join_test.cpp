#include "index/db_index.h"
#include "search/deletion_join.h"
#include "search/seed_plan.h"
#include "support/brute_force_join.h"
#include "support/join_run.h"
#include "support/random_database.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using support::Alphabet;

// The labels of the statistics lines, in the order printed.
std::vector<std::string> labels(std::string const &out) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        found.push_back(line.substr(0, line.find('\t')));
    return found;
}

std::vector<std::string> indexJoinLabels(bool parallel) {
    std::vector<std::string> expected = {
        "Loading database:", "Database entries:", "Min length:",  "Avg length:",  "Max length:",
        "Indexing time:",    "Seed length:",      "Seed counts:", "Seed errors:", "Preparation time:"};
    if (parallel)
        expected.insert(expected.end(), {"Ext jobs count:", "Apx jobs count:"});
    expected.insert(expected.end(), {"Join time:", "Length filter:", "Verifications:", "Results:"});
    return expected;
}

// The records that one side has more often than the other, for a readable failure.
std::string difference(std::multiset<std::string> const &found, std::multiset<std::string> const &expected) {
    std::string text;
    for (auto const *side : {&found, &expected})
        for (auto at = side->begin(); at != side->end(); at = side->upper_bound(*at)) {
            auto const &other = side == &found ? expected : found;
            if (side->count(*at) > other.count(*at))
                text += (side == &found ? "unexpected " : "missing ") + *at;
        }
    return text;
}

struct IndexJoinCase {
    Alphabet alphabet;
    bool huge;
};

class IndexJoin : public testing::TestWithParam<std::tuple<IndexJoinCase, unsigned>> {
protected:
    TempDir dir;
    std::string const database = dir.path("db.csv");
    std::string const output = dir.path("out.txt");
    Alphabet const alphabet = std::get<0>(GetParam()).alphabet;
    bool const huge = std::get<0>(GetParam()).huge;
    unsigned const k = std::get<1>(GetParam());

    // Runs the serial and parallel joins and checks them against the oracle: every accepted pair in both
    // orders exactly once, then the self pairs in database order, and the statistics in their order.
    void expectOracle(std::vector<support::DbEntry> const &entries) {
        writeFile(database, support::databaseText(entries));
        auto const expected = support::bruteForceJoin(entries, alphabet, k);
        // Serial, and one of the parallel thread counts, each met at two values of K.
        unsigned const parallel[] = {2, 8, 64};
        for (unsigned threads : {1u, parallel[k % 3]}) {
            SCOPED_TRACE(testing::Message() << "threads " << threads);
            support::JoinRequest request{database, support::inputTypeName(alphabet), output, k, threads};
            request.huge = huge;
            auto const outcome = support::runJoin(request);
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(outcome.err, "");
            auto const records = support::resultRecords(output);
            EXPECT_EQ(difference(std::multiset<std::string>(records.begin(), records.end()), expected), "");
            ASSERT_GE(records.size(), entries.size());
            for (std::size_t b = 0; b < entries.size(); ++b)
                EXPECT_EQ(records[records.size() - entries.size() + b],
                          support::resultRecord(entries[b].name, entries[b].name));
            EXPECT_EQ(labels(outcome.out), indexJoinLabels(threads > 1));
            // The candidate filter's length test is the verifier's, so the verifier never rejects by length.
            EXPECT_EQ(support::statistic(outcome.out, "Length filter:\t\t\t\t"), 0u);
            EXPECT_EQ(support::statistic(outcome.out, "Results:\t\t\t\t"), records.size());
        }
    }
};

// Clusters of near-copies, short and empty entries.
TEST_P(IndexJoin, EqualsBruteForceOnRandomDatabase) {
    std::mt19937_64 rng(2000 + 10 * k + (alphabet == Alphabet::Geo));
    expectOracle(support::RandomDatabase(rng, alphabet).make({60, 40, k + 1}));
}

// No entry has q symbols (10 for dna, 3 for bytes): each run's index is the full suffix array, which the
// bounded-memory construction builds; so for a database of empty entries. One entry of q symbols puts the
// runs back on the q-gram index.
TEST_P(IndexJoin, EqualsBruteForceWhenNoEntryHasQSymbols) {
    std::mt19937_64 rng(3000 + k);
    support::RandomDatabase random(rng, alphabet);
    std::size_t const q = alphabet == Alphabet::Dna ? 10 : 3;
    std::vector<support::DbEntry> shortEntries = random.make({50, q - 1, 2});
    support::cutEntries(shortEntries, q - 1);
    std::vector<support::DbEntry> withLong = shortEntries;
    withLong.push_back({"long", random.randomSequence(q)});
    struct Case {
        char const *label;
        std::vector<support::DbEntry> entries;
        std::uint64_t fullBuilds; // of the two runs, serial and parallel
    };
    Case const cases[] = {{"short", shortEntries, 2},
                          {"empty", {{"e0", ""}, {"e1", ""}, {"e2", ""}}, 2},
                          {"one long", withLong, 0}};
    for (Case const &c : cases) {
        SCOPED_TRACE(c.label);
        std::uint64_t const builds = fullIndexBuilds;
        expectOracle(c.entries);
        EXPECT_EQ(fullIndexBuilds - builds, c.fullBuilds);
    }
}

// Every entry long enough for K + 1 seeds, so that every seed is exact and the index leaves out the
// suffixes shorter than a seed: clusters of near-copies, edited anywhere, their ends too.
TEST_P(IndexJoin, EqualsBruteForceWhenEverySeedIsExact) {
    std::mt19937_64 rng(6000 + 10 * k + (alphabet == Alphabet::Geo));
    support::RandomDatabase random(rng, alphabet);
    std::vector<support::DbEntry> entries;
    for (int cluster = 0; cluster < 12; ++cluster) {
        std::string const base = random.randomSequence(40);
        for (int copy = 0; copy < 5; ++copy)
            entries.push_back({"e" + std::to_string(entries.size()),
                               random.mutate(base, static_cast<unsigned>(support::below(rng, k + 2)))});
    }
    // The entries too short for K + 1 seeds of the planned length leave, until every entry holds them.
    for (bool dropped = true; dropped;) {
        std::size_t total = 0;
        for (auto const &entry : entries)
            total += entry.sequence.size();
        std::size_t const seedLength =
            planSeedLength(static_cast<unsigned>(total / entries.size()), k, 0); // the run's own plan
        auto const shorter = [&](support::DbEntry const &entry) {
            return entry.sequence.size() < (k + 1) * seedLength;
        };
        dropped = std::any_of(entries.begin(), entries.end(), shorter);
        entries.erase(std::remove_if(entries.begin(), entries.end(), shorter), entries.end());
    }
    ASSERT_GE(entries.size(), 20u);
    expectOracle(entries);
}

// One seed level only: the exact seeds alone (every entry has more seeds than K), or, with the seed
// length raised to the entry length, whole-entry seeds with budget K alone; the other job list is empty.
TEST(IndexJoinJobs, OneLevelLeavesTheOtherJobListEmpty) {
    TempDir dir;
    std::mt19937_64 rng(4000);
    support::RandomDatabase random(rng, Alphabet::Dna);
    std::vector<support::DbEntry> entries;
    std::string const base = random.randomSequence(20);
    // Entries of 20 symbols: random ones, and copies of one base with one substitution each.
    for (int i = 0; i < 30; ++i) {
        std::string copy = base;
        copy[i % 20] = "ACGT"[i % 4];
        entries.push_back({"e" + std::to_string(i), i % 3 ? random.randomSequence(20) : copy});
    }
    writeFile(dir.path("db.csv"), support::databaseText(entries));
    auto const expected = support::bruteForceJoin(entries, Alphabet::Dna, 1);
    for (unsigned seedLength : {0u, 20u}) {
        SCOPED_TRACE(testing::Message() << "seed length " << seedLength);
        support::JoinRequest request{dir.path("db.csv"), "dna", dir.path("out.txt"), 1, 4};
        request.minSeedLength = seedLength;
        auto const outcome = support::runJoin(request);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        bool const exactSeeds = seedLength == 0;
        EXPECT_NE(outcome.out.find(exactSeeds ? "Seed errors:\t\t\t\t0, \n" : "Seed errors:\t\t\t\t1, \n"),
                  std::string::npos)
            << outcome.out;
        EXPECT_EQ(support::statistic(outcome.out, "Ext jobs count:\t\t\t\t") == 0, !exactSeeds);
        EXPECT_EQ(support::statistic(outcome.out, "Apx jobs count:\t\t\t\t") == 0, exactSeeds);
        auto const records = support::resultRecords(dir.path("out.txt"));
        EXPECT_EQ(difference(std::multiset<std::string>(records.begin(), records.end()), expected), "");
    }
}

// Many short near-copies over small alphabets (lengths 0 to 12, 2 to 30 symbols, K 1 to 4): most
// candidates share a seed and most of their symbols, so the bounds that refuse candidates before the
// kernel decide close calls. The byte symbols come in threes that agree modulo 64.
class ShortNearCopies : public IndexJoin {};

TEST_P(ShortNearCopies, EqualsBruteForce) {
    std::string pool;
    if (alphabet == Alphabet::Dna) {
        pool = "ACGTN";
    } else {
        for (char c : std::string("abcdefghij"))
            pool += {c, static_cast<char>(c - 64), static_cast<char>(c + 128)};
    }
    std::mt19937_64 rng(5000 + 10 * k + (alphabet == Alphabet::Geo) + 2 * huge);
    for (std::size_t symbols : {std::size_t(2), std::size_t(3), pool.size() / 2, pool.size()}) {
        SCOPED_TRACE(testing::Message() << "symbols " << symbols);
        std::shuffle(pool.begin(), pool.end(), rng);
        auto symbol = [&] { return pool[support::below(rng, symbols)]; };
        expectOracle(support::nearCopies(rng, symbol, 300, 12, k + 1));
    }
}

// With one or two errors the keys of short entries are joined a range of buckets at a time, as those of a
// database of more than 16 million keys are: here ranges of about 64 keys.
TEST_P(ShortNearCopies, EqualsBruteForceInSeveralDeletionPasses) {
    if (k > 2)
        GTEST_SKIP() << "entries are joined by their deletions with one or two errors only";
    struct PassKeys {
        std::uint64_t const saved = deletionPassKeys;
        PassKeys() { deletionPassKeys = 64; }
        ~PassKeys() { deletionPassKeys = saved; }
    } const passKeys;
    std::mt19937_64 rng(7000 + 10 * k + (alphabet == Alphabet::Geo) + 2 * huge);
    std::string const pool = alphabet == Alphabet::Dna ? "ACG" : "abc";
    expectOracle(support::nearCopies(
        rng, [&] { return pool[support::below(rng, pool.size())]; }, 300, 12, k + 1));
}

// Every alphabet and index width, K from 1 up to (not including) kEnd.
auto configsAndK(unsigned kEnd) {
    return testing::Combine(
        testing::Values(IndexJoinCase{Alphabet::Dna, false}, IndexJoinCase{Alphabet::Dna, true},
                        IndexJoinCase{Alphabet::Geo, false}, IndexJoinCase{Alphabet::Geo, true}),
        testing::Range(1u, kEnd));
}

std::string caseName(testing::TestParamInfo<std::tuple<IndexJoinCase, unsigned>> const &param) {
    IndexJoinCase const config = std::get<0>(param.param);
    return std::string(support::inputTypeName(config.alphabet)) + (config.huge ? "Huge" : "Default") + "K" +
           std::to_string(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(, IndexJoin, configsAndK(7), caseName);
INSTANTIATE_TEST_SUITE_P(, ShortNearCopies, configsAndK(5), caseName);

} // namespace
