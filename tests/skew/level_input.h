#ifndef KAVEL_TESTS_SKEW_LEVEL_INPUT_H
#define KAVEL_TESTS_SKEW_LEVEL_INPUT_H

// Runs a single-sequence level (modulus 7 or 3) as its callers do: the sequence in a names mapper, read
// through a Filter pipe, the level built over it and read in one pass, its pools released after. Also a
// guard that sets the global pool parameters for one case, and the sequences that are hard for suffix
// sorting.

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/pipe/pool_map_functors.h>
#include <kavel/pipe/pool_parameters.h>
#include <kavel/skew/skew_7.h>
#include <kavel/skew/skew_level.h>

#include "pipe/pipe_reader.h"
#include "pipe/scoped_pool_parameters.h"
#include "pipe/sorter_records.h"
#include "support/checking_build.h"
#include "support/naive_suffix.h"

namespace level_input {

using naive::Symbols;
using NamePair = kavel::SkewNamePair_;
using Input = kavel::SkewMapper_<NamePair, kavel::filterI1<NamePair, unsigned>>;
using Reduced = kavel::SkewReduced_<Input>;

// Sets the in-memory limit of the modulus-7 level for one case.
class ScopedLssLimit {
public:
    explicit ScopedLssLimit(unsigned limit) : saved_(kavel::skew7LssLimit) { kavel::skew7LssLimit = limit; }
    ~ScopedLssLimit() { kavel::skew7LssLimit = saved_; }

private:
    unsigned saved_;
};

// Parameters in values: every pool in a file of 4-value pages; or pools beyond 100 values in files of
// 64-value pages, merged through a buffer that holds some 16 values of each page.
inline kavel::PoolParameters const EVERY_POOL_IN_FILES = sorter_records::tinyParameters(0, 4, 64);
inline kavel::PoolParameters const PAGES_OF_64 = sorter_records::tinyParameters(100, 64, 1024);

// The start positions the level TSpec yields for s.
template <typename TSpec>
std::vector<unsigned> suffixArrayBy(Symbols const &s) {
    Input input;
    input.resize(static_cast<unsigned>(s.size()));
    if (input.beginWrite()) {
        for (unsigned i = 0; i < s.size(); ++i)
            input.push(NamePair(i, s[i]));
        input.endWrite();
    }
    Reduced reduced(input);
    kavel::Pipe<Reduced, TSpec> level(reduced);
    std::vector<unsigned> sa = pipe_reader::readPass(level);
    level.release();
    return sa;
}

// The longest sequences the exhaustive tests enumerate over an alphabet of sigma symbols: 10, but no
// more than 10,000 sequences of one length in the sanitizer builds, where a construction costs some
// 60 times as much (memory faults show on short sequences as well as on long ones).
inline unsigned exhaustiveLength(unsigned sigma) {
#ifdef KAVEL_TEST_CHECKING_BUILD
    unsigned n = 0;
    for (unsigned count = 1; n < 10 && count * sigma <= 10000; count *= sigma)
        ++n;
    return n;
#else
    (void)sigma;
    return 10;
#endif
}

// Calls check with every sequence over [0, sigma) of every length up to exhaustiveLength(sigma); the
// sequence is reused between calls.
template <typename TCheck>
void everySequence(unsigned sigma, TCheck const &check) {
    for (unsigned n = 0; n <= exhaustiveLength(sigma); ++n) {
        Symbols s(n, 0);
        for (;;) {
            check(s);
            unsigned i = 0;
            while (i < n && ++s[i] == sigma)
                s[i++] = 0;
            if (i == n)
                break;
        }
    }
}

// n symbols drawn from [0, maxSymbol].
inline Symbols randomSymbols(std::mt19937 &rng, std::size_t n, unsigned maxSymbol) {
    Symbols s(n);
    std::uniform_int_distribution<unsigned> symbol(0, maxSymbol);
    for (unsigned &x : s)
        x = symbol(rng);
    return s;
}

// period repeated to n symbols, with the symbol at change raised by one (none when change >= n).
inline Symbols periodic(Symbols const &period, std::size_t n, std::size_t change = SIZE_MAX) {
    Symbols s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = period[i % period.size()];
    if (change < n)
        s[change] += 1;
    return s;
}

// The first n symbols of the Fibonacci word over {1, 2}: no period, yet repeats of every length.
inline Symbols fibonacci(std::size_t n) {
    Symbols a{1}, b{1, 2};
    while (b.size() < n) {
        Symbols next = b;
        next.insert(next.end(), a.begin(), a.end());
        a = std::move(b);
        b = std::move(next);
    }
    b.resize(n);
    return b;
}

struct Sequence {
    std::string label;
    Symbols text;
    bool plainSort; // short common prefixes: the plain sort of the suffixes is quick enough
};

// Random sequences over small and large alphabets, and the hard cases of suffix sorting: runs of one
// symbol (0 included), periodic sequences, with and without a break, and the Fibonacci word, of hardLength
// symbols. Their long repeats take a level through several recursions.
inline std::vector<Sequence> hardSequences(std::size_t n, std::size_t hardLength, unsigned seed) {
    std::mt19937 rng(seed);
    std::size_t const m = hardLength;
    return {
        {"random over 2 symbols", randomSymbols(rng, n, 1), true},
        {"random over 5 symbols", randomSymbols(rng, n, 4), true},
        {"random over 256 symbols", randomSymbols(rng, n, 255), true},
        {"random 32-bit names", randomSymbols(rng, n, ~0u), true},
        {"run of 0", Symbols(m, 0), false},
        {"run of 9 broken in the middle", periodic({9}, m, m / 2), false},
        {"period 0 1", periodic({0, 1}, m), false},
        {"period 2 1 1", periodic({2, 1, 1}, m), false},
        {"period of 7", periodic({3, 1, 4, 1, 5, 9, 2}, m), false},
        {"period of 6 broken near the end", periodic({1, 0, 1, 1, 0, 2}, m, m - m / 10), false},
        {"Fibonacci word", fibonacci(m), false},
    };
}

// sa against the plain sort, or, for long common prefixes, against the linear check of a suffix array.
inline ::testing::AssertionResult isSuffixArrayOf(Sequence const &s, std::vector<unsigned> const &sa) {
    if (s.plainSort ? sa == naive::suffixArray(s.text) : naive::isSuffixArray(s.text, sa))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not the suffix array of " << s.label;
}

} // namespace level_input

#endif
