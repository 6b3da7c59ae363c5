// The main of every test program. A test that chooses no thread count runs on TEST_THREADS OpenMP threads,
// not on the runtime's one per processor: `ctest -j N` runs N programs at once, which would put N threads on
// each of N processors. An OMP_NUM_THREADS in the environment decides instead. Every parallel region gets
// the whole team, whatever its work, so that small inputs test the threads' cooperation; the tests of the
// regions' sizes set their shares themselves.

#include "test_threads.h"

#include <gtest/gtest.h>

#include <kavel/basic/basic_parallel.h>

#include <omp.h>

#include <cstdlib>

int main(int argc, char **argv) {
    if (std::getenv("OMP_NUM_THREADS") == nullptr)
        omp_set_num_threads(support::TEST_THREADS);
    kavel::parallelShareScale = 0;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
