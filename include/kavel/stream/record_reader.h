#ifndef KAVEL_STREAM_RECORD_READER_H
#define KAVEL_STREAM_RECORD_READER_H

// Reads a standard input stream in one forward pass, block by block, and hands its bytes out one at a
// time. SinglePass: a refill overwrites the block; the reader never goes back, closes or rewinds the stream.
// Invariant: the bytes in [cursor, blockEnd) are read from the stream and not yet handed out.

#include <algorithm>
#include <cstdint>
#include <ios>

#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

template <typename TSpec = void>
struct SinglePass {};

template <typename TStream, typename TSpec>
class RecordReader;

// The state bits of a read that failed without reaching the end (bad 1, fail 4, both 5).
template <typename TStream>
class RecordReader<TStream, SinglePass<>> {
public:
    TStream *input; // not owned
    uint32_t blockSize;
    String<char> block;
    char *cursor = nullptr;
    char *blockEnd = nullptr;
    int errorCode = 0;

    // The first block is read at once, before the first byte is asked for.
    explicit RecordReader(TStream &stream, uint32_t blockSize_ = 8192)
        : input(&stream), blockSize(blockSize_) {
        resize(block, blockSize, Exact());
        _refillBuffer(*this);
    }
};

// Reads the next block; false, with nothing changed, when the stream is at its end already, and false
// with an empty block when a read failed without reaching the end. A read that reaches the end delivers
// what it got, possibly nothing, and returns true.
template <typename TStream>
bool _refillBuffer(RecordReader<TStream, SinglePass<>> &reader) {
    if (reader.input->eof())
        return false;
    reader.cursor = begin(reader.block);
    reader.input->read(reader.cursor, reader.blockSize);
    reader.blockEnd = reader.cursor + reader.input->gcount();
    if (reader.blockEnd == reader.cursor + reader.blockSize)
        return true;
    if (reader.input->eof()) {
        reader.errorCode = 0;
        return true;
    }
    reader.errorCode = static_cast<int>(reader.input->rdstate());
    reader.blockEnd = reader.cursor;
    return false;
}

// True when the block is used up and no further byte can be had: the stream is at its end or failed.
template <typename TStream>
bool atEnd(RecordReader<TStream, SinglePass<>> &reader) {
    if (reader.cursor != reader.blockEnd)
        return false;
    if (reader.input->eof() || reader.errorCode != 0)
        return true;
    return !_refillBuffer(reader) || reader.cursor == reader.blockEnd;
}

// The current byte; only asked for when the reader is not at its end.
template <typename TStream>
char value(RecordReader<TStream, SinglePass<>> const &reader) {
    return *reader.cursor;
}

// Moves on by one byte, refilling at once when that uses up the block.
template <typename TStream>
void goNext(RecordReader<TStream, SinglePass<>> &reader) {
    if (++reader.cursor == reader.blockEnd)
        _refillBuffer(reader);
}

// Appends the bytes from the current one up to the first for which stop(byte) holds, which is not
// consumed; true when that byte was reached, false when the input ended or failed before it (what was read
// stays appended). A block's bytes are appended at once: a database file is mostly long runs.
template <typename TSpec, typename TStream, typename TStop>
bool readUntil(String<char, TSpec> &out, RecordReader<TStream, SinglePass<>> &reader, TStop &&stop) {
    while (!atEnd(reader)) {
        char *runEnd = reader.cursor;
        while (runEnd != reader.blockEnd && !stop(*runEnd))
            ++runEnd;
        std::uint64_t const had = length(out);
        resize(out, had + static_cast<std::uint64_t>(runEnd - reader.cursor));
        std::copy(reader.cursor, runEnd, begin(out) + had);
        reader.cursor = runEnd;
        if (runEnd != reader.blockEnd)
            return true;
    }
    return false;
}

constexpr int RECORD_READER_NO_LINE_END_ = 1024;

// Appends one line to line and consumes its end: LF, CR, or CR LF; the line end is not appended.
// Returns 0 after a line end (or a CR as the last byte); 1024 when the input ended or failed before any
// line end (what was read stays appended); otherwise the state bits of a read, right after the line end,
// that failed without reaching the end.
template <typename TSpec, typename TStream>
int readLine(String<char, TSpec> &line, RecordReader<TStream, SinglePass<>> &reader) {
    if (!readUntil(line, reader, [](char c) { return c == '\n' || c == '\r'; }))
        return RECORD_READER_NO_LINE_END_;
    char const current = value(reader);
    goNext(reader);
    // An LF right after a CR belongs to the same line end; any other byte starts the next line.
    if (current == '\r' && reader.errorCode == 0 && reader.cursor != reader.blockEnd && value(reader) == '\n')
        goNext(reader);
    return reader.errorCode;
}

} // namespace kavel

#endif
