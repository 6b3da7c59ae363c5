#ifndef JOIN_DB_LOAD_H
#define JOIN_DB_LOAD_H

// Reads the database file: records of a name, ',', a sequence and a line end (LF, CR or CR LF),
// the last one included. Sequences of a Dna5 database are translated as they are appended.

#include "db.h"

#include <kavel/sequence/string_base.h>
#include <kavel/sequence/string_set.h>
#include <kavel/stream/record_reader.h>

#include <cstdint>
#include <fstream>
#include <limits>

// Appends one entry; false when the database would reach 2^32 symbols, which its 32-bit limits
// cannot hold.
template <typename TText, typename TSpec>
bool _appendEntry(Db<TText, TSpec> &db, kavel::String<char> const &name,
                  kavel::String<char> const &sequence) {
    std::uint64_t const symbols = std::uint64_t(db.text.limits[length(db.text)]) + length(sequence);
    if (symbols > std::numeric_limits<std::uint32_t>::max())
        return false;
    appendValue(db.ids, name);
    appendValue(db.text, sequence);
    std::uint32_t const entryLength = static_cast<std::uint32_t>(length(sequence));
    if (entryLength < db.minLength)
        db.minLength = entryLength;
    if (entryLength > db.maxLength)
        db.maxLength = entryLength;
    return true;
}

// False when the file cannot be read whole. A file that cannot be read at all (a directory) is no
// empty database, and a name holding CR or LF (a line without a comma runs on into the next)
// would break the one-record-per-line result file, so both fail too.
template <typename TText, typename TSpec>
bool load(Db<TText, TSpec> &db, kavel::String<char> &fileName) {
    std::fstream file(kavel::toCString(fileName), std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    kavel::RecordReader<std::fstream, kavel::SinglePass<>> reader(file);
    if (reader.errorCode != 0)
        return false;

    db.minLength = std::numeric_limits<std::uint32_t>::max();
    db.maxLength = 0;
    kavel::String<char> name;
    kavel::String<char> sequence;
    while (!kavel::atEnd(reader)) {
        clear(name);
        clear(sequence);
        for (;;) {
            if (kavel::atEnd(reader))
                return false;
            char const c = kavel::value(reader);
            if (c == ',')
                break;
            if (c == '\n' || c == '\r')
                return false;
            appendValue(name, c);
            kavel::goNext(reader);
            if (reader.errorCode != 0)
                return false;
        }
        kavel::goNext(reader);
        if (kavel::readLine(sequence, reader) != 0 || !_appendEntry(db, name, sequence))
            return false;
    }
    std::uint32_t const entries = entryCount(db);
    db.avgLength = entries == 0 ? 0 : static_cast<std::uint32_t>(length(db.text.concat) / entries);
    return true;
}

#endif
