#ifndef JOIN_RUN_OPTIONS_H
#define JOIN_RUN_OPTIONS_H

// What one run of the join is asked to do, as the command line gives it.

#include <kavel/sequence/string_base.h>

#include <cstdint>

struct Options {
    kavel::String<char> databaseFile;
    kavel::String<char> inputType; // "dna" or "geo"
    kavel::String<char> outputFile;
    std::uint32_t threads = 8;
    std::uint32_t errors = 0; // maximum number of unit-cost edit errors of a pair
    std::uint32_t minSeedLength = 0;
    bool online = false;
    bool huge = false; // the index with 32-bit entry numbers
};

#endif
