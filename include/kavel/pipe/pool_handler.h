#ifndef KAVEL_PIPE_POOL_HANDLER_H
#define KAVEL_PIPE_POOL_HANDLER_H

// The handlers that carry out a pool's write and read passes. A pool never moves values itself: its
// begin operations build a handler, which lives until the pass ends.
//
// Page handlers, BufferHandler<TPool, TSpec>, hand out whole pages (first, next) and finish with end: the
// memory handler hands out the pool's memory buffer as its only page; the file handlers move pages of the
// temporary file through page frames. Value handlers, Handler<TInput, TSpec>, pass one value at a time:
// push when writing; front, pop and eof when reading; begin starts the pass and end finishes it. The
// adapter turns a page handler into a value handler. The multiplexes pair a memory and a file member of
// which exactly one exists, chosen once by the pool's mode, so a pass never asks for the mode per value
// unless the multiplex sits at the value level.
//
// Every handler's end finishes its pass (a file writer completes its pages in the file, a file reader
// drops its outstanding requests); its destructor releases what it holds.

#include <cstdint>
#include <memory>

#include <kavel/basic/basic_tag.h>
#include <kavel/file/file_page.h>

namespace kavel {

struct MemorySpec_ {};
struct WriteFileSpec_ {};
struct MultiplexSpec_ {};
struct AdapterSpec {};

template <typename TInput, typename TSpec>
class BufferHandler;

template <typename TInput, typename TSpec>
class Handler;

// A multiplex's two members as one type argument: its memory-mode handler and its file-mode handler, of
// which exactly one exists.
template <typename TMemory, typename TFile>
struct MemoryOrFile_;

// Hands out the pool's memory buffer, all of its size values, as the one page; the next page is empty.
template <typename TPool>
class BufferHandler<TPool, Tag<MemorySpec_>> {
public:
    using TPage = Buffer<typename TPool::value_type, Tag<Simple_>>;

    explicit BufferHandler(TPool &pool) : pool_(pool) {}

    TPage first() {
        auto *values = begin(pool_.memoryBuffer);
        return {values, values + pool_.size, capacity(pool_.memoryBuffer)};
    }
    TPage next() { return page_; }
    void end() {}

private:
    TPool &pool_;
    TPage page_; // stays empty
};

// The members of a multiplex: the one of the pool's mode exists, built with the multiplex.
template <typename TMemory, typename TFile>
class Multiplex_ {
protected:
    template <typename TPool>
    explicit Multiplex_(TPool &pool) {
        if (pool._inMemory())
            memory_ = std::make_unique<TMemory>(pool);
        else
            file_ = std::make_unique<TFile>(pool);
    }

    std::unique_ptr<TMemory> memory_;
    std::unique_ptr<TFile> file_;
};

// The page handler of the pool's mode.
template <typename TMemory, typename TFile>
class BufferHandler<MemoryOrFile_<TMemory, TFile>, Tag<MultiplexSpec_>> : Multiplex_<TMemory, TFile> {
    using Multiplex_<TMemory, TFile>::memory_;
    using Multiplex_<TMemory, TFile>::file_;

public:
    using TPage = typename TMemory::TPage;

    template <typename TPool>
    explicit BufferHandler(TPool &pool) : Multiplex_<TMemory, TFile>(pool) {}

    TPage first() { return memory_ ? memory_->first() : file_->first(); }
    TPage next() { return memory_ ? memory_->next() : file_->next(); }
    void end() { memory_ ? memory_->end() : file_->end(); }
};

// Values at a cursor in the current page; at the end of a page the page handler takes it back and hands
// out the next one.
template <typename TPages>
class Handler<TPages, AdapterSpec> {
public:
    using TPage = typename TPages::TPage;

    template <typename TPool>
    explicit Handler(TPool &pool) : pages_(pool) {}

    bool begin() {
        _enter(pages_.first());
        return true;
    }

    template <typename TValue>
    void push(TValue const &value) {
        if (cursor_ == page_.end)
            _enter(pages_.next());
        *cursor_++ = value;
    }

    auto const &front() const { return *cursor_; }
    void pop() {
        if (++cursor_ == page_.end)
            _enter(pages_.next());
    }
    bool eof() const { return cursor_ == page_.end; }

    void end() {
        pages_.end();
        _enter(TPage());
    }

private:
    void _enter(TPage const &page) {
        page_ = page;
        cursor_ = page.begin;
    }

    TPages pages_;
    TPage page_;
    decltype(TPage::begin) cursor_ = nullptr;
};

// The value handler of the pool's mode.
template <typename TMemory, typename TFile>
class Handler<MemoryOrFile_<TMemory, TFile>, Tag<MultiplexSpec_>> : Multiplex_<TMemory, TFile> {
    using Multiplex_<TMemory, TFile>::memory_;
    using Multiplex_<TMemory, TFile>::file_;

public:
    template <typename TPool>
    explicit Handler(TPool &pool) : Multiplex_<TMemory, TFile>(pool) {}

    bool begin() { return memory_ ? memory_->begin() : file_->begin(); }

    template <typename TValue>
    void push(TValue const &value) {
        memory_ ? memory_->push(value) : file_->push(value);
    }

    auto const &front() const { return memory_ ? memory_->front() : file_->front(); }
    void pop() { memory_ ? memory_->pop() : file_->pop(); }
    bool eof() const { return memory_ ? memory_->eof() : file_->eof(); }
    void end() { memory_ ? memory_->end() : file_->end(); }
};

} // namespace kavel

#endif
