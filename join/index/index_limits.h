#ifndef JOIN_INDEX_INDEX_LIMITS_H
#define JOIN_INDEX_INDEX_LIMITS_H

// What a database index can hold. The default index stores entry numbers in 24 bits, so it refuses
// more than 2^24 - 1 entries; both index entry types store the offset inside an entry in 8 bits, so
// both refuse entries longer than 255 symbols. The entry count is tested first.

#include "database/db.h"
#include "index/db_positions.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_sa.h>

#include <cstdint>
#include <iostream>
#include <type_traits>

// The default index holds as many entries as its largest entry number, so that number names no entry.
constexpr auto SMALL_DB_MAX_ENTRIES_ =
    static_cast<std::uint32_t>(kavel::SAValueMax_<kavel::Tag<kavel::SmallDb_>>::FIRST);
constexpr std::uint32_t INDEX_MAX_LENGTH_ = DB_INDEX_MAX_OFFSETS_ - 1;

// Names the first entry that is too long: path, its line (record k is on line k + 1) and its length.
template <typename TText, typename TDbSpec>
void _printTooLong(Db<TText, TDbSpec> const &db, char const *path) {
    std::uint32_t entry = 0;
    while (entry < entryCount(db) && entryLength(db, entry) <= INDEX_MAX_LENGTH_)
        ++entry;
    if (entry == entryCount(db))
        return;
    std::cerr << path << ':' << std::uint64_t(entry) + 1 << ": an entry of " << entryLength(db, entry)
              << " symbols; the index holds at most " << INDEX_MAX_LENGTH_ << std::endl;
}

template <typename TText, typename TDbSpec, typename TIndexSpec>
bool _checkLimits(Db<TText, TDbSpec> const &db, kavel::Index<TText, kavel::IndexSa<TIndexSpec>> const &,
                  char const *path) {
    if (std::is_same<TIndexSpec, kavel::Tag<kavel::SmallDb_>>::value &&
        entryCount(db) > SMALL_DB_MAX_ENTRIES_) {
        std::cerr << "Please specify the option '--huge'" << std::endl;
        return false;
    }
    if (db.maxLength > INDEX_MAX_LENGTH_) {
        std::cerr << "Database strings are too long" << std::endl;
        _printTooLong(db, path);
        return false;
    }
    return true;
}

// The online join keeps no index and so no limit.
template <typename TText, typename TDbSpec>
bool _checkLimits(Db<TText, TDbSpec> const &, kavel::Nothing const &, char const *) {
    return true;
}

#endif
