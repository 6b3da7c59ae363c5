#ifndef JOIN_DB_LOAD_H
#define JOIN_DB_LOAD_H

// Reads the database file: records of a name, ',', a sequence and a line end (LF, CR or CR LF),
// the last one included. Sequences of a Dna5 database are translated as they are appended.

#include "db.h"

#include <kavel/sequence/string_base.h>
#include <kavel/sequence/string_set.h>
#include <kavel/stream/record_reader.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <sys/stat.h>

// Why a database could not be loaded: the line of the file (counted from 1; 0 where no line applies)
// and what is wrong with it.
struct LoadFailure {
    std::uint64_t line = 0;
    std::string cause;
};

inline bool _loadFailed(LoadFailure &failure, std::uint64_t line, std::string cause) {
    failure.line = line;
    failure.cause = std::move(cause);
    return false;
}

inline std::string _systemReason(char const *what) {
    return std::string(what) + ": " + (errno != 0 ? std::strerror(errno) : "unknown reason");
}

// The reason line after "Error while loading database": path, line where one applies, cause.
inline void printLoadFailure(std::ostream &out, char const *path, LoadFailure const &failure) {
    out << path << ':';
    if (failure.line != 0)
        out << failure.line << ':';
    out << ' ' << failure.cause << std::endl;
}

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

// Room for the symbols and the names of a regular file, which hold fewer bytes than the file: growing
// them by doubling instead copied them and took fresh memory, page by page, again and again.
template <typename TText, typename TSpec>
void _reserveForFile(Db<TText, TSpec> &db, kavel::String<char> &fileName) {
    struct stat file {};
    if (::stat(kavel::toCString(fileName), &file) != 0 || !S_ISREG(file.st_mode))
        return;
    std::uint64_t const bytes = static_cast<std::uint64_t>(file.st_size);
    // A database holds fewer than 2^32 symbols.
    kavel::reserve(db.text.concat, std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()),
                   kavel::Exact());
    kavel::reserve(db.ids.concat, bytes, kavel::Exact());
}

// False, with the reason in failure, when the file cannot be read whole. A file that cannot be read at
// all (a directory) is no empty database, and a name holding CR or LF (a line without a comma runs on
// into the next) would break the one-record-per-line result file, so both fail too. Every record holds
// exactly one line end, so record k is on line k + 1.
template <typename TText, typename TSpec>
bool load(Db<TText, TSpec> &db, kavel::String<char> &fileName, LoadFailure &failure) {
    errno = 0;
    std::fstream file(kavel::toCString(fileName), std::ios::in | std::ios::binary);
    if (!file.is_open())
        return _loadFailed(failure, 0, _systemReason("cannot open"));
    kavel::RecordReader<std::fstream, kavel::SinglePass<>> reader(file);
    if (reader.errorCode != 0)
        return _loadFailed(failure, 0, _systemReason("cannot read"));

    _reserveForFile(db, fileName);
    db.minLength = std::numeric_limits<std::uint32_t>::max();
    db.maxLength = 0;
    kavel::String<char> name;
    kavel::String<char> sequence;
    while (!kavel::atEnd(reader)) {
        std::uint64_t const line = std::uint64_t(entryCount(db)) + 1;
        clear(name);
        clear(sequence);
        bool const stopped =
            kavel::readUntil(name, reader, [](char c) { return c == ',' || c == '\n' || c == '\r'; });
        if (reader.errorCode != 0)
            return _loadFailed(failure, line, _systemReason("read error"));
        if (!stopped || kavel::value(reader) != ',')
            return _loadFailed(failure, line, "a line without a comma");
        kavel::goNext(reader);
        int const ended = kavel::readLine(sequence, reader);
        if (ended == kavel::RECORD_READER_NO_LINE_END_ && reader.errorCode == 0)
            return _loadFailed(failure, line, "no line end after the last record");
        if (ended != 0)
            return _loadFailed(failure, line, _systemReason("read error"));
        if (!_appendEntry(db, name, sequence))
            return _loadFailed(failure, line, "too many symbols: a database holds fewer than 2^32");
    }
    std::uint32_t const entries = entryCount(db);
    db.avgLength = entries == 0 ? 0 : static_cast<std::uint32_t>(length(db.text.concat) / entries);
    if (entries == 0)
        db.minLength = 0; // the shortest of no entries
    return true;
}

template <typename TText, typename TSpec>
bool load(Db<TText, TSpec> &db, kavel::String<char> &fileName) {
    LoadFailure ignored;
    return load(db, fileName, ignored);
}

#endif
