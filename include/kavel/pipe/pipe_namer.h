#ifndef KAVEL_PIPE_PIPE_NAMER_H
#define KAVEL_PIPE_PIPE_NAMER_H

// Namer<TCompare> names the tuples of a sorted input: it yields (the tuple's first value, its name),
// where a run of consecutive tuples that TCompare calls equal (0) shares a name and the next run gets
// the next one. Names are dense from 0 in input order, so the last name + 1 is the number of distinct
// tuples. Each tuple is compared with the tuple that started the current name, not with its neighbour.

#include <cstdint>
#include <type_traits>
#include <utility>

#include <kavel/basic/packed_pair.h>
#include <kavel/pipe/pipe_base.h>

namespace kavel {

template <typename TCompare>
struct Namer {};

template <typename TInput, typename TCompare>
class Pipe<TInput, Namer<TCompare>> : public PipeOver_<TInput> {
public:
    explicit Pipe(TInput &in_) : PipeOver_<TInput>(in_) {}

    bool beginRead() {
        bool const begun = this->in.beginRead();
        if (!this->in.eof()) {
            last_ = *this->in;
            current_.first = last_.first;
        }
        current_.second = 0;
        return begun;
    }
    using TFirst = std::decay_t<decltype(std::declval<PipeValue_<TInput>>().first)>;

    Pair<TFirst, uint32_t, Pack> operator*() const { return current_; }
    Pipe &operator++() {
        ++this->in;
        if (!this->in.eof()) {
            PipeValue_<TInput> const value = *this->in;
            if (compare_(last_, value) != 0) {
                last_ = value;
                ++current_.second;
            }
            current_.first = value.first;
        }
        return *this;
    }

private:
    TCompare compare_;
    Pair<TFirst, uint32_t, Pack> current_; // (first value of the current tuple, its name)
    PipeValue_<TInput> last_;              // the tuple that started the current name
};

} // namespace kavel

#endif
