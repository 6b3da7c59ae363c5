#ifndef KAVEL_PIPE_PIPE_BASE_H
#define KAVEL_PIPE_PIPE_BASE_H

// Pipeline modules: Pipe<TInput, TSpec> yields a sequence of values, one at a time, computed from its
// input (a string, a pool, a bundle of pools or another pipe), which it holds by reference: the input
// must outlive the pipe and stay where it is. Pools are both the sources and the sinks of the chains, so
// every large sequence stays in pools and a module keeps only a handful of values.
//
// The pull protocol, which pools follow as well:
//   p.beginRead()   starts a pass (a module first begins its input); answers bool
//   length(p)       the number of values a whole pass yields, known before reading
//   p.eof()         true when the pass has no current value
//   *p              the current value, by value
//   ++p             moves to the next value
//   p.endRead()     ends the pass (a module ends its input); answers bool
// A reader pulls either exactly length(p) values or until eof; both see the same values. Pulling
// further is outside the protocol and is not checked.

#include <type_traits>
#include <utility>

#include <kavel/pipe/pool_base.h>

namespace kavel {

template <typename TInput, typename TSpec>
class Pipe;

// A module yields as many values as its input unless its kind (TSpec) says otherwise.
template <typename TInput, typename TSpec>
auto length(Pipe<TInput, TSpec> const &pipe) -> decltype(length(pipe.in)) {
    return length(pipe.in);
}

// The type a pipe or a pool yields.
template <typename TInput>
using PipeValue_ = std::decay_t<decltype(*std::declval<TInput &>())>;

// What a simple module shares with its input: a pass of the module is a pass of the input.
template <typename TInput>
struct PipeOver_ {
    TInput &in;

    explicit PipeOver_(TInput &in_) : in(in_) {}

    bool beginRead() { return in.beginRead(); }
    bool endRead() { return in.endRead(); }
    bool eof() const { return in.eof(); }
};

// Two or five inputs read together by a merger, in the order of the template arguments. A bundle holds
// references, so copies of it read the same pools.
template <typename T1, typename T2>
struct Bundle2 {
    T1 &in1;
    T2 &in2;
};

template <typename T1, typename T2, typename T3, typename T4, typename T5>
struct Bundle5 {
    T1 &in1;
    T2 &in2;
    T3 &in3;
    T4 &in4;
    T5 &in5;
};

// Stores a pipe in a pool: resizes the pool to the pipe's length and pushes exactly that many values.
// False, with nothing read or written, when the pool cannot begin writing (a mapper pool of size 0).
template <typename TValue, typename TSpec, typename TPipe>
bool assign(Pool<TValue, TSpec> &pool, TPipe &pipe) {
    using TSize = typename Pool<TValue, TSpec>::TSize;
    auto const n = static_cast<TSize>(length(pipe));
    pool.resize(n);
    if (!pool.beginWrite())
        return false;
    pipe.beginRead();
    for (TSize i = 0; i < n; ++i, ++pipe)
        pool.push(*pipe);
    pipe.endRead();
    pool.endWrite();
    return true;
}

} // namespace kavel

#endif
