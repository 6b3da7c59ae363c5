#include "search/parallel_join.h"

#include "database/db_load.h"
#include "output/writer.h"
#include "run/options.h"
#include "run/run_joiner_variants.h"

#include "support/random_database.h"
#include "system/temp_dir.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the job order reads of a job: its budget and its seed node's slots.
struct FakeJob {
    unsigned char maxScore;
    struct {
        std::uint64_t rangeBegin, rangeEnd;
    } seed;
};

FakeJob job(unsigned char maxScore, std::uint64_t seeds) {
    return {maxScore, {1000, 1000 + seeds}};
}

template <typename TIndex>
void appendNode(std::vector<std::uint64_t> &fields, kavel::NodeDesc<TIndex> const &node) {
    fields.insert(fields.end(), {node.rangeBegin, node.rangeEnd, node.parentRangeEnd, node.depth,
                                 std::uint64_t(kavel::ordValue(node.lastSymbol))});
}

template <typename TIndex>
void appendOwn(std::vector<std::uint64_t> &fields, ExactSeedJob_<TIndex> const &job) {
    fields.push_back(job.errors);
}

template <typename TIndex>
void appendOwn(std::vector<std::uint64_t> &fields, ApproximateSeedJob_<TIndex> const &job) {
    fields.push_back(job.cells);
    fields.insert(fields.end(), job.column.begin(), job.column.begin() + job.cells);
}

// Every field of each job, its seed index as the number of its level.
template <typename TJobs, typename TFinder>
std::vector<std::vector<std::uint64_t>> jobFields(TJobs const &jobs, TFinder const &finder) {
    std::vector<std::vector<std::uint64_t>> all;
    for (auto const &job : jobs) {
        std::vector<std::uint64_t> fields;
        appendNode(fields, job.text);
        appendNode(fields, job.seed);
        fields.push_back(static_cast<std::uint64_t>(job.seedIndex - &finder.queryIndex.indices[0]));
        fields.push_back(job.maxScore);
        appendOwn(fields, job);
        all.push_back(fields);
    }
    return all;
}

// The first job where two lists differ, or "" when they are equal.
std::string firstDifference(std::vector<std::vector<std::uint64_t>> const &direct,
                            std::vector<std::vector<std::uint64_t>> const &twoPhase) {
    if (direct == twoPhase)
        return "";
    auto const at = std::mismatch(direct.begin(), direct.end(), twoPhase.begin(), twoPhase.end());
    auto const job = static_cast<std::size_t>(at.first - direct.begin());
    return "of " + std::to_string(direct.size()) + " and " + std::to_string(twoPhase.size()) + " jobs, job " +
           std::to_string(job) + ": " +
           testing::PrintToString(at.first == direct.end() ? std::vector<std::uint64_t>() : *at.first) +
           " vs " +
           testing::PrintToString(at.second == twoPhase.end() ? std::vector<std::uint64_t>() : *at.second);
}

// Runs the split search of the database file both ways on one finder and compares the job lists; returns
// the number of exact-seed and approximate-seed jobs.
template <typename TText>
std::pair<std::size_t, std::size_t> expectSameSplit(std::string const &path, unsigned k,
                                                    unsigned minSeedLength) {
    using TDb = Db<TText, void>;
    using TWriter = Writer<TDb, TDb, kavel::Tag<Join_>>;
    TDb db;
    kavel::String<char> name(path.c_str());
    EXPECT_TRUE(load(db, name));
    TWriter writer(db); // never opened: the split search writes nothing
    DbFinder<TText, SaIndex<TText, SmallDb>, void, TWriter, Parallel> finder(db, writer);
    db.errors = k;
    _indexDatabase(finder, db, minSeedLength);
    _prepareJoin(finder, db);

    _searchLevels<kavel::Top_>(finder, std::min(finder.queryIndex.seedLength, finder.splitDepth));
    auto const directExt = jobFields(finder.extJobs, finder);
    auto const directApx = jobFields(finder.apxJobs, finder);
    clear(finder.extJobs);
    clear(finder.apxJobs);
    _splitSearch(finder);
    EXPECT_EQ(firstDifference(directExt, jobFields(finder.extJobs, finder)), "") << "exact-seed jobs";
    EXPECT_EQ(firstDifference(directApx, jobFields(finder.apxJobs, finder)), "") << "approximate-seed jobs";
    return {directExt.size(), directApx.size()};
}

// expectSameSplit on four threads over the database file, by its alphabet; both kinds of job occur.
void expectSameSplitOnFourThreads(support::Alphabet alphabet, std::string const &path, unsigned k,
                                  unsigned minSeedLength) {
    int const threads = omp_get_max_threads();
    omp_set_num_threads(4);
    auto const jobs = alphabet == support::Alphabet::Dna ? expectSameSplit<DnaText>(path, k, minSeedLength)
                                                         : expectSameSplit<GeoText>(path, k, minSeedLength);
    omp_set_num_threads(threads);
    EXPECT_NE(jobs.first, 0u);
    EXPECT_NE(jobs.second, 0u);
}

} // namespace

// Larger budgets first, then more seeds; seed counts beyond what the order counts tie, and ties keep the
// split search's order.
TEST(ParallelJoinJobs, LongestFirstOrdersByBudgetThenSeedsKeepingTies) {
    kavel::String<FakeJob> jobs;
    for (FakeJob const &made : {job(1, 5), job(2, 1), job(1, 5), job(1, 7), job(2, 1), job(0, 100),
                                job(1, std::uint64_t(1) << 30), job(1, std::uint64_t(1) << 25)})
        appendValue(jobs, made);
    EXPECT_EQ(_longestFirst(jobs), (std::vector<std::uint32_t>{1, 4, 6, 7, 3, 0, 2, 5}));
}

// The split search in two phases (the seed tries to depth 1, then each node pair there deepened on several
// threads) hands on the same jobs in the same order as one search to the split depth. Short near-copies
// over two to four symbols fill the seed tries densely; an empty entry's seed ends the trie of budget K at
// its root, and seed length 1 stops the split at depth 1.
TEST(ParallelJoinSplit, TwoPhasesHandOnTheJobsOfOneSearch) {
    struct Case {
        support::Alphabet alphabet;
        char const *symbols;
        unsigned k;
        unsigned minSeedLength;
    };
    Case const cases[] = {
        {support::Alphabet::Dna, "AC", 1, 0},  {support::Alphabet::Dna, "ACGT", 2, 0},
        {support::Alphabet::Dna, "ACG", 3, 0}, {support::Alphabet::Dna, "ACGT", 3, 3},
        {support::Alphabet::Geo, "ab", 1, 0},  {support::Alphabet::Geo, "abcd", 2, 0},
        {support::Alphabet::Geo, "abc", 3, 2},
    };
    TempDir dir;
    std::string const path = dir.path("db.csv");
    std::mt19937_64 rng(6000);
    for (Case const &c : cases) {
        std::string const symbols = c.symbols;
        SCOPED_TRACE(testing::Message() << support::inputTypeName(c.alphabet) << " '" << symbols << "' K "
                                        << c.k << " min seed length " << c.minSeedLength);
        auto symbol = [&] { return symbols[support::below(rng, symbols.size())]; };
        writeFile(path, support::databaseText(support::nearCopies(rng, symbol, 200, 14, c.k + 1)));
        expectSameSplitOnFourThreads(c.alphabet, path, c.k, c.minSeedLength);
    }
}

// The same over the first lines of the shared place names, which lie outside the repository.
TEST(ParallelJoinSplit, TwoPhasesHandOnTheJobsOfOneSearchOverPlaceNames) {
    std::string const places = KAVEL_SOURCE_DIR "/../shared/data/cities-171k.csv";
    if (!std::filesystem::exists(places))
        GTEST_SKIP() << "no place names at " << places;
    TempDir dir;
    std::string const path = dir.path("db.csv");
    std::ifstream in(places);
    std::string text, line;
    for (int n = 0; n < 2000 && std::getline(in, line); ++n)
        text += line + "\n";
    writeFile(path, text);
    for (unsigned k : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "K " << k);
        expectSameSplitOnFourThreads(support::Alphabet::Geo, path, k, 0);
    }
}
