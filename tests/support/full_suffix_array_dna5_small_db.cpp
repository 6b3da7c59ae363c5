// The full suffix-array construction of the Dna5SmallDb configuration (index_configs.h), compiled once for
// every test that builds one.

#include "support/index_configs.h"

template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::Dna5SmallDb::TSAValue> &,
                                                  kavel_test::Dna5SmallDb::TText const &,
                                                  kavel::Skew7 const &);
