#include "join/db_fixture.h"
#include "search/seed_index.h"
#include "search/seed_plan.h"
#include "support/brute_force_join.h"
#include "support/edit_distance.h"
#include "support/random_database.h"

#include <gtest/gtest.h>

#include <kavel/index/index_sa.h>
#include <kavel/index/index_symbol_keys.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using TIndex = kavel::Index<DnaText, kavel::IndexSa<kavel::Tag<kavel::SmallDb_>>>;
using TQueryIndex = DbIndex<TIndex, kavel::Tag<Query_>>;

struct Seed {
    std::uint32_t entry;
    std::uint64_t offset;
    std::uint64_t length;
    unsigned budget;
    friend bool operator<(Seed const &a, Seed const &b) {
        return std::tie(a.entry, a.offset) < std::tie(b.entry, b.offset);
    }
};

// Every seed of every kept level, from the built seed indices.
template <typename TText>
std::vector<Seed> seedsOf(TQueryIndex const &queryIndex, Db<TText, void> const &db) {
    std::vector<Seed> seeds;
    for (std::size_t j = 0; j < length(queryIndex.indices); ++j)
        for (auto const &p : queryIndex.indices[j].sa) {
            auto const entry = static_cast<std::uint32_t>(kavel::getFirst(p));
            std::uint64_t const offset = kavel::getSecond(p);
            std::uint64_t const room = entryLength(db, entry) - offset;
            seeds.push_back({entry, offset, std::min<std::uint64_t>(room, queryIndex.seedLength),
                             static_cast<unsigned>(queryIndex.seedErrors[j])});
        }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

std::string buildAndPrint(TQueryIndex &queryIndex, Db<DnaText, void> &db, unsigned minSeedLength) {
    testing::internal::CaptureStdout();
    buildQuery(queryIndex, db, minSeedLength);
    return testing::internal::GetCapturedStdout();
}

// K = 2, average length 100: entries of 100, 70 and 20 symbols.
TEST(SeedPlan, WorkedExample) {
    auto db = makeDb<DnaText>({std::string(100, 'A'), std::string(70, 'C'), std::string(20, 'G')}, 2);
    db.avgLength = 100;
    TQueryIndex queryIndex;
    EXPECT_EQ(buildAndPrint(queryIndex, db, 0), "Seed length:\t\t\t\t33\n"
                                                "Seed counts:\t\t\t\t4, 1, 1, \n"
                                                "Seed errors:\t\t\t\t0, 1, 2, \n");
    std::vector<std::tuple<std::uint32_t, std::uint64_t, unsigned>> seeds;
    for (Seed const &s : seedsOf(queryIndex, db))
        seeds.emplace_back(s.entry, s.offset, s.budget);
    using S = std::tuple<std::uint32_t, std::uint64_t, unsigned>;
    EXPECT_EQ(seeds, (std::vector<S>{{0, 0, 0}, {0, 33, 0}, {0, 66, 0}, {1, 0, 1}, {1, 33, 0}, {2, 0, 2}}));
}

TEST(SeedPlan, SeedsOfOneEntry) {
    struct Case {
        std::uint64_t length, seedLength;
        unsigned errors;
        std::uint64_t seeds;
        unsigned budget;
        std::uint64_t upper, lower;
    };
    Case const cases[] = {
        {5, 10, 3, 1, 3, 1, 0},  // shorter than s: the whole entry, budget K
        {10, 10, 3, 1, 3, 1, 0}, // exactly s: one seed of s symbols, budget K
        {40, 10, 3, 4, 0, 4, 0}, // K = 3, 4 s: four seeds of budget 0
        {50, 10, 3, 5, 0, 4, 0}, // K = 3, 5 s: only the first four are used
        {39, 13, 4, 3, 1, 2, 1}, // K = 4, 3 s: budgets 1, 1, 0
        {65, 13, 4, 5, 0, 5, 0}, // K = 4, 5 s
        {26, 13, 4, 2, 2, 1, 1}, // K = 4, 2 s: budgets 2, 1
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.seedLength << ", K " << c.errors);
        EntrySeeds_ const plan = _entrySeeds(c.length, c.seedLength, c.errors);
        EXPECT_EQ(plan.seeds, c.seeds);
        EXPECT_EQ(plan.budget, c.budget);
        EXPECT_EQ(plan.upper, c.upper);
        EXPECT_EQ(plan.lower(), c.lower);
    }
}

TEST(SeedPlan, SeedLength) {
    struct Case {
        std::vector<std::string> sequences;
        unsigned errors, minSeedLength, seedLength;
    };
    Case const cases[] = {
        {{std::string(40, 'A'), std::string(20, 'A')}, 2, 0, 10},  // average 30 in K + 1 = 3 parts
        {{std::string(40, 'A'), std::string(20, 'A')}, 2, 12, 12}, // --seed-length raises it
        {{std::string(40, 'A'), std::string(20, 'A')}, 2, 7, 10},  // and never lowers it
        {{"AC", "A"}, 3, 0, 1},                                    // the rule gives 0
        {{}, 1, 0, 1},                                             // no entries at all
    };
    for (Case const &c : cases) {
        auto const db = makeDb<DnaText>(c.sequences, c.errors);
        kavel::String<unsigned> counts;
        EXPECT_EQ(countSeeds(counts, db, c.minSeedLength), c.seedLength);
    }
}

// A level between 0 and the largest that gets no seed is counted as 0 but has no index.
TEST(SeedPlan, EmptyLevelsArePrintedButNotIndexed) {
    // K = 4, s = 13: 91 symbols give seven seeds, the first five used with budget 0; 13 give one of budget 4.
    auto db = makeDb<DnaText>({std::string(13, 'A'), std::string(91, 'C')}, 4);
    db.avgLength = 65;
    TQueryIndex queryIndex;
    EXPECT_EQ(buildAndPrint(queryIndex, db, 0), "Seed length:\t\t\t\t13\n"
                                                "Seed counts:\t\t\t\t5, 0, 0, 0, 1, \n"
                                                "Seed errors:\t\t\t\t0, 4, \n");
    ASSERT_EQ(length(queryIndex.indices), 2u);
    EXPECT_EQ(length(queryIndex.indices[0].sa), 5u);
    EXPECT_EQ(length(queryIndex.indices[1].sa), 1u);
}

TEST(SeedPlan, EmptyDatabase) {
    auto db = makeDb<DnaText>({}, 2);
    TQueryIndex queryIndex;
    EXPECT_EQ(buildAndPrint(queryIndex, db, 0), "Seed length:\t\t\t\t1\n"
                                                "Seed counts:\t\t\t\t0, \n"
                                                "Seed errors:\t\t\t\t\n");
    EXPECT_EQ(length(queryIndex.indices), 0u);
}

// Smallest edit distance of the pattern to any substring of the text.
unsigned bestSubstringDistance(std::string const &pattern, std::string const &text) {
    std::vector<unsigned> column(pattern.size() + 1);
    for (std::size_t i = 0; i <= pattern.size(); ++i)
        column[i] = static_cast<unsigned>(i);
    unsigned best = column.back();
    for (char c : text) {
        unsigned diagonal = column[0];
        column[0] = 0; // a match may start anywhere in the text
        for (std::size_t i = 1; i <= pattern.size(); ++i) {
            unsigned const up = column[i];
            column[i] = std::min({up + 1, column[i - 1] + 1, diagonal + (pattern[i - 1] == c ? 0u : 1u)});
            diagonal = up;
        }
        best = std::min(best, column.back());
    }
    return best;
}

// On random databases: the seeds of an entry lie inside it without overlapping, their budgets plus one
// sum to K + 1, every level holds the seeds the counts promise, sorted by their first s symbols, and
// whenever two entries are within K errors, a seed of the one occurs in the other within its budget.
TEST(SeedPlan, PigeonholeOnRandomDatabases) {
    std::mt19937_64 rng(20240607);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        support::RandomDatabase random(rng, support::Alphabet::Dna);
        support::RandomDatabaseShape shape;
        shape.entries = 30;
        shape.maxLength = 40;
        unsigned const errors = 1 + static_cast<unsigned>(rng() % 5);
        shape.maxEdits = errors;
        std::vector<std::string> sequences;
        for (support::DbEntry const &e : random.make(shape))
            sequences.push_back(e.sequence);
        auto db = makeDb<DnaText>(sequences, errors);
        unsigned const minSeedLength = static_cast<unsigned>(rng() % 8);

        TQueryIndex queryIndex;
        kavel::String<unsigned> counts;
        countSeeds(counts, db, minSeedLength);
        buildAndPrint(queryIndex, db, minSeedLength);
        std::uint64_t const s = queryIndex.seedLength;

        for (std::size_t j = 0; j < length(queryIndex.indices); ++j) {
            auto const &sa = queryIndex.indices[j].sa;
            EXPECT_EQ(length(sa), counts[queryIndex.seedErrors[j]]);
            // By the first s symbols; seeds that agree in s symbols by entry number, then offset.
            auto const orderAt = [&](std::size_t slot) {
                auto const entry = static_cast<std::uint32_t>(kavel::getFirst(sa[slot]));
                std::string const prefix = support::storedSymbols(support::Alphabet::Dna, sequences[entry])
                                               .substr(kavel::getSecond(sa[slot]), s);
                bool const full = prefix.size() == s;
                return std::make_tuple(prefix, full ? entry : 0u, full ? kavel::getSecond(sa[slot]) : 0u);
            };
            for (std::size_t k = 1; k < length(sa); ++k)
                EXPECT_LE(orderAt(k - 1), orderAt(k)) << "slot " << k;
            // The keys the sort handed over are those read afresh from the text.
            TIndex &index = queryIndex.indices[j];
            std::vector<std::uint64_t> const built(begin(index.keys), end(index.keys));
            kavel::createSymbolKeys(index, index.keyFrom, index.keySymbols);
            EXPECT_EQ(built, std::vector<std::uint64_t>(begin(index.keys), end(index.keys)));
        }

        std::vector<Seed> const seeds = seedsOf(queryIndex, db);
        for (std::uint32_t i = 0; i < sequences.size(); ++i) {
            std::uint64_t end = 0;
            unsigned sum = 0;
            std::string const y = support::storedSymbols(support::Alphabet::Dna, sequences[i]);
            std::vector<Seed> own;
            for (Seed const &seed : seeds)
                if (seed.entry == i) {
                    EXPECT_GE(seed.offset, end);
                    EXPECT_TRUE(seed.length == s || (seed.offset == 0 && y.size() < s));
                    end = seed.offset + seed.length;
                    sum += seed.budget + 1;
                    own.push_back(seed);
                }
            EXPECT_LE(end, y.size());
            EXPECT_EQ(sum, errors + 1) << "entry " << i;

            for (std::uint32_t x = 0; x < sequences.size(); ++x) {
                std::string const other = support::storedSymbols(support::Alphabet::Dna, sequences[x]);
                if (x == i || support::editDistance(y, other) > errors)
                    continue;
                bool found = false;
                for (Seed const &seed : own)
                    found = found ||
                            bestSubstringDistance(y.substr(seed.offset, seed.length), other) <= seed.budget;
                EXPECT_TRUE(found) << "entry " << i << " within " << errors << " of entry " << x;
            }
        }
    }
}

} // namespace
