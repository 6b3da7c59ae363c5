// The main of every test program. A test that does not choose its thread count runs on two OpenMP threads,
// not the runtime's one per processor: ctest runs as many programs at once as there are processors, and
// their defaults together would put that many threads on each processor. Two still split every parallel
// region. An OMP_NUM_THREADS in the environment decides instead.

#include <gtest/gtest.h>

#include <omp.h>

#include <cstdlib>

int main(int argc, char **argv) {
    if (std::getenv("OMP_NUM_THREADS") == nullptr)
        omp_set_num_threads(2);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
