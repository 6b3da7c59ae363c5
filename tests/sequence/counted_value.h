#ifndef KAVEL_TESTS_SEQUENCE_COUNTED_VALUE_H
#define KAVEL_TESTS_SEQUENCE_COUNTED_VALUE_H

#include <gtest/gtest.h>

// A class-type element that counts its live objects and remembers its own address: an object that was
// moved byte-wise instead of copy-constructed finds itself at a foreign address.
struct CountedValue {
    static inline long live = 0;

    int value = -1;
    CountedValue const *self = this;

    CountedValue() { ++live; }
    CountedValue(int v) : value(v) { ++live; }
    CountedValue(CountedValue const &other) : value(other.value) {
        EXPECT_EQ(other.self, &other) << "copied from a byte-wise moved object";
        ++live;
    }
    CountedValue &operator=(CountedValue const &other) {
        EXPECT_EQ(other.self, &other) << "assigned from a byte-wise moved object";
        value = other.value;
        return *this;
    }
    ~CountedValue() {
        EXPECT_EQ(self, this) << "destroyed a byte-wise moved object";
        --live;
    }
};

#endif
