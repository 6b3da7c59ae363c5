#ifndef JOIN_DATABASE_DB_H
#define JOIN_DATABASE_DB_H

// The database: the entry sequences and their names, entry i being text[i] named ids[i], with the
// length statistics the run prints and the run's error bound.

#include "database/db_text.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/sequence/string_base.h>
#include <kavel/sequence/string_set.h>

#include <cstdint>

template <typename TText, typename TSpec = void>
struct Db {
    TText text;
    kavel::StringSet<kavel::String<char>, kavel::Owner<kavel::ConcatDirect<>>> ids;
    std::uint32_t minLength = 0;
    std::uint32_t maxLength = 0;
    std::uint32_t avgLength = 0; // total symbols / entries, rounded down
    std::uint32_t errors = 0;    // the run's maximum number of edit errors
};

// Entry numbers are 32-bit.
template <typename TText, typename TSpec>
inline std::uint32_t entryCount(Db<TText, TSpec> const &db) {
    return static_cast<std::uint32_t>(length(db.text));
}

template <typename TText, typename TSpec>
inline std::uint32_t entryLength(Db<TText, TSpec> const &db, std::uint32_t i) {
    return static_cast<std::uint32_t>(db.text.limits[i + 1] - db.text.limits[i]);
}

// Whether entries a and b, known to agree in their first q symbols, are identical: equal lengths and equal
// symbols from q on. Compared from the end: entries that share a prefix tend to differ late.
template <typename TText, typename TSpec>
inline bool _sameEntryBehind(Db<TText, TSpec> const &db, std::uint32_t a, std::uint32_t b, std::uint64_t q) {
    std::uint32_t const n = entryLength(db, a);
    if (entryLength(db, b) != n)
        return false;
    auto const *sa = begin(db.text.concat) + db.text.limits[a];
    auto const *sb = begin(db.text.concat) + db.text.limits[b];
    for (std::uint64_t k = n; k > q; --k)
        if (kavel::ordValue(sa[k - 1]) != kavel::ordValue(sb[k - 1]))
            return false;
    return true;
}

#endif
