#ifndef KAVEL_TESTS_PIPE_SORTER_RECORDS_H
#define KAVEL_TESTS_PIPE_SORTER_RECORDS_H

// The record types of the sorter pools, a three-way comparator on them that has many ties, tiny pool
// parameters, and the oracle: std::stable_sort by the same comparator, ties compared as multisets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/basic/packed_record.h>
#include <kavel/pipe/pool_sorter.h>

namespace sorter_records {

using namespace kavel::packed_record_;
using kavel::Pack;
using kavel::Pair;
using kavel::Triple;

// Orders records by their first three bytes. NEVER_ZERO answers 1 both ways for equal keys, as
// comparators that never call two records equal do; otherwise equal keys compare 0.
template <typename TValue, bool NEVER_ZERO>
struct KeyCompare {
    static constexpr unsigned KEY_BYTES = 3;

    int operator()(TValue const &a, TValue const &b) const {
        int const c = std::memcmp(&a, &b, KEY_BYTES);
        return c < 0 ? -1 : c > 0 ? 1 : NEVER_ZERO ? 1 : 0;
    }
};

template <typename TValue, typename TSize, bool NEVER_ZERO>
struct Case {
    using Value = TValue;
    using Compare = KeyCompare<TValue, NEVER_ZERO>;
    using SorterPool = kavel::Pool<TValue, kavel::SorterSpec<kavel::SorterConfigSize<Compare, TSize>>>;
};

// The element types of the sorter pools, one for each distinct combination of what a pool sees of them:
// the record's size (it moves records as bytes), its size type and the comparator's answer for ties. The
// other element types of the constructions repeat one of these combinations.
using SorterCases = testing::Types<
    // extended triples over symbols, sizes in 64 bits, never 0
    Case<Triple<Pos4, Names<3>, Dna5s<4>, Pack>, unsigned long, true>, // 18 bytes
    Case<Triple<Pos5, Names<3>, Dna5s<4>, Pack>, unsigned long, true>, // 19
    Case<Triple<Pos4, Names<3>, Dna5s<6>, Pack>, unsigned long, true>, // 20
    Case<Triple<Pos5, Names<3>, Dna5s<6>, Pack>, unsigned long, true>, // 21
    Case<Triple<Pos4, Names<3>, Bytes<6>, Pack>, unsigned long, true>, // 22
    Case<Triple<Pos5, Names<3>, Bytes<6>, Pack>, unsigned long, true>, // 23
    // triples over names, sizes in 32 bits, never 0
    Case<Triple<unsigned, Names<2>, Names<2>, Pack>, unsigned, true>, // 20
    Case<Triple<unsigned, Names<3>, Words<4>, Pack>, unsigned, true>, // 32
    Case<Triple<unsigned, Names<3>, Words<5>, Pack>, unsigned, true>, // 36
    Case<Triple<unsigned, Names<3>, Words<6>, Pack>, unsigned, true>, // 40
    // sampled tuples and name tuples, sizes in 32 bits, 0 for equal keys
    Case<Pair<Pos4, Dna5s<7>, Pack>, unsigned, false>,      // 8
    Case<Pair<Pos5, Dna5s<7>, Pack>, unsigned, false>,      // 9
    Case<Pair<Pos4, Bytes<7>, Pack>, unsigned, false>,      // 11
    Case<Pair<Pos5, Bytes<7>, Pack>, unsigned, false>,      // 12
    Case<Pair<unsigned, Words<3>, Pack>, unsigned, false>,  // 16
    Case<Pair<unsigned, Words<7>, Pack>, unsigned, false>>; // 32

// Parameters in values, not bytes.
inline kavel::PoolParameters tinyParameters(uint64_t memoryLimit, uint64_t pageSize,
                                            uint64_t clusterBufferSize, uint64_t writeBackFrames = 4) {
    kavel::PoolParameters parameters;
    parameters.memoryLimit = memoryLimit;
    parameters.pageSize = pageSize;
    parameters.clusterBufferSize = clusterBufferSize;
    parameters.writeBackFrames = writeBackFrames;
    parameters.sizesInBytes = false;
    return parameters;
}

// A pool of `size` values under `parameters`; fileMode says whether they must reach its file.
struct Layout {
    char const *label;
    std::size_t size;
    kavel::PoolParameters parameters;
    bool fileMode = false;
};

// Random records whose keys repeat often: the first two bytes take 4 values each.
template <typename TValue>
std::vector<TValue> randomRecords(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<TValue> values(n);
    for (TValue &value : values) {
        unsigned char bytes[sizeof(TValue)];
        for (unsigned char &byte : bytes)
            byte = static_cast<unsigned char>(rng());
        bytes[0] &= 3;
        bytes[1] &= 3;
        std::memcpy(&value, bytes, sizeof bytes);
    }
    return values;
}

template <typename TValue>
std::string bytesOf(TValue const &value) {
    return std::string(reinterpret_cast<char const *>(&value), sizeof value);
}

template <typename TPool, typename TValue>
void writeAll(TPool &pool, std::vector<TValue> const &values) {
    pool.resize(values.size());
    ASSERT_TRUE(pool.beginWrite());
    for (TValue const &value : values)
        pool.push(value);
    pool.endWrite();
}

template <typename TPool>
std::vector<typename TPool::value_type> readAll(TPool &pool) {
    std::vector<typename TPool::value_type> values;
    pool.beginRead();
    for (; !pool.eof(); pool.pop())
        values.push_back(pool.front());
    pool.endRead();
    return values;
}

// The values in comparator order, checked against a stable sort of the input with the same comparator:
// the same sequence of keys, and within each run of equal keys the same records in any order.
template <typename TCompare, typename TValue>
void expectSorted(std::vector<TValue> const &input, std::vector<TValue> const &output) {
    TCompare const compare;
    std::vector<TValue> expected = input;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](TValue const &a, TValue const &b) { return compare(a, b) < 0; });
    ASSERT_EQ(output.size(), expected.size());
    for (std::size_t runBegin = 0; runBegin < expected.size();) {
        std::size_t runEnd = runBegin + 1;
        while (runEnd < expected.size() && compare(expected[runBegin], expected[runEnd]) >= 0)
            ++runEnd;
        std::vector<std::string> want, got;
        for (std::size_t i = runBegin; i < runEnd; ++i) {
            want.push_back(bytesOf(expected[i]));
            got.push_back(bytesOf(output[i]));
        }
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << "run of equal keys at " << runBegin;
        runBegin = runEnd;
    }
}

} // namespace sorter_records

#endif
