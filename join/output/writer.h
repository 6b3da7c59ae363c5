#ifndef JOIN_OUTPUT_WRITER_H
#define JOIN_OUTPUT_WRITER_H

// The result file: one line per record, the two entry names joined by ':'. Accepted pairs arrive
// from every thread of a join; closing the writer appends every entry paired with itself. A write that
// fails (a full disk, a reader that quit) ends the run at once with status 1: the records could not all
// be delivered, and the join's remaining work would be for nothing.

#include "database/db.h"
#include "output/result_file.h"

#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/segment.h>
#include <kavel/sequence/string_base.h>
#include <kavel/stream/file_stream.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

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
    ResultFile target;
    std::mutex lock; // held by the thread whose records go into the stream

    explicit Writer(TDb &db) : text(&db), query(&db) {}
    Writer(Writer const &) = delete;
    Writer &operator=(Writer const &) = delete;

    // A result that was never finished is not left behind.
    ~Writer() {
        kavel::close(stream);
        discardResult(target);
    }
};

using NameInfix_ = kavel::Segment<kavel::String<char> const, kavel::InfixSegment>;

// Opens the result file for writing; a failure is reported on standard error.
template <typename TText, typename TDbSpec>
bool open(Writer<Db<TText, TDbSpec>, Db<TText, TDbSpec>, kavel::Tag<Join_>> &writer,
          kavel::String<char> &fileName) {
    return openResult(writer.stream, writer.target, kavel::toCString(fileName));
}

// Called under the writer's lock after records were written: ends the run when the stream could not
// write them.
template <typename TWriter>
void _checkDelivered(TWriter &writer) {
    if (writer.stream.error == 0)
        return;
    writer.target.error = writer.stream.error;
    reportResultsLost(writer.target);
    discardResult(writer.target);
    ::_exit(1); // other threads are still joining: no destructor may run under them
}

// One record, appended to text.
inline void _formatRecord(std::string &text, NameInfix_ const &first, NameInfix_ const &second) {
    text.append(first.begin(), length(first));
    text += ':';
    text.append(second.begin(), length(second));
    text += '\n';
}

// Appends the records of accepted pairs (i, j), each in both orders, to text, and counts them. Records
// are formatted outside the writer's lock: with many threads finding many pairs, a lock held while the
// names are looked up and copied keeps the others waiting.
template <typename TText, typename TDbSpec, typename TPair>
void _formatPairs(Writer<Db<TText, TDbSpec>, Db<TText, TDbSpec>, kavel::Tag<Join_>> &writer,
                  TPair const *pairs, std::size_t count, std::string &text) {
    auto const &ids = writer.text->ids;
    for (std::size_t p = 0; p < count; ++p) {
        _formatRecord(text, ids[pairs[p].first], ids[pairs[p].second]);
        _formatRecord(text, ids[pairs[p].second], ids[pairs[p].first]);
    }
    writer.results.fetch_add(2 * count, std::memory_order_relaxed);
}

// Writes formatted records under the writer's lock and empties text. Without wait, nothing is written
// while another thread holds the lock: false then, and text is left as it was. The stream's write may wait
// for the file, and threads queued behind it would wait with it.
template <typename TWriter>
bool _writeText(TWriter &writer, std::string &text, bool wait) {
    std::unique_lock<std::mutex> held(writer.lock, std::defer_lock);
    if (wait)
        held.lock();
    else if (!held.try_lock())
        return false;
    kavel::write(writer.stream, text.data(), text.size());
    _checkDelivered(writer);
    text.clear();
    return true;
}

// One thread's way into the writer for pairs written one at a time: the records are formatted in the
// thread's own buffer, grown once and reused for every pair.
template <typename TWriter>
struct ThreadWriter_ {
    TWriter &writer;
    std::string text;
};

// An accepted pair, in both orders, both records under the lock at once.
template <typename TWriter>
void _write(ThreadWriter_<TWriter> &thread, std::uint32_t i, std::uint32_t j) {
    std::pair<std::uint32_t, std::uint32_t> const pair{i, j};
    _formatPairs(thread.writer, &pair, 1, thread.text);
    _writeText(thread.writer, thread.text, true);
}

// Writes every entry with itself in database order, closes the file and makes it the result: false,
// with target.error set and nothing left under the result name, when the records did not all reach it.
template <typename TText, typename TDbSpec>
bool close(Writer<Db<TText, TDbSpec>, Db<TText, TDbSpec>, kavel::Tag<Join_>> &writer) {
    constexpr std::uint32_t BLOCK = 4096; // entries formatted at a time
    std::uint32_t const n = entryCount(*writer.text);
    auto const &ids = writer.text->ids;
    std::string text;
    // No join thread writes any more: the lock is not needed.
    for (std::uint64_t first = 0; first < n; first += BLOCK) {
        text.clear();
        for (std::uint64_t b = first; b < std::min<std::uint64_t>(n, first + BLOCK); ++b)
            _formatRecord(text, ids[b], ids[b]);
        kavel::write(writer.stream, text.data(), text.size());
    }
    writer.results.fetch_add(n, std::memory_order_relaxed);
    if (kavel::close(writer.stream) == 0) {
        writer.target.error = writer.stream.error != 0 ? writer.stream.error : errno;
        discardResult(writer.target);
        return false;
    }
    return finishResult(writer.target);
}

#endif
