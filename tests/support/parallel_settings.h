#ifndef KAVEL_TESTS_SUPPORT_PARALLEL_SETTINGS_H
#define KAVEL_TESTS_SUPPORT_PARALLEL_SETTINGS_H

// A test's own thread count and region shares, put back as they were when it ends.

#include <kavel/basic/basic_parallel.h>

#include <omp.h>

#include <cstdint>

namespace support {

struct ShareScale {
    explicit ShareScale(std::uint64_t scale) : before(kavel::parallelShareScale) {
        kavel::parallelShareScale = scale;
    }
    ~ShareScale() { kavel::parallelShareScale = before; }
    std::uint64_t before;
};

struct Threads {
    explicit Threads(int threads) : before(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~Threads() { omp_set_num_threads(before); }
    int before;
};

} // namespace support

#endif
