#ifndef JOIN_VERIFY_VERIFIER_H
#define JOIN_VERIFY_VERIFIER_H

// Verification of candidate pairs: a length filter, then equality (K = 0) or the banded edit
// distance (K >= 1); accepted pairs go to the writer.

#include "database/db.h"
#include "output/writer.h"
#include "verify/banded_edit_distance.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_tag.h>
#include <kavel/sequence/holder.h>
#include <kavel/sequence/segment.h>

#include <atomic>
#include <cstdint>
#include <cstring>

// The kernel's match masks for the symbols of a database text.
template <typename TText>
struct MaskTableOf_;
template <typename TValue, typename TSpec>
struct MaskTableOf_<kavel::StringSet<DbString<TValue>, TSpec>> {
    using Type = MaskTable_<kavel::ValueSize<TValue>::VALUE>;
};

// Edit distance of two entries (a the text, b the pattern) when it is at most k, otherwise a value
// greater than k. Needs k >= 1, lengths that differ by at most k and the calling thread's masks.
template <typename TValue>
inline unsigned
_computeEditDistanceBanded(MaskTable_<kavel::ValueSize<TValue>::VALUE> &masks,
                           kavel::Segment<DbString<TValue> const, kavel::InfixSegment> const &a,
                           kavel::Segment<DbString<TValue> const, kavel::InfixSegment> const &b, unsigned k) {
    // Dna5 symbols are one byte holding the ordinal.
    return _bandedEditDistance(masks, reinterpret_cast<unsigned char const *>(a.begin()), length(a),
                               reinterpret_cast<unsigned char const *>(b.begin()), length(b), k);
}

// Whether a and b (both of length n) differ in at most k positions: then their edit distance is at most
// k too, with no need for the kernel. Near-copies of one length, such as reads, mostly differ by
// substitutions. Eight symbols a step: the bits of each byte of the difference are folded into its lowest,
// and a multiplication sums the eight.
inline bool _withinHamming(unsigned char const *a, unsigned char const *b, std::uint64_t n, unsigned k) {
    constexpr std::uint64_t LOW_BITS = 0x0101010101010101;
    std::uint64_t mismatches = 0;
    std::uint64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        std::uint64_t d = x ^ y;
        d |= d >> 4;
        d |= d >> 2;
        d |= d >> 1;
        mismatches += ((d & LOW_BITS) * LOW_BITS) >> 56;
        if (mismatches > k)
            return false;
    }
    for (; i < n; ++i)
        mismatches += a[i] != b[i];
    return mismatches <= k;
}

template <typename TText, typename TSpec = void>
struct Verifier {
    using TDb = Db<TText, void>;

    TDb *text;                                              // the first entry of a pair
    kavel::Holder<TDb, kavel::Tag<kavel::Tristate_>> query; // the second entry, and K
    std::atomic<std::uint64_t> lengthFiltered{0};           // pairs rejected by length
    std::atomic<std::uint64_t> verifications{0};            // pairs tested

    explicit Verifier(TDb &db) : text(&db) {}
};

// Counts of one thread's share of a join, added to the verifier's counters once instead of per pair.
struct VerifyCounts_ {
    std::uint64_t lengthFiltered = 0;
    std::uint64_t verifications = 0;
};

// What one thread's verifications keep from pair to pair: their counts and the kernel's match masks.
template <typename TText>
struct VerifierThread_ {
    VerifyCounts_ counts;
    typename MaskTableOf_<TText>::Type masks;
};

// Adds a thread's counts to the verifier's counters and starts them again from 0.
template <typename TText, typename TSpec>
void _addCounts(Verifier<TText, TSpec> &verifier, VerifyCounts_ &counts) {
    if (counts.lengthFiltered != 0)
        verifier.lengthFiltered.fetch_add(counts.lengthFiltered, std::memory_order_relaxed);
    if (counts.verifications != 0)
        verifier.verifications.fetch_add(counts.verifications, std::memory_order_relaxed);
    counts = VerifyCounts_();
}

// Whether entries i of `text` and j of `query` lie within queryDb.errors edits; an accepted pair is
// written. thread is the calling thread's: the counts go there.
template <typename TText, typename TSpec, typename TWriter>
bool _verify(Verifier<TText, TSpec> &verifier, std::uint32_t i, std::uint32_t j, TWriter &writer,
             VerifierThread_<TText> &thread) {
    VerifyCounts_ &counts = thread.counts;
    Db<TText, void> const &textDb = *verifier.text;
    Db<TText, void> const &queryDb = kavel::value(verifier.query);
    std::uint32_t const n = entryLength(textDb, i);
    std::uint32_t const m = entryLength(queryDb, j);
    std::uint32_t const k = queryDb.errors;
    if ((n > m ? n - m : m - n) > k) {
        ++counts.lengthFiltered;
        return false;
    }
    ++counts.verifications;
    auto const a = textDb.text[i];
    auto const b = queryDb.text[j];
    bool const accepted =
        k == 0 ? n == 0 || std::memcmp(a.begin(), b.begin(), n) == 0
               : (n == m && _withinHamming(reinterpret_cast<unsigned char const *>(a.begin()),
                                           reinterpret_cast<unsigned char const *>(b.begin()), n, k)) ||
                     _computeEditDistanceBanded(thread.masks, a, b, k) <= k;
    if (accepted)
        _write(writer, i, j);
    return accepted;
}

template <typename TText, typename TSpec, typename TWriter>
bool _verify(Verifier<TText, TSpec> &verifier, std::uint32_t i, std::uint32_t j, TWriter &writer) {
    VerifierThread_<TText> thread;
    bool const accepted = _verify(verifier, i, j, writer, thread);
    _addCounts(verifier, thread.counts);
    return accepted;
}

#endif
