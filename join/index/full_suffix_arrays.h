#ifndef JOIN_INDEX_FULL_SUFFIX_ARRAYS_H
#define JOIN_INDEX_FULL_SUFFIX_ARRAYS_H

// The full suffix-array construction of the database index, one instance per alphabet and index width.
// Every trie iterator over a database index instantiates it, and it takes longer to compile than
// everything else a variant holds: it is compiled once, in full_suffix_array_*.cpp, and declared here for
// every other file.

#include "database/db_text.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_sa.h>
#include <kavel/sequence/string_base.h>
#include <kavel/skew/skew_suffix_array.h>

template <typename TIndexSpec>
using DbSuffixArray = kavel::String<typename kavel::SAValueOf_<TIndexSpec>::Type>;

extern template void kavel::_createSuffixArrayPipelining(DbSuffixArray<kavel::Tag<kavel::SmallDb_>> &,
                                                         DnaText const &, kavel::Skew7 const &);
extern template void kavel::_createSuffixArrayPipelining(DbSuffixArray<kavel::Tag<kavel::HugeDb_>> &,
                                                         DnaText const &, kavel::Skew7 const &);
extern template void kavel::_createSuffixArrayPipelining(DbSuffixArray<kavel::Tag<kavel::SmallDb_>> &,
                                                         GeoText const &, kavel::Skew7 const &);
extern template void kavel::_createSuffixArrayPipelining(DbSuffixArray<kavel::Tag<kavel::HugeDb_>> &,
                                                         GeoText const &, kavel::Skew7 const &);

// The ranking of the reduced string, alike for all four: compiled once, in reduced_string_ranks.cpp.
extern template void kavel::_skew7RankReduced(kavel::SkewSlotMapper_ &, kavel::SkewSlices7_ const &,
                                              kavel::SkewSlotMapper_ &, kavel::SkewSlotMapper_ &,
                                              kavel::SkewSlotMapper_ &);

#endif
