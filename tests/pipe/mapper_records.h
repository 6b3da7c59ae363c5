#ifndef KAVEL_TESTS_PIPE_MAPPER_RECORDS_H
#define KAVEL_TESTS_PIPE_MAPPER_RECORDS_H

// The record types of the mapper pools with a map functor on each one's key field, random records placed
// at given slots, and the oracle: the values laid out by slot, holes as undefinedValue (all zero bytes).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavel/basic/packed_record.h>
#include <kavel/pipe/pool_map_functors.h>
#include <kavel/pipe/pool_mapper.h>
#include <kavel/skew/skew_dc.h>
#include <kavel/skew/skew_map.h>

#include "pipe/sorter_records.h"

namespace mapper_records {

using namespace kavel::packed_record_;
using kavel::Pack;
using kavel::Pair;
using kavel::Triple;
using NamePair = Pair<unsigned, unsigned, Pack>;

// The slot of an extended triple: the first name of its second field.
template <typename TValue>
struct FirstName {
    unsigned operator()(TValue const &value) const { return value.second.values[0]; }
};

inline void setSlot(NamePair &value, unsigned slot) {
    value.first = slot;
}
template <typename TValue>
void setSlot(TValue &value, unsigned slot) {
    value.second.values[0] = slot;
}

// One random record for each slot, pushed in random order.
template <typename TValue>
std::vector<TValue> recordsAt(std::vector<unsigned> const &slots, unsigned seed) {
    std::vector<TValue> values = sorter_records::randomRecords<TValue>(slots.size(), seed);
    for (std::size_t i = 0; i < slots.size(); ++i)
        setSlot(values[i], slots[i]);
    return values;
}

// count different slots below size, in random order; all of them when count is size.
inline std::vector<unsigned> randomSlots(unsigned size, unsigned count, std::mt19937 &rng) {
    std::vector<unsigned> slots(size);
    for (unsigned i = 0; i < size; ++i)
        slots[i] = i;
    std::shuffle(slots.begin(), slots.end(), rng);
    slots.resize(count);
    return slots;
}

// What a read pass must yield: each value at its slot, zero bytes elsewhere.
template <typename TValue, typename TMap>
std::vector<std::string> bySlot(std::vector<TValue> const &values, std::size_t size,
                                TMap const &map = TMap()) {
    std::vector<std::string> expected(size, sorter_records::bytesOf(TValue()));
    for (TValue const &value : values)
        expected[map(value)] = sorter_records::bytesOf(value);
    return expected;
}

// Writes the values into a pool of size slots.
template <typename TPool, typename TValue>
void writeSlots(TPool &pool, std::size_t size, std::vector<TValue> const &values) {
    pool.resize(size);
    ASSERT_TRUE(pool.beginWrite());
    for (TValue const &value : values)
        pool.push(value);
    pool.endWrite();
}

template <typename TPool>
std::vector<std::string> readBytes(TPool &pool) {
    std::vector<std::string> values;
    for (auto const &value : sorter_records::readAll(pool))
        values.push_back(sorter_records::bytesOf(value));
    return values;
}

// A pool of size values keyed by slot: every slot once, in random order.
template <typename TValue, typename TMap, typename TSize>
struct Case {
    using Value = TValue;
    using MapperPool = kavel::Pool<TValue, kavel::MapperSpec<kavel::MapperConfigSize<TMap, TSize>>>;

    static unsigned slots(unsigned size) { return size; }
    static TMap map(unsigned) { return TMap(); }
    static std::vector<TValue> records(unsigned size, unsigned seed) {
        std::mt19937 rng(seed);
        return recordsAt<TValue>(randomSlots(size, size, rng), seed);
    }
};

// A names mapper of a single-sequence level over a sequence of size symbols: (suffix length, name) for
// every length whose residue modulo MODULUS is sampled, in random order, placed by the level's map
// functor over their count.
template <typename TMap, unsigned MODULUS>
struct LengthCase {
    using Value = NamePair;
    using MapperPool = kavel::Pool<NamePair, kavel::MapperSpec<kavel::MapperConfigSize<TMap, unsigned>>>;

    static std::vector<unsigned> lengths(unsigned size) {
        std::vector<unsigned> out;
        for (unsigned length = 1; length <= size; ++length)
            if (kavel::SkewCover_<MODULUS>::VALUE[length % MODULUS])
                out.push_back(length);
        return out;
    }
    static unsigned slots(unsigned size) { return static_cast<unsigned>(lengths(size).size()); }
    static TMap map(unsigned size) { return TMap(slots(size)); }
    static std::vector<NamePair> records(unsigned size, unsigned seed) {
        std::mt19937 rng(seed);
        std::vector<unsigned> keys = lengths(size);
        std::shuffle(keys.begin(), keys.end(), rng);
        std::vector<NamePair> out;
        for (unsigned length : keys)
            out.push_back(NamePair(length, static_cast<unsigned>(rng())));
        return out;
    }
};

// Every element type of the mapper pools with its size type, keyed as the pools of the construction are.
using MapperCases = testing::Types<Case<NamePair, kavel::filterI1<NamePair>, unsigned>,
                                   Case<Triple<unsigned, Names<3>, Words<6>, Pack>,
                                        FirstName<Triple<unsigned, Names<3>, Words<6>, Pack>>, unsigned>,
                                   Case<Triple<unsigned, Names<2>, Names<2>, Pack>,
                                        FirstName<Triple<unsigned, Names<2>, Names<2>, Pack>>, unsigned>,
                                   Case<Triple<Pos5, Names<3>, Dna5s<6>, Pack>,
                                        FirstName<Triple<Pos5, Names<3>, Dna5s<6>, Pack>>, unsigned long>,
                                   Case<Triple<Pos4, Names<3>, Dna5s<6>, Pack>,
                                        FirstName<Triple<Pos4, Names<3>, Dna5s<6>, Pack>>, unsigned long>,
                                   Case<Triple<Pos5, Names<3>, Bytes<6>, Pack>,
                                        FirstName<Triple<Pos5, Names<3>, Bytes<6>, Pack>>, unsigned long>,
                                   Case<Triple<Pos4, Names<3>, Bytes<6>, Pack>,
                                        FirstName<Triple<Pos4, Names<3>, Bytes<6>, Pack>>, unsigned long>,
                                   LengthCase<kavel::_skew7NMapSliced<NamePair, unsigned>, 7>,
                                   LengthCase<kavel::_skew7NMapLinear<NamePair, unsigned>, 7>,
                                   LengthCase<kavel::_skew3NMapSliced<NamePair, unsigned>, 3>,
                                   LengthCase<kavel::_skew3NMapLinear<NamePair, unsigned>, 3>>;

} // namespace mapper_records

#endif
