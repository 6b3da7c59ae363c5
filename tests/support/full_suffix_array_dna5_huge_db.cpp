// The full suffix-array construction of the Dna5HugeDb configuration, for every test and benchmark
// that builds one.

#include "support/full_suffix_arrays.h"

template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::Dna5HugeDb::TSAValue> &,
                                                  kavel_test::Dna5HugeDb::TText const &,
                                                  kavel::Skew7 const &);
