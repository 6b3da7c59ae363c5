#ifndef KAVEL_FIND_FIND_SCORE_H
#define KAVEL_FIND_FIND_SCORE_H

// Score columns of the edit-distance finder: one column of a banded unit-cost edit-distance matrix per
// level, between the seed (the string of the seed top) and the text node's string. A column stands for
// one text depth; cell c stands for the seed prefix of length i:
//   StageUpper_     d + 1 cells            i = c
//   StageDiagonal_  2k + 1 cells           i = d - 2k + c
//   StageLower_     one fewer than prev    i = m - L + 1 + c (the last cell is the whole seed)
//   StageFinal_     1 cell                 i = m
// (d seed depth, k maxScore, L cells of the column, m seed length). The current column is the last string
// of the finder's score set and the previous one the string before it; the stage has already appended
// the current one, and the update rewrites every cell of it.

#include <algorithm>
#include <cstdint>
#include <parallel/algorithm>

#include <kavel/basic/basic_exception.h>
#include <kavel/find/find_backtracking.h>
#include <kavel/index/index_topdown.h>
#include <kavel/sequence/string_set.h>

namespace kavel {

// δ: 0 when the two symbols' ordinals are equal, else 1.
template <typename TSymbol>
inline unsigned _mismatchCost(TSymbol const &a, TSymbol const &b) {
    return ordValue(a) != ordValue(b) ? 1u : 0u;
}

inline unsigned _minCell(unsigned a, unsigned b) {
    return a < b ? a : b;
}

// The seed symbols P[first, first + count) of the seed node, read in place from the seed index's text at
// the suffix in the node's first slot. Debug builds check that they lie inside the node's label, so that
// no symbol before the seed or outside the text is ever read.
template <typename TPatternIterator>
inline auto _seedSymbols(TPatternIterator const &it, std::int64_t first,
                         [[maybe_unused]] std::uint64_t count) {
#ifndef NDEBUG
    KAVEL_CHECK("find/find_score", first >= 0 && static_cast<std::uint64_t>(first) + count <= it.node.depth,
                "seed symbols from %lld, %llu of them, outside a seed node of depth %llu",
                static_cast<long long>(first), static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(it.node.depth));
#endif
    auto &index = *it.index;
    auto const &text = indexText(index);
    auto const entry = indexSA(index)[it.node.rangeBegin];
    // The seed's start is formed in 32 bits, like every position of a text with 32-bit limits.
    std::uint32_t const start = static_cast<std::uint32_t>(text.limits[_seqNo(entry)] + _seqOffset(entry));
    return begin(text.concat) + start + first;
}

// The seed path of an edit-distance finder holds the symbols of the seed top's label by depth: the score
// updates read them there, where reading them from the seed index (its suffix array, the entry limits, the
// text) would cost three dependent loads per node pair. A search from the root starts with it empty, a job
// deeper down fills it from the seed index (_startSeedPath); every move of the seed side to a child records
// the child's symbol.
template <typename TFinder>
inline void _startSeedPath(TFinder &finder) {
    auto const &seed = _top(finder.patternStack);
    resize(finder.seedPath, seed.node.depth);
    if (seed.node.depth != 0)
        std::copy_n(_seedSymbols(seed, 0, seed.node.depth), seed.node.depth, begin(finder.seedPath));
}

template <typename TFinder, typename TPatternIterator>
inline void _recordSeedSymbol(TFinder &finder, TPatternIterator const &seed) {
    if (length(finder.seedPath) < seed.node.depth)
        resize(finder.seedPath, seed.node.depth);
    finder.seedPath[seed.node.depth - 1] = seed.node.lastSymbol;
}

// P[first, first + count) of the seed node on the finder's path; debug builds check that they lie inside
// its label.
template <typename TFinder, typename TPatternIterator>
inline auto _pathSymbols(TFinder const &finder, [[maybe_unused]] TPatternIterator const &seed,
                         std::int64_t first, [[maybe_unused]] std::uint64_t count) {
#ifndef NDEBUG
    KAVEL_CHECK("find/find_score",
                first >= 0 && static_cast<std::uint64_t>(first) + count <= seed.node.depth &&
                    seed.node.depth <= length(finder.seedPath),
                "seed symbols from %lld, %llu of them, outside a seed node of depth %llu",
                static_cast<long long>(first), static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(seed.node.depth));
#endif
    return begin(finder.seedPath) + first;
}

// StageUpper_: cur has L cells, prev L - 1; cell c compares with P[c - 1]. seed points to P[0], the symbol
// of cell 1, since cell 0 (the empty seed prefix) compares with none.
template <typename TSegment, typename TSymbol>
inline void _updateVertexScore(TSegment cur, TSegment prev, TSymbol const &t, TSymbol const *seed,
                               StageUpper_) {
    unsigned char *c = &*begin(cur);
    unsigned char const *v = &*begin(prev);
    std::uint64_t const last = length(cur) - 1;
    c[0] = static_cast<unsigned char>(v[0] + 1u);
    for (std::uint64_t i = 1; i < last; ++i)
        c[i] = static_cast<unsigned char>(
            _minCell(_minCell(c[i - 1] + 1u, v[i - 1] + _mismatchCost(t, seed[i - 1])), v[i] + 1u));
    // prev has no cell for the longest prefix: no step along the text into it.
    c[last] = static_cast<unsigned char>(
        _minCell(c[last - 1] + 1u, v[last - 1] + _mismatchCost(t, seed[last - 1])));
}

// A sliding band: the prefix length of cur's cell c sits in prev's cell c + 1, so the step along both comes
// from prev[c] (comparing seed[c]) and the step along the text from prev[c + 1]. Cell 0 has no step along
// the seed; the last cell has a step along the text only when prev is one cell longer (StageLower_).
template <bool PREV_LONGER, typename TSymbol>
inline void _updateBandScore(unsigned char *c, unsigned char const *v, std::uint64_t cells, TSymbol const &t,
                             TSymbol const *seed) {
    std::uint64_t const last = cells - 1;
    c[0] = static_cast<unsigned char>(_minCell(v[0] + _mismatchCost(t, seed[0]), v[1] + 1u));
    for (std::uint64_t i = 1; i < last; ++i)
        c[i] = static_cast<unsigned char>(
            _minCell(_minCell(c[i - 1] + 1u, v[i] + _mismatchCost(t, seed[i])), v[i + 1] + 1u));
    unsigned best = _minCell(c[last - 1] + 1u, v[last] + _mismatchCost(t, seed[last]));
    if (PREV_LONGER)
        best = _minCell(best, v[last + 1] + 1u);
    c[last] = static_cast<unsigned char>(best);
}

// StageDiagonal_: cur and prev have 2k + 1 cells; seed points to P[d - 2k - 1], the symbol of cell 0.
template <typename TSegment, typename TSymbol>
inline void _updateVertexScore(TSegment cur, TSegment prev, TSymbol const &t, TSymbol const *seed,
                               StageDiagonal_) {
    _updateBandScore<false>(&*begin(cur), &*begin(prev), length(cur), t, seed);
}

// StageLower_: cur has L >= 2 cells, prev L + 1; seed points to P[m - L], so the last cell compares with
// the seed's last symbol.
template <typename TSegment, typename TSymbol>
inline void _updateVertexScore(TSegment cur, TSegment prev, TSymbol const &t, TSymbol const *seed,
                               StageLower_) {
    _updateBandScore<true>(&*begin(cur), &*begin(prev), length(cur), t, seed);
}

// The current (last) and the previous column of the finder, as infixes of the score concatenation.
template <typename TScores>
inline auto _scoreColumn(TScores &scores, std::uint64_t i) {
    return infix(scores.concat, scores.limits[i], scores.limits[i + 1]);
}

// Gathers T, the seed symbols from firstSeed on and the two columns, and runs the stage's recurrence.
template <typename TIndex, typename TSpec, typename TStage>
inline void _updateColumnScore(LevenshteinFinder_<TIndex, TSpec> &finder, std::int64_t firstSeed,
                               std::uint64_t seedCount, TStage stage) {
    std::uint64_t const columns = length(finder.scores);
    _updateVertexScore(_scoreColumn(finder.scores, columns - 1), _scoreColumn(finder.scores, columns - 2),
                       _top(finder.textStack).node.lastSymbol,
                       _pathSymbols(finder, _top(finder.patternStack), firstSeed, seedCount), stage);
}

template <typename TIndex, typename TSpec>
inline std::uint64_t _currentColumnLength(LevenshteinFinder_<TIndex, TSpec> const &finder) {
    auto const &limits = finder.scores.limits;
    std::uint64_t const n = length(limits);
    return limits[n - 1] - limits[n - 2];
}

// The least cell of column i of the finder.
template <typename TIndex, typename TSpec>
inline unsigned _columnMinimum(LevenshteinFinder_<TIndex, TSpec> const &finder, std::uint64_t i) {
    auto const &limits = finder.scores.limits;
    unsigned char const *cells = begin(finder.scores.concat);
    // A column has at most the full band's 2k + 1 cells (k = maxScore): asking the runtime for threads
    // would cost more than the search.
    return *__gnu_parallel::min_element(cells + limits[i], cells + limits[i + 1],
                                        __gnu_parallel::sequential_tag());
}

// The least cell of the current column.
template <typename TIndex, typename TSpec>
inline unsigned _columnMinimum(LevenshteinFinder_<TIndex, TSpec> const &finder) {
    return _columnMinimum(finder, length(finder.scores) - 1);
}

// The text symbols a child may have below a node whose column (the previous one; the stage has appended
// the child's) has cells 0 ... c. While some cell is below k = maxScore, any symbol keeps the child within
// k. When the least is k, every step but a match adds one, so a child's cell stays at k only by matching,
// from a cell at k, the seed symbol that cell compares with: P[first + i] for cell i < c, read at the
// seed node seedNode, and for cell c, when seedChildCell, the symbol of the seed child itself.
template <typename TIndex, typename TSpec, typename TPatternIterator>
inline ChildSymbols_ _spentChildSymbols(LevenshteinFinder_<TIndex, TSpec> const &finder,
                                        TPatternIterator const &seedNode, std::int64_t first,
                                        bool seedChildCell) {
    std::uint64_t const columns = length(finder.scores);
    unsigned const k = finder.maxScore;
    // One set, built where the caller receives it: copying it out of a temporary right after setting
    // its words one by one stalls on the stores.
    ChildSymbols_ symbols = ChildSymbols_::none();
    if (_columnMinimum(finder, columns - 2) < k) {
        symbols = ChildSymbols_::all();
        return symbols;
    }
    unsigned char const *parent = &*begin(_scoreColumn(finder.scores, columns - 2));
    std::uint64_t const last = finder.scores.limits[columns - 1] - finder.scores.limits[columns - 2] - 1;
    auto const *seed = _pathSymbols(finder, seedNode, first, last);
    for (std::uint64_t i = 0; i < last; ++i)
        if (parent[i] == k)
            symbols.add(ordValue(seed[i]));
    if (seedChildCell && parent[last] == k)
        symbols.addSame();
    return symbols;
}

// StageUpper_: parent cell j compares with P[j]; its last with the seed child's symbol.
template <typename TIndex, typename TSpec>
inline ChildSymbols_ _childSymbols(LevenshteinFinder_<TIndex, TSpec> const &finder, StageUpper_) {
    return _spentChildSymbols(finder, finder.patternStack[length(finder.patternStack) - 2], 0, true);
}

// StageDiagonal_: parent cell i compares with P[d - 2k + i] (d the parent seed depth); its last with the
// seed child's symbol.
template <typename TIndex, typename TSpec>
inline ChildSymbols_ _childSymbols(LevenshteinFinder_<TIndex, TSpec> const &finder, StageDiagonal_) {
    auto const &parentSeed = finder.patternStack[length(finder.patternStack) - 2];
    return _spentChildSymbols(
        finder, parentSeed,
        static_cast<std::int64_t>(parentSeed.node.depth) - 2 * std::int64_t(finder.maxScore), true);
}

// StageLower_ and StageFinal_: the seed has ended (length m); the child column has L cells, one fewer than
// the parent's, and parent cell i < L compares with P[m - L + i].
template <typename TIndex, typename TSpec, typename TStage>
inline ChildSymbols_ _childSymbols(LevenshteinFinder_<TIndex, TSpec> const &finder, TStage) {
    auto const &seed = _top(finder.patternStack);
    return _spentChildSymbols(finder, seed,
                              static_cast<std::int64_t>(seed.node.depth) -
                                  static_cast<std::int64_t>(_currentColumnLength(finder)),
                              false);
}

template <typename TIndex, typename TSpec>
inline void _updateScore(LevenshteinFinder_<TIndex, TSpec> &finder, StageUpper_) {
    std::uint64_t const cells = _currentColumnLength(finder);
    _updateColumnScore(finder, 0, cells - 1, StageUpper_());
}

template <typename TIndex, typename TSpec>
inline void _updateScore(LevenshteinFinder_<TIndex, TSpec> &finder, StageDiagonal_) {
    std::uint64_t const cells = _currentColumnLength(finder);
    std::int64_t const depth = static_cast<std::int64_t>(_top(finder.patternStack).node.depth);
    _updateColumnScore(finder, depth - 2 * std::int64_t(finder.maxScore) - 1, cells, StageDiagonal_());
}

template <typename TIndex, typename TSpec>
inline void _updateScore(LevenshteinFinder_<TIndex, TSpec> &finder, StageLower_) {
    std::uint64_t const cells = _currentColumnLength(finder);
    std::int64_t const seedLength = static_cast<std::int64_t>(_top(finder.patternStack).node.depth);
    _updateColumnScore(finder, seedLength - static_cast<std::int64_t>(cells), cells, StageLower_());
}

// StageFinal_: one cell for the whole seed; prev's cells stand for the seed without and with its last
// symbol S.
template <typename TIndex, typename TSpec>
inline void _updateScore(LevenshteinFinder_<TIndex, TSpec> &finder, StageFinal_) {
    std::uint64_t const columns = length(finder.scores);
    auto cur = _scoreColumn(finder.scores, columns - 1);
    auto prev = _scoreColumn(finder.scores, columns - 2);
    unsigned char const *v = &*begin(prev);
    unsigned const cost =
        _mismatchCost(_top(finder.textStack).node.lastSymbol, _top(finder.patternStack).node.lastSymbol);
    *begin(cur) = static_cast<unsigned char>(_minCell(v[1] + 1u, v[0] + cost));
}

} // namespace kavel

#endif
