#ifndef KAVEL_SKEW_SKEW_7_MULTI_SAMPLE_H
#define KAVEL_SKEW_SKEW_7_MULTI_SAMPLE_H

// Sampling over a string set, the first step of its modulus-7 construction: every position whose
// suffix length l (symbols to the end of its entry) has l mod 7 in {1, 2, 4}, with the 7 symbols of the
// concatenation that start there (0 past the text's end; the comparator never reads past the entry's).
// Records carry (entry number, l) in the array's position type and come in text order: entries
// ascending, inside an entry the longest suffix first.
//
// The slot functor places each named sample in the reduced string: slice of residue 4, then 2, then 1;
// inside a slice the entries ascending and each entry left to right, so the next slot continues the
// suffix 7 symbols further in the same entry, and every chain ends in a suffix shorter than 7, whose
// name is unique.

#include <cstdint>
#include <type_traits>

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>
#include <kavel/sequence/string_base.h>
#include <kavel/skew/skew_dc.h>
#include <kavel/skew/skew_modules.h>
#include <kavel/skew/skew_residue_count.h>

namespace kavel {

// The walk over the positions of a string set in text order, with the suffix length as second value:
// (e, L), (e, L - 1), ..., (e, 1), then the next non-empty entry. Empty entries are skipped but keep
// their numbers; past the last entry the suffix length is 0.
template <typename TPos, typename TLimits, unsigned MODULUS>
struct PairDecrementer_ {
    using TLimit = std::decay_t<decltype(std::declval<TLimits const &>()[0])>;

    TLimit const *cursor = nullptr; // the next limit to consume
    TLimit const *end = nullptr;
    TLimit previous = 0;
    TPos position;
    unsigned residue = 0; // suffix length mod MODULUS

    TPos &operator--() {
        unsigned const suffix = getSecond(position);
        if (suffix >= 2) {
            setSecond(position, suffix - 1);
            residue = residue == 0 ? MODULUS - 1 : residue - 1;
        } else {
            _enter(getFirst(position) + 1);
        }
        return position;
    }

    // The first non-empty entry from the given one on; entry lengths are read in 8 bits.
    void _enter(unsigned entry) {
        for (; cursor != end; ++entry) {
            unsigned const entryLength = static_cast<unsigned char>(*cursor - previous);
            previous = *cursor++;
            if (entryLength != 0) {
                position = TPos(entry, static_cast<unsigned char>(entryLength));
                residue = entryLength % MODULUS;
                return;
            }
        }
        position = TPos(entry == 0 ? 0 : entry - 1, 0);
        residue = 0;
    }
};

template <typename TPos, typename TLimits, unsigned MODULUS>
void setHost(PairDecrementer_<TPos, TLimits, MODULUS> &walk, TLimits const &limits) {
    walk.cursor = begin(limits);
    walk.end = end(limits);
    walk.previous = 0;
    walk.position = TPos(0, 0);
    walk.residue = 0;
    if (length(limits) < 2)
        return;
    ++walk.cursor; // limits[0] is 0
    walk._enter(0);
}

// Appends a symbol at the low end of a window, dropping its first symbol.
template <unsigned SIZE>
void _skewShiftIn(Tuple<Dna5, SIZE, BitPacked<>> &window, Dna5 symbol) {
    using TTuple = Tuple<Dna5, SIZE, BitPacked<>>;
    constexpr std::uint32_t MASK = (1u << (TTuple::BITS_PER_VALUE * SIZE)) - 1;
    window.word = static_cast<typename TTuple::TWord>(
        ((std::uint32_t(window.word) << TTuple::BITS_PER_VALUE) & MASK) | ordValue(symbol));
}

template <typename TValue, unsigned SIZE>
void _skewShiftIn(Tuple<TValue, SIZE, Pack> &window, TValue symbol) {
    for (unsigned k = 0; k + 1 < SIZE; ++k)
        window.values[k] = window.values[k + 1];
    window.values[SIZE - 1] = symbol;
}

// The sampler over the text's symbols (a Caster pipe) and the entry limits.
template <typename TInput, typename TPack, typename TPos, typename TLimits>
class Pipe<TInput, Multi<Sampler<7, TPack>, TPos, TLimits>> {
public:
    using TSymbol = PipeValue_<TInput>;
    using TTuple = Tuple<TSymbol, 7, TPack>;
    using TValue = Pair<TPos, TTuple, Pack>;

    TInput &in;
    TLimits const &limits;
    unsigned count;

    Pipe(TInput &in_, TLimits const &limits_)
        : in(in_), limits(limits_), count(static_cast<unsigned>(_skewCountResidues(limits_).sampled())) {}

    bool beginRead() {
        bool const begun = in.beginRead();
        setHost(walk_, limits);
        while (!SkewCover_<7>::VALUE[walk_.residue] && !in.eof()) {
            ++in;
            --walk_;
        }
        remaining_ = count;
        window_ = TTuple();
        for (unsigned k = 0; k < 7; ++k)
            _skewShiftIn(window_, _next());
        return begun;
    }
    bool endRead() { return in.endRead(); }
    bool eof() const { return remaining_ == 0; }
    TValue operator*() const { return TValue(walk_.position, window_); }

    // Inside an entry the walk moves 2, 1 or 4 symbols between samples; empty entries take none.
    Pipe &operator++() {
        if (--remaining_ == 0)
            return *this;
        do {
            _skewShiftIn(window_, _next());
            --walk_;
        } while (!SkewCover_<7>::VALUE[walk_.residue]);
        return *this;
    }

private:
    PairDecrementer_<TPos, TLimits, 7> walk_;
    TTuple window_;
    unsigned remaining_ = 0;

    TSymbol _next() {
        if (in.eof())
            return TSymbol(0);
        TSymbol const symbol = *in;
        ++in;
        return symbol;
    }
};

template <typename TInput, typename TPack, typename TPos, typename TLimits>
unsigned length(Pipe<TInput, Multi<Sampler<7, TPack>, TPos, TLimits>> const &sampler) {
    return sampler.count;
}

// Applied to (position (e, l), name): (slot, name). last[r][e] is the last slot entry e takes in the
// slice of residue r; the slots of one entry and residue run left to right, the longest suffix first.
template <typename TValue, typename TLimits, typename TSize, typename TResult>
struct _skew7GlobalSlicedMulti {
    TSize n4 = 0;
    TSize n2 = 0;
    TSize n1 = 0;
    TSize s1 = 0;          // first slot of the residue-1 slice
    String<TSize> last[5]; // by residue; those of 0 and 3 stay empty

    _skew7GlobalSlicedMulti() = default;

    explicit _skew7GlobalSlicedMulti(TLimits const &limits) {
        SkewResidueCounts_ const counts = _skewCountResidues(limits);
        n4 = static_cast<TSize>(counts.ofResidue[4]);
        n2 = static_cast<TSize>(counts.ofResidue[2]);
        n1 = static_cast<TSize>(counts.ofResidue[1]);
        s1 = n4 + n2;
        TSize const first[5] = {0, s1, n4, 0, 0};
        std::uint64_t const entries = empty(limits) ? 0 : length(limits) - 1;
        for (unsigned r : {1u, 2u, 4u})
            resize(last[r], entries);
        SkewResidueCounts_ running; // of entries 0 ... e
        for (std::uint64_t e = 0; e < entries; ++e) {
            running.addEntry(static_cast<unsigned>(limits[e + 1] - limits[e]));
            for (unsigned r : {1u, 2u, 4u}) {
                auto const count = static_cast<TSize>(running.ofResidue[r]);
                last[r][e] = count == 0 ? 0 : first[r] + count - 1;
            }
        }
    }

    TResult operator()(TValue const &value) const {
        auto const position = value.first;
        auto const name = value.second; // copied: no reference may bind to the unaligned field
        unsigned const suffix = getSecond(position);
        return TResult(last[suffix % 7][getFirst(position)] - suffix / 7, name);
    }
};

} // namespace kavel

#endif
