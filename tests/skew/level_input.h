#ifndef KAVEL_TESTS_SKEW_LEVEL_INPUT_H
#define KAVEL_TESTS_SKEW_LEVEL_INPUT_H

// Runs a single-sequence level (modulus 7 or 3) as its callers do: the sequence in a names mapper, read
// through a Filter pipe, the level built over it and read in one pass, its pools released after. Also a
// guard that sets the global pool parameters for one case, and the sequences that are hard for suffix
// sorting.

#include <random>
#include <vector>

#include <kavel/pipe/pool_map_functors.h>
#include <kavel/pipe/pool_parameters.h>
#include <kavel/skew/skew_level.h>

#include "skew/pipe_reader.h"
#include "support/naive_suffix.h"

namespace level_input {

using naive::Symbols;
using NamePair = kavel::SkewNamePair_;
using Input = kavel::SkewMapper_<NamePair, kavel::filterI1<NamePair, unsigned>>;
using Reduced = kavel::SkewReduced_<Input>;

class ScopedPoolParameters {
public:
    explicit ScopedPoolParameters(kavel::PoolParameters const &parameters) : saved_(kavel::poolParameters) {
        kavel::poolParameters = parameters;
    }
    ~ScopedPoolParameters() { kavel::poolParameters = saved_; }

private:
    kavel::PoolParameters saved_;
};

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
// more than about 20,000 sequences of one length in the sanitizer build, where a construction costs some
// 60 times as much (memory faults show on short sequences as well as on long ones).
#if defined(__SANITIZE_ADDRESS__)
#define LEVEL_INPUT_SANITIZED_ 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEVEL_INPUT_SANITIZED_ 1
#endif
#endif
inline unsigned exhaustiveLength(unsigned sigma) {
#ifdef LEVEL_INPUT_SANITIZED_
    unsigned n = 0;
    for (unsigned count = 1; n < 10 && count * sigma <= 20000; count *= sigma)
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

// n symbols drawn from [0, sigma).
inline Symbols randomSymbols(std::mt19937 &rng, std::size_t n, unsigned sigma) {
    Symbols s(n);
    std::uniform_int_distribution<unsigned> symbol(0, sigma - 1);
    for (unsigned &x : s)
        x = symbol(rng);
    return s;
}

// period repeated to n symbols, with one symbol changed at change (none when change >= n): equal
// suffixes share prefixes as long as the rest of the sequence.
inline Symbols periodic(Symbols const &period, std::size_t n, std::size_t change = SIZE_MAX) {
    Symbols s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = period[i % period.size()];
    if (change < n)
        s[change] += 1;
    return s;
}

} // namespace level_input

#endif
