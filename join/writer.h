#ifndef JOIN_WRITER_H
#define JOIN_WRITER_H

// The result file: one line per record, the two entry names joined by ':'. Accepted pairs arrive
// from every thread of a join; closing the writer appends every entry paired with itself.

#include "db.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/segment.h>
#include <kavel/sequence/string_base.h>
#include <kavel/stream/file_stream.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

struct Join_ {};

template <typename TText, typename TQuery, typename TSpec>
struct Writer;

template <typename TText, typename TDbSpec>
struct Writer<Db<TText, TDbSpec>, Db<TText, TDbSpec>, kavel::Tag<Join_>> {
    using TDb = Db<TText, TDbSpec>;

    TDb *text;  // whose names are written
    TDb *query; // the same database; kept for symmetry with the verifier
    kavel::Stream<kavel::FileStream<kavel::File<kavel::Async<>>, char>> stream;
    std::atomic<std::uint64_t> results{0}; // records written, self pairs included

    explicit Writer(TDb &db) : text(&db), query(&db) {}
};

using NameInfix_ = kavel::Segment<kavel::String<char> const, kavel::InfixSegment>;

// Creates or truncates the result file (read and write, create: mode 7). The file layer reports a
// failure on standard error.
template <typename TText, typename TDbSpec>
bool open(Writer<Db<TText, TDbSpec>, Db<TText, TDbSpec>, kavel::Tag<Join_>> &writer,
          kavel::String<char> &fileName) {
    return kavel::open(writer.stream, kavel::toCString(fileName), 7);
}

// One record; the caller holds the critical section.
inline void _putRecord(kavel::Stream<kavel::FileStream<kavel::File<kavel::Async<>>, char>> &stream,
                       NameInfix_ const &first, NameInfix_ const &second) {
    kavel::write(stream, first.begin(), length(first));
    kavel::writeValue(stream, ':');
    kavel::write(stream, second.begin(), length(second));
    kavel::writeValue(stream, '\n');
}

// One record, never split by another thread's.
inline void _writeRecord(kavel::Stream<kavel::FileStream<kavel::File<kavel::Async<>>, char>> &stream,
                         NameInfix_ const &first, NameInfix_ const &second) {
#pragma omp critical(_morvelatch_writeRecord)
    _putRecord(stream, first, second);
}

// An accepted pair, in both orders; other threads' records may fall between the two.
template <typename TText, typename TDbSpec>
void _write(Writer<Db<TText, TDbSpec>, Db<TText, TDbSpec>, kavel::Tag<Join_>> &writer, std::uint32_t i,
            std::uint32_t j) {
    writer.results.fetch_add(2, std::memory_order_relaxed);
    auto const &ids = writer.text->ids;
    _writeRecord(writer.stream, ids[i], ids[j]);
    _writeRecord(writer.stream, ids[j], ids[i]);
}

// Accepted pairs (i, j), each in both orders, written in one pass through the critical section: a
// thread that has gathered many pairs takes the lock once instead of twice a pair.
template <typename TText, typename TDbSpec, typename TPair>
void _writePairs(Writer<Db<TText, TDbSpec>, Db<TText, TDbSpec>, kavel::Tag<Join_>> &writer,
                 TPair const *pairs, std::size_t count) {
    writer.results.fetch_add(2 * count, std::memory_order_relaxed);
    auto const &ids = writer.text->ids;
#pragma omp critical(_morvelatch_writeRecord)
    for (std::size_t p = 0; p < count; ++p) {
        _putRecord(writer.stream, ids[pairs[p].first], ids[pairs[p].second]);
        _putRecord(writer.stream, ids[pairs[p].second], ids[pairs[p].first]);
    }
}

// Writes every entry with itself in database order, then closes the file: false when the file
// could not be closed cleanly.
template <typename TText, typename TDbSpec>
bool close(Writer<Db<TText, TDbSpec>, Db<TText, TDbSpec>, kavel::Tag<Join_>> &writer) {
    std::uint32_t const n = entryCount(*writer.text);
    auto const &ids = writer.text->ids;
    for (std::uint32_t b = 0; b < n; ++b)
        _writeRecord(writer.stream, ids[b], ids[b]);
    writer.results.fetch_add(n, std::memory_order_relaxed);
    return kavel::close(writer.stream) != 0;
}

#endif
