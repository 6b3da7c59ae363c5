#ifndef KAVEL_INDEX_INDEX_SA_H
#define KAVEL_INDEX_INDEX_SA_H

// Suffix-array index over a concatenated string set: the text (held, usually DEPENDENT on the caller's
// set) and a suffix array of packed (entry number, offset) pairs. No other table: every trie node that
// the top-down iterators walk is a contiguous range of this array.
//
// Suffix-array order: positions in lexicographic order of their suffixes, symbols compared as unsigned
// ordinals, a suffix that is a proper prefix of another first, equal suffixes in no defined order.

#include <cstdint>

#include <kavel/basic/basic_tag.h>
#include <kavel/index/index_suffix.h>
#include <kavel/sequence/holder.h>
#include <kavel/sequence/string_base.h>

namespace kavel {

// Index widths: 4-byte entries (24-bit entry number, the default) or 5-byte entries (32-bit entry number).
struct SmallDb_ {};
struct HugeDb_ {};

template <typename TSpec>
struct IndexSa {};

// The suffix array of an index.
struct FibreSA_ {};
using FibreSA = Tag<FibreSA_>;

template <typename TSpec>
struct SAValueOf_;

template <>
struct SAValueOf_<Tag<SmallDb_>> {
    using Type = Pair<unsigned, unsigned char, BitPacked<24, 8>>;
};

template <>
struct SAValueOf_<Tag<HugeDb_>> {
    using Type = Pair<unsigned, unsigned char, Tag<Pack_>>;
};

// The largest entry number (FIRST) and offset (SECOND) the suffix array of an index holds.
template <typename TSpec>
using SAValueMax_ = PairFieldMax_<typename SAValueOf_<TSpec>::Type>;

static_assert(sizeof(SAValueOf_<Tag<SmallDb_>>::Type) == 4, "default suffix-array entry must be 4 bytes");
static_assert(sizeof(SAValueOf_<Tag<HugeDb_>>::Type) == 5, "huge suffix-array entry must be 5 bytes");

template <typename TText, typename TSpec>
class Index;

template <typename TText_, typename TSpec>
class Index<TText_, IndexSa<TSpec>> {
public:
    using TText = TText_;
    using TSymbol = typename SuffixText_<TText>::TValue;
    using TSAValue = typename SAValueOf_<TSpec>::Type;

    Holder<TText, Tag<Tristate_>> text;
    String<TSAValue> sa;
    // Optional, empty unless the owner fills it: dir[h] is the first slot whose suffix's first dirDepth
    // symbols (as ordinals, padded with 0 when the suffix is shorter) have the base-ary value h, and the
    // last entry is the total. 32-bit slots: a text holds fewer than 2^32 symbols. With it a trie child above
    // dirDepth ends at a directory entry, found without a search.
    String<std::uint32_t> dir;
    std::uint64_t dirDepth = 0;
    // Optional, empty unless the owner fills it (createLcpTable): the common-prefix length of each slot's
    // suffix with the one before it, capped at 255. Below dirDepth a trie child ends at the next slot whose
    // value is at most the child's parent depth.
    String<unsigned char> lcp;
    // Optional, empty unless the owner fills it (createSymbolKeys): each slot's symbols at the depths
    // keyFrom .. keyFrom + keySymbols - 1, packed into one number. In that window a trie child is found
    // by searching the keys.
    String<std::uint64_t> keys;
    std::uint64_t keyFrom = 0;
    std::uint64_t keySymbols = 0;

    Index() = default;

    // An index over text that depends on it: the text must outlive the index; the array starts empty.
    explicit Index(TText &text_) { setValue(text, text_); }
};

template <typename TObject, typename TSpec>
struct Fibre;

template <typename TText, typename TSpec>
struct Fibre<Index<TText, IndexSa<TSpec>>, FibreSA> {
    using Type = String<typename SAValueOf_<TSpec>::Type>;
};

template <typename TText, typename TSpec>
struct Fibre<Index<TText, IndexSa<TSpec>> const, FibreSA> {
    using Type = String<typename SAValueOf_<TSpec>::Type> const;
};

// The text; an EMPTY holder first gets an empty text of its own.
template <typename TText, typename TSpec>
inline TText &indexText(Index<TText, IndexSa<TSpec>> &index) {
    return value(index.text);
}

template <typename TText, typename TSpec>
inline String<typename SAValueOf_<TSpec>::Type> &indexSA(Index<TText, IndexSa<TSpec>> &index) {
    return index.sa;
}

template <typename TText, typename TSpec>
inline String<typename SAValueOf_<TSpec>::Type> const &indexSA(Index<TText, IndexSa<TSpec>> const &index) {
    return index.sa;
}

} // namespace kavel

#endif
