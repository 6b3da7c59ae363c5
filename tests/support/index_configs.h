#ifndef KAVEL_TESTS_SUPPORT_INDEX_CONFIGS_H
#define KAVEL_TESTS_SUPPORT_INDEX_CONFIGS_H

// The four index configurations, two alphabets times two entry widths, for typed tests.

#include <gtest/gtest.h>

#include "support/full_suffix_arrays.h"

namespace kavel_test {

using IndexConfigs = ::testing::Types<Dna5SmallDb, Dna5HugeDb, ByteSmallDb, ByteHugeDb>;

} // namespace kavel_test

#endif
