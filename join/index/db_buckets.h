#ifndef JOIN_INDEX_DB_BUCKETS_H
#define JOIN_INDEX_DB_BUCKETS_H

// The buckets of a q-gram directory that hold two or more positions. The directory has millions of
// buckets, nearly all of them empty or single for a database of any size; handing each of them to a
// thread on its own costs far more than the buckets' work, so the parallel loops over buckets run over
// this list instead, still one bucket at a time.

#include <kavel/basic/basic_parallel.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Numbers i of the buckets [dir[i - 1], dir[i]) with at least two slots, ascending; runs of the directory
// are scanned on all threads.
template <typename TSlot>
inline kavel::String<std::uint32_t> _bucketsOfTwoOrMore(kavel::String<TSlot> const &dir) {
    constexpr std::int64_t RUN = 1 << 16; // directory entries
    constexpr std::uint64_t SHARE_ENTRIES = std::uint64_t(1)
                                            << 18; // scanned by a thread in a quarter millisecond
    TSlot const *d = begin(dir);
    std::int64_t const entries = static_cast<std::int64_t>(length(dir));
    std::int64_t const runs = entries <= 1 ? 0 : (entries - 2) / RUN + 1;
    std::vector<std::vector<std::uint32_t>> found(static_cast<std::size_t>(runs));
    int const threads = kavel::threadsFor(static_cast<std::uint64_t>(entries), SHARE_ENTRIES);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (std::int64_t r = 0; r < runs; ++r)
        for (std::int64_t i = 1 + r * RUN; i < std::min(1 + (r + 1) * RUN, entries); ++i)
            if (d[i] - d[i - 1] >= 2)
                found[static_cast<std::size_t>(r)].push_back(static_cast<std::uint32_t>(i));
    kavel::String<std::uint32_t> buckets;
    std::uint64_t total = 0;
    for (auto const &run : found)
        total += run.size();
    reserve(buckets, total, kavel::Exact());
    for (auto const &run : found)
        for (std::uint32_t i : run)
            appendValue(buckets, i);
    return buckets;
}

#endif
