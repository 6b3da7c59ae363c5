#include "search/candidate_filter.h"

#include "support/edit_distance.h"
#include "support/random_database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The seed-diagonal filter never refuses every way a pair within K is found: for random entries m and
// near-copies l within K errors, some used seed j of m's plan occurs in l within its budget, starting at
// an offset a whose diagonal the filter admits. Occurrences are every substring of l within the budget,
// so the finders' choice of the shortest match on each branch is covered too (it keeps the start).
TEST(CandidateFilter, SeedDiagonalFilterKeepsSomeSeedOfEveryPairWithinK) {
    std::mt19937_64 rng(29);
    auto symbol = [&rng] { return static_cast<char>('a' + support::below(rng, 3)); };
    int pairs = 0;
    for (int round = 0; round < 4000; ++round) {
        unsigned const k = 1 + static_cast<unsigned>(support::below(rng, 4));
        std::uint64_t const seedLength = 1 + support::below(rng, 5);
        std::string m;
        for (std::size_t n = support::below(rng, 15); n > 0; --n)
            m += symbol();
        std::string const l = support::mutate(rng, m, support::below(rng, k + 1), symbol);
        if (support::editDistance(m, l) > k)
            continue;
        ++pairs;
        EntrySeeds_ const plan = _entrySeeds(m.size(), seedLength, k);
        bool admitted = false;
        for (std::uint64_t j = 0; j < plan.upper + plan.lower() && !admitted; ++j) {
            std::uint64_t const b = j * seedLength;
            std::string const seed = m.size() < seedLength ? m : m.substr(b, seedLength);
            for (std::size_t a = 0; a <= l.size() && !admitted; ++a)
                for (std::size_t end = a; end <= l.size() && !admitted; ++end)
                    admitted = support::editDistance(seed, l.substr(a, end - a)) <= plan.budgetOf(j) &&
                               _mayAlignThroughSeed(
                                   static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b),
                                   static_cast<std::int32_t>(l.size()) - static_cast<std::int32_t>(m.size()),
                                   static_cast<std::int32_t>(plan.capacityBefore(j)),
                                   static_cast<std::int32_t>(plan.budgetOf(j)), static_cast<std::int32_t>(k));
        }
        EXPECT_TRUE(admitted) << "m \"" << m << "\" l \"" << l << "\" k " << k << " seed length "
                              << seedLength;
    }
    EXPECT_GT(pairs, 3000);
}

} // namespace
