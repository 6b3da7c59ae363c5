// The full suffix array of a string set by the modulus-7 construction over the set, for the four
// combinations of alphabet and position type, against a naive sort of every (entry, offset) position:
// in memory, with every pool in a file and the reduced string sorted by the modulus-3 level, and with
// small pages. Also the worked examples of the merge's ties and the refusal of texts it cannot number.

#include <kavel/skew/skew_suffix_array.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "skew/level_input.h"
#include "support/checking_build.h"
#include "support/index_configs.h"
#include "support/naive_suffix.h"

namespace {

using namespace kavel_test;
using level_input::EVERY_POOL_IN_FILES;
using level_input::PAGES_OF_64;
using level_input::ScopedLssLimit;
using naive::Pos;
using naive::Symbols;

template <typename TConfig>
std::vector<Pos> construct(naive::Text const &entries) {
    auto const text = toText<typename TConfig::TValue>(entries);
    kavel::String<typename TConfig::TSAValue> sa;
    kavel::_createSuffixArrayPipelining(sa, text, kavel::Skew7());
    return toPositions(sa);
}

// Dna5 ordinals of a word over ACGT.
Symbols dna(std::string const &word) {
    Symbols out;
    for (char c : word)
        out.push_back(kavel::ordValue(kavel::translateToDna5(c)));
    return out;
}

TEST(SkewMulti, WorkedExamplesAndTies) {
    using Small = IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>;
    using Huge = IndexConfig<kavel::Dna5, kavel::Tag<kavel::HugeDb_>>;
    struct Case {
        char const *label;
        naive::Text entries;
        std::vector<Pos> expected;
    } const cases[] = {
        {"ACGTACGTA and CG",
         {dna("ACGTACGTA"), dna("CG")},
         {{0, 8}, {0, 4}, {0, 0}, {1, 0}, {0, 5}, {0, 1}, {1, 1}, {0, 6}, {0, 2}, {0, 7}, {0, 3}}},
        {"CGT against CGTAAAA: residue 3 before 0 at an equal window",
         {dna("CGT"), dna("CGTAAAA")},
         {{1, 6}, {1, 5}, {1, 4}, {1, 3}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        {"T against TAA", {dna("T"), dna("TAA")}, {{1, 2}, {1, 1}, {0, 0}, {1, 0}}},
        {"equal entries: the higher entry first",
         {dna("ACG"), dna("ACG")},
         {{1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 2}, {0, 2}}},
        {"empty text", {}, {}},
        {"only empty entries", {{}, {}, {}}, {}},
        {"one symbol after empty entries", {{}, {}, dna("G")}, {{2, 0}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(construct<Small>(c.entries), c.expected) << "4-byte positions";
        EXPECT_EQ(construct<Huge>(c.entries), c.expected) << "5-byte positions";
        EXPECT_EQ(naive::setSuffixArray(c.entries), c.expected) << "the oracle";
    }
}

// Entries of every shape the construction treats apart: empty, one symbol, runs of one symbol (long
// sampled repeats, so the reduced string recurses), copies of earlier entries, 255 symbols, and random
// ones over an alphabet that has 0 and, for bytes, values from 0x80 on.
naive::Text randomSet(std::mt19937 &rng, std::vector<unsigned> const &alphabet) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    auto const randomEntry = [&](std::size_t n) {
        Symbols s(n);
        for (unsigned &x : s)
            x = alphabet[pick(rng)];
        return s;
    };
    naive::Text text(rng() % 14);
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (rng() % 8) {
        case 0:
            break;
        case 1:
            text[i] = randomEntry(1);
            break;
        case 2:
            text[i] = Symbols(1 + rng() % 40, alphabet[pick(rng)]);
            break;
        case 3:
        case 4:
            if (i > 0)
                text[i] = text[rng() % i];
            break;
        case 5:
            text[i] = randomEntry(rng() % 4 == 0 ? 255 : rng() % 60);
            break;
        default:
            text[i] = randomEntry(rng() % 20);
        }
    }
    return text;
}

// A few rounds suffice in the sanitizer builds, where a construction costs far more.
#ifdef KAVEL_TEST_CHECKING_BUILD
constexpr int ROUNDS = 8;
#else
constexpr int ROUNDS = 60;
#endif

template <typename TConfig>
class SkewMultiTest : public ::testing::Test {};
TYPED_TEST_SUITE(SkewMultiTest, IndexConfigs);

TYPED_TEST(SkewMultiTest, EqualsTheNaiveSortInMemoryAndInFiles) {
    struct Mode {
        char const *label;
        kavel::PoolParameters parameters;
        unsigned lssLimit;
    } const modes[] = {
        {"pools in memory", kavel::PoolParameters(), kavel::skew7LssLimit},
        {"every pool in files, reduced string by the modulus-3 level", EVERY_POOL_IN_FILES, 0},
        {"pages of 64 values", PAGES_OF_64, kavel::skew7LssLimit},
    };
    for (Mode const &mode : modes) {
        SCOPED_TRACE(mode.label);
        ScopedPoolParameters const pools(mode.parameters);
        ScopedLssLimit const lss(mode.lssLimit);
        std::mt19937 rng(4711);
        for (int round = 0; round < ROUNDS; ++round) {
            naive::Text const entries = randomSet(rng, TypeParam::alphabet());
            SCOPED_TRACE(::testing::Message() << "seed 4711, round " << round);
            ASSERT_EQ(construct<TypeParam>(entries), naive::setSuffixArray(entries));
        }
    }
}

TYPED_TEST(SkewMultiTest, ManyIdenticalEntries) {
    std::mt19937 rng(99);
    std::vector<unsigned> const alphabet = TypeParam::alphabet();
    for (std::size_t length : {5u, 7u, 8u, 30u}) {
        Symbols entry(length);
        for (unsigned &x : entry)
            x = alphabet[rng() % alphabet.size()];
        naive::Text const entries(40, entry);
        SCOPED_TRACE(::testing::Message() << "40 entries of " << length);
        EXPECT_EQ(construct<TypeParam>(entries), naive::setSuffixArray(entries));
    }
}

using SkewMultiDeathTest = ::testing::Test;

TEST(SkewMultiDeathTest, RefusesTextsItCannotNumber) {
    using Small = IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>;
    using Huge = IndexConfig<kavel::Dna5, kavel::Tag<kavel::HugeDb_>>;
    naive::Text const longEntry{Symbols(3, 1), Symbols(256, 2)};
    EXPECT_DEATH(construct<Huge>(longEntry), "entry 1 has 256 symbols, more than 255");
    EXPECT_EQ(construct<Huge>({Symbols(255, 2)}).size(), 255u);

    kavel::String<unsigned> limits;
    kavel::resize(limits, 16777216u + 1); // 16,777,216 empty entries
    std::fill(begin(limits), end(limits), 0u);
    EXPECT_DEATH(kavel::_skewCheckRepresentable<Small::TSAValue>(limits),
                 "16777216 entries, more than 16777215");
    kavel::_skewCheckRepresentable<Huge::TSAValue>(limits);
    kavel::resize(limits, 16777216u);
    kavel::_skewCheckRepresentable<Small::TSAValue>(limits);
}

} // namespace
