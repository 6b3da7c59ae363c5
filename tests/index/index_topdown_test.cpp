// Top-down trie iterators: depth-first walks against the naive trie of the suffixes (q-gram arrays, full
// arrays built on first use, with and without symbol keys, seed arrays cut at a depth limit), moves by
// symbol, failed moves, and the worked ACGT / AC walk.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/index/index_qgram.h>
#include <kavel/index/index_qgram_less.h>
#include <kavel/index/index_topdown.h>

#include "support/index_configs.h"
#include "support/naive_suffix.h"

namespace {

using namespace kavel_test;

kavel::VSTreeIteratorTraits<kavel::Preorder_, kavel::True> const TRAITS;

template <typename TIndex>
using PlainIter = kavel::Iter<TIndex, kavel::VSTree<kavel::TopDown<kavel::Preorder>>>;
template <typename TIndex>
using TruncatedIter = kavel::Iter<TIndex, kavel::VSTree<kavel::TopDown<kavel::Truncated<kavel::Preorder>>>>;

template <typename TNode>
bool sameNode(TNode const &a, TNode const &b) {
    return a.rangeBegin == b.rangeBegin && a.rangeEnd == b.rangeEnd && a.parentRangeEnd == b.parentRangeEnd &&
           a.depth == b.depth && kavel::ordValue(a.lastSymbol) == kavel::ordValue(b.lastSymbol);
}

template <typename TIndex>
bool sameState(PlainIter<TIndex> const &a, PlainIter<TIndex> const &b) {
    return a.index == b.index && sameNode(a.node, b.node) && sameNode(a.parentNode, b.parentNode);
}

template <typename TIndex>
bool sameState(TruncatedIter<TIndex> const &a, TruncatedIter<TIndex> const &b) {
    return a.index == b.index && sameNode(a.node, b.node) && sameNode(a.parentNode, b.parentNode) &&
           a.maxDepth == b.maxDepth;
}

// The empty-edge end of a node as the walk sees it: the truncated iterator reports it, for the plain one
// the test counts the leading suffixes that end at the node's depth.
template <typename TIndex>
std::uint64_t emptyEnd(PlainIter<TIndex> const &it, naive::Text const &entries) {
    auto const &sa = kavel::indexSA(*it.index);
    std::uint64_t const e = kavel::_nodeEnd(it);
    std::uint64_t k = it.node.rangeBegin;
    while (k < e && suffixesAt(entries, sa, k, k + 1)[0].size() == it.node.depth)
        ++k;
    return k;
}

template <typename TIndex>
std::uint64_t emptyEnd(TruncatedIter<TIndex> const &it, naive::Text const &) {
    auto const edges = kavel::getEmptyEdges(it);
    EXPECT_EQ(it.node.rangeBegin, edges.beginPosition());
    bool const atLimit = it.node.depth >= it.maxDepth;
    EXPECT_EQ(atLimit || kavel::length(edges) > 0, kavel::isRightTerminal(it));
    return edges.endPosition();
}

// A move that fails must leave the iterator as it was; one that succeeds downwards records the parent.
template <typename TIter, typename TMove>
bool checkedMove(TIter &it, TMove move, bool down) {
    TIter const before = it;
    bool const moved = move(it);
    if (!moved) {
        EXPECT_TRUE(sameState(before, it));
    } else if (down) {
        EXPECT_TRUE(sameNode(before.node, it.parentNode) && it.node.parentRangeEnd == before.node.rangeEnd &&
                    it.node.depth == before.node.depth + 1);
    } else {
        EXPECT_TRUE(sameNode(before.parentNode, it.parentNode) && it.node.depth == before.node.depth &&
                    it.node.parentRangeEnd == before.node.parentRangeEnd);
    }
    return moved;
}

template <typename TIter>
void probeDownChar(TIter const &, std::vector<TIter> const &, std::vector<unsigned> const &) {}

// Every symbol of the alphabet, and one that is not in it: _goDownChar finds exactly the children.
template <typename TIndex>
void probeDownChar(PlainIter<TIndex> const &it, std::vector<PlainIter<TIndex>> const &children,
                   std::vector<unsigned> const &probes) {
    for (unsigned s : probes) {
        PlainIter<TIndex> down = it;
        bool const moved = checkedMove(
            down, [&](auto &i) { return kavel::_goDownChar(i, symbolOf<typename TIndex::TSymbol>(s)); },
            true);
        auto child = std::find_if(children.begin(), children.end(),
                                  [&](auto const &c) { return kavel::ordValue(c.node.lastSymbol) == s; });
        ASSERT_EQ(child != children.end(), moved) << "symbol " << s;
        if (moved) {
            EXPECT_TRUE(sameNode(child->node, down.node)) << "symbol " << s;
        }
    }
}

// Depth-first walk with _goDown / _goRight, recording each node like the naive trie does.
template <typename TIter>
void walk(TIter const &it, naive::Text const &entries, std::vector<unsigned> const &probes,
          naive::Symbols &label, std::vector<naive::TrieNode> &out) {
    out.push_back({label, it.node.rangeBegin, kavel::_nodeEnd(it), emptyEnd(it, entries)});
    std::vector<TIter> children;
    TIter child = it;
    if (checkedMove(
            child, [](auto &i) { return kavel::_goDown(i, TRAITS); }, true)) {
        do {
            children.push_back(child);
            label.push_back(kavel::ordValue(child.node.lastSymbol));
            walk(child, entries, probes, label, out);
            label.pop_back();
        } while (checkedMove(
            child, [](auto &i) { return kavel::_goRight(i, TRAITS); }, false));
    }
    probeDownChar(it, children, probes);
}

template <typename TIter>
std::vector<naive::TrieNode> walkFromRoot(TIter const &root, naive::Text const &entries,
                                          std::vector<unsigned> probes) {
    probes.push_back(probes.back() == 0xff ? 0x01 : 3); // absent from the byte alphabet, or a Dna5 T
    std::vector<naive::TrieNode> out;
    naive::Symbols label;
    walk(root, entries, probes, label, out);
    return out;
}

template <typename TConfig>
class TopDownTest : public ::testing::Test {};
TYPED_TEST_SUITE(TopDownTest, IndexConfigs);

TYPED_TEST(TopDownTest, WalkOfASortedQGramArrayIsTheNaiveTrie) {
    using TIndex = typename TypeParam::TIndex;
    std::mt19937 rng(99);
    unsigned const maxQ = TypeParam::BASE == 5 ? 3 : 2;
    for (int round = 0; round < 200; ++round) {
        naive::Text const entries = naive::randomText(rng, TypeParam::alphabet(), 7, 10);
        unsigned const q = 1 + rng() % maxQ;
        SCOPED_TRACE(::testing::Message() << "round " << round << " q " << q);
        auto text = toText<typename TypeParam::TValue>(entries);
        TIndex index(text);
        auto &sa = kavel::indexSA(index);
        kavel::String<unsigned long> dir;
        buildQGramIndex(sa, dir, text, entries, q, 1);
        sortBuckets(sa, dir, text, q);
        // Without a sampled position the array is empty and the iterator fills it with every position.
        std::vector<naive::Pos> sampled = naive::sampledPositions(entries, q, 1);
        if (sampled.empty())
            sampled = naive::allPositions(entries);

        PlainIter<TIndex> const root(index);
        EXPECT_EQ(sampled.size(), kavel::length(sa));
        auto const sorted = naive::sortedSuffixes(entries, sampled);
        EXPECT_EQ(naive::trie(sorted), walkFromRoot(root, entries, TypeParam::alphabet()));
    }
}

TYPED_TEST(TopDownTest, EmptyArrayIsFilledOnFirstUseAndWalksAsTheNaiveTrie) {
    using TIndex = typename TypeParam::TIndex;
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        naive::Text const entries = naive::randomText(rng, TypeParam::alphabet(), 6, 9);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        auto text = toText<typename TypeParam::TValue>(entries);
        TIndex index(text);
        PlainIter<TIndex> const root(index);

        std::vector<naive::Pos> const all = naive::allPositions(entries);
        auto const sorted = naive::sortedSuffixes(entries, all);
        ASSERT_EQ(sorted, suffixesAt(entries, kavel::indexSA(index), 0, all.size()));
        EXPECT_EQ(naive::trie(sorted), walkFromRoot(root, entries, TypeParam::alphabet()));

        // Again with the children that _goDownChar looks up found in symbol keys, over a random window.
        std::uint64_t const from = rng() % 4;
        std::uint64_t const symbols = 1 + rng() % kavel::SymbolKeyWidth_<typename TIndex::TSymbol>::SYMBOLS;
        SCOPED_TRACE(::testing::Message() << "keys from " << from << ", " << symbols << " symbols");
        kavel::createSymbolKeys(index, from, symbols);
        EXPECT_EQ(naive::trie(sorted),
                  walkFromRoot(PlainIter<TIndex>(index), entries, TypeParam::alphabet()));
    }
}

// Seeds cut from every entry at multiples of s, sorted up to s symbols; the truncated iterator never
// goes below its limit m <= s, and its empty edges are the seeds that end at a node (all of them at m).
TYPED_TEST(TopDownTest, TruncatedWalkOfASeedArrayIsTheNaiveTrieCutAtTheLimit) {
    using TIndex = typename TypeParam::TIndex;
    using TSAValue = typename TypeParam::TSAValue;
    std::mt19937 rng(2718);
    for (int round = 0; round < 300; ++round) {
        naive::Text const entries = naive::randomText(rng, TypeParam::alphabet(), 8, 10);
        unsigned const s = 1 + rng() % 5;
        unsigned const m = rng() % (s + 1);
        SCOPED_TRACE(::testing::Message() << "round " << round << " s " << s << " maxDepth " << m);
        std::vector<naive::Pos> seeds;
        for (unsigned i = 0; i < entries.size(); ++i)
            for (unsigned j = 0; j < entries[i].size(); j += s)
                seeds.push_back({i, j});
        if (seeds.empty())
            continue; // an empty seed array would be filled with every position

        auto text = toText<typename TypeParam::TValue>(entries);
        TIndex index(text);
        auto &sa = kavel::indexSA(index);
        for (naive::Pos p : seeds)
            kavel::appendValue(sa, TSAValue(p.entry, static_cast<unsigned char>(p.offset)));
        std::sort(begin(sa), end(sa), kavel::QGramLess_<TSAValue, typename TypeParam::TText const>(text, s));

        TruncatedIter<TIndex> root(index);
        root.maxDepth = m;
        auto const sorted = naive::sortedSuffixes(entries, seeds, s);
        EXPECT_EQ(naive::trie(sorted, m), walkFromRoot(root, entries, TypeParam::alphabet()));
    }
}

struct WalkStep {
    char const *moves; // from the root: D _goDown, R _goRight, a letter _goDownChar
    bool lastMoved;
    std::uint64_t rangeBegin;
    std::uint64_t rangeEnd;
    std::uint64_t depth;
    char lastSymbol;
};

// Entries ACGT (0) and AC (1): the full array is AC, ACGT, C, CGT, GT, T.
TEST(TopDown, WorkedWalkOverACGTAndAC) {
    using Config = IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>;
    auto text = toText<kavel::Dna5>({{0, 1, 2, 3}, {0, 1}});
    Config::TIndex index(text);
    PlainIter<Config::TIndex> const root(index);
    EXPECT_EQ((std::vector<naive::Pos>{{1, 0}, {0, 0}, {1, 1}, {0, 1}, {0, 2}, {0, 3}}),
              toPositions(kavel::indexSA(index)));

    std::vector<WalkStep> const steps = {
        {"D", true, 0, 2, 1, 'A'},      {"DD", true, 0, 2, 2, 'C'},     {"DDD", true, 1, 2, 3, 'G'},
        {"DDDD", true, 1, 2, 4, 'T'},   {"DDDDD", false, 1, 2, 4, 'T'}, {"DDR", false, 0, 2, 2, 'C'},
        {"DR", true, 2, 4, 1, 'C'},     {"DRR", true, 4, 5, 1, 'G'},    {"DRRR", true, 5, 6, 1, 'T'},
        {"DRRRR", false, 5, 6, 1, 'T'}, {"R", false, 0, ~0ull, 0, 'A'}, {"C", true, 2, 4, 1, 'C'},
        {"N", false, 0, ~0ull, 0, 'A'}, {"DC", true, 0, 2, 2, 'C'},     {"DCG", true, 1, 2, 3, 'G'},
        {"DG", false, 0, 2, 1, 'A'},
    };
    auto dna = [](char letter) { return kavel::translateToDna5(letter); };
    for (WalkStep const &step : steps) {
        SCOPED_TRACE(step.moves);
        PlainIter<Config::TIndex> it = root;
        bool moved = true;
        for (char const *m = step.moves; *m != '\0'; ++m) {
            if (*m == 'D')
                moved = checkedMove(
                    it, [](auto &i) { return kavel::_goDown(i, TRAITS); }, true);
            else if (*m == 'R')
                moved = checkedMove(
                    it, [](auto &i) { return kavel::_goRight(i, TRAITS); }, false);
            else
                moved = checkedMove(
                    it, [&](auto &i) { return kavel::_goDownChar(i, dna(*m)); }, true);
        }
        EXPECT_EQ(step.lastMoved, moved);
        EXPECT_EQ(step.rangeBegin, it.node.rangeBegin);
        EXPECT_EQ(step.rangeEnd, it.node.rangeEnd);
        EXPECT_EQ(step.depth, it.node.depth);
        EXPECT_EQ(kavel::ordValue(dna(step.lastSymbol)), kavel::ordValue(it.node.lastSymbol));
    }
}

TEST(TopDown, TextWithoutSymbolsGivesAnEmptyRoot) {
    using Config = IndexConfig<char, kavel::Tag<kavel::HugeDb_>>;
    for (naive::Text const &entries : {naive::Text{}, naive::Text{{}, {}}}) {
        auto text = toText<char>(entries);
        Config::TIndex index(text);
        TruncatedIter<Config::TIndex> it(index);
        EXPECT_EQ(0u, kavel::length(kavel::indexSA(index)));
        EXPECT_EQ(0u, it.node.rangeBegin);
        EXPECT_EQ(0u, it.node.rangeEnd);
        EXPECT_FALSE(kavel::_goDown(it, TRAITS));
        EXPECT_FALSE(kavel::_goRight(it, TRAITS));
        EXPECT_FALSE(kavel::isRightTerminal(it));
        EXPECT_EQ(0u, kavel::length(kavel::getEmptyEdges(it)));
    }
    Config::TIndex withoutText; // an EMPTY holder reads as an empty text of its own
    PlainIter<Config::TIndex> it(withoutText);
    EXPECT_EQ(0u, it.node.rangeEnd);
    EXPECT_FALSE(kavel::_goDownChar(it, 'A'));
}

TEST(TopDown, DepthLimitZeroStopsAtTheRoot) {
    using Config = IndexConfig<kavel::Dna5, kavel::Tag<kavel::HugeDb_>>;
    auto text = toText<kavel::Dna5>({{0, 1}, {2}});
    Config::TIndex index(text);
    TruncatedIter<Config::TIndex> it(index);
    it.maxDepth = 0;
    EXPECT_TRUE(kavel::isRightTerminal(it));
    EXPECT_FALSE(kavel::_goDown(it, TRAITS));
    auto const edges = kavel::getEmptyEdges(it);
    EXPECT_EQ(0u, edges.beginPosition());
    EXPECT_EQ(3u, edges.endPosition());
}

TEST(TopDown, DefaultIteratorsAreZeroWithoutLimit) {
    using Config = IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>;
    TruncatedIter<Config::TIndex> const truncated;
    PlainIter<Config::TIndex> const plain;
    EXPECT_EQ(nullptr, plain.index);
    EXPECT_TRUE(sameNode(plain.node, decltype(plain.node){}));
    EXPECT_TRUE(sameNode(plain.parentNode, decltype(plain.node){}));
    EXPECT_EQ(~0ull, truncated.maxDepth);
}

} // namespace
