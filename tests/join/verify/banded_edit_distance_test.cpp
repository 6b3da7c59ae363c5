#include "verify/banded_edit_distance.h"

#include "support/edit_distance.h"
#include "support/random_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>

namespace {

// The kernel with masks that a test's calls share, as a thread's calls do: each finds what the ones before
// it left.
template <typename TMaskTable>
unsigned banded(TMaskTable &masks, std::string const &text, std::string const &pattern, unsigned k) {
    return _bandedEditDistance(masks, reinterpret_cast<unsigned char const *>(text.data()), text.size(),
                               reinterpret_cast<unsigned char const *>(pattern.data()), pattern.size(), k);
}

// The kernel's contract: the distance itself when it is at most k, anything above k otherwise.
template <typename TMaskTable>
void expectAgrees(TMaskTable &masks, std::string const &text, std::string const &pattern, unsigned k,
                  unsigned distance) {
    unsigned const got = banded(masks, text, pattern, k);
    if (distance <= k)
        EXPECT_EQ(got, distance) << "k " << k << " lengths " << text.size() << ", " << pattern.size();
    else
        EXPECT_GT(got, k) << "k " << k << " distance " << distance << " lengths " << text.size() << ", "
                          << pattern.size();
}

struct PairSource {
    std::mt19937_64 rng;
    unsigned alphabetSize;
    bool bytesFromTop; // symbols 0x80 and up (unsigned bytes) instead of 0, 1, ...

    std::size_t below(std::size_t bound) { return support::below(rng, bound); }
    char symbol() {
        unsigned const s = static_cast<unsigned>(below(alphabetSize));
        return static_cast<char>(bytesFromTop ? 255 - s : s);
    }
    std::string random(std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
            s += symbol();
        return s;
    }
    std::string mutate(std::string s, std::size_t edits) {
        return support::mutate(rng, std::move(s), edits, [this] { return symbol(); });
    }
    // Mostly short entries (the DP oracle is quadratic), some up to 255 symbols; the second of
    // each pair is a near-copy of the first, sometimes an unrelated string.
    std::pair<std::string, std::string> pair() {
        std::size_t const length = below(10) == 0 ? below(256) : below(65);
        std::string text = random(length);
        std::string pattern = below(8) == 0 ? random(below(65)) : mutate(text, below(40));
        if (pattern.size() > 255)
            pattern.resize(255);
        if (below(2) == 0)
            std::swap(text, pattern);
        return {text, pattern};
    }
};

// Every pair is probed at k = d - 1, d and d + 1 around its DP distance d, and at a random k;
// only k values the kernel accepts (1 to 32, lengths within k) are asked.
template <typename TMaskTable>
void checkAgainstDp(PairSource source, std::size_t pairs) {
    SCOPED_TRACE(testing::Message() << "alphabet " << source.alphabetSize);
    TMaskTable masks;
    std::size_t probes = 0;
    for (std::size_t i = 0; i < pairs && !testing::Test::HasFailure(); ++i) {
        auto const [text, pattern] = source.pair();
        unsigned const distance = support::editDistance(text, pattern);
        std::size_t const lengthGap =
            text.size() > pattern.size() ? text.size() - pattern.size() : pattern.size() - text.size();
        unsigned const ks[] = {distance - 1, distance, distance + 1,
                               static_cast<unsigned>(1 + source.below(32))};
        for (unsigned k : ks) {
            if (k == 0 || k > 32 || k < lengthGap)
                continue;
            expectAgrees(masks, text, pattern, k, distance);
            ++probes;
        }
    }
    EXPECT_GT(probes, pairs);
}

TEST(BandedEditDistance, Dna5AgreesWithDpOnRandomPairs) {
    checkAgainstDp<Dna5MaskTable_>({std::mt19937_64(20240601), 5, false}, 60000);
}

TEST(BandedEditDistance, BytesAgreeWithDpOnRandomPairs) {
    checkAgainstDp<ByteMaskTable_>({std::mt19937_64(20240602), 4, true}, 30000);
    checkAgainstDp<ByteMaskTable_>({std::mt19937_64(20240603), 256, false}, 20000);
}

TEST(BandedEditDistance, SmallCases) {
    struct Case {
        char const *text;
        char const *pattern;
        unsigned k;
        unsigned expected; // k + 1 stands for "above k"
    };
    Case const cases[] = {
        {"", "", 1, 0},
        {"", "abc", 3, 3},
        {"abc", "", 3, 3},
        {"abc", "", 4, 3},
        {"abcd", "abxd", 1, 1},
        {"abcd", "abd", 1, 1},
        {"abd", "abcd", 1, 1},
        {"ACGT", "TGCA", 3, 4},
        {"ACGT", "TGCA", 4, 4},
        {"ab", "ba", 1, 2},
        {"aaaa", "aaaa", 1, 0},
        {"abcdef", "bcdefa", 2, 2},
        {"\x80\xff", "\xff\x80", 2, 2},
        {"aA", "Aa", 2, 2},
    };
    ByteMaskTable_ masks;
    for (Case const &c : cases) {
        EXPECT_EQ(std::min(banded(masks, c.text, c.pattern, c.k), c.k + 1), c.expected)
            << c.text << " / " << c.pattern << " k " << c.k;
        EXPECT_EQ(std::min(support::editDistance(c.text, c.pattern), c.k + 1), c.expected);
    }
}

// Entries far beyond 2^16 symbols: step numbers and scores must not wrap.
template <typename TMaskTable>
void checkLongEntries(PairSource source) {
    TMaskTable masks;
    for (unsigned edits : {0u, 3u, 20u}) {
        std::string const text = source.random(70000);
        std::string const pattern = source.mutate(text, edits);
        std::size_t const lengthGap =
            std::max(text.size(), pattern.size()) - std::min(text.size(), pattern.size());
        for (unsigned k : {1u, 8u, 32u})
            if (k >= lengthGap)
                expectAgrees(masks, text, pattern, k, support::boundedEditDistance(text, pattern, k));
    }
}

TEST(BandedEditDistance, LongEntries) {
    checkLongEntries<Dna5MaskTable_>({std::mt19937_64(7), 5, false});
    checkLongEntries<ByteMaskTable_>({std::mt19937_64(8), 256, false});
}

// The oracle for long entries is itself checked against the full table.
TEST(BandedEditDistance, BoundedOracleMatchesFullDp) {
    PairSource source{std::mt19937_64(9), 3, false};
    for (int i = 0; i < 3000; ++i) {
        auto const [a, b] = source.pair();
        unsigned const k = static_cast<unsigned>(source.below(34));
        unsigned const full = support::editDistance(a, b);
        EXPECT_EQ(support::boundedEditDistance(a, b, k), std::min(full, k + 1));
    }
}

} // namespace
