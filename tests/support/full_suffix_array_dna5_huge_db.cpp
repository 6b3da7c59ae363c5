// The full suffix-array construction of the Dna5HugeDb configuration (index_configs.h), compiled once for
// every test that builds one.

#include "support/index_configs.h"

template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::Dna5HugeDb::TSAValue> &,
                                                  kavel_test::Dna5HugeDb::TText const &,
                                                  kavel::Skew7 const &);
