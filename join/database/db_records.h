#ifndef JOIN_DATABASE_DB_RECORDS_H
#define JOIN_DATABASE_DB_RECORDS_H

// The records of a database file: a name, ',', a sequence and a line end (LF, CR, or CR LF as one line
// end). The rules every loader follows, and the scan of records held in memory, which loads a regular
// file in stretches on all threads.
//
// While the records before it are whole, every position just after a line end starts a record: a name
// holding CR or LF, or a sequence holding one, is no whole record. So a file cut just after line ends
// (never between the CR and the LF of one) is read stretch by stretch as it is read from the start, up to
// the first fault, and a stretch's k-th record is the file's record (records before the stretch) + k.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Function objects, so that the scans inline them.
struct EndsName_ {
    bool operator()(char c) const { return c == ',' || c == '\n' || c == '\r'; }
};

struct EndsLine_ {
    bool operator()(char c) const { return c == '\n' || c == '\r'; }
};

enum class RecordFault_ { NONE, NO_COMMA, NO_LINE_END, TOO_MANY_SYMBOLS };

inline char const *_recordFaultCause(RecordFault_ fault) {
    switch (fault) {
    case RecordFault_::NO_COMMA:
        return "a line without a comma";
    case RecordFault_::NO_LINE_END:
        return "no line end after the last record";
    case RecordFault_::TOO_MANY_SYMBOLS:
        return "too many symbols: a database holds fewer than 2^32";
    default:
        return "";
    }
}

// Just after the line end at lineEnd, within [.., end): an LF right after a CR belongs to the same line end.
inline char const *_afterLineEnd(char const *lineEnd, char const *end) {
    return lineEnd + (*lineEnd == '\r' && lineEnd + 1 != end && lineEnd[1] == '\n' ? 2 : 1);
}

// One record at the front of [first, end): the name [first, comma), the sequence [comma + 1, sequenceEnd),
// and the next record from next on.
struct Record_ {
    char const *comma;
    char const *sequenceEnd;
    char const *next;
};

inline RecordFault_ _scanRecord(char const *first, char const *end, Record_ &record) {
    char const *p = std::find_if(first, end, EndsName_());
    if (p == end || *p != ',')
        return RecordFault_::NO_COMMA;
    record.comma = p;
    p = std::find_if(p + 1, end, EndsLine_());
    if (p == end)
        return RecordFault_::NO_LINE_END;
    record.sequenceEnd = p;
    record.next = _afterLineEnd(p, end);
    return RecordFault_::NONE;
}

inline std::uint64_t _sequenceLength(Record_ const &record) {
    return static_cast<std::uint64_t>(record.sequenceEnd - record.comma - 1);
}

// The whole records at the front of a stretch, up to its first fault: their number, name bytes and
// symbols, and their shortest and longest sequence. fault is that of record number `records` of the
// stretch, NONE where every record is whole.
struct RecordStretch_ {
    std::uint64_t records = 0;
    std::uint64_t nameBytes = 0;
    std::uint64_t symbols = 0;
    std::uint64_t minLength = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t maxLength = 0;
    RecordFault_ fault = RecordFault_::NONE;
};

// The records of [first, end); a record that would take the symbols beyond maxSymbols is a fault.
inline RecordStretch_ _scanStretch(char const *first, char const *end, std::uint64_t maxSymbols) {
    RecordStretch_ stretch;
    Record_ record{};
    for (char const *p = first; p != end; p = record.next) {
        stretch.fault = _scanRecord(p, end, record);
        if (stretch.fault != RecordFault_::NONE)
            break;
        std::uint64_t const length = _sequenceLength(record);
        if (stretch.symbols + length > maxSymbols) {
            stretch.fault = RecordFault_::TOO_MANY_SYMBOLS;
            break;
        }
        ++stretch.records;
        stretch.nameBytes += static_cast<std::uint64_t>(record.comma - p);
        stretch.symbols += length;
        stretch.minLength = std::min(stretch.minLength, length);
        stretch.maxLength = std::max(stretch.maxLength, length);
    }
    return stretch;
}

// Cuts [first, end) into at most `parts` stretches of about equal size, each but the last ending just
// after a line end. A stretch is cut after the first line end at or behind its share, so a file without
// line ends stays one stretch. Returns the stretches' bounds: first, the cuts, end.
inline std::vector<char const *> _cutAfterLineEnds(char const *first, char const *end, std::size_t parts) {
    std::vector<char const *> bounds{first};
    std::uint64_t const bytes = static_cast<std::uint64_t>(end - first);
    for (std::size_t k = 1; k < parts; ++k) {
        char const *const share = first + bytes * k / parts;
        char const *const lineEnd = std::find_if(std::max(bounds.back(), share), end, EndsLine_());
        if (lineEnd == end)
            break;
        char const *const cut = _afterLineEnd(lineEnd, end);
        if (cut == end)
            break;
        bounds.push_back(cut);
    }
    bounds.push_back(end);
    return bounds;
}

#endif
