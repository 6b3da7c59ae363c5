// The full suffix-array construction of the Dna5SmallDb configuration, for every test and benchmark
// that builds one.

#include "support/full_suffix_arrays.h"

template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::Dna5SmallDb::TSAValue> &,
                                                  kavel_test::Dna5SmallDb::TText const &,
                                                  kavel::Skew7 const &);
