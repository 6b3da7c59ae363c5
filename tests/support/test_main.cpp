// The main of every test program. A test that chooses no thread count runs on TEST_THREADS OpenMP threads,
// not on the runtime's one per processor: `ctest -j N` runs N programs at once, which would put N threads on
// each of N processors. Two threads still split every parallel region. An OMP_NUM_THREADS in the
// environment decides instead.

#include <gtest/gtest.h>

#include <omp.h>

#include <cstdlib>

namespace {
constexpr int TEST_THREADS = 2;
} // namespace

int main(int argc, char **argv) {
    if (std::getenv("OMP_NUM_THREADS") == nullptr)
        omp_set_num_threads(TEST_THREADS);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
