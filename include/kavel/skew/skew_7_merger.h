#ifndef KAVEL_SKEW_SKEW_7_MERGER_H
#define KAVEL_SKEW_SKEW_7_MERGER_H

// The read side of a modulus-7 construction: Merger7 on one sequence yields 32-bit start positions,
// Merger7Multi<TLimits> over a string set its (entry, offset) positions. Five sorted streams, the sorters
// of the residues 0, 3, 5 and 6 and the mapper of the sampled suffixes (rank order), each with a head
// record; the stream numbers in order[first, 5) are kept sorted by their heads, so order[first] is the
// smallest and an advance reloads that stream and moves it to its new place (at most four comparisons).
//
// Head a of residue i precedes head b of residue j: with l = SkewShift_[i][j], by their first l symbols,
// then by the names of their suffixes l further on, which are both sampled and so have distinct ranks.
// What is left is a tie between a suffix that ends inside the window (its symbols and name 0 beyond the
// end) and a longer one; the residue order 1, 2, 3, 4, 5, 6, 0 then puts the shorter suffix first.
// Equal suffixes of different entries have equal lengths, so they meet in one stream, which orders them
// by rank: the higher entry number first.

#include <type_traits>
#include <utility>

#include <kavel/pipe/pipe_base.h>
#include <kavel/skew/skew_7_suffixes.h>
#include <kavel/skew/skew_7_triple.h>
#include <kavel/skew/skew_dc.h>
#include <kavel/skew/skew_modules.h>

namespace kavel {

template <typename TPosition>
struct SkewHead7_ {
    TPosition position;
    unsigned names[3];
    unsigned symbols[6];
    unsigned residue;
};

template <typename THead>
bool _skew7Precedes(THead const &a, THead const &b) {
    unsigned const i = a.residue;
    unsigned const j = b.residue;
    unsigned const l = SkewShift_<7>::VALUE[i][j];
    for (unsigned k = 0; k < l; ++k)
        if (a.symbols[k] != b.symbols[k])
            return a.symbols[k] < b.symbols[k];
    unsigned const nameA = a.names[SkewNIndex_<7>::VALUE[i][l]];
    unsigned const nameB = b.names[SkewNIndex_<7>::VALUE[j][l]];
    if (nameA != nameB)
        return nameA < nameB;
    return i - 1 <= j - 1; // unsigned: residue 0 comes last
}

// A head's names and symbols from an extended triple, symbols as unsigned numbers (packed Dna5 unpacked
// once here, so that no comparison unpacks them).
template <typename THead, typename TTriple>
void _skew7LoadHead(THead &head, TTriple const &triple) {
    for (unsigned i = 0; i < 3; ++i)
        head.names[i] = triple.second.values[i];
    for (unsigned k = 0; k < _skewTupleSize(triple.third); ++k)
        head.symbols[k] = _skewSymbolValue(getValue(triple.third, k));
}

// The merge over the five pools of a bundle, in the order residue-0, -3, -5, -6 sorter, sampled mapper.
// TSuffixes turns a triple's first field into the position the pass yields and, for the mapper's heads,
// into the residue (skew_7_suffixes.h).
template <typename T1, typename T2, typename T3, typename T4, typename T5, typename TSuffixes>
class SkewMerger7_ {
public:
    using TSize = std::decay_t<decltype(std::declval<T1 const &>().size)>;
    using TPosition = decltype(std::declval<TSuffixes const &>().position(std::declval<SkewNameOf_<T1>>()));

    // By stream number: 0, 3, 5, 6 the sorters, 1 the mapper; 2 and 4 unused.
    SkewHead7_<TPosition> heads[7] = {};
    unsigned order[5] = {};
    unsigned first = 5; // order[first, 5) are the live streams; 5: the end of the pass
    Bundle5<T1, T2, T3, T4, T5> in;
    TSuffixes suffixes;

    SkewMerger7_(Bundle5<T1, T2, T3, T4, T5> const &in_, TSuffixes const &suffixes_)
        : in(in_), suffixes(suffixes_) {}

    SkewMerger7_(SkewMerger7_ const &) = delete;
    SkewMerger7_ &operator=(SkewMerger7_ const &) = delete;

    // The streams are begun in bundle order; the sorters' heads keep their residues; stream 0 is inserted
    // first, into the last place, the others each one place further up.
    bool beginRead() {
        in.in1.beginRead();
        in.in2.beginRead();
        in.in3.beginRead();
        in.in4.beginRead();
        in.in5.beginRead();
        suffixes.startPass(_length());
        heads[0].residue = 0;
        heads[3].residue = 3;
        heads[5].residue = 5;
        heads[6].residue = 6;
        first = 4;
        insertStream(0);
        for (unsigned stream : {3u, 5u, 6u, 1u}) {
            --first;
            insertStream(stream);
        }
        return true;
    }

    bool eof() const { return first == 5; }
    TPosition operator*() const { return heads[order[first]].position; }

    SkewMerger7_ &operator++() {
        insertStream(order[first]);
        return *this;
    }

    // Ended in bundle order; a failed end leaves the later ones to their destructors.
    bool endRead() {
        return in.in1.endRead() && in.in2.endRead() && in.in3.endRead() && in.in4.endRead() &&
               in.in5.endRead();
    }

    // Loads the stream's next triple into its head and puts the stream in its place among
    // order[first + 1, 5), or drops it when it is exhausted. Stream 1 is the mapper of the sampled suffixes.
    void insertStream(unsigned stream) {
        bool loaded = false;
        _skew7WithPoolOf(stream, in,
                         [&](auto &pool, auto constant) { loaded = _load<decltype(constant)::value>(pool); });
        if (!loaded) {
            ++first;
            return;
        }
        unsigned j = first + 1;
        for (; j < 5 && !_skew7Precedes(heads[stream], heads[order[j]]); ++j)
            order[j - 1] = order[j];
        order[j - 1] = stream;
    }

    TSize _length() const {
        return TSize(in.in1.size) + in.in2.size + in.in3.size + in.in4.size + in.in5.size;
    }

private:
    template <unsigned STREAM, typename TPool>
    bool _load(TPool &pool) {
        if (pool.eof())
            return false;
        auto const triple = pool.front();
        SkewHead7_<TPosition> &head = heads[STREAM];
        head.position = suffixes.position(triple.first);
        if (STREAM == 1)
            head.residue = suffixes.residue(triple.first);
        _skew7LoadHead(head, triple);
        pool.pop();
        return true;
    }
};

template <typename T1, typename T2, typename T3, typename T4, typename T5, typename TSuffixes>
auto length(SkewMerger7_<T1, T2, T3, T4, T5, TSuffixes> const &merger) {
    return merger._length();
}

template <typename T1, typename T2, typename T3, typename T4, typename T5>
class Pipe<Bundle5<T1, T2, T3, T4, T5>, Merger7>
    : public SkewMerger7_<T1, T2, T3, T4, T5, SkewSequenceSuffixes_> {
public:
    explicit Pipe(Bundle5<T1, T2, T3, T4, T5> const &in_)
        : SkewMerger7_<T1, T2, T3, T4, T5, SkewSequenceSuffixes_>(in_, SkewSequenceSuffixes_()) {}
};

template <typename T1, typename T2, typename T3, typename T4, typename T5, typename TLimits>
class Pipe<Bundle5<T1, T2, T3, T4, T5>, Merger7Multi<TLimits>>
    : public SkewMerger7_<T1, T2, T3, T4, T5, SkewSetSuffixes_<SkewNameOf_<T1>, TLimits>> {
    using TSuffixes = SkewSetSuffixes_<SkewNameOf_<T1>, TLimits>;

public:
    Pipe(Bundle5<T1, T2, T3, T4, T5> const &in_, TLimits const &limits)
        : SkewMerger7_<T1, T2, T3, T4, T5, TSuffixes>(in_, TSuffixes{limits}) {}
};

} // namespace kavel

#endif
