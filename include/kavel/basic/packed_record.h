#ifndef KAVEL_BASIC_PACKED_RECORD_H
#define KAVEL_BASIC_PACKED_RECORD_H

// The packed records that suffix arrays and the external-memory pools keep by the million. Their sizes
// are the sums of their field sizes: temporary files hold them as headerless arrays, and the suffix
// array's cost per text position depends on them.

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/basic/packed_pair.h>
#include <kavel/basic/packed_tuple.h>

namespace kavel {
namespace packed_record_ {

// Suffix-array entries (entry number, offset) of the huge and the default index.
using Pos5 = Pair<unsigned, unsigned char, Pack>;
using Pos4 = Pair<unsigned, unsigned char, BitPacked<24, 8>>;
static_assert(sizeof(Pos5) == 5, "byte-packed suffix-array entry must be 5 bytes");
static_assert(sizeof(Pos4) == 4, "bit-packed suffix-array entry must be one 32-bit word");

template <unsigned SIZE>
using Dna5s = Tuple<Dna5, SIZE, BitPacked<>>;
template <unsigned SIZE>
using Bytes = Tuple<unsigned char, SIZE, Pack>;
template <unsigned SIZE>
using Words = Tuple<unsigned, SIZE, Pack>;
template <unsigned SIZE>
using Names = Tuple<unsigned, SIZE>;

static_assert(sizeof(Dna5s<4>) == 2 && sizeof(Dna5s<5>) == 2, "4 or 5 packed Dna5 symbols take 16 bits");
static_assert(sizeof(Dna5s<6>) == 4 && sizeof(Dna5s<7>) == 4, "6 or 7 packed Dna5 symbols take 32 bits");
static_assert(sizeof(Names<3>) == 12, "a plain tuple is an array without padding");

static_assert(sizeof(Pair<unsigned, unsigned, Pack>) == 8, "name pair must be 8 bytes");

// Sampled tuples: a position and 7 symbols.
static_assert(sizeof(Pair<Pos5, Dna5s<7>, Pack>) == 9, "sampled Dna5 tuple with 5-byte position");
static_assert(sizeof(Pair<Pos4, Dna5s<7>, Pack>) == 8, "sampled Dna5 tuple with 4-byte position");
static_assert(sizeof(Pair<Pos5, Bytes<7>, Pack>) == 12, "sampled byte tuple with 5-byte position");
static_assert(sizeof(Pair<Pos4, Bytes<7>, Pack>) == 11, "sampled byte tuple with 4-byte position");

// Extended triples: a position, three names and the following symbols.
static_assert(sizeof(Triple<Pos5, Names<3>, Dna5s<6>, Pack>) == 21, "extended Dna5 triple, 6 symbols");
static_assert(sizeof(Triple<Pos4, Names<3>, Dna5s<6>, Pack>) == 20, "extended Dna5 triple, 6 symbols");
static_assert(sizeof(Triple<Pos5, Names<3>, Dna5s<5>, Pack>) == 19, "extended Dna5 triple, 5 symbols");
static_assert(sizeof(Triple<Pos4, Names<3>, Dna5s<5>, Pack>) == 18, "extended Dna5 triple, 5 symbols");
static_assert(sizeof(Triple<Pos5, Names<3>, Dna5s<4>, Pack>) == 19, "extended Dna5 triple, 4 symbols");
static_assert(sizeof(Triple<Pos4, Names<3>, Dna5s<4>, Pack>) == 18, "extended Dna5 triple, 4 symbols");
static_assert(sizeof(Triple<Pos5, Names<3>, Bytes<6>, Pack>) == 23, "extended byte triple, 6 symbols");
static_assert(sizeof(Triple<Pos4, Names<3>, Bytes<6>, Pack>) == 22, "extended byte triple, 6 symbols");
static_assert(sizeof(Triple<Pos5, Names<3>, Bytes<5>, Pack>) == 22, "extended byte triple, 5 symbols");
static_assert(sizeof(Triple<Pos4, Names<3>, Bytes<5>, Pack>) == 21, "extended byte triple, 5 symbols");
static_assert(sizeof(Triple<Pos5, Names<3>, Bytes<4>, Pack>) == 21, "extended byte triple, 4 symbols");
static_assert(sizeof(Triple<Pos4, Names<3>, Bytes<4>, Pack>) == 20, "extended byte triple, 4 symbols");
static_assert(sizeof(Triple<unsigned, Names<3>, Words<6>, Pack>) == 40, "extended name triple, 6 names");
static_assert(sizeof(Triple<unsigned, Names<3>, Words<5>, Pack>) == 36, "extended name triple, 5 names");
static_assert(sizeof(Triple<unsigned, Names<3>, Words<4>, Pack>) == 32, "extended name triple, 4 names");

// Records of the recursion levels.
static_assert(sizeof(Pair<unsigned, Words<7>, Pack>) == 32, "name tuple of 7 must be 32 bytes");
static_assert(sizeof(Pair<unsigned, Words<3>, Pack>) == 16, "name tuple of 3 must be 16 bytes");
static_assert(sizeof(Triple<unsigned, Names<2>, Names<2>, Pack>) == 20, "modulus-3 triple must be 20 bytes");

} // namespace packed_record_
} // namespace kavel

#endif
