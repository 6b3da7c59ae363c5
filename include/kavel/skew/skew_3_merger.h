#ifndef KAVEL_SKEW_SKEW_3_MERGER_H
#define KAVEL_SKEW_SKEW_3_MERGER_H

// Merger3: the read side of the modulus-3 level. It merges the residue-0 suffixes (a sorter pool, in
// suffix order) with the sampled ones (a mapper pool, in rank order) and yields each suffix's 0-based
// start position n - L.
//
// Extension triples hold (L; two ranks; two symbols). A residue-0 suffix s and a sampled suffix q are
// ordered without comparing further than their keys: against residue 2, one symbol and then the rank of
// the suffixes one further on (residues 2 and 1, both sampled); against residue 1, two symbols and then
// the ranks two further on (residues 1 and 2). Equal keys only arise with the suffix of length 1, whose
// missing symbol and rank are 0; it is a proper prefix of the other one, so the mapper's head wins ties.

#include <tuple>

#include <kavel/skew/skew_modules.h>

namespace kavel {

template <typename T1, typename T2>
class Pipe<Bundle2<T1, T2>, Merger3> {
public:
    Bundle2<T1, T2> in; // the residue-0 sorter, the sampled mapper

    explicit Pipe(Bundle2<T1, T2> const &in_) : in(in_) {}

    Pipe(Pipe const &) = delete;
    Pipe &operator=(Pipe const &) = delete;

    bool beginRead() {
        in.in1.beginRead();
        in.in2.beginRead();
        both_ = in.in1.size != 0; // the mapper is never empty while the sorter holds triples
        stream_ = in.in2.size != 0 ? 1 : -1;
        n_ = in.in1.size + in.in2.size;
        getMin();
        return true;
    }

    bool eof() const { return stream_ < 0; }
    unsigned operator*() const { return value_; }

    Pipe &operator++() {
        bool const exhausted = stream_ == 0 ? (++in.in1).eof() : (++in.in2).eof();
        if (exhausted) {
            stream_ = both_ ? 1 - stream_ : -1;
            both_ = false;
        }
        getMin();
        return *this;
    }

    bool endRead() { return in.in1.endRead() && in.in2.endRead(); }

    // Selects the head that comes first; with one stream left, that stream's head.
    void getMin() {
        if (stream_ < 0)
            return;
        if (!both_) {
            value_ = n_ - (stream_ == 0 ? in.in1.front().first : in.in2.front().first);
            return;
        }
        auto const s = in.in1.front();
        auto const q = in.in2.front();
        bool sorterFirst;
        if (q.first % 3 == 2)
            sorterFirst = std::make_tuple(s.third.values[0], s.second.values[0]) <
                          std::make_tuple(q.third.values[0], q.second.values[1]);
        else
            sorterFirst = std::make_tuple(s.third.values[0], s.third.values[1], s.second.values[1]) <
                          std::make_tuple(q.third.values[0], q.third.values[1], q.second.values[1]);
        stream_ = sorterFirst ? 0 : 1;
        value_ = n_ - (sorterFirst ? s.first : q.first);
    }

    unsigned _length() const { return in.in1.size + in.in2.size; }

private:
    unsigned n_ = 0;     // the length of the text
    unsigned value_ = 0; // the current start position
    int stream_ = -1;    // the head selected: 0 the sorter, 1 the mapper, -1 none (end of the pass)
    bool both_ = false;  // both pools still hold triples
};

template <typename T1, typename T2>
unsigned length(Pipe<Bundle2<T1, T2>, Merger3> const &merger) {
    return merger._length();
}

} // namespace kavel

#endif
