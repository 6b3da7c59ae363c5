#ifndef KAVEL_SEQUENCE_HOLDER_H
#define KAVEL_SEQUENCE_HOLDER_H

// Tristate holders: a handle to an object that either belongs to the holder or to somebody else.
//
//   EMPTY      no object
//   OWNER      the holder made the object and destroys it when cleared
//   DEPENDENT  the object belongs elsewhere and must outlive the holder; clearing only forgets it
//
// Copying a holder assigns: a copy of a DEPENDENT holder shares the object (an index copies cheaply and
// keeps depending on the text), a copy of an OWNER holder owns a deep copy.

#include <kavel/basic/basic_tag.h>

#include <cstdint>

namespace kavel {

struct Tristate_ {};

template <typename TValue, typename TSpec = Tag<Tristate_>>
class Holder;

template <typename TValue>
class Holder<TValue, Tag<Tristate_>> {
public:
    enum State : std::uint32_t { EMPTY = 0, OWNER = 1, DEPENDENT = 2 };

    Holder() noexcept = default;
    Holder(Holder const &other) { assign(*this, other); }
    Holder &operator=(Holder const &other) {
        assign(*this, other);
        return *this;
    }
    ~Holder() { clear(*this); }

    State state() const noexcept { return static_cast<State>(state_); }
    // The object, or null when EMPTY.
    TValue *_data() const noexcept { return data_; }
    // Takes data in the given state without releasing what was held: callers clear first.
    void _reset(TValue *data, State state) noexcept {
        data_ = data;
        state_ = state;
    }

private:
    // Reading an empty holder creates its object, also through a read-only handle (see value).
    mutable TValue *data_ = nullptr;
    mutable std::uint32_t state_ = EMPTY;
};

template <typename TValue, typename TSpec>
inline bool empty(Holder<TValue, TSpec> const &holder) noexcept {
    return holder.state() == Holder<TValue, TSpec>::EMPTY;
}

// Destroys an owned object; forgets a shared one. The holder is EMPTY afterwards.
template <typename TValue, typename TSpec>
inline void clear(Holder<TValue, TSpec> &holder) noexcept {
    if (holder.state() == Holder<TValue, TSpec>::OWNER)
        delete holder._data();
    holder._reset(nullptr, Holder<TValue, TSpec>::EMPTY);
}

// Makes the holder own an object: a new default object when EMPTY, a private deep copy of the shared
// object (which stays unchanged) when DEPENDENT.
template <typename TValue, typename TSpec>
inline void create(Holder<TValue, TSpec> &holder) {
    using THolder = Holder<TValue, TSpec>;
    if (holder.state() == THolder::EMPTY)
        holder._reset(new TValue(), THolder::OWNER);
    else if (holder.state() == THolder::DEPENDENT)
        holder._reset(new TValue(*holder._data()), THolder::OWNER);
}

// Makes the holder depend on object, which must outlive it.
template <typename TValue, typename TSpec>
inline void setValue(Holder<TValue, TSpec> &holder, TValue &object) noexcept {
    clear(holder);
    holder._reset(&object, Holder<TValue, TSpec>::DEPENDENT);
}

template <typename TValue, typename TSpec>
inline TValue &value(Holder<TValue, TSpec> &holder) {
    if (empty(holder))
        create(holder);
    return *holder._data();
}

template <typename TValue, typename TSpec>
inline TValue const &value(Holder<TValue, TSpec> const &holder) {
    if (empty(holder))
        create(const_cast<Holder<TValue, TSpec> &>(holder)); // the holder's fields are mutable
    return *holder._data();
}

// From an EMPTY source: cleared. From an OWNER source: an object held by the target (owned or shared)
// takes the source object's value, an EMPTY target gets a deep copy. From a DEPENDENT source: the target
// shares the source's object.
template <typename TValue, typename TSpec>
void assign(Holder<TValue, TSpec> &target, Holder<TValue, TSpec> const &source) {
    using THolder = Holder<TValue, TSpec>;
    if (&target == &source)
        return;
    switch (source.state()) {
    case THolder::EMPTY:
        clear(target);
        break;
    case THolder::OWNER:
        if (empty(target))
            target._reset(new TValue(*source._data()), THolder::OWNER);
        else
            *target._data() = *source._data();
        break;
    case THolder::DEPENDENT:
        clear(target);
        target._reset(source._data(), THolder::DEPENDENT);
        break;
    }
}

} // namespace kavel

#endif
