#ifndef KAVEL_TESTS_SUPPORT_TEST_THREADS_H
#define KAVEL_TESTS_SUPPORT_TEST_THREADS_H

namespace support {

// The thread count of a test that chooses none (test_main.cpp sets it): two threads still split every
// parallel region.
constexpr int TEST_THREADS = 2;

} // namespace support

#endif
