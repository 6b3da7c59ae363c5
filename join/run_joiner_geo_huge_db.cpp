// The variants of the run over the HugeDb index of GeoText: exact, serial and parallel.

#include "exact_join.h"
#include "parallel_join.h"
#include "run_joiner_variants.h"
#include "serial_join.h"

template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, HugeDb> const &, kavel::Exact);
template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, HugeDb> const &, kavel::Nothing);
template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, HugeDb> const &, Parallel);
