#ifndef KAVEL_SKEW_SKEW_LEVEL_H
#define KAVEL_SKEW_SKEW_LEVEL_H

// What the single-sequence levels (modulus 7 and modulus 3) share: their pool types (32-bit sizes,
// asynchronous temporary files, the global pool parameters), the names mapper seen as the reduced
// string, the naming of sorted tuples, the copy of unique names as ranks, the ranks read back from a
// level built over the reduced string, the steps of a level's construction, and the read side of a
// level, which is its merger's.

#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>
#include <kavel/pipe/pipe_base.h>
#include <kavel/pipe/pipe_filter.h>
#include <kavel/pipe/pipe_namer.h>
#include <kavel/pipe/pool_mapper.h>
#include <kavel/pipe/pool_sorter.h>
#include <kavel/skew/skew_dc.h>
#include <kavel/skew/skew_map.h>
#include <kavel/skew/skew_sample.h>
#include <kavel/system/system_file.h>

namespace kavel {

template <typename TValue, typename TCompare>
using SkewSorter_ = Pool<TValue, SorterSpec<SorterConfigSize<TCompare, unsigned, File<Async<>>>>>;

template <typename TValue, typename TMap>
using SkewMapper_ = Pool<TValue, MapperSpec<MapperConfigSize<TMap, unsigned, File<Async<>>>>>;

// (suffix length, name) or (suffix length, rank).
using SkewNamePair_ = Pair<unsigned, unsigned, Pack>;

// A names mapper read in slot order without its slots: the reduced string.
template <typename TNames>
using SkewReduced_ = Pipe<TNames, Filter<filterI2<SkewNamePair_, unsigned>>>;

// The names are the ranks when none repeats (or there are none).
inline bool _skewNamesUnique(unsigned lastName, unsigned count) {
    return count == 0 || lastName == count - 1;
}

// Names the sorted tuples into the names mapper (resized to their number), releases the tuples and
// answers the last name.
template <typename TCompare, typename TTuples, typename TNames>
unsigned _skewName(TTuples &tuples, TNames &names) {
    Pipe<TTuples, Namer<TCompare>> namer(tuples);
    assign(names, namer);
    tuples.resize(0);
    return (*namer).second; // the namer keeps its last name after the pass
}

// Unique names: the ranks mapper receives every (length, name) pair as it is; the names are released.
template <typename TRanks, typename TNames>
void _skewNamesAreRanks(TRanks &ranks, TNames &names) {
    assign(ranks, names);
    names.resize(0);
}

// The ranks from the suffix array of the reduced string, read from a level built over it: the suffix
// starting at place q of the reduced string has rank k when q comes k-th, and lengthOf(q) turns q back
// into the length of the sampled suffix it stands for.
template <typename TRanks, typename TLevel, typename TLengthOf>
void _skewRanksFromLevel(TRanks &ranks, TLevel &level, TLengthOf const &lengthOf) {
    unsigned const n = length(level);
    ranks.resize(n);
    if (!ranks.beginWrite() || !level.beginRead())
        return;
    for (unsigned rank = 0; rank < n; ++rank, ++level)
        ranks.push(SkewNamePair_(lengthOf(*level), rank));
    level.endRead();
    ranks.endWrite();
}

// A sampled tuple: (suffix length, the MODULUS names from its start on).
template <unsigned MODULUS>
using SkewTuple_ = Pair<unsigned, Tuple<unsigned, MODULUS, Pack>, Pack>;

// What a level of the modulus names for itself: TCompare, the comparator of its sampled tuples, TNameMap,
// the map of its names mapper (the reduced string), and TRankMap, that of its ranks mapper (text order).
template <unsigned MODULUS>
struct SkewLevelTypes_;

// The construction of a level over the sequence in: sample, name, rank the sampled suffixes, extend.
// Unique names are the ranks; otherwise level.rankRepeated(names, ranks, lengthOf) ranks them from the
// reduced string (lengthOf turns its slots back into suffix lengths). level.extend(in, ranks) then writes
// the level's pools.
template <unsigned MODULUS, typename TLevel, typename TIn>
void _skewBuildLevel(TLevel &level, TIn &in) {
    using TTypes = SkewLevelTypes_<MODULUS>;
    using TTuples = SkewSorter_<SkewTuple_<MODULUS>, typename TTypes::TCompare>;
    using TNames = SkewMapper_<SkewNamePair_, typename TTypes::TNameMap>;
    using TRanks = SkewMapper_<SkewNamePair_, typename TTypes::TRankMap>;

    unsigned const total = length(in);
    unsigned const n = _skewSampledLengths<MODULUS>(total);
    TTuples tuples;
    _skewSample<MODULUS>(in, tuples, n);

    TNames names(typename TTypes::TNameMap(n), poolParameters);
    unsigned const lastName = _skewName<typename TTypes::TCompare>(tuples, names);

    TRanks ranks(typename TTypes::TRankMap(n), poolParameters);
    if (_skewNamesUnique(lastName, names.size))
        _skewNamesAreRanks(ranks, names);
    else
        level.rankRepeated(names, ranks, _skewSlotLength<MODULUS>(total));
    level.extend(in, ranks);
}

// A level yields as many values as its merger.
template <typename TInput, typename TSpec>
auto length(Pipe<TInput, TSpec> const &pipe) -> decltype(length(pipe.merger)) {
    return length(pipe.merger);
}

// The read side of a level pipe TPipe: that of its member merger, which yields 32-bit start positions.
template <typename TPipe>
class PipeByMerger_ {
public:
    bool beginRead() { return _merger().beginRead(); }
    bool endRead() { return _merger().endRead(); }
    bool eof() const { return _merger().eof(); }
    unsigned operator*() const { return *_merger(); }
    TPipe &operator++() {
        ++_merger();
        return static_cast<TPipe &>(*this);
    }

private:
    auto &_merger() { return static_cast<TPipe &>(*this).merger; }
    auto const &_merger() const { return static_cast<TPipe const &>(*this).merger; }
};

} // namespace kavel

#endif
