#ifndef JOIN_RUN_MAIN_WITH_OPTIONS_H
#define JOIN_RUN_MAIN_WITH_OPTIONS_H

// Chooses, once, the compiled variant of the run (fourteen in all): by alphabet, then the online join,
// else by index width and strategy.

#include "database/db_text.h"
#include "run/options.h"
#include "run/run_joiner_variants.h"
#include "search/online_join.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/lexical.h>

// ERRORS 0 runs the exact join whatever the thread count; otherwise one thread runs the serial index
// join and more the parallel one.
template <typename TText, typename TIndexSpec>
int _runIndexJoin(Options &options, TText const &text, TIndexSpec) {
    SaIndex<TText, TIndexSpec> const index;
    if (options.errors == 0)
        return runJoiner(options, text, index, kavel::Exact());
    if (options.threads <= 1)
        return runJoiner(options, text, index, kavel::Nothing());
    return runJoiner(options, text, index, Parallel());
}

template <typename TText>
int _runWithText(Options &options, TText const &text) {
    if (options.online)
        return runJoiner(options, text, kavel::Nothing(), kavel::Tag<Online_>());
    if (options.huge)
        return _runIndexJoin(options, text, HugeDb());
    return _runIndexJoin(options, text, SmallDb());
}

inline bool _isInputType(Options const &options, char const *name) {
    kavel::Lexical<> lexical;
    kavel::compare_(lexical, options.inputType, name);
    return kavel::isEqual(lexical);
}

inline int mainWithOptions(Options &options) {
    if (_isInputType(options, "dna"))
        return _runWithText(options, DnaText());
    if (_isInputType(options, "geo"))
        return _runWithText(options, GeoText());
    return 1;
}

#endif
