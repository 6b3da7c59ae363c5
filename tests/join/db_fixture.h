/*
 * Builds a Db directly from strings, without a file or the loader, so that tests can index known
 * sequences.
 */
#ifndef JOIN_TESTS_DB_FIXTURE_H
#define JOIN_TESTS_DB_FIXTURE_H

// A database built in memory from raw sequences, with the statistics the loader would compute.

#include "database/db.h"

#include <kavel/sequence/string_set.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

template <typename TText>
Db<TText, void> makeDb(std::vector<std::string> const &sequences, unsigned errors = 0) {
    Db<TText, void> db;
    std::uint64_t total = 0;
    db.minLength = 4294967295u;
    for (std::string const &s : sequences) {
        kavel::appendValue(db.text, s);
        // The name uses the count before this append, so entries are called e0, e1, e2 and so on.
        kavel::appendValue(db.ids, std::string("e") + std::to_string(length(db.ids)));
        db.minLength = std::min<std::uint32_t>(db.minLength, static_cast<std::uint32_t>(s.size()));
        db.maxLength = std::max<std::uint32_t>(db.maxLength, static_cast<std::uint32_t>(s.size()));
        total += s.size();
    }
    // Integer division rounds down: lengths 1 and 2 give 3 / 2 = 1. The check avoids dividing by
    // zero.
    db.avgLength = sequences.empty() ? 0 : static_cast<std::uint32_t>(total / sequences.size());
    db.errors = errors;
    return db;
}

#endif
