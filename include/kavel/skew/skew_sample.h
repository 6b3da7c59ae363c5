#ifndef KAVEL_SKEW_SKEW_SAMPLE_H
#define KAVEL_SKEW_SKEW_SAMPLE_H

// The sampler of the single-sequence levels: one pass over a sequence of N names that pushes, for every
// suffix length L whose residue L mod MODULUS is in the cover, the record (L, the MODULUS names from
// position N - L on, 0 beyond the end) into a sorter pool. The records come in text order, the longest
// suffix first; the pass holds only its window.

#include <kavel/pipe/pipe_base.h>
#include <kavel/skew/skew_dc.h>

namespace kavel {

// count is the number of sampled lengths in [1, N]; the pool is resized to it and written completely.
template <unsigned MODULUS, typename TInput, typename TSorter>
void _skewSample(TInput &in, TSorter &tuples, unsigned count) {
    using TRecord = typename TSorter::value_type;
    auto const &cover = SkewCover_<MODULUS>::VALUE;

    tuples.resize(count);
    tuples.beginWrite();
    if (in.beginRead()) {
        auto const next = [&in] {
            if (in.eof())
                return 0u;
            unsigned const name = *in;
            ++in;
            return name;
        };
        unsigned suffix = length(in);
        unsigned residue = suffix % MODULUS;
        auto const step = [&] {
            residue = residue == 0 ? MODULUS - 1 : residue - 1;
            --suffix;
        };
        while (!cover[residue] && !in.eof()) {
            ++in;
            step();
        }
        TRecord record;
        for (unsigned k = 0; k < MODULUS; ++k)
            record.second.values[k] = next();
        for (unsigned i = 0; i < count; ++i) {
            record.first = suffix;
            tuples.push(record);
            if (i + 1 == count)
                break;
            do {
                for (unsigned k = 0; k + 1 < MODULUS; ++k)
                    record.second.values[k] = record.second.values[k + 1];
                record.second.values[MODULUS - 1] = next();
                step();
            } while (!cover[residue]);
        }
        in.endRead();
    }
    tuples.endWrite();
}

} // namespace kavel

#endif
