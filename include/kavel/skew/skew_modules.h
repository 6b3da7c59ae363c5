#ifndef KAVEL_SKEW_SKEW_MODULES_H
#define KAVEL_SKEW_SKEW_MODULES_H

// The module kinds of the suffix-array construction that run an algorithm. Such a pipe does its whole
// work in its constructor (process, over the input taken by reference), keeps the result in pools it
// owns and is then read once, through a merger pipe over a bundle of those pools; it is never copied.
// Its reader releases the pools by resizing them to 0. The simple modules (Source, Caster, Filter,
// Counter, Namer) and the protocol are in pipe/.
//
// Pos is the position type of the suffix array being built, 5 bytes or one bit-packed 32-bit word.
//
//   kind (TSpec)                   input                           yields                      length
//   Multi<Sampler<7, TPack>, ...>  Caster pipe and entry limits    sampled tuples (Pos, 7      sampled
//                                                                  symbols), lengths mod 7     positions
//                                                                  in {1, 2, 4}
//   Multi<Skew7, Pos, TLimits>     Caster pipe and entry limits    suffix array of the set     symbols
//   Skew7                          Filter over a names mapper      suffix array, 32-bit starts input
//   Skew3                          Filter over a names mapper      suffix array, 32-bit starts input
//   Merger3                        Bundle2: residue-0 sorter,      32-bit starts in suffix     sum of
//                                  sampled mapper                  order                       pool sizes
//   Merger7                        Bundle5: sorters 0, 3, 5, 6,    32-bit starts in suffix     sum of
//                                  sampled mapper                  order                       pool sizes
//   Merger7Multi<TLimits>          Bundle5 of the string-set pools Pos in suffix order         sum of
//                                                                                              pool sizes
//
// TPack is BitPacked<16, 16> for Dna5 text, Pack for bytes; TLimits the limits string of the set.

#include <kavel/basic/basic_tag.h>
#include <kavel/pipe/pipe_base.h>

namespace kavel {

// The modulus-7 construction; also selects the construction of a full suffix array.
struct Skew7_ {};
using Skew7 = Tag<Skew7_>;

// The modulus-3 construction of the deepest recursion.
struct Skew3_ {};
using Skew3 = Tag<Skew3_>;

struct Merger3_ {};
using Merger3 = Tag<Merger3_>;

struct Merger7_ {};
using Merger7 = Tag<Merger7_>;

// Over a string set: the algorithm TSpec with position type TPos and the entry limits TLimits.
template <typename TSpec, typename TPos, typename TLimits>
struct Multi {};

// Samples the positions whose suffix length modulo MODULUS is in the cover; symbols packed by TPack.
template <unsigned MODULUS, typename TPack>
struct Sampler {};

template <typename TLimits>
struct Merger7Multi {};

template <typename TInput, unsigned MODULUS, typename TPack, typename TPos, typename TLimits>
class Pipe<TInput, Multi<Sampler<MODULUS, TPack>, TPos, TLimits>>;

template <typename TInput, typename TPos, typename TLimits>
class Pipe<TInput, Multi<Skew7, TPos, TLimits>>;

template <typename TInput>
class Pipe<TInput, Skew7>;

template <typename TInput>
class Pipe<TInput, Skew3>;

template <typename T1, typename T2>
class Pipe<Bundle2<T1, T2>, Merger3>;

template <typename T1, typename T2, typename T3, typename T4, typename T5>
class Pipe<Bundle5<T1, T2, T3, T4, T5>, Merger7>;

template <typename T1, typename T2, typename T3, typename T4, typename T5, typename TLimits>
class Pipe<Bundle5<T1, T2, T3, T4, T5>, Merger7Multi<TLimits>>;

} // namespace kavel

#endif
