#ifndef JOIN_DATABASE_DB_TEXT_H
#define JOIN_DATABASE_DB_TEXT_H

// The database's entry strings: Dna5 symbols for input type "dna", bytes for "geo". Their sets keep
// 32-bit limits, so a database holds fewer than 2^32 symbols in all.

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/string_base.h>
#include <kavel/sequence/string_set.h>

struct StringOfMaxSize256_ {};

template <typename TValue>
using DbString = kavel::String<TValue, kavel::Alloc<kavel::Tag<StringOfMaxSize256_>>>;

template <typename TValue>
using DbText = kavel::StringSet<DbString<TValue>, kavel::Owner<kavel::ConcatDirect<>>>;

using DnaText = DbText<kavel::Dna5>;
using GeoText = DbText<char>;

namespace kavel {

template <typename TValue>
struct StringSetLimitValue<DbString<TValue>> {
    using Type = unsigned;
};

} // namespace kavel

#endif
