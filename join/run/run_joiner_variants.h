#ifndef JOIN_RUN_RUN_JOINER_VARIANTS_H
#define JOIN_RUN_RUN_JOINER_VARIANTS_H

// The fourteen compiled variants of the run, declared here and compiled once, in the run_joiner_*.cpp
// files of the join_variants library, which whoever includes this header links. Each file holds the
// variants of one index, so that the files compile in parallel.

#include "database/db_text.h"
#include "run/options.h"
#include "run/run_joiner.h"
#include "search/online_join.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_sa.h>

template <typename TText, typename TIndexSpec>
using SaIndex = kavel::Index<TText, kavel::IndexSa<TIndexSpec>>;

using SmallDb = kavel::Tag<kavel::SmallDb_>;
using HugeDb = kavel::Tag<kavel::HugeDb_>;
using Parallel = kavel::Tag<Parallel_>;

extern template int runJoiner(Options &, DnaText const &, kavel::Nothing const &, kavel::Tag<Online_>);
extern template int runJoiner(Options &, GeoText const &, kavel::Nothing const &, kavel::Tag<Online_>);

extern template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, SmallDb> const &, kavel::Exact);
extern template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, SmallDb> const &, kavel::Nothing);
extern template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, SmallDb> const &, Parallel);

extern template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, kavel::Exact);
extern template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, kavel::Nothing);
extern template int runJoiner(Options &, DnaText const &, SaIndex<DnaText, HugeDb> const &, Parallel);

extern template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, SmallDb> const &, kavel::Exact);
extern template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, SmallDb> const &, kavel::Nothing);
extern template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, SmallDb> const &, Parallel);

extern template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, HugeDb> const &, kavel::Exact);
extern template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, HugeDb> const &, kavel::Nothing);
extern template int runJoiner(Options &, GeoText const &, SaIndex<GeoText, HugeDb> const &, Parallel);

#endif
