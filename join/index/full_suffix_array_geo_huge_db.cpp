// The full suffix-array construction of the HugeDb index of GeoText.

#include "index/full_suffix_arrays.h"

template void kavel::_createSuffixArrayPipelining(DbSuffixArray<kavel::Tag<kavel::HugeDb_>> &,
                                                  GeoText const &, kavel::Skew7 const &);
