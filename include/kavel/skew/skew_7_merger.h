#ifndef KAVEL_SKEW_SKEW_7_MERGER_H
#define KAVEL_SKEW_SKEW_7_MERGER_H

// Merger7: the read side of the modulus-7 level on one sequence. Five sorted streams, the sorters of the
// residues 0, 3, 5 and 6 and the mapper of the sampled suffixes (rank order), each with a head record;
// the stream numbers in order[first, 5) are kept sorted by their heads, so order[first] is the smallest
// and an advance reloads that stream and moves it to its new place (at most four comparisons).
//
// Head a of residue i precedes head b of residue j: with l = SkewShift_[i][j], by their first l symbols,
// then by the names of their suffixes l further on, which are both sampled and so have distinct ranks.
// What is left is a tie between a suffix that ends inside the window (its symbols and name 0 beyond the
// end) and a longer one; the residue order 1, 2, 3, 4, 5, 6, 0 then puts the shorter suffix first.

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/skew/skew_7_extend.h>
#include <kavel/skew/skew_dc.h>
#include <kavel/skew/skew_modules.h>

namespace kavel {

struct SkewHead7_ {
    unsigned position;
    unsigned names[3];
    unsigned symbols[6];
    unsigned residue;
};

inline bool _skew7Precedes(SkewHead7_ const &a, SkewHead7_ const &b) {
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

// The five streams are begun in bundle order and ended in it; a failed end leaves the later ones to
// their destructors.
template <typename T1, typename T2, typename T3, typename T4, typename T5>
void _skewBeginRead(Bundle5<T1, T2, T3, T4, T5> &in) {
    in.in1.beginRead();
    in.in2.beginRead();
    in.in3.beginRead();
    in.in4.beginRead();
    in.in5.beginRead();
}

template <typename T1, typename T2, typename T3, typename T4, typename T5>
bool _skewEndRead(Bundle5<T1, T2, T3, T4, T5> &in) {
    return in.in1.endRead() && in.in2.endRead() && in.in3.endRead() && in.in4.endRead() && in.in5.endRead();
}

inline unsigned _skewSymbolValue(unsigned value) {
    return value;
}
inline unsigned _skewSymbolValue(Dna5 value) {
    return ordValue(value);
}

// A head's names and symbols from an extended triple, symbols as unsigned numbers (packed Dna5 unpacked
// once here, so that no comparison unpacks them).
template <typename TTriple>
void _skew7LoadHead(SkewHead7_ &head, TTriple const &triple) {
    for (unsigned i = 0; i < 3; ++i)
        head.names[i] = triple.second.values[i];
    for (unsigned k = 0; k < _skewTupleSize(triple.third); ++k)
        head.symbols[k] = _skewSymbolValue(getValue(triple.third, k));
}

// Puts stream, whose head was just loaded, into its place among order[first + 1, 5); order[first] is
// then the smallest head.
inline void _skew7Insert(SkewHead7_ const *heads, unsigned *order, unsigned first, unsigned stream) {
    unsigned j = first + 1;
    for (; j < 5 && !_skew7Precedes(heads[stream], heads[order[j]]); ++j)
        order[j - 1] = order[j];
    order[j - 1] = stream;
}

// Loads the stream's next triple into its head (merger._load) and puts the stream in its place among
// order[first + 1, 5), or drops it when it is exhausted. Stream 1 is the mapper of the sampled suffixes.
template <typename TMerger>
void _skew7InsertStream(TMerger &merger, unsigned stream) {
    bool loaded = false;
    switch (stream) {
    case 0:
        loaded = merger._load(merger.in.in1, 0);
        break;
    case 3:
        loaded = merger._load(merger.in.in2, 3);
        break;
    case 5:
        loaded = merger._load(merger.in.in3, 5);
        break;
    case 6:
        loaded = merger._load(merger.in.in4, 6);
        break;
    default:
        loaded = merger._load(merger.in.in5, 1);
    }
    if (!loaded) {
        ++merger.first;
        return;
    }
    _skew7Insert(merger.heads, merger.order, merger.first, stream);
}

// The residues of the sorter streams' heads, then the initial insertions: stream 0 first into the last
// place, the others each one place further up.
template <typename TMerger>
void _skew7StartMerge(TMerger &merger) {
    merger.heads[0].residue = 0;
    merger.heads[3].residue = 3;
    merger.heads[5].residue = 5;
    merger.heads[6].residue = 6;
    merger.first = 4;
    merger.insertStream(0);
    for (unsigned stream : {3u, 5u, 6u, 1u}) {
        --merger.first;
        merger.insertStream(stream);
    }
}

template <typename T1, typename T2, typename T3, typename T4, typename T5>
class Pipe<Bundle5<T1, T2, T3, T4, T5>, Merger7> {
public:
    SkewHead7_ heads[7] = {}; // by stream number: 0, 3, 5, 6 the sorters, 1 the mapper; 2 and 4 unused
    unsigned order[5] = {};
    unsigned first = 5; // order[first, 5) are the live streams; 5: the end of the pass
    Bundle5<T1, T2, T3, T4, T5> in;
    unsigned n = 0;

    explicit Pipe(Bundle5<T1, T2, T3, T4, T5> const &in_) : in(in_) {}

    Pipe(Pipe const &) = delete;
    Pipe &operator=(Pipe const &) = delete;

    bool beginRead() {
        _skewBeginRead(in);
        n = _length();
        _skew7StartMerge(*this);
        return true;
    }

    bool eof() const { return first == 5; }
    unsigned operator*() const { return heads[order[first]].position; }

    Pipe &operator++() {
        insertStream(order[first]);
        return *this;
    }

    bool endRead() { return _skewEndRead(in); }

    void insertStream(unsigned stream) { _skew7InsertStream(*this, stream); }

    unsigned _length() const { return in.in1.size + in.in2.size + in.in3.size + in.in4.size + in.in5.size; }

    template <typename TPool>
    bool _load(TPool &pool, unsigned stream) {
        if (pool.eof())
            return false;
        auto const triple = pool.front();
        SkewHead7_ &head = heads[stream];
        head.position = n - triple.first;
        if (stream == 1)
            head.residue = (n - head.position) % 7;
        _skew7LoadHead(head, triple);
        pool.pop();
        return true;
    }
};

template <typename T1, typename T2, typename T3, typename T4, typename T5>
unsigned length(Pipe<Bundle5<T1, T2, T3, T4, T5>, Merger7> const &merger) {
    return merger._length();
}

} // namespace kavel

#endif
