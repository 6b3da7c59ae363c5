#ifndef JOIN_RUN_RUN_STEP_H
#define JOIN_RUN_RUN_STEP_H

// The step a run is in, for the report that ends it when memory runs out, which may come from any thread.

#include "output/result_file.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

constexpr char const *RUN_LOADING_ = "loading";

inline std::atomic<char const *> runStep{RUN_LOADING_};

// Ends the run after an allocation failed: the step named, the result's temporary removed, status 1. No
// destructor runs, as any thread may be here; the loading step's statistics line is left open, so it is
// ended first.
[[noreturn]] inline void failOutOfMemory() {
    if (char const *path = resultTempToRemove_.load())
        ::unlink(path);
    char const *step = runStep.load();
    if (std::strcmp(step, RUN_LOADING_) == 0)
        std::cout << '\n';
    std::cout.flush();
    std::cerr << "Error: out of memory while " << step << std::endl;
    std::fflush(nullptr);
    std::_Exit(1);
}

#endif
