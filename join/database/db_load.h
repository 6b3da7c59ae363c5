#ifndef JOIN_DATABASE_DB_LOAD_H
#define JOIN_DATABASE_DB_LOAD_H

// Reads the database file: records of a name, ',', a sequence and a line end (LF, CR or CR LF),
// the last one included. Sequences of a Dna5 database are translated as they are appended. A large
// regular file is read whole and its records scanned and copied on all threads; any other file is read
// as a stream, one record after the other. Both meet the same first fault and report it alike.

#include "database/db.h"
#include "database/db_records.h"

#include <kavel/basic/basic_parallel.h>
#include <kavel/sequence/string_base.h>
#include <kavel/sequence/string_set.h>
#include <kavel/stream/record_reader.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <omp.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// How a file is loaded. Tests lower both, to reach the whole-file load and the symbol limit with small
// files.
struct LoadSettings {
    // A regular file of at least this many bytes is read whole and its records scanned on all threads;
    // for smaller files starting the threads would take longer than the serial read.
    std::uint64_t wholeFileFrom = std::uint64_t(1) << 20;
    // A database holds fewer than 2^32 symbols, which its 32-bit limits cannot pass.
    std::uint64_t maxSymbols = std::numeric_limits<std::uint32_t>::max();
};

// Appends one entry; false when the database would hold more than maxSymbols symbols.
template <typename TText, typename TSpec>
bool _appendEntry(Db<TText, TSpec> &db, kavel::String<char> const &name, kavel::String<char> const &sequence,
                  std::uint64_t maxSymbols = LoadSettings().maxSymbols) {
    std::uint64_t const symbols = std::uint64_t(db.text.limits[length(db.text)]) + length(sequence);
    if (symbols > maxSymbols)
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

template <typename TText, typename TSpec>
void _setAvgLength(Db<TText, TSpec> &db) {
    std::uint32_t const entries = entryCount(db);
    db.avgLength = entries == 0 ? 0 : static_cast<std::uint32_t>(length(db.text.concat) / entries);
    if (entries == 0)
        db.minLength = 0; // the shortest of no entries
}

// Room for the symbols and the names of a file of `bytes` bytes, which hold fewer bytes than the file:
// growing them by doubling instead would copy them and take fresh memory, page by page, again and again. As
// large as the file, the blocks of a large file also get huge pages, which its first touch faults in far
// fewer times.
template <typename TText, typename TSpec>
void _reserveForFile(Db<TText, TSpec> &db, std::uint64_t bytes) {
    // A database holds fewer than 2^32 symbols.
    kavel::reserve(db.text.concat, std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()),
                   kavel::Exact());
    kavel::reserve(db.ids.concat, bytes, kavel::Exact());
}

template <typename TText, typename TSpec>
void _reserveForFile(Db<TText, TSpec> &db, kavel::String<char> &fileName) {
    struct stat file {};
    if (::stat(kavel::toCString(fileName), &file) == 0 && S_ISREG(file.st_mode))
        _reserveForFile(db, static_cast<std::uint64_t>(file.st_size));
}

// Reads the file record by record as a stream: pipes, small files, and files that could not be read whole.
template <typename TText, typename TSpec>
bool _loadStream(Db<TText, TSpec> &db, kavel::String<char> &fileName, LoadFailure &failure,
                 std::uint64_t maxSymbols) {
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
        bool const stopped = kavel::readUntil(name, reader, EndsName_());
        if (reader.errorCode != 0)
            return _loadFailed(failure, line, _systemReason("read error"));
        if (!stopped || kavel::value(reader) != ',')
            return _loadFailed(failure, line, _recordFaultCause(RecordFault_::NO_COMMA));
        kavel::goNext(reader);
        int const ended = kavel::readLine(sequence, reader);
        if (ended == kavel::RECORD_READER_NO_LINE_END_ && reader.errorCode == 0)
            return _loadFailed(failure, line, _recordFaultCause(RecordFault_::NO_LINE_END));
        if (ended != 0)
            return _loadFailed(failure, line, _systemReason("read error"));
        if (!_appendEntry(db, name, sequence, maxSymbols))
            return _loadFailed(failure, line, _recordFaultCause(RecordFault_::TOO_MANY_SYMBOLS));
    }
    _setAvgLength(db);
    return true;
}

// Reads [from, to) of the file into bytes + from; false when a read fails or the file ends before to.
inline bool _readFileRange(int fd, char *bytes, std::uint64_t from, std::uint64_t to) {
    while (from < to) {
        ssize_t const got = ::pread(fd, bytes + from, to - from, static_cast<off_t>(from));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        from += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Bytes a thread reads in a quarter millisecond, and scans and copies into the database (bench/README.md).
constexpr std::uint64_t LOAD_READ_SHARE_BYTES_ = std::uint64_t(1) << 19;
constexpr std::uint64_t LOAD_COPY_SHARE_BYTES_ = std::uint64_t(1) << 17;

// A slice per thread: the kernel's copy also faults in the fresh buffer's pages, which one thread would
// take one after the other.
inline bool _readFileOnAllThreads(int fd, char *bytes, std::uint64_t size) {
    int const slices = kavel::threadsFor(size, LOAD_READ_SHARE_BYTES_);
    bool read = true;
#pragma omp parallel for num_threads(slices) schedule(static) reduction(&& : read)
    for (int i = 0; i < slices; ++i)
        read = _readFileRange(fd, bytes, size * std::uint64_t(i) / std::uint64_t(slices),
                              size * std::uint64_t(i + 1) / std::uint64_t(slices)) &&
               read;
    return read;
}

// The whole of a regular file of at least minBytes bytes (and at least 1) into bytes; false, with bytes
// empty, for any other file and whenever a read fails or comes up short: the stream load then meets the
// fault and reports it where it stands. A file that is no regular one by its path is not opened: opening
// a named pipe only to look at it would wait for a writer, or leave a writer without its reader while
// the stream load opens it again. What the descriptor then says holds (a path may change in between),
// and it is opened without waiting for a writer.
inline bool _readWholeFile(kavel::String<char> &bytes, kavel::String<char> &fileName,
                           std::uint64_t minBytes) {
    struct stat file {};
    if (::stat(kavel::toCString(fileName), &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    int const fd = ::open(kavel::toCString(fileName), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool read = ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) &&
                static_cast<std::uint64_t>(file.st_size) >= std::max<std::uint64_t>(minBytes, 1);
    if (read) {
        std::uint64_t const size = static_cast<std::uint64_t>(file.st_size);
        // Room for a block of huge pages: read into 4 KiB pages, a file of a few MiB faults thousands of
        // times, which takes longer than scanning it. Only the pages the file fills are touched.
        reserve(bytes, std::max<std::uint64_t>(size, kavel::HUGE_BLOCK_MIN_BYTES_), kavel::Exact());
        resize(bytes, size);
        // Short when the file has shrunk since; a file grown since is read as it was.
        read = _readFileOnAllThreads(fd, begin(bytes), size);
    }
    ::close(fd);
    if (!read) {
        clear(bytes);
        shrinkToFit(bytes);
    }
    return read;
}

// Where the records of a stretch go in the database: their first entry, name byte and symbol.
struct StretchStart_ {
    std::uint64_t entry = 0;
    std::uint64_t nameByte = 0;
    std::uint64_t symbol = 0;
};

// The load's first fault, as the stream load meets it, or false. A stretch is scanned alone, so the symbol
// limit holds for it alone; the one where the database passes it is scanned again with what is left.
inline bool _firstRecordFault(std::vector<char const *> const &bounds, std::vector<RecordStretch_> &stretches,
                              std::uint64_t maxSymbols, LoadFailure &failure) {
    std::uint64_t entries = 0;
    std::uint64_t symbols = 0;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        if (symbols + stretches[i].symbols > maxSymbols)
            stretches[i] = _scanStretch(bounds[i], bounds[i + 1], maxSymbols - symbols);
        if (stretches[i].fault != RecordFault_::NONE)
            return !_loadFailed(failure, entries + stretches[i].records + 1,
                                _recordFaultCause(stretches[i].fault));
        entries += stretches[i].records;
        symbols += stretches[i].symbols;
    }
    return false;
}

// Sizes the database for the stretches' records, of a file of `bytes` bytes, left unwritten for the copy,
// and returns where each stretch's records go.
template <typename TText, typename TSpec>
std::vector<StretchStart_> _makeRoom(Db<TText, TSpec> &db, std::vector<RecordStretch_> const &stretches,
                                     std::uint64_t bytes) {
    std::vector<StretchStart_> starts(stretches.size() + 1);
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        starts[i + 1].entry = starts[i].entry + stretches[i].records;
        starts[i + 1].nameByte = starts[i].nameByte + stretches[i].nameBytes;
        starts[i + 1].symbol = starts[i].symbol + stretches[i].symbols;
    }
    StretchStart_ const &total = starts.back();
    _reserveForFile(db, bytes);
    kavel::_resizeUnwritten(db.ids.concat, total.nameByte);
    resize(db.ids.limits, total.entry + 1, kavel::Exact());
    kavel::_resizeUnwritten(db.text.concat, total.symbol);
    resize(db.text.limits, total.entry + 1, kavel::Exact());
    return starts;
}

// Writes the whole records of [first, end) into the room made for them; the symbols are converted as
// appending a char sequence to the text converts them (Dna5: translated).
template <typename TText, typename TSpec>
void _copyStretch(Db<TText, TSpec> &db, char const *first, char const *end, std::uint64_t records,
                  StretchStart_ const &start) {
    using TNameLimit = typename decltype(db.ids)::TLimit;
    using TSymbolLimit = typename TText::TLimit;
    char *names = begin(db.ids.concat) + start.nameByte;
    TNameLimit *nameLimits = begin(db.ids.limits) + start.entry + 1;
    auto *symbols = begin(db.text.concat) + start.symbol;
    TSymbolLimit *symbolLimits = begin(db.text.limits) + start.entry + 1;
    std::uint64_t nameEnd = start.nameByte;
    std::uint64_t symbolEnd = start.symbol;
    Record_ record{};
    for (char const *p = first; records != 0; --records, p = record.next) {
        _scanRecord(p, end, record);
        std::size_t const nameLength = static_cast<std::size_t>(record.comma - p);
        std::size_t const sequenceLength = static_cast<std::size_t>(_sequenceLength(record));
        std::copy(p, record.comma, names);
        kavel::_constructCopies(symbols, record.comma + 1, sequenceLength);
        names += nameLength;
        symbols += sequenceLength;
        nameEnd += nameLength;
        symbolEnd += sequenceLength;
        *nameLimits++ = static_cast<TNameLimit>(nameEnd);
        *symbolLimits++ = static_cast<TSymbolLimit>(symbolEnd);
    }
}

template <typename TText, typename TSpec>
void _setLengths(Db<TText, TSpec> &db, std::vector<RecordStretch_> const &stretches) {
    std::uint64_t minLength = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t maxLength = 0;
    for (RecordStretch_ const &stretch : stretches) {
        minLength = std::min(minLength, stretch.minLength);
        maxLength = std::max(maxLength, stretch.maxLength);
    }
    db.minLength = static_cast<std::uint32_t>(minLength);
    db.maxLength = static_cast<std::uint32_t>(maxLength);
    _setAvgLength(db);
}

// Loads a file held whole in bytes, in stretches on all threads: the stretches are scanned for their
// records' sizes and for faults, then, if none is in the way, copied into the room their sizes make.
template <typename TText, typename TSpec>
bool _loadWholeFile(Db<TText, TSpec> &db, kavel::String<char> const &bytes, LoadFailure &failure,
                    std::uint64_t maxSymbols) {
    std::vector<char const *> const bounds =
        _cutAfterLineEnds(begin(bytes), end(bytes),
                          static_cast<std::size_t>(kavel::threadsFor(length(bytes), LOAD_COPY_SHARE_BYTES_)));
    int const n = static_cast<int>(bounds.size()) - 1;
    std::vector<RecordStretch_> stretches(static_cast<std::size_t>(n));
#pragma omp parallel for num_threads(n) schedule(static, 1)
    for (int i = 0; i < n; ++i)
        stretches[i] = _scanStretch(bounds[i], bounds[i + 1], maxSymbols);
    if (_firstRecordFault(bounds, stretches, maxSymbols, failure))
        return false;

    std::vector<StretchStart_> const starts = _makeRoom(db, stretches, length(bytes));
#pragma omp parallel for num_threads(n) schedule(static, 1)
    for (int i = 0; i < n; ++i)
        _copyStretch(db, bounds[i], bounds[i + 1], stretches[i].records, starts[i]);
    _setLengths(db, stretches);
    return true;
}

// Loads the database file into the new db. False, with the reason in failure, when the file cannot be
// read to its end or holds a fault. A file that cannot be read at all (a directory) is no empty database, and
// a name holding CR or LF (a line without a comma runs on into the next) would break the one-record-per-line
// result file, so both fail too. Every record holds exactly one line end, so record k is on line k + 1.
template <typename TText, typename TSpec>
bool load(Db<TText, TSpec> &db, kavel::String<char> &fileName, LoadFailure &failure,
          LoadSettings const &settings = LoadSettings()) {
    kavel::String<char> bytes;
    if (_readWholeFile(bytes, fileName, settings.wholeFileFrom))
        return _loadWholeFile(db, bytes, failure, settings.maxSymbols);
    return _loadStream(db, fileName, failure, settings.maxSymbols);
}

template <typename TText, typename TSpec>
bool load(Db<TText, TSpec> &db, kavel::String<char> &fileName) {
    LoadFailure ignored;
    return load(db, fileName, ignored);
}

#endif
