// The variants of the run over the SmallDb index of GeoText: exact, serial and parallel.

#include "run/run_joiner_variants.h"
#include "search/exact_join.h"
#include "search/parallel_join.h"
#include "search/serial_join.h"

template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, SmallDb> const &, kavel::Exact);
template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, SmallDb> const &, kavel::Nothing);
template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, SmallDb> const &, Parallel);
