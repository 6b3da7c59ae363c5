#ifndef KAVEL_PIPE_PIPE_COUNTER_H
#define KAVEL_PIPE_PIPE_COUNTER_H

// Counter pairs each value of its input with its index in the pass, counted from 0 at every beginRead:
// read over a suffix array it turns start positions into (position, rank) pairs.

#include <cstdint>

#include <kavel/basic/packed_pair.h>
#include <kavel/pipe/pipe_base.h>

namespace kavel {

struct Counter {};

template <typename TInput>
class Pipe<TInput, Counter> : public PipeOver_<TInput> {
public:
    explicit Pipe(TInput &in_) : PipeOver_<TInput>(in_) {}

    bool beginRead() {
        index_ = 0;
        return this->in.beginRead();
    }
    Pair<PipeValue_<TInput>, uint32_t, Pack> operator*() const { return {*this->in, index_}; }
    Pipe &operator++() {
        ++this->in;
        ++index_;
        return *this;
    }

private:
    uint32_t index_ = 0;
};

} // namespace kavel

#endif
