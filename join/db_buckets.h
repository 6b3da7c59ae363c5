#ifndef JOIN_DB_BUCKETS_H
#define JOIN_DB_BUCKETS_H

// The buckets of a q-gram directory that hold two or more positions. The directory has millions of
// buckets, nearly all of them empty or single for a database of any size; handing each of them to a
// thread on its own costs far more than the buckets' work, so the parallel loops over buckets run over
// this list instead, still one bucket at a time.

#include <kavel/sequence/string_base.h>

#include <cstdint>

// Numbers i of the buckets [dir[i - 1], dir[i]) with at least two slots, ascending.
inline kavel::String<std::uint32_t> _bucketsOfTwoOrMore(kavel::String<unsigned long> const &dir) {
    kavel::String<std::uint32_t> buckets;
    unsigned long const *d = begin(dir);
    for (std::uint64_t i = 1; i < length(dir); ++i)
        if (d[i] - d[i - 1] >= 2)
            appendValue(buckets, static_cast<std::uint32_t>(i));
    return buckets;
}

#endif
