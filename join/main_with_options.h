#ifndef JOIN_MAIN_WITH_OPTIONS_H
#define JOIN_MAIN_WITH_OPTIONS_H

// Chooses, once, the compiled variant of the run: by alphabet, then the online join, else by index
// width and strategy.

#include "db_text.h"
#include "online_join.h"
#include "options.h"
#include "run_joiner.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/lexical.h>

#include <iostream>

// The exact and index joins are not part of the tool yet; their variants refuse to run.
inline int _joinNotBuilt() {
    std::cerr << "This join is not available yet" << std::endl;
    return 1;
}

template <typename TText>
int _runWithText(Options &options, TText const &text) {
    if (options.online)
        return runJoiner(options, text, kavel::Nothing(), kavel::Tag<Online_>());
    return _joinNotBuilt();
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
