// The ranking of the reduced string, which the four configurations' full suffix-array constructions share.

#include "support/full_suffix_arrays.h"

template void kavel::_skew7RankReduced(kavel::SkewSlotMapper_ &, kavel::SkewSlices7_ const &,
                                       kavel::SkewSlotMapper_ &, kavel::SkewSlotMapper_ &,
                                       kavel::SkewSlotMapper_ &);
