#ifndef KAVEL_PIPE_PIPE_FILTER_H
#define KAVEL_PIPE_PIPE_FILTER_H

// Filter<TFunctor> yields TFunctor of each value of its input. Over a names mapper (pairs of slot and
// name, read in slot order) filterI2 drops the slot: the pipe yields the reduced sequence itself.

#include <kavel/pipe/pipe_base.h>

namespace kavel {

// The second value of a pair.
template <typename TValue, typename TResult>
struct filterI2 {
    TResult operator()(TValue const &value) const { return value.second; }
};

template <typename TFunctor>
struct Filter {};

template <typename TInput, typename TFunctor>
class Pipe<TInput, Filter<TFunctor>> : public PipeOver_<TInput> {
public:
    explicit Pipe(TInput &in_, TFunctor const &functor = TFunctor())
        : PipeOver_<TInput>(in_), functor_(functor) {}

    auto operator*() const { return functor_(*this->in); }
    Pipe &operator++() {
        ++this->in;
        return *this;
    }

private:
    TFunctor functor_;
};

} // namespace kavel

#endif
