// The pull protocol of the simple modules, over strings, sorter and mapper pools in memory and file mode:
// what each yields, that length agrees with eof, that passes repeat, and that a pipe copied into a pool reads
// back.

#include <kavel/pipe/pipe_base.h>
#include <kavel/pipe/pipe_counter.h>
#include <kavel/pipe/pipe_filter.h>
#include <kavel/pipe/pipe_source.h>
#include <kavel/pipe/pool_map_functors.h>
#include <kavel/pipe/pool_mapper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pipe/pipe_reader.h"
#include "pipe/sorter_records.h"

namespace {

using kavel::Pack;
using kavel::Pair;
using kavel::Pipe;
using pipe_reader::readPass;
using sorter_records::Layout;
using sorter_records::tinyParameters;

using Text = kavel::String<char>;
using TextSource = Pipe<Text, kavel::Source<>>;
using NamePair = Pair<unsigned, unsigned, Pack>;

// Orders name pairs by their first value.
struct FirstLess {
    int operator()(NamePair const &a, NamePair const &b) const {
        return a.first < b.first ? -1 : a.first > b.first;
    }
};
using PairSorter = kavel::Pool<NamePair, kavel::SorterSpec<kavel::SorterConfigSize<FirstLess, unsigned>>>;

// Memory mode, pages with a short last one, and pages that divide the size exactly.
Layout const LAYOUTS[] = {
    {"memory", 100, tinyParameters(1000, 16, 64)},
    {"file, partial last page", 301, tinyParameters(10, 16, 64)},
    {"file, exact pages", 256, tinyParameters(10, 32, 40)},
};

// The keys 0 to n - 1 in random order, each with a value that tells it apart.
std::vector<NamePair> shuffledPairs(std::size_t n, unsigned seed) {
    std::vector<NamePair> pairs;
    for (unsigned i = 0; i < n; ++i)
        pairs.emplace_back(i, 7 * i + 3);
    std::shuffle(pairs.begin(), pairs.end(), std::mt19937(seed));
    return pairs;
}

TEST(Pipe, SourceAndCasterYieldTheStringBitForBit) {
    std::string const cases[] = {"", "a", "ACGTN", std::string("\x00\x7f\x80\xff", 4)};
    for (std::string const &bytes : cases) {
        SCOPED_TRACE("\"" + bytes + "\"");
        Text text;
        for (char c : bytes)
            appendValue(text, c);
        TextSource source(text);
        Pipe<TextSource, kavel::Caster<unsigned char>> caster(source);
        EXPECT_EQ(length(caster), bytes.size());
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<char> const chars = readPass(source);
            EXPECT_EQ(std::string(chars.begin(), chars.end()), bytes);
            std::vector<unsigned char> const symbols = readPass(caster);
            EXPECT_TRUE(
                std::equal(symbols.begin(), symbols.end(), bytes.begin(), bytes.end(),
                           [](unsigned char s, char c) { return s == static_cast<unsigned char>(c); }));
        }
    }
}

TEST(Pipe, CasterKeepsDna5Ordinals) {
    kavel::String<kavel::Dna5> text("ACGTNacgtx");
    Pipe<kavel::String<kavel::Dna5>, kavel::Source<>> source(text);
    Pipe<decltype(source), kavel::Caster<kavel::Dna5>> caster(source);
    std::vector<unsigned> ordinals;
    for (kavel::Dna5 symbol : readPass(caster))
        ordinals.push_back(ordValue(symbol));
    EXPECT_EQ(ordinals, (std::vector<unsigned>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
}

TEST(Pipe, CounterRestartsItsIndexOnEveryPass) {
    Text text("xyz");
    TextSource source(text);
    Pipe<TextSource, kavel::Counter> counter(source);
    EXPECT_EQ(length(counter), 3u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        std::vector<Pair<char, uint32_t, Pack>> const pairs = readPass(counter);
        ASSERT_EQ(pairs.size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(pairs[i].first, "xyz"[i]);
            EXPECT_EQ(getSecond(pairs[i]), i); // by value: the field is unaligned
        }
    }
}

// Over pairs read in key order, as from a names mapper, the Filter yields the second values in that
// order across page boundaries, twice.
TEST(Pipe, FilterYieldsSecondValuesInThePoolsOrder) {
    for (Layout const &layout : LAYOUTS) {
        SCOPED_TRACE(layout.label);
        PairSorter pool(layout.parameters);
        sorter_records::writeAll(pool, shuffledPairs(layout.size, 5));
        Pipe<PairSorter, kavel::Filter<kavel::filterI2<NamePair, unsigned>>> filter(pool);
        EXPECT_EQ(length(filter), layout.size);
        std::vector<unsigned> expected;
        for (unsigned i = 0; i < layout.size; ++i)
            expected.push_back(7 * i + 3);
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(readPass(filter), expected);
    }
}

// A pipe stored in a sorter pool, in memory and in file mode, over a pool that had another size: the
// pool takes the pipe's length and reads back its values in comparator order.
TEST(Pipe, AssignCopiesAPipeIntoASorterPool) {
    for (Layout const &layout : LAYOUTS) {
        SCOPED_TRACE(layout.label);
        std::vector<NamePair> const input = shuffledPairs(layout.size, 9);
        kavel::String<NamePair> values;
        for (NamePair const &pair : input)
            appendValue(values, pair);
        Pipe<kavel::String<NamePair>, kavel::Source<>> source(values);
        PairSorter pool(layout.parameters);
        pool.resize(3);
        ASSERT_TRUE(kavel::assign(pool, source));
        EXPECT_EQ(length(pool), layout.size);
        EXPECT_EQ(pool.file.descriptor != -1, layout.size > layout.parameters.memoryLimit);
        sorter_records::expectSorted<FirstLess>(input, readPass(pool));
    }
}

TEST(Pipe, AssignOfAnEmptyPipeEmptiesASorterPool) {
    kavel::String<NamePair> values;
    Pipe<kavel::String<NamePair>, kavel::Source<>> source(values);
    PairSorter pool(tinyParameters(10, 16, 16));
    pool.resize(50);
    EXPECT_TRUE(kavel::assign(pool, source));
    EXPECT_EQ(length(pool), 0u);
    EXPECT_TRUE(readPass(pool).empty());
}

// A pipe of (slot, value) pairs scattered into a mapper pool, in memory and file mode, reads back in slot
// order; the Filter then yields the values in that order, as naming reads the names mapper. An empty pipe
// gives a mapper nothing to hold: the copy answers false.
TEST(Pipe, AssignScattersAPipeIntoAMapperPool) {
    using PairMapper =
        kavel::Pool<NamePair,
                    kavel::MapperSpec<kavel::MapperConfigSize<kavel::filterI1<NamePair>, unsigned>>>;
    for (Layout const &layout : LAYOUTS) {
        SCOPED_TRACE(layout.label);
        kavel::String<NamePair> values;
        for (NamePair const &pair : shuffledPairs(layout.size, 11))
            appendValue(values, pair);
        Pipe<kavel::String<NamePair>, kavel::Source<>> source(values);
        PairMapper pool(layout.parameters);
        ASSERT_TRUE(kavel::assign(pool, source));
        EXPECT_EQ(pool.file.descriptor != -1, layout.size > layout.parameters.memoryLimit);
        Pipe<PairMapper, kavel::Filter<kavel::filterI2<NamePair, unsigned>>> filter(pool);
        std::vector<unsigned> expected;
        for (unsigned i = 0; i < layout.size; ++i)
            expected.push_back(7 * i + 3);
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(readPass(filter), expected);
    }
    kavel::String<NamePair> none;
    Pipe<kavel::String<NamePair>, kavel::Source<>> empty(none);
    PairMapper pool(tinyParameters(10, 16, 16));
    EXPECT_FALSE(kavel::assign(pool, empty));
}

// A merger reads the members of its bundle side by side; a copy of a bundle reads the same inputs.
TEST(Pipe, BundlesReadTheirMembersInLockstep) {
    using TextCounter = Pipe<TextSource, kavel::Counter>;
    using DnaSource = Pipe<kavel::String<kavel::Dna5>, kavel::Source<>>;
    Text abcd("abcd"), wxyz("wxyz"), klmn("klmn");
    kavel::String<kavel::Dna5> dna("TGCA");
    TextSource abcdSource(abcd), wxyzSource(wxyz), klmnSource(klmn);
    DnaSource dnaSource(dna);
    TextCounter counter(wxyzSource);
    Pipe<TextSource, kavel::Caster<unsigned char>> caster(klmnSource);
    PairSorter pool(tinyParameters(2, 16, 16));
    sorter_records::writeAll(pool, shuffledPairs(4, 1));

    kavel::Bundle2<TextCounter, PairSorter> const two{counter, pool};
    auto const copy = two;
    copy.in1.beginRead();
    copy.in2.beginRead();
    for (uint32_t i = 0; i < 4; ++i, ++two.in1, ++two.in2) {
        ASSERT_FALSE(counter.eof() || pool.eof());
        EXPECT_EQ(getSecond(*two.in1), i);
        EXPECT_EQ(getFirst(*two.in2), i);
    }
    EXPECT_TRUE(counter.eof() && pool.eof());
    copy.in1.endRead();
    copy.in2.endRead();

    kavel::Bundle5<TextSource, DnaSource, PairSorter, TextCounter, decltype(caster)> const five{
        abcdSource, dnaSource, pool, counter, caster};
    five.in1.beginRead();
    five.in2.beginRead();
    five.in3.beginRead();
    five.in4.beginRead();
    five.in5.beginRead();
    for (uint32_t i = 0; i < 4; ++i, ++five.in1, ++five.in2, ++five.in3, ++five.in4, ++five.in5) {
        EXPECT_EQ(*five.in1, "abcd"[i]);
        EXPECT_EQ(ordValue(*five.in2), 3 - i);
        EXPECT_EQ(getFirst(*five.in3), i);
        EXPECT_EQ((*five.in4).first, "wxyz"[i]);
        EXPECT_EQ(getSecond(*five.in4), i);
        EXPECT_EQ(*five.in5, "klmn"[i]);
    }
    EXPECT_TRUE(five.in1.eof() && five.in2.eof() && five.in3.eof() && five.in4.eof() && five.in5.eof());
}

} // namespace
