// The full suffix-array construction of the ByteHugeDb configuration (index_configs.h), compiled once for
// every test that builds one.

#include "support/index_configs.h"

template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::ByteHugeDb::TSAValue> &,
                                                  kavel_test::ByteHugeDb::TText const &,
                                                  kavel::Skew7 const &);
