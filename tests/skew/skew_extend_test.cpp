// The extension and merge steps of the single-sequence levels on the worked examples: the triples each
// suffix becomes, given the ranks of the sampled suffixes, and the order the mergers read them in; and the
// ranks of a reduced string, sorted in memory and by the modulus-3 level.

#include <kavel/skew/skew_3.h>
#include <kavel/skew/skew_7.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "pipe/pipe_reader.h"
#include "skew/level_input.h"
#include "support/naive_suffix.h"

namespace {

using kavel::SkewNamePair_;
using level_input::Input;
using level_input::Reduced;
using naive::Symbols;
using pipe_reader::readPass;

using Flat = std::vector<unsigned>;
using Level7 = kavel::Pipe<Reduced, kavel::Skew7>;
using Level3 = kavel::Pipe<Reduced, kavel::Skew3>;

// Writes one (position, symbol) pair for each symbol, in text order, after the pool has been given
// its size. A failed ASSERT_TRUE in here returns from this helper only; the calling test goes on.
void fill(Input &input, Symbols const &s) {
    input.resize(static_cast<unsigned>(s.size()));
    ASSERT_TRUE(input.beginWrite());
    for (unsigned i = 0; i < s.size(); ++i)
        input.push(SkewNamePair_(i, s[i]));
    input.endWrite();
}

// Writes ready-made (length, value) pairs in the order given, so the same helper serves the rank
// pools and the names pool. The size must be set before writing begins.
template <typename TPool>
void fillPairs(TPool &pool, std::vector<std::pair<unsigned, unsigned>> const &pairs) {
    pool.resize(static_cast<unsigned>(pairs.size()));
    ASSERT_TRUE(pool.beginWrite());
    for (auto const &pair : pairs)
        pool.push(SkewNamePair_(pair.first, pair.second));
    pool.endWrite();
}

// The rank of every sampled suffix (length mod MODULUS in the cover) among the sampled ones, by length.
template <unsigned MODULUS>
std::map<unsigned, unsigned> sampledRanks(Symbols const &s) {
    std::map<unsigned, unsigned> ranks;
    // Suffixes come in sorted order, so the number of entries already in the map is the next rank.
    // Lengths are distinct, so each emplace adds an entry, and the map ends up ordered by length,
    // not by rank.
    for (unsigned position : naive::suffixArray(s)) {
        auto const length = static_cast<unsigned>(s.size() - position);
        if (kavel::SkewCover_<MODULUS>::VALUE[length % MODULUS])
            ranks.emplace(length, static_cast<unsigned>(ranks.size()));
    }
    return ranks;
}

// A triple as (length, names..., symbols...), in the order read.
template <typename TPool>
std::vector<Flat> flatten(TPool &pool) {
    std::vector<Flat> triples;
    for (auto const &triple : readPass(pool)) {
        Flat flat{triple.first};
        for (unsigned name : triple.second.values)
            flat.push_back(name);
        // The number of symbols is taken from the type because it differs between pools: in the
        // eight-symbol case, length 7 carries 6 symbols, length 6 carries 5 and length 5 carries
        // 4.
        for (unsigned k = 0; k < sizeof(triple.third) / sizeof(unsigned); ++k)
            flat.push_back(triple.third.values[k]);
        triples.push_back(flat);
    }
    return triples;
}

TEST(Skew7Extend, WorkedCases) {
    struct Case {
        char const *label;
        Symbols text;
        // The three names are the ranks of the sampled suffixes reached by shifts below 7,
        // smallest shift first, with 0 past the end. In the eight-symbol case, length 6 reaches
        // lengths 4, 2 and 1 after 2, 4 and 5 symbols, whose ranks are 2, 0 and 3. Symbols past
        // the end are 0 too.
        std::map<unsigned, Flat> expected; // by position: length; names; symbols
    } const cases[] = {
        {"one symbol: only the sampled mapper", {5}, {{0, {1, 0, 0, 0, 5, 0, 0, 0, 0, 0}}}},
        {"three symbols",
         {2, 0, 2},
         {{0, {3, 0, 1, 0, 2, 0, 2, 0, 0, 0}},
          {1, {2, 0, 1, 0, 0, 2, 0, 0, 0, 0}},
          {2, {1, 1, 0, 0, 2, 0, 0, 0, 0, 0}}}},
        {"eight symbols",
         {3, 1, 4, 1, 5, 9, 2, 6},
         {{0, {8, 1, 2, 0, 3, 1, 4, 1, 5, 9}},
          {1, {7, 2, 0, 3, 1, 4, 1, 5, 9, 2}},
          {2, {6, 2, 0, 3, 4, 1, 5, 9, 2}},
          {3, {5, 2, 0, 3, 1, 5, 9, 2}},
          {4, {4, 2, 0, 3, 5, 9, 2, 0, 0, 0}},
          {5, {3, 0, 3, 0, 9, 2, 6, 0, 0, 0}},
          {6, {2, 0, 3, 0, 2, 6, 0, 0, 0, 0}},
          {7, {1, 3, 0, 0, 6, 0, 0, 0, 0, 0}}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.label);
        auto const n = static_cast<unsigned>(c.text.size());
        Input input;
        fill(input, c.text);
        Reduced reduced(input);
        std::map<unsigned, unsigned> const ranks = sampledRanks<7>(c.text);
        kavel::SkewMapper_<SkewNamePair_, kavel::_skew7NMapLinear<SkewNamePair_, unsigned>> rankPool(
            kavel::_skew7NMapLinear<SkewNamePair_, unsigned>(static_cast<unsigned>(ranks.size())),
            kavel::poolParameters);
        // The ranks come from the naive sort, not from a recursion, so this case tests the
        // extension alone. The pairs go in by ascending length.
        fillPairs(rankPool, {ranks.begin(), ranks.end()});

        Level7::TPool0 pool0;
        Level7::TPool3 pool3;
        Level7::TPool5 pool5;
        Level7::TPool6 pool6;
        Level7::TSampled sampled;
        // The output pools are filled here, so a failure ends the whole test before anything reads
        // them.
        ASSERT_TRUE(kavel::_skew7Extend(reduced, rankPool, pool0, pool3, pool5, pool6, sampled));
        std::map<unsigned, Flat> triples;
        // Triples carry lengths, while the expected map is keyed by position, hence n - length.
        // This also makes the check independent of the order in which each pool reads.
        auto const byPosition = [&](std::vector<Flat> const &flats) {
            for (Flat const &flat : flats)
                triples[n - flat[0]] = flat;
        };
        byPosition(flatten(pool0));
        byPosition(flatten(pool3));
        byPosition(flatten(pool5));
        byPosition(flatten(pool6));
        // A sampled suffix has shift 0 into the cover, so its first name is its own rank. For
        // eight symbols the mapper must read lengths 2, 8, 4, 1, with first names 0, 1, 2, 3.
        unsigned rank = 0;
        for (Flat const &flat : flatten(sampled)) {
            EXPECT_EQ(flat[1], rank++) << "the sampled mapper reads in rank order";
            triples[n - flat[0]] = flat;
        }
        EXPECT_EQ(triples, c.expected);

        // The merger reads the pools a second time, after flatten has gone through them, and
        // yields start positions rather than lengths.
        kavel::Pipe<
            kavel::Bundle5<Level7::TPool0, Level7::TPool3, Level7::TPool5, Level7::TPool6, Level7::TSampled>,
            kavel::Merger7>
            merger({pool0, pool3, pool5, pool6, sampled});
        EXPECT_EQ(readPass(merger), naive::suffixArray(c.text));
    }
}

TEST(Skew7Extend, WorkedExampleRanks) {
    // In sorted order the suffixes have lengths 7, 5, 2, 8, 6, 4, 1, 3. Keeping those with residue
    // 1, 2 or 4 leaves 2, 8, 4, 1 for ranks 0 to 3.
    EXPECT_EQ(sampledRanks<7>({3, 1, 4, 1, 5, 9, 2, 6}),
              (std::map<unsigned, unsigned>{{8, 1}, {4, 2}, {2, 0}, {1, 3}}));
}

TEST(Skew3Extend, WorkedExample) {
    Symbols const text{3, 1, 3, 1, 3, 1, 2};
    std::map<unsigned, unsigned> const ranks = sampledRanks<3>(text);
    ASSERT_EQ(ranks, (std::map<unsigned, unsigned>{{2, 0}, {4, 1}, {1, 2}, {5, 3}, {7, 4}}));
    Input input;
    fill(input, text);
    Reduced reduced(input);
    kavel::SkewMapper_<SkewNamePair_, kavel::_skew3NMapLinear<SkewNamePair_, unsigned>> rankPool(
        kavel::_skew3NMapLinear<SkewNamePair_, unsigned>(5), kavel::poolParameters);
    fillPairs(rankPool, {ranks.begin(), ranks.end()});

    Level3::TSorter sorter;
    Level3::TMapper mapper;
    ASSERT_TRUE(kavel::_skew3Extend(reduced, rankPool, sorter, mapper));
    // Each triple has two names and two symbols. Length 4 is sampled, so its names are its own
    // rank 1 and, two symbols on, rank 0 of length 2.
    EXPECT_EQ(flatten(mapper),
              (std::vector<Flat>{
                  {2, 0, 2, 1, 2}, {4, 1, 0, 1, 3}, {1, 2, 0, 2, 0}, {5, 3, 1, 3, 1}, {7, 4, 3, 3, 1}}));
    // Lengths divisible by 3 are not sampled, so their names belong to the suffixes one and two
    // symbols on: length 6 takes rank 3 of length 5 and rank 1 of length 4. It reads before length
    // 3 because its first symbol is 1, not 3.
    EXPECT_EQ(flatten(sorter), (std::vector<Flat>{{6, 3, 1, 1, 3}, {3, 0, 2, 3, 1}}));
    kavel::Pipe<kavel::Bundle2<Level3::TSorter, Level3::TMapper>, kavel::Merger3> merger({sorter, mapper});
    EXPECT_EQ(readPass(merger), (std::vector<unsigned>{5, 3, 1, 6, 4, 2, 0}));
}

// Fifteen equal symbols: the sampled lengths 8, 9, 11 and 15 share name 3, the others have 0 (length 1),
// 1 (2) and 2 (4). Both ways of ranking the reduced string 3 2 3 1 3 3 0 give the lengths 1, 2, 4, 8, 9,
// 11, 15 the ranks 0 to 6.
TEST(Skew7Ranks, WorkedExampleInMemoryAndByTheModulusThreeLevel) {
    using Names = kavel::SkewNames7_;
    using Ranks = kavel::SkewMapper_<SkewNamePair_, kavel::_skew7NMapLinear<SkewNamePair_, unsigned>>;
    std::vector<std::pair<unsigned, unsigned>> const names{{1, 0}, {2, 1},  {4, 2}, {8, 3},
                                                           {9, 3}, {11, 3}, {15, 3}};
    std::vector<std::pair<unsigned, unsigned>> const expected{{15, 6}, {11, 5}, {9, 4}, {8, 3},
                                                              {4, 2},  {2, 1},  {1, 0}};
    auto const read = [](Ranks &ranks) {
        std::vector<std::pair<unsigned, unsigned>> pairs;
        for (SkewNamePair_ const &pair : readPass(ranks))
            pairs.emplace_back(pair.first, pair.second);
        return pairs;
    };
    kavel::_skewSlotLength<7> const lengthOf(15);
    {
        Names namePool(kavel::_skew7NMapSliced<SkewNamePair_, unsigned>(7), kavel::poolParameters);
        fillPairs(namePool, names);
        kavel::SkewReduced_<Names> reduced(namePool);
        // These are the names of lengths 11, 4, then 9, 2, then 15, 8, 1: residues 4, 2 and 1,
        // each from long to short. The suffixes from the slots of 8, 9, 11 and 15 begin 30, 31, 32
        // and 33, which breaks their tie on name 3.
        EXPECT_EQ(readPass(reduced), (std::vector<unsigned>{3, 2, 3, 1, 3, 3, 0}));
        Ranks ranks(kavel::_skew7NMapLinear<SkewNamePair_, unsigned>(7), kavel::poolParameters);
        kavel::_skew7SortInMemory(namePool, ranks, lengthOf);
        EXPECT_EQ(namePool.size, 0u) << "names released";
        EXPECT_EQ(read(ranks), expected) << "in memory";
    }
    // The names are written afresh because the in-memory sort leaves its names pool with size 0.
    Names namePool(kavel::_skew7NMapSliced<SkewNamePair_, unsigned>(7), kavel::poolParameters);
    fillPairs(namePool, names);
    kavel::SkewReduced_<Names> reduced(namePool);
    kavel::Pipe<kavel::SkewReduced_<Names>, kavel::Skew3> level(reduced);
    Ranks ranks(kavel::_skew7NMapLinear<SkewNamePair_, unsigned>(7), kavel::poolParameters);
    // In sorted order the reduced string's suffixes start at slots 6, 3, 1, 5, 2, 0, 4, which
    // stand for lengths 1, 2, 4, 8, 9, 11, 15 and so get ranks 0 to 6.
    kavel::_skewRanksFromLevel(ranks, level, lengthOf);
    EXPECT_EQ(read(ranks), expected) << "by the modulus-3 level";
}

} // namespace
