#ifndef KAVEL_TESTS_SUPPORT_INDEX_CONFIGS_H
#define KAVEL_TESTS_SUPPORT_INDEX_CONFIGS_H

// The four index configurations, two alphabets times two entry widths, for typed tests.

#include <gtest/gtest.h>

#include "support/index_text.h"

namespace kavel_test {

using IndexConfigs = ::testing::Types<IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>,
                                      IndexConfig<kavel::Dna5, kavel::Tag<kavel::HugeDb_>>,
                                      IndexConfig<char, kavel::Tag<kavel::SmallDb_>>,
                                      IndexConfig<char, kavel::Tag<kavel::HugeDb_>>>;

} // namespace kavel_test

#endif
