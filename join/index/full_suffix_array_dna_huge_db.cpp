// The full suffix-array construction of the HugeDb index of DnaText.

#include "index/full_suffix_arrays.h"

template void kavel::_createSuffixArrayPipelining(DbSuffixArray<kavel::Tag<kavel::HugeDb_>> &,
                                                  DnaText const &, kavel::Skew7 const &);
