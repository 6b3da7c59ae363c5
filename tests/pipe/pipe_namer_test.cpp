// The Namer over sorter pools of modulus-3 tuples: worked cases, and on random tuples, against all pairs,
// equal names exactly where the comparator answers 0.

#include <kavel/pipe/pipe_namer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <kavel/basic/packed_record.h>
#include <kavel/skew/skew_compare.h>

#include "pipe/pipe_reader.h"
#include "pipe/sorter_records.h"

namespace {

using kavel::Pack;
using kavel::Pair;
using Tuple3 = Pair<unsigned, kavel::packed_record_::Words<3>, Pack>;
using Compare = kavel::_skew3NComp<Tuple3, int>;
using TupleSorter = kavel::Pool<Tuple3, kavel::SorterSpec<kavel::SorterConfigSize<Compare, unsigned>>>;
using Namer = kavel::Pipe<TupleSorter, kavel::Namer<Compare>>;
using Named = Pair<uint32_t, uint32_t, Pack>;
using pipe_reader::readPass;
using sorter_records::tinyParameters;

Tuple3 tuple(unsigned length, unsigned a, unsigned b, unsigned c) {
    Tuple3 t;
    t.first = length;
    t.second.values[0] = a;
    t.second.values[1] = b;
    t.second.values[2] = c;
    return t;
}

std::vector<Named> nameAll(std::vector<Tuple3> const &tuples, kavel::PoolParameters const &parameters) {
    TupleSorter pool(parameters);
    sorter_records::writeAll(pool, tuples);
    Namer namer(pool);
    EXPECT_EQ(length(namer), tuples.size());
    std::vector<Named> const named = readPass(namer);
    std::vector<Named> const again = readPass(namer);
    EXPECT_TRUE(
        std::equal(named.begin(), named.end(), again.begin(), again.end(),
                   [](Named const &a, Named const &b) { return a.first == b.first && a.second == b.second; }))
        << "a second pass names anew";
    return named;
}

// (name, length) in the order named: lengths of equal tuples may come in any order, so the expected
// pairs are compared as a set, the names as a sequence.
std::vector<std::pair<unsigned, unsigned>> nameLengthSet(std::vector<Named> const &named) {
    std::vector<std::pair<unsigned, unsigned>> pairs;
    for (Named const &n : named)
        pairs.emplace_back(n.second, n.first);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

struct WorkedCase {
    char const *label;
    std::vector<Tuple3> tuples;
    std::vector<std::pair<unsigned, unsigned>> named; // (name, length), ascending
};

TEST(Namer, WorkedCases) {
    WorkedCase const cases[] = {
        {"empty", {}, {}},
        {"pairwise different",
         {tuple(5, 2, 0, 0), tuple(4, 1, 9, 9), tuple(3, 1, 2, 3)},
         {{0, 3}, {1, 4}, {2, 5}}},
        {"all equal", {tuple(9, 1, 1, 1), tuple(3, 1, 1, 1), tuple(6, 1, 1, 1)}, {{0, 3}, {0, 6}, {0, 9}}},
        // Shorter than 3: a name of its own even where the symbols agree.
        {"short suffixes",
         {tuple(2, 4, 0, 0), tuple(1, 4, 0, 0), tuple(7, 4, 0, 0), tuple(8, 4, 0, 0)},
         {{0, 1}, {1, 2}, {2, 7}, {2, 8}}},
        // Each tuple meets the one that started its name: a, a, b, b, c.
        {"runs",
         {tuple(3, 0, 0, 1), tuple(4, 0, 0, 1), tuple(5, 0, 1, 0), tuple(6, 0, 1, 0), tuple(7, 1, 0, 0)},
         {{0, 3}, {0, 4}, {1, 5}, {1, 6}, {2, 7}}},
    };
    for (WorkedCase const &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Named> const named = nameAll(c.tuples, tinyParameters(100, 16, 16));
        EXPECT_EQ(nameLengthSet(named), c.named);
        for (std::size_t i = 0; i < named.size(); ++i)
            EXPECT_EQ(named[i].second, c.named[i].first) << "names in sorted order, at " << i;
    }
}

// Random tuples over few symbols, so that names repeat, with unique lengths that lead back to the
// tuples: every pair of named tuples has equal names exactly when the comparator answers 0; names are
// dense from 0 and never fall; every tuple is named once.
TEST(Namer, EqualNamesExactlyForTuplesTheComparatorCallsEqual) {
    unsigned const seed = 20261217;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Compare const compare;
    for (int round = 0; round < 12; ++round) {
        unsigned const n = rng() % 300;
        bool const fileMode = round % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round) + ", size " + std::to_string(n));
        std::map<unsigned, Tuple3> byLength;
        std::vector<Tuple3> tuples;
        for (unsigned length = 1; length <= n; ++length) {
            Tuple3 const t = tuple(length, rng() % 2, rng() % 2, rng() % 3);
            byLength[length] = t;
            tuples.push_back(t);
        }
        std::shuffle(tuples.begin(), tuples.end(), rng);
        std::vector<Named> const named =
            nameAll(tuples, fileMode ? tinyParameters(20, 16, 40) : tinyParameters(1000, 16, 40));
        ASSERT_EQ(named.size(), n);
        std::vector<unsigned> lengths;
        for (std::size_t i = 0; i < n; ++i) {
            lengths.push_back(named[i].first);
            unsigned const previous = i == 0 ? 0 : named[i - 1].second;
            ASSERT_TRUE(named[i].second == previous || named[i].second == previous + 1) << "at " << i;
            for (std::size_t j = 0; j < i; ++j) {
                bool const equal = compare(byLength[named[j].first], byLength[named[i].first]) == 0;
                ASSERT_EQ(named[j].second == named[i].second, equal) << "at " << j << " and " << i;
            }
        }
        std::sort(lengths.begin(), lengths.end());
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(lengths[i], i + 1);
    }
}

} // namespace
