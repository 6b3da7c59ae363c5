// The full suffix-array construction of the SmallDb index of GeoText.

#include "index/full_suffix_arrays.h"

template void kavel::_createSuffixArrayPipelining(DbSuffixArray<kavel::Tag<kavel::SmallDb_>> &,
                                                  GeoText const &, kavel::Skew7 const &);
