#ifndef KAVEL_BASIC_BASIC_TAG_H
#define KAVEL_BASIC_BASIC_TAG_H

// Tag dispatch: class templates are specialised by Tag<X_> of an empty struct X_.
namespace kavel {

template <typename TSpec = void>
struct Tag {};

// Byte-packed records: fields one after another, alignment 1.
struct Pack_ {};
using Pack = Tag<Pack_>;

// Bit-packed records: the fields share one unsigned word, the first field in the high B1 bits, the
// second in the low B2 bits. On a tuple of Dna5 the arguments are unused and the symbols take 3 bits each.
template <unsigned B1 = 16, unsigned B2 = 16>
struct BitPacked {};

// Expansion strategies of growable sequences.
struct TagGenerous_ {};
struct TagExact_ {};
using Generous = Tag<TagGenerous_>;
using Exact = Tag<TagExact_>;

// Compile-time truth value for overloads chosen by a flag.
struct True {};

// An argument that stands for "nothing here": the q-gram index's absent count table, a serial strategy.
struct Nothing {};

} // namespace kavel

#endif
