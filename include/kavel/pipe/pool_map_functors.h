#ifndef KAVEL_PIPE_POOL_MAP_FUNCTORS_H
#define KAVEL_PIPE_POOL_MAP_FUNCTORS_H

// Map functors of mapper pools: each gives the slot a value is read back at, from one 32-bit field of the
// value, in unsigned 32-bit arithmetic.

namespace kavel {

// The slot is the pair's first value, as in a names mapper filled with (slot, name) pairs.
template <typename TValue, typename TResult = unsigned>
struct filterI1 {
    TResult operator()(TValue const &value) const { return value.first; }
};

} // namespace kavel

#endif
