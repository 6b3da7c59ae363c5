#ifndef KAVEL_SKEW_SKEW_7_MULTI_MERGER_H
#define KAVEL_SKEW_SKEW_7_MULTI_MERGER_H

// Merger7Multi: the read side of the string-set construction, the seven-way merge of Merger7 over the
// five string-set pools. Heads compare as there (first symbols, then the ranks further on, then the
// residue order 1, 2, 3, 4, 5, 6, 0 for a suffix that ends inside the window); each head also keeps its
// (entry, offset) position, which is what the pass yields. A mapper head's residue comes from its
// entry's length. Equal suffixes of different entries have equal lengths, so they meet in one stream,
// which orders them by rank: the higher entry number first.

#include <cstdint>
#include <type_traits>
#include <utility>

#include <kavel/skew/skew_7_extend.h>
#include <kavel/skew/skew_7_merger.h>
#include <kavel/skew/skew_modules.h>

namespace kavel {

template <typename T1, typename T2, typename T3, typename T4, typename T5, typename TLimits>
class Pipe<Bundle5<T1, T2, T3, T4, T5>, Merger7Multi<TLimits>> {
public:
    using TPos = std::decay_t<decltype(std::declval<typename T1::value_type>().first)>;

    SkewHead7_ heads[7] = {}; // by stream number as in Merger7; their position fields are unused
    TPos positions[7];
    unsigned order[5] = {};
    unsigned first = 5;
    Bundle5<T1, T2, T3, T4, T5> in;
    TLimits const &limits;

    Pipe(Bundle5<T1, T2, T3, T4, T5> const &in_, TLimits const &limits_) : in(in_), limits(limits_) {}

    Pipe(Pipe const &) = delete;
    Pipe &operator=(Pipe const &) = delete;

    bool beginRead() {
        _skewBeginRead(in);
        _skew7StartMerge(*this);
        return true;
    }
    bool eof() const { return first == 5; }
    TPos operator*() const { return positions[order[first]]; }
    Pipe &operator++() {
        insertStream(order[first]);
        return *this;
    }
    bool endRead() { return _skewEndRead(in); }

    void insertStream(unsigned stream) { _skew7InsertStream(*this, stream); }

    std::uint64_t _length() const {
        return std::uint64_t(in.in1.size) + in.in2.size + in.in3.size + in.in4.size + in.in5.size;
    }

    template <typename TPool>
    bool _load(TPool &pool, unsigned stream) {
        if (pool.eof())
            return false;
        auto const triple = pool.front();
        SkewHead7_ &head = heads[stream];
        positions[stream] = triple.first;
        if (stream == 1) {
            unsigned const entry = getFirst(triple.first);
            head.residue =
                static_cast<unsigned>(limits[entry + 1] - limits[entry] - getSecond(triple.first)) % 7;
        }
        _skew7LoadHead(head, triple);
        pool.pop();
        return true;
    }
};

template <typename T1, typename T2, typename T3, typename T4, typename T5, typename TLimits>
std::uint64_t length(Pipe<Bundle5<T1, T2, T3, T4, T5>, Merger7Multi<TLimits>> const &merger) {
    return merger._length();
}

} // namespace kavel

#endif
