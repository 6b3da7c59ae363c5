#include "join/db_fixture.h"
#include "search/deletion_join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Every string that up to `errors` deletions make of s, s itself included.
std::set<std::string> deletionsOf(std::string const &s, unsigned errors) {
    std::set<std::string> strings = {s};
    for (unsigned round = 0; round < errors; ++round)
        for (std::string const &t : std::set<std::string>(strings))
            for (std::size_t at = 0; at < t.size(); ++at)
                strings.insert(t.substr(0, at) + t.substr(at + 1));
    return strings;
}

// An entry's keys are the hashes its deletions would have as entries of their own, each once, itself
// first and marked whole: on strings with runs of equal symbols, where different deletions make one
// string, and on both alphabets.
TEST(DeletionKeys, AreTheWholeKeysOfTheDeletionsEachOnce) {
    std::mt19937_64 rng(20270103);
    for (unsigned errors : {1u, 2u}) {
        for (std::string const symbols : {"AC", "ACGTN"}) {
            std::vector<std::string> entries = {"", "A", "AA", "AAAA", "ACAC", "CAAAC"};
            for (int i = 0; i < 40; ++i) {
                std::string s(rng() % 13, 'A');
                for (char &c : s)
                    c = symbols[rng() % symbols.size()];
                entries.push_back(s);
            }
            std::vector<std::string> all;
            for (std::string const &s : entries)
                for (std::string const &t : deletionsOf(s, errors))
                    all.push_back(t);
            // The deletions as entries after the entries themselves, each hashed as a whole.
            std::vector<std::string> sequences = entries;
            sequences.insert(sequences.end(), all.begin(), all.end());
            for (bool dna : {true, false}) {
                SCOPED_TRACE(testing::Message() << "errors " << errors << ", symbols " << symbols
                                                << (dna ? ", dna" : ", bytes"));
                auto check = [&](auto const &db) {
                    DeletionKeys_<std::decay_t<decltype(db.text)>> keys(db, _deletionPlan(7, errors));
                    auto wholeKey = [&](std::uint32_t i) {
                        std::uint64_t key = 0;
                        keys.visit(i, [&](std::uint64_t hash, bool whole) {
                            if (whole)
                                key = hash;
                        });
                        return key;
                    };
                    std::uint32_t next = static_cast<std::uint32_t>(entries.size());
                    for (std::uint32_t i = 0; i < entries.size(); ++i) {
                        std::vector<std::uint64_t> visited;
                        std::vector<bool> wholes;
                        keys.visit(i, [&](std::uint64_t hash, bool whole) {
                            visited.push_back(hash);
                            wholes.push_back(whole);
                        });
                        std::set<std::uint64_t> expected;
                        for (std::size_t d = deletionsOf(entries[i], errors).size(); d > 0; --d)
                            expected.insert(wholeKey(next++));
                        EXPECT_EQ(std::set<std::uint64_t>(visited.begin(), visited.end()), expected)
                            << entries[i];
                        EXPECT_EQ(visited.size(), expected.size()) << entries[i];
                        ASSERT_FALSE(visited.empty());
                        EXPECT_EQ(visited[0], wholeKey(i));
                        EXPECT_EQ(std::count(wholes.begin(), wholes.end(), true), 1);
                        EXPECT_TRUE(wholes[0]);
                    }
                };
                if (dna)
                    check(makeDb<DnaText>(sequences, errors));
                else
                    check(makeDb<GeoText>(sequences, errors));
            }
        }
    }
}

// The plan: queries are the entries with fewer than K + 1 seeds, partners up to K symbols longer; the
// join takes one or two errors while the longest partner files few keys and the queries file at least a
// quarter of all keys.
TEST(DeletionKeys, PlanAndItsLimits) {
    DeletionPlan_ const one = _deletionPlan(5, 1);
    EXPECT_EQ(one.queryBelow, 10u);
    EXPECT_EQ(one.longest, 10u);
    DeletionPlan_ const two = _deletionPlan(3, 2);
    EXPECT_EQ(two.queryBelow, 9u);
    EXPECT_EQ(two.longest, 10u);
    EXPECT_EQ(_deletionKeyCount(10, 2), 56u);
    EXPECT_EQ(_deletionKeyCount(10, 1), 11u);
    std::vector<std::string> const twoShort = {"ab", "cd", "abcdefghij"};
    std::vector<std::string> manyLong(10, "abcdefghij");
    manyLong.push_back("ab");
    struct Case {
        unsigned errors;
        std::uint64_t seedLength;
        std::vector<std::string> entries;
        bool byDeletions;
    };
    Case const cases[] = {{0, 5, {"abc"}, false},   {1, 5, {"abc"}, true},  {1, 127, {"abc"}, true},
                          {1, 128, {"abc"}, false}, {2, 3, {"abc"}, true},  {2, 7, {"abc"}, true},
                          {2, 8, {"abc"}, false},   {3, 2, {"abc"}, false}, {1, 5, twoShort, true},
                          {1, 5, manyLong, false},  {1, 1, {"abc"}, false}};
    for (Case const &c : cases) {
        auto db = makeDb<GeoText>(c.entries, c.errors);
        EXPECT_EQ(_joinsByDeletions(db, c.seedLength), c.byDeletions)
            << c.errors << " errors, seed length " << c.seedLength << ", " << c.entries.size() << " entries";
    }
}

} // namespace
