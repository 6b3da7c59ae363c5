#ifndef KAVEL_TESTS_SUPPORT_FULL_SUFFIX_ARRAYS_H
#define KAVEL_TESTS_SUPPORT_FULL_SUFFIX_ARRAYS_H

// The four index configurations by name, and their full suffix-array construction, which every trie
// iterator over their indices instantiates: by far the largest instantiation of an index, so it is
// compiled once, in full_suffix_array_*.cpp (the full_suffix_arrays library, which whoever includes
// this header links), not in each test or benchmark.

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/string_base.h>
#include <kavel/skew/skew_suffix_array.h>

#include "support/index_text.h"

namespace kavel_test {

using Dna5SmallDb = IndexConfig<kavel::Dna5, kavel::Tag<kavel::SmallDb_>>;
using Dna5HugeDb = IndexConfig<kavel::Dna5, kavel::Tag<kavel::HugeDb_>>;
using ByteSmallDb = IndexConfig<char, kavel::Tag<kavel::SmallDb_>>;
using ByteHugeDb = IndexConfig<char, kavel::Tag<kavel::HugeDb_>>;

} // namespace kavel_test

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

// The ranking of the reduced string, alike for all four: compiled once, in reduced_string_ranks.cpp.
extern template void kavel::_skew7RankReduced(kavel::SkewSlotMapper_ &, kavel::SkewSlices7_ const &,
                                              kavel::SkewSlotMapper_ &, kavel::SkewSlotMapper_ &,
                                              kavel::SkewSlotMapper_ &);

#endif
