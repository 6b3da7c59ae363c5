#ifndef KAVEL_PIPE_PIPE_SOURCE_H
#define KAVEL_PIPE_PIPE_SOURCE_H

// The head of a chain: a Source yields the elements of a string, first to last, and a
// Caster shows each value of its input as another type of the same size, bit for bit (the text's char
// entries as unsigned bytes, so that symbols order as unsigned numbers).

#include <cstring>

#include <kavel/pipe/pipe_base.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

template <typename TSpec = void>
struct Source {};

struct CasterReinterpret {};

template <typename TTarget, typename TSpec = CasterReinterpret>
struct Caster {};

template <typename TValue, typename TStringSpec>
class Pipe<String<TValue, TStringSpec>, Source<void>> {
public:
    String<TValue, TStringSpec> const &in;

    explicit Pipe(String<TValue, TStringSpec> const &in_) : in(in_) {}

    bool beginRead() {
        cursor_ = begin(in);
        return true;
    }
    bool endRead() { return true; }
    bool eof() const { return cursor_ == end(in); }
    TValue operator*() const { return *cursor_; }
    Pipe &operator++() {
        ++cursor_;
        return *this;
    }

private:
    TValue const *cursor_ = nullptr;
};

template <typename TInput, typename TTarget>
class Pipe<TInput, Caster<TTarget, CasterReinterpret>> : public PipeOver_<TInput> {
    using TSource = PipeValue_<TInput>;
    static_assert(sizeof(TSource) == sizeof(TTarget), "a reinterpreting caster keeps the value's size");

public:
    explicit Pipe(TInput &in_) : PipeOver_<TInput>(in_) {}

    TTarget operator*() const {
        TSource const value = *this->in;
        TTarget target;
        std::memcpy(&target, &value, sizeof target);
        return target;
    }
    Pipe &operator++() {
        ++this->in;
        return *this;
    }
};

} // namespace kavel

#endif
