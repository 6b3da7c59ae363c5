// The variants of the run over the SmallDb index of DnaText: exact, serial and parallel.

#include "run/run_joiner_variants.h"
#include "search/exact_join.h"
#include "search/parallel_join.h"
#include "search/serial_join.h"

template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, SmallDb> const &, kavel::Exact);
template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, SmallDb> const &, kavel::Nothing);
template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, SmallDb> const &, Parallel);
