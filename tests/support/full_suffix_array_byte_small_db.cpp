// The full suffix-array construction of the ByteSmallDb configuration, for every test and benchmark
// that builds one.

#include "support/full_suffix_arrays.h"

template void kavel::_createSuffixArrayPipelining(kavel::String<kavel_test::ByteSmallDb::TSAValue> &,
                                                  kavel_test::ByteSmallDb::TText const &,
                                                  kavel::Skew7 const &);
