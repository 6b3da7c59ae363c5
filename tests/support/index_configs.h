#ifndef KAVEL_TESTS_SUPPORT_INDEX_CONFIGS_H
#define KAVEL_TESTS_SUPPORT_INDEX_CONFIGS_H

// The four index configurations, two alphabets times two entry widths, for typed tests.

#include <gtest/gtest.h>

#include <kavel/skew/skew_suffix_array.h>

#include "support/index_text.h"

namespace kavel_test {

using Dna5SmallDb = IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>;
using Dna5HugeDb = IndexConfig<kavel::Dna5, kavel::Tag<kavel::HugeDb_>>;
using ByteSmallDb = IndexConfig<char, kavel::Tag<kavel::SmallDb_>>;
using ByteHugeDb = IndexConfig<char, kavel::Tag<kavel::HugeDb_>>;

using IndexConfigs = ::testing::Types<Dna5SmallDb, Dna5HugeDb, ByteSmallDb, ByteHugeDb>;

} // namespace kavel_test

// The full suffix-array construction of each configuration, which every trie iterator over its index
// instantiates, is compiled once, in support/full_suffix_array_*.cpp (the index_config_suffix_arrays
// library), not in each test file.
extern template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::Dna5SmallDb::TSAValue> &,
                                                         kavel_test::Dna5SmallDb::TText const &,
                                                         kavel::Skew7 const &);
extern template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::Dna5HugeDb::TSAValue> &,
                                                         kavel_test::Dna5HugeDb::TText const &,
                                                         kavel::Skew7 const &);
extern template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::ByteSmallDb::TSAValue> &,
                                                         kavel_test::ByteSmallDb::TText const &,
                                                         kavel::Skew7 const &);
extern template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::ByteHugeDb::TSAValue> &,
                                                         kavel_test::ByteHugeDb::TText const &,
                                                         kavel::Skew7 const &);

#endif
