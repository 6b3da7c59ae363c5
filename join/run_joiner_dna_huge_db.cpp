// The variants of the run over the HugeDb index of DnaText: exact, serial and parallel.

#include "exact_join.h"
#include "parallel_join.h"
#include "run_joiner_variants.h"
#include "serial_join.h"

template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, kavel::Exact);
template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, kavel::Nothing);
template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, Parallel);
