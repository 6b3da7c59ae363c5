#ifndef JOIN_RUN_OPTIONS_H
#define JOIN_RUN_OPTIONS_H

// What one run of the join is asked to do, as the command line gives it.

#include <kavel/sequence/string_base.h>

#include <cstdint>

// What the command line accepts, and so what a run may ask for.
constexpr std::uint32_t MAX_ERRORS_ = 32;
constexpr std::uint32_t MIN_THREADS_ = 1;
constexpr std::uint32_t MAX_THREADS_ = 64;
constexpr std::uint32_t DEFAULT_THREADS_ = 8;
constexpr std::uint32_t MAX_MIN_SEED_LENGTH_ = 100; // the largest minimum seed length

struct Options {
    kavel::String<char> databaseFile;
    kavel::String<char> inputType; // "dna" or "geo"
    kavel::String<char> outputFile;
    std::uint32_t threads = DEFAULT_THREADS_;
    std::uint32_t errors = 0; // maximum number of unit-cost edit errors of a pair
    std::uint32_t minSeedLength = 0;
    bool online = false;
    bool huge = false; // the index with 32-bit entry numbers
};

#endif
