// The online variants of the run, one per alphabet.

#include "run/run_joiner_variants.h"

template int runJoiner(Options &, DnaText const &, kavel::Nothing const &, kavel::Tag<Online_>);
template int runJoiner(Options &, GeoText const &, kavel::Nothing const &, kavel::Tag<Online_>);
