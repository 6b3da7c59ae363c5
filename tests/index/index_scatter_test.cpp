// Parallel count and scatter against a stable sort by bucket, for any cut into runs and any thread count.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <omp.h>

#include <kavel/index/index_scatter.h>

namespace {

// Checks that counting items per bucket and then scattering them gives the order of
// std::stable_sort, whatever the number of runs and threads. scatter() builds a plan with one
// callback that counts, then hands it a second that places the items, and expectStableCountingSort
// compares the slots and bucket starts with a sequential result. The last test checks the cut into
// runs by itself.
struct ScatterCase {
    char const *what;
    std::vector<std::uint32_t> bucketOf; // item k's bucket
    std::uint64_t buckets;
    std::uint64_t runs;
    std::uint64_t minRunItems;
};

std::vector<std::uint32_t> randomBuckets(std::mt19937 &rng, std::size_t items, std::uint32_t buckets) {
    std::vector<std::uint32_t> out(items);
    for (std::uint32_t &b : out)
        b = static_cast<std::uint32_t>(rng() % buckets);
    return out;
}

// Each item's slot, and the bucket starts, as the plan puts them.
std::vector<std::uint64_t> scatter(ScatterCase const &c, std::vector<std::uint64_t> &starts) {
    std::vector<std::uint32_t> const &bucketOf = c.bucketOf;
    kavel::ScatterPlan plan(kavel::ScatterRuns(bucketOf.size(), c.runs, c.minRunItems), c.buckets,
                            [&bucketOf](std::uint64_t first, std::uint64_t last, std::uint64_t *row) {
                                for (std::uint64_t k = first; k < last; ++k)
                                    ++row[bucketOf[k]];
                            });
    // No item has this index, so a slot left unwritten can't match the expected order.
    std::vector<std::uint64_t> slotOf(plan.total(), ~std::uint64_t(0));
    // cursor holds this run's next free slot in each bucket, and taking a slot advances it. The
    // callback writes to slotOf without a lock, so two runs must never be given the same slot.
    plan.scatter([&bucketOf, &slotOf](std::uint64_t first, std::uint64_t last, std::uint64_t *cursor) {
        for (std::uint64_t k = first; k < last; ++k)
            slotOf[cursor[bucketOf[k]]++] = k;
    });
    starts = plan.starts();
    return slotOf;
}

void expectStableCountingSort(ScatterCase const &c) {
    std::vector<std::uint64_t> expected(c.bucketOf.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&c](std::uint64_t a, std::uint64_t b) { return c.bucketOf[a] < c.bucketOf[b]; });
    // For items in buckets 2, 0, 2 of three, the order above is 1, 0, 2; the counts 0 1 0 2, kept
    // one place up, sum to the starts 0 1 1 3.
    std::vector<std::uint64_t> expectedStarts(c.buckets + 1, 0);
    for (std::uint32_t b : c.bucketOf)
        ++expectedStarts[b + 1];
    std::partial_sum(expectedStarts.begin(), expectedStarts.end(), expectedStarts.begin());

    // Filled by the scatter call inside the first check, so the second check has to come after it.
    std::vector<std::uint64_t> starts;
    EXPECT_EQ(expected, scatter(c, starts));
    EXPECT_EQ(expectedStarts, starts);
}

TEST(ScatterPlan, EqualsAStableSortByBucket) {
    std::mt19937 rng(20240611);
    std::vector<std::uint32_t> oneBucketOfMany(3000, 0);
    std::fill(oneBucketOfMany.begin() + 1000, oneBucketOfMany.end(), 4095);
    // The random cases draw from one generator in the order listed, so adding or moving one
    // changes the data of those after it.
    std::vector<ScatterCase> const cases = {
        {"random, many runs", randomBuckets(rng, 20000, 1000), 1000, 64, 1},
        {"random, one run a thread", randomBuckets(rng, 20000, 4096), 4096, 8, 1},
        {"more runs than items", randomBuckets(rng, 5, 3), 3, 100, 1},
        {"an input below the minimum run is one run", randomBuckets(rng, 200, 7), 7, 16, 256},
        {"one bucket", std::vector<std::uint32_t>(5000, 0), 1, 16, 1},
        {"only the first and the last bucket", oneBucketOfMany, 4096, 13, 1},
        {"no item", {}, 5, 8, 1},
    };
    // The thread count set in the loop outlasts this test, so the old one is put back at the end.
    int const before = omp_get_max_threads();
    for (ScatterCase const &c : cases)
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
            omp_set_num_threads(threads);
            expectStableCountingSort(c);
        }
    omp_set_num_threads(before);
}

// The runs cover the items without gap or overlap, none empty, at most as many as asked for, and none
// shorter than the minimum but the last: an input of no more than the minimum is one run.
TEST(ScatterRuns, CutTheItemsIntoRuns) {
    struct Case {
        std::uint64_t items, runs, minRunItems;
    };
    Case const cases[] = {{0, 8, 1},      {1, 8, 1},       {7, 8, 1},       {8, 8, 1},          {1000, 8, 1},
                          {1000, 7, 300}, {255, 128, 256}, {256, 128, 256}, {100000, 128, 256}, {10, 0, 0}};
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.runs << " runs of " << c.minRunItems);
        kavel::ScatterRuns const runs(c.items, c.runs, c.minRunItems);
        // The case {10, 0, 0} asks for no runs, yet its ten items need one, hence the floor of 1.
        EXPECT_LE(static_cast<std::uint64_t>(runs.count()), std::max<std::uint64_t>(c.runs, 1));
        // With no items the count has to be 0: a single run would be empty and fail the strict
        // comparison below.
        if (c.items <= c.minRunItems) {
            EXPECT_LE(runs.count(), 1);
        }
        EXPECT_EQ(0u, runs.first(0));
        EXPECT_EQ(c.items, runs.first(runs.count()));
        for (std::int64_t r = 0; r < runs.count(); ++r) {
            EXPECT_LT(runs.first(r), runs.first(r + 1)) << "run " << r;
            if (r + 1 < runs.count()) {
                EXPECT_GE(runs.first(r + 1) - runs.first(r), c.minRunItems) << "run " << r;
            }
        }
    }
}

} // namespace
