// The ranking of the reduced string, which every full suffix-array construction of the index shares.

#include "index/full_suffix_arrays.h"

template void kavel::_skew7RankReduced(kavel::SkewSlotMapper_ &, kavel::SkewSlices7_ const &,
                                       kavel::SkewSlotMapper_ &, kavel::SkewSlotMapper_ &,
                                       kavel::SkewSlotMapper_ &);
