// The variants of the run over the HugeDb index of DnaText: exact, serial and parallel.

#include "run/run_joiner_variants.h"
#include "search/exact_join.h"
#include "search/parallel_join.h"
#include "search/serial_join.h"

template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, kavel::Exact);
template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, kavel::Nothing);
template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, Parallel);
