// The full suffix-array construction of the ByteHugeDb configuration, for every test and benchmark
// that builds one.

#include "support/full_suffix_arrays.h"

template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::ByteHugeDb::TSAValue> &,
                                                  kavel_test::ByteHugeDb::TText const &,
                                                  kavel::Skew7 const &);
