#ifndef KAVEL_TESTS_SUPPORT_NAIVE_SUFFIX_H
#define KAVEL_TESTS_SUPPORT_NAIVE_SUFFIX_H

// Brute-force oracles for suffix arrays and their tries, over plain vectors of symbol ordinals.
//
// A text is a list of entries, each a list of ordinals (0-4 for Dna5, 0-255 for bytes). A position is
// (entry, offset); its suffix is the entry from that offset on. Comparing std::vector<unsigned> with < is
// exactly the suffix-array order: ordinals as unsigned numbers, a proper prefix first.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <vector>

namespace naive {

using Symbols = std::vector<unsigned>;
using Text = std::vector<Symbols>;

struct Pos {
    unsigned entry;
    unsigned offset;
    friend bool operator==(Pos a, Pos b) { return a.entry == b.entry && a.offset == b.offset; }
    friend std::ostream &operator<<(std::ostream &out, Pos p) {
        return out << '(' << p.entry << ',' << p.offset << ')';
    }
};

inline Symbols suffix(Text const &text, Pos p) {
    Symbols const &e = text[p.entry];
    return Symbols(e.begin() + p.offset, e.end());
}

inline Symbols prefix(Symbols s, std::size_t depth) {
    if (s.size() > depth)
        s.resize(depth);
    return s;
}

// Every position of every entry, in scan order (ascending entry, then offset).
inline std::vector<Pos> allPositions(Text const &text) {
    std::vector<Pos> out;
    for (unsigned i = 0; i < text.size(); ++i)
        for (unsigned j = 0; j < text[i].size(); ++j)
            out.push_back({i, j});
    return out;
}

// The positions a q-gram index samples, in scan order: offsets 0, step, ... up to L - q of each entry
// with at least q symbols.
inline std::vector<Pos> sampledPositions(Text const &text, unsigned q, unsigned step) {
    std::vector<Pos> out;
    for (unsigned i = 0; i < text.size(); ++i)
        if (text[i].size() >= q)
            for (unsigned j = 0; j + q <= text[i].size(); j += step)
                out.push_back({i, j});
    return out;
}

// Value of the q-gram at p: its symbols as digits of the given base, the first the most significant.
inline std::uint64_t qgramValue(Text const &text, Pos p, unsigned q, unsigned base) {
    std::uint64_t v = 0;
    for (unsigned k = 0; k < q; ++k)
        v = v * base + text[p.entry][p.offset + k];
    return v;
}

// A counting sort's result: the positions in ascending value, those of equal value in the given order,
// and the directory of the values' buckets, dir[v] the first slot of value v and dir[buckets] the total.
struct Buckets {
    std::vector<Pos> sa;
    std::vector<unsigned long> dir;
};

template <typename TValueOf>
inline Buckets stableBuckets(std::vector<Pos> positions, std::uint64_t buckets, TValueOf const &valueOf) {
    std::stable_sort(positions.begin(), positions.end(),
                     [&valueOf](Pos a, Pos b) { return valueOf(a) < valueOf(b); });
    std::vector<unsigned long> dir(buckets + 1, 0);
    for (Pos p : positions)
        ++dir[valueOf(p) + 1];
    for (std::uint64_t k = 1; k <= buckets; ++k)
        dir[k] += dir[k - 1];
    return {positions, dir};
}

// The suffix strings of the given positions, cut at maxDepth symbols, in sorted order.
inline std::vector<Symbols> sortedSuffixes(Text const &text, std::vector<Pos> const &positions,
                                           std::size_t maxDepth = SIZE_MAX) {
    std::vector<Symbols> out;
    for (Pos p : positions)
        out.push_back(prefix(suffix(text, p), maxDepth));
    std::sort(out.begin(), out.end());
    return out;
}

// Every position of a string set in the order of its full suffix array: suffixes ascending, and equal
// suffixes of different entries with the higher entry number first.
inline std::vector<Pos> setSuffixArray(Text const &text) {
    std::vector<Pos> out = allPositions(text);
    std::sort(out.begin(), out.end(), [&text](Pos a, Pos b) {
        Symbols const &x = text[a.entry];
        Symbols const &y = text[b.entry];
        auto const xs = x.begin() + a.offset;
        auto const ys = y.begin() + b.offset;
        if (std::lexicographical_compare(xs, x.end(), ys, y.end()))
            return true;
        if (std::lexicographical_compare(ys, y.end(), xs, x.end()))
            return false;
        return a.entry > b.entry;
    });
    return out;
}

// The start positions of the suffixes of one sequence in suffix order, by a plain sort of the suffixes.
inline std::vector<unsigned> suffixArray(Symbols const &s) {
    std::vector<unsigned> sa(s.size());
    std::iota(sa.begin(), sa.end(), 0u);
    std::sort(sa.begin(), sa.end(), [&s](unsigned a, unsigned b) {
        return std::lexicographical_compare(s.begin() + a, s.end(), s.begin() + b, s.end());
    });
    return sa;
}

// Checks in linear time that sa lists the suffixes of s in suffix order, for inputs whose long common
// prefixes make the plain sort too slow: sa must be a permutation, and each suffix must come before its
// successor by its first symbol, or by an equal first symbol and the order of the two suffixes one
// position further (the empty suffix being the smallest of all).
inline bool isSuffixArray(Symbols const &s, std::vector<unsigned> const &sa) {
    std::size_t const n = s.size();
    if (sa.size() != n)
        return false;
    std::vector<std::size_t> rank(n + 1, 0); // rank[n]: the empty suffix
    std::vector<bool> seen(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (sa[i] >= n || seen[sa[i]])
            return false;
        seen[sa[i]] = true;
        rank[sa[i]] = i + 1;
    }
    for (std::size_t i = 1; i < n; ++i) {
        unsigned const a = sa[i - 1];
        unsigned const b = sa[i];
        if (s[a] > s[b] || (s[a] == s[b] && rank[a + 1] > rank[b + 1]))
            return false;
    }
    return true;
}

// One node of the trie of a sorted list of strings: the strings [begin, end) share the node's label;
// [begin, emptyEnd) are those that end at the node (at the depth limit: all of them).
struct TrieNode {
    Symbols label;
    std::size_t begin;
    std::size_t end;
    std::size_t emptyEnd;
    friend bool operator==(TrieNode const &a, TrieNode const &b) {
        return a.label == b.label && a.begin == b.begin && a.end == b.end && a.emptyEnd == b.emptyEnd;
    }
    friend std::ostream &operator<<(std::ostream &out, TrieNode const &n) {
        out << '[';
        for (unsigned s : n.label)
            out << ' ' << s;
        return out << " ] " << n.begin << ' ' << n.emptyEnd << ' ' << n.end;
    }
};

namespace detail {
inline void trie(std::vector<Symbols> const &sorted, std::size_t begin, std::size_t end, Symbols &label,
                 std::size_t maxDepth, std::vector<TrieNode> &out) {
    std::size_t const depth = label.size();
    std::size_t f = begin;
    while (f < end && sorted[f].size() == depth)
        ++f;
    out.push_back({label, begin, end, depth >= maxDepth ? end : f});
    if (depth >= maxDepth)
        return;
    while (f < end) {
        unsigned const c = sorted[f][depth];
        std::size_t g = f;
        while (g < end && sorted[g][depth] == c)
            ++g;
        label.push_back(c);
        trie(sorted, f, g, label, maxDepth, out);
        label.pop_back();
        f = g;
    }
}
} // namespace detail

// The trie of a sorted list of strings in depth-first preorder, children by ascending symbol, the root
// first; no node below maxDepth.
inline std::vector<TrieNode> trie(std::vector<Symbols> const &sorted, std::size_t maxDepth = SIZE_MAX) {
    std::vector<TrieNode> out;
    Symbols label;
    detail::trie(sorted, 0, sorted.size(), label, maxDepth, out);
    return out;
}

// A random text: up to maxEntries entries of up to maxLength symbols drawn from the alphabet. One entry
// in four repeats a prefix of an earlier one, so equal suffixes and proper prefixes are common.
inline Text randomText(std::mt19937 &rng, std::vector<unsigned> const &alphabet, unsigned maxEntries,
                       unsigned maxLength) {
    std::uniform_int_distribution<unsigned> count(0, maxEntries);
    std::uniform_int_distribution<unsigned> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    Text text(count(rng));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && rng() % 4 == 0) {
            Symbols const &earlier = text[rng() % i];
            text[i] = prefix(earlier, rng() % (earlier.size() + 1));
            continue;
        }
        text[i].resize(length(rng));
        for (unsigned &s : text[i])
            s = alphabet[pick(rng)];
    }
    return text;
}

} // namespace naive

#endif
