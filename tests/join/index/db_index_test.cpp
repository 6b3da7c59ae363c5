#include "index/db_index.h"
#include "join/db_fixture.h"

#include <gtest/gtest.h>

#include <kavel/index/index_sa.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

template <typename TText_, typename TSpec>
struct Config {
    using TText = TText_;
    using TIndex = kavel::Index<TText, kavel::IndexSa<TSpec>>;
    static constexpr bool DNA = std::is_same<TText, DnaText>::value;
    static constexpr unsigned Q = DNA ? 10 : 3;
    static constexpr std::uint64_t BASE = DNA ? 5 : 256;

    // Few distinct symbols, so that q-grams, suffixes and whole entries repeat; bytes straddle 0x80.
    static char symbol(unsigned ordinal) {
        static char const dna[] = "ACGTN";
        static char const bytes[] = {'\0', 'a', '\x7f', '\x80', '\xff'};
        return DNA ? dna[ordinal] : bytes[ordinal];
    }
};

using Configs =
    testing::Types<Config<DnaText, kavel::Tag<kavel::SmallDb_>>, Config<DnaText, kavel::Tag<kavel::HugeDb_>>,
                   Config<GeoText, kavel::Tag<kavel::SmallDb_>>, Config<GeoText, kavel::Tag<kavel::HugeDb_>>>;

template <typename TConfig>
class DbIndexTest : public testing::Test {};
TYPED_TEST_SUITE(DbIndexTest, Configs);

// Sequences of random lengths up to maxLength; one in three repeats all or a prefix of an earlier one.
template <typename TConfig>
std::vector<std::string> randomSequences(std::mt19937_64 &rng, std::size_t count, std::size_t maxLength) {
    std::vector<std::string> out;
    while (out.size() < count) {
        if (!out.empty() && rng() % 3 == 0) {
            std::string const &earlier = out[rng() % out.size()];
            out.push_back(rng() % 2 ? earlier : earlier.substr(0, rng() % (earlier.size() + 1)));
            continue;
        }
        std::string s(rng() % (maxLength + 1), ' ');
        for (char &c : s)
            c = TConfig::symbol(static_cast<unsigned>(rng() % 5));
        out.push_back(s);
    }
    return out;
}

// The symbols as stored (Dna5 ordinals, or the bytes), read back from the database.
template <typename TText>
std::string stored(Db<TText, void> const &db, std::uint32_t i, std::uint64_t offset = 0) {
    std::string out;
    for (std::uint64_t k = db.text.limits[i] + offset; k < db.text.limits[i + 1]; ++k)
        out += static_cast<char>(kavel::ordValue(db.text.concat[k]));
    return out;
}

// Value of the first q symbols, those beyond the end read as 0.
template <typename TConfig>
std::uint64_t paddedGram(std::string const &suffix) {
    std::uint64_t h = 0;
    for (unsigned k = 0; k < TConfig::Q; ++k)
        h = h * TConfig::BASE + (k < suffix.size() ? static_cast<unsigned char>(suffix[k]) : 0u);
    return h;
}

using Position = std::pair<std::uint32_t, std::uint64_t>;

template <typename TIndex>
std::vector<Position> positionsOf(DbIndex<TIndex, void> const &dbIndex) {
    std::vector<Position> out;
    for (auto const &p : dbIndex.index.sa)
        out.emplace_back(kavel::getFirst(p), kavel::getSecond(p));
    return out;
}

// The checks every build must pass: the index holds exactly the expected positions, in suffix-array order
// of their first `order` symbols (unsigned symbols, a proper prefix first), each in the bucket of its
// zero-padded q-gram. build(dbIndex) builds the index. The directory is the build's own, or the index's
// (the index joins' builds, which read it in their walks).
template <typename TConfig, typename TBuild>
void expectBuiltBy(Db<typename TConfig::TText, void> &db, TBuild &&build, std::vector<Position> expected,
                   std::size_t order = std::string::npos) {
    DbIndex<typename TConfig::TIndex, void> dbIndex;
    build(dbIndex);
    EXPECT_EQ(dbIndex.gramLength, TConfig::Q);

    std::vector<Position> const positions = positionsOf(dbIndex);
    std::vector<Position> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    std::uint64_t buckets = 1;
    for (unsigned k = 0; k < TConfig::Q; ++k)
        buckets *= TConfig::BASE;
    bool const own = !empty(dbIndex.dir);
    if (!own) {
        EXPECT_EQ(dbIndex.index.dirDepth, TConfig::Q);
    }
    std::vector<std::uint64_t> const dir =
        own ? std::vector<std::uint64_t>(begin(dbIndex.dir), end(dbIndex.dir))
            : std::vector<std::uint64_t>(begin(dbIndex.index.dir), end(dbIndex.index.dir));
    ASSERT_EQ(dir.size(), buckets + 1);
    EXPECT_EQ(dir[0], 0u);
    EXPECT_EQ(dir[buckets], positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        std::string const suffix = stored(db, positions[k].first, positions[k].second);
        std::uint64_t const h = paddedGram<TConfig>(suffix);
        EXPECT_TRUE(dir[h] <= k && k < dir[h + 1]) << "slot " << k;
        if (k > 0) {
            EXPECT_LE(stored(db, positions[k - 1].first, positions[k - 1].second).substr(0, order),
                      suffix.substr(0, order))
                << "slot " << k;
        }
    }
    // Symbol keys, where the build makes them, are those read afresh from the text.
    if (!empty(dbIndex.index.keys)) {
        std::vector<std::uint64_t> const built(begin(dbIndex.index.keys), end(dbIndex.index.keys));
        kavel::createSymbolKeys(dbIndex.index, dbIndex.index.keyFrom, dbIndex.index.keySymbols);
        EXPECT_EQ(built, std::vector<std::uint64_t>(begin(dbIndex.index.keys), end(dbIndex.index.keys)));
    }
}

template <typename TConfig, typename TSpec>
void expectBuilt(Db<typename TConfig::TText, void> &db, TSpec tag, std::vector<Position> expected) {
    expectBuiltBy<TConfig>(
        db, [&](auto &dbIndex) { build(dbIndex, db, tag); }, std::move(expected));
}

// The index joins: every position an 8-bit offset can name, also the last q - 1 of each entry and every
// position of entries shorter than q; an empty entry by its empty suffix. With shortest > 0, only the
// positions whose suffix holds at least that many symbols.
template <typename TText>
std::vector<Position> everyPosition(Db<TText, void> const &db, std::uint64_t shortest = 0) {
    std::vector<Position> out;
    for (std::uint32_t i = 0; i < entryCount(db); ++i) {
        std::uint64_t const n = entryLength(db, i);
        if (n == 0 && shortest == 0)
            out.emplace_back(i, 0);
        for (std::uint64_t j = 0; j < std::min<std::uint64_t>(n, 256); ++j)
            if (n - j >= shortest)
                out.emplace_back(i, j);
    }
    return out;
}

// The exact join: the start of every entry, short and empty ones included.
template <typename TText>
std::vector<Position> everyStart(Db<TText, void> const &db) {
    std::vector<Position> out;
    for (std::uint32_t i = 0; i < entryCount(db); ++i)
        out.emplace_back(i, 0);
    return out;
}

TYPED_TEST(DbIndexTest, RandomDatabases) {
    std::mt19937_64 rng(7);
    // Each build walks the whole directory (up to 2^24 buckets), so rounds are few and databases larger.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::size_t const maxLength = round % 2 ? 3 * TypeParam::Q : TypeParam::Q - 1;
        auto db =
            makeDb<typename TypeParam::TText>(randomSequences<TypeParam>(rng, 1 + rng() % 200, maxLength));
        expectBuilt<TypeParam>(db, kavel::Tag<Default_>(), everyPosition(db));
        expectBuilt<TypeParam>(db, kavel::Exact(), everyStart(db));
    }
}

// The index joins' index, sorted only as deep as their walks reach and one symbol more: from reaches
// shorter than q (which still order the suffixes shorter than q shortest first) to reaches the sort keys
// cannot hold at once; over every suffix, or only those at least as long as the shortest seed match
// (shorter than q, equal to it, longer, and longer than some entries).
TYPED_TEST(DbIndexTest, OrderedAsDeepAsTheWalksReach) {
    std::mt19937_64 rng(5);
    std::uint64_t const q = TypeParam::Q;
    std::pair<std::uint64_t, std::uint64_t> const cases[] = {
        {2, 0}, {q, 0}, {q + 5, 0}, {3 * q, 0}, {q + 5, 1}, {2, q - 1}, {q, q}, {q + 5, 2 * q}};
    for (auto const &c : cases) {
        std::uint64_t const reach = c.first;
        std::uint64_t const shortest = c.second;
        SCOPED_TRACE(testing::Message() << "reach " << reach << ", shortest " << shortest);
        auto db = makeDb<typename TypeParam::TText>(randomSequences<TypeParam>(rng, 150, 3 * q));
        expectBuiltBy<TypeParam>(
            db, [&](auto &dbIndex) { build(dbIndex, db, IndexedSuffixes_{shortest}, reach); },
            everyPosition(db, shortest), std::max<std::size_t>(reach, q) + 1);
    }
}

// No entry has q symbols: the index joins' array is the full suffix array, in full order, built by the
// construction once a build; every position of the non-empty entries, and the empty entries' empty
// suffixes when the index takes them. Also for a database of empty entries, and for none.
TYPED_TEST(DbIndexTest, FullSuffixArrayWhenNoEntryHasQSymbols) {
    std::mt19937_64 rng(13);
    struct Case {
        std::size_t entries, maxLength;
        std::uint64_t shortest;
    };
    std::uint64_t const q = TypeParam::Q;
    Case const cases[] = {{150, q - 1, 0}, {150, q - 1, 2}, {1, q - 1, 0}, {6, 0, 0}, {0, 0, 0}};
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.entries << " entries up to " << c.maxLength << ", shortest " << c.shortest);
        auto db = makeDb<typename TypeParam::TText>(randomSequences<TypeParam>(rng, c.entries, c.maxLength));
        std::uint64_t const builds = fullIndexBuilds;
        expectBuiltBy<TypeParam>(
            db, [&](auto &dbIndex) { build(dbIndex, db, IndexedSuffixes_{c.shortest}, q + 5); },
            everyPosition(db, c.shortest == 0 ? 0 : 1));
        EXPECT_EQ(fullIndexBuilds - builds, 1u);
    }
}

TYPED_TEST(DbIndexTest, EmptyDatabase) {
    auto db = makeDb<typename TypeParam::TText>({});
    expectBuilt<TypeParam>(db, kavel::Tag<Default_>(), {});
    expectBuilt<TypeParam>(db, kavel::Exact(), {});
}

// Entries longer than 255 symbols (the run refuses them): the index holds the offsets it can name, still
// in order.
TEST(DbIndex, LongEntriesKeepTheOffsetsTheIndexCanName) {
    using TConfig = Config<GeoText, kavel::Tag<kavel::HugeDb_>>;
    std::mt19937_64 rng(11);
    std::vector<std::string> sequences = randomSequences<TConfig>(rng, 6, 600);
    sequences.push_back(sequences[0]);
    auto db = makeDb<GeoText>(sequences);
    expectBuilt<TConfig>(db, kavel::Tag<Default_>(), everyPosition(db));
    expectBuilt<TConfig>(db, kavel::Exact(), everyStart(db));
    // The index joins' build rolls its symbol keys along the whole entry, past the offsets it names.
    std::uint64_t const reach = 40;
    expectBuiltBy<TConfig>(
        db, [&](auto &dbIndex) { build(dbIndex, db, IndexedSuffixes_{}, reach); }, everyPosition(db),
        reach + 1);
    // Offsets the index cannot name stay out whatever their suffix lengths.
    expectBuiltBy<TConfig>(
        db, [&](auto &dbIndex) { build(dbIndex, db, IndexedSuffixes_{300}, reach); }, everyPosition(db, 300),
        reach + 1);
}

// More entries than one run of the bucket pass takes (256), on 1, 3 and 8 threads: every build, with and
// without symbol keys, equals the naive one. Also with most positions in runs of T, whose directory part
// (not the first) holds too many of them for one thread, and whose buckets are then sorted on all threads:
// a few entries fill that part's first bucket, TTTGTCTAGN.
TEST(DbIndex, SeveralRunsOnAnyThreadCount) {
    using TConfig = Config<DnaText, kavel::Tag<kavel::SmallDb_>>;
    std::mt19937_64 rng(13);
    std::vector<std::string> lowComplexity = randomSequences<TConfig>(rng, 300, 3 * TConfig::Q);
    for (int i = 0; i < 700; ++i)
        lowComplexity.push_back(std::string(rng() % (3 * TConfig::Q), 'T') + TConfig::symbol(rng() % 5));
    for (std::string const &tail : randomSequences<TConfig>(rng, 20, TConfig::Q))
        lowComplexity.push_back("TTTGTCTAGN" + tail);
    for (auto const &sequences : {randomSequences<TConfig>(rng, 1000, 3 * TConfig::Q), lowComplexity}) {
        auto db = makeDb<DnaText>(sequences);
        int const before = omp_get_max_threads();
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            omp_set_num_threads(threads);
            expectBuilt<TConfig>(db, kavel::Exact(), everyStart(db));
            expectBuiltBy<TConfig>(
                db, [&](auto &dbIndex) { build(dbIndex, db, IndexedSuffixes_{}, 2 * TConfig::Q); },
                everyPosition(db), 2 * TConfig::Q + 1);
        }
        omp_set_num_threads(before);
    }
}

TEST(DbIndex, ThreadCountDoesNotChangeTheIndex) {
    using TIndex = kavel::Index<DnaText, kavel::IndexSa<kavel::Tag<kavel::SmallDb_>>>;
    std::mt19937_64 rng(3);
    auto db = makeDb<DnaText>(randomSequences<Config<DnaText, kavel::Tag<kavel::SmallDb_>>>(rng, 300, 40));
    std::vector<Position> built[2];
    int const threads[2] = {1, 4};
    int const before = omp_get_max_threads();
    for (int t = 0; t < 2; ++t) {
        omp_set_num_threads(threads[t]);
        DbIndex<TIndex, void> dbIndex;
        build(dbIndex, db, kavel::Tag<Default_>());
        built[t] = positionsOf(dbIndex);
    }
    omp_set_num_threads(before);
    EXPECT_EQ(built[0], built[1]);
}

} // namespace
