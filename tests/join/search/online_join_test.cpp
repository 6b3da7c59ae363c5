/*
 * Checks the online join, which compares entries pair by pair, against a brute-force join for both
 * alphabets, K from 0 to 4, and one and four threads. The database is written once per alphabet,
 * and the expected records and counters are worked out once per K, since the thread count must
 * change neither. All runs share one output path, so the records are read before the next run
 * starts.
 */
#include "support/brute_force_join.h"
#include "support/join_run.h"
#include "support/random_database.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using support::Alphabet;

// Every pair within K in both orders exactly once, then every entry with itself in database order;
// the counters split all N (N - 1) / 2 pairs into length-filtered and verified ones.
TEST(OnlineJoin, EqualsBruteForceJoin) {
    TempDir dir;
    std::string const database = dir.path("db.csv");
    std::string const output = dir.path("out.txt");
    for (Alphabet alphabet : {Alphabet::Dna, Alphabet::Geo}) {
        std::mt19937_64 rng(alphabet == Alphabet::Dna ? 1001 : 1002);
        auto const entries = support::RandomDatabase(rng, alphabet).make({70, 30, 4});
        writeFile(database, support::databaseText(entries));
        std::uint64_t const pairs = entries.size() * (entries.size() - 1) / 2;
        for (unsigned k = 0; k <= 4; ++k) {
            std::uint64_t lengthFiltered = 0;
            for (std::size_t i = 0; i < entries.size(); ++i)
                for (std::size_t j = i + 1; j < entries.size(); ++j) {
                    // Lengths are taken from the symbols as the alphabet stores them, not from the
                    // raw text.
                    std::size_t const n = support::storedSymbols(alphabet, entries[i].sequence).size();
                    std::size_t const m = support::storedSymbols(alphabet, entries[j].sequence).size();
                    // Subtracts the smaller length from the larger because the unsigned difference
                    // would wrap otherwise. Lengths 7 and 4 differ by 3, so the pair counts as
                    // filtered for K 2 but not for K 3.
                    lengthFiltered += (n > m ? n - m : m - n) > k;
                }
            auto const expected = support::bruteForceJoin(entries, alphabet, k);
            for (unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(testing::Message()
                             << support::inputTypeName(alphabet) << " k " << k << " threads " << threads);
                auto const outcome = support::runJoin(
                    {database, support::inputTypeName(alphabet), output, k, threads, /*online=*/true});
                ASSERT_EQ(outcome.status, 0) << outcome.err;
                auto const records = support::resultRecords(output);
                EXPECT_EQ(std::multiset<std::string>(records.begin(), records.end()), expected);
                // Without this the unsigned subtraction below could wrap and index far outside the
                // records.
                ASSERT_GE(records.size(), entries.size());
                for (std::size_t b = 0; b < entries.size(); ++b)
                    EXPECT_EQ(records[records.size() - entries.size() + b],
                              support::resultRecord(entries[b].name, entries[b].name));
                EXPECT_EQ(support::statistic(outcome.out, "Length filter:\t\t\t\t"), lengthFiltered);
                // Counts unordered pairs, so verifying a pair in both orders would show here even
                // if the records were right.
                EXPECT_EQ(support::statistic(outcome.out, "Verifications:\t\t\t\t"), pairs - lengthFiltered);
                // Unlike the two counters above, this one counts both orders of a pair and the
                // self pairs.
                EXPECT_EQ(support::statistic(outcome.out, "Results:\t\t\t\t"), records.size());
            }
        }
    }
}

} // namespace
