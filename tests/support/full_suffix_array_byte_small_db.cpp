// The full suffix-array construction of the ByteSmallDb configuration (index_configs.h), compiled once for
// every test that builds one.

#include "support/index_configs.h"

template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::ByteSmallDb::TSAValue> &,
                                                  kavel_test::ByteSmallDb::TText const &,
                                                  kavel::Skew7 const &);
