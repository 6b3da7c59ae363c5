// Score columns of the edit-distance finder on worked examples: the columns on the path to a reported
// text node, stage by stage.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/find/find_edit.h>

#include "find/finder_fixture.h"
#include "support/index_configs.h"

namespace {

using namespace kavel_test;
using Columns = std::vector<std::vector<unsigned>>;

template <typename TConfig>
class ScoreColumnTest : public ::testing::Test {};
TYPED_TEST_SUITE(ScoreColumnTest, IndexConfigs);

constexpr unsigned A = 0, C = 1, G = 2, T = 3;

struct ColumnCase {
    char const *name;
    unsigned k;
    naive::Symbols seed;
    naive::Symbols text;
    std::uint64_t reportedDepth; // the text node reported on the text's branch
    Columns columns;             // the columns from seed depth 1 at the text root on
};

// The reports whose text node contains position 0 of the text entry (entry 0).
template <typename TSetup, typename TRecorder>
std::vector<FinderReport> reportsAtTextStart(TSetup const &setup, TRecorder const &recorder) {
    auto const slot = std::find(setup.textPositions.begin(), setup.textPositions.end(), naive::Pos{0, 0}) -
                      setup.textPositions.begin();
    std::vector<FinderReport> out;
    for (FinderReport const &r : recorder.reports)
        if (r.textBegin <= std::uint64_t(slot) && std::uint64_t(slot) < r.textEnd)
            out.push_back(r);
    return out;
}

TYPED_TEST(ScoreColumnTest, WorkedExamples) {
    std::vector<ColumnCase> const cases = {
        // Upper at A, Diagonal at AT, Lower at ATC, Final at ATCG: only the last is within k.
        {"ACG in ATCG", 1, {A, C, G}, {A, T, C, G}, 4, {{0, 1}, {1, 0, 1}, {1, 1, 2}, {1, 2}, {1}}},
        // The seed ends in the Diagonal stage at AC with last cell 1: AC is reported, nothing deeper.
        {"ACG in ACTG", 1, {A, C, G}, {A, C, T, G}, 2, {{0, 1}, {1, 0, 1}, {1, 0, 1}}},
        // k = 2: Initial to depth 2, Upper at A and AC, Diagonal at ACG, where the seed ends with last
        // cell 2.
        {"ACGTA in ACGTA",
         2,
         {A, C, G, T, A},
         {A, C, G, T, A},
         3,
         {{0, 1}, {0, 1, 2}, {1, 0, 1, 2}, {2, 1, 0, 1, 2}, {2, 1, 0, 1, 2}}},
    };
    for (ColumnCase const &c : cases) {
        SCOPED_TRACE(c.name);
        // The text is entry 0, the seed entry 1; the seed length is the seed's.
        SearchSetup<TypeParam> setup({c.text, c.seed}, {{1, 0}}, c.seed.size());
        bool restored = false;
        auto const recorder = setup.template searchAll<kavel::LevenshteinDistance_>(c.k, restored);

        std::vector<FinderReport> const reports = reportsAtTextStart(setup, recorder);
        ASSERT_EQ(1u, reports.size());
        EXPECT_EQ(c.reportedDepth, reports[0].textDepth);
        Columns const path(reports[0].columns.begin() + 1, reports[0].columns.end());
        EXPECT_EQ(c.columns, path);
    }
}

// Seed symbols are read in place from the seed's start; debug builds refuse any read outside the seed
// node's label (before the seed, or past its depth).
TYPED_TEST(ScoreColumnTest, SeedSymbolsStayInsideTheSeed) {
    SearchSetup<TypeParam> setup({{T, T, A, C, G}}, {{0, 2}}, 3); // the seed ACG at offset 2 of TTACG
    kavel::Iter<typename TypeParam::TIndex, kavel::VSTree<kavel::TopDown<kavel::Truncated<kavel::Preorder>>>>
        it(setup.seedIndex);
    it.maxDepth = 3;
    ASSERT_TRUE(kavel::_goDownFirst(it));
    ASSERT_TRUE(kavel::_goDownFirst(it));
    auto const *symbols = kavel::_seedSymbols(it, 0, 2);
    EXPECT_EQ(A, kavel::ordValue(symbols[0]));
    EXPECT_EQ(C, kavel::ordValue(symbols[1]));
    EXPECT_EQ(C, kavel::ordValue(*kavel::_seedSymbols(it, 1, 1)));
#ifndef NDEBUG
    EXPECT_DEATH(kavel::_seedSymbols(it, -1, 2), "Assertion failed");
    EXPECT_DEATH(kavel::_seedSymbols(it, 1, 2), "Assertion failed");
#endif
}

} // namespace
