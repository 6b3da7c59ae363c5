#ifndef JOIN_VERIFY_SYMBOL_BOUND_H
#define JOIN_VERIFY_SYMBOL_BOUND_H

// A lower bound on the edit distance of two entries that costs a few word operations: each entry's set of
// symbols, folded onto 64 classes (the ordinal mod 64, which keeps the letters, digits and space of text
// apart). Take x classes that entry a has and b lacks, y the other way round, and n >= m their lengths.
// Every symbol of a class in x must be deleted or substituted, and each such edit touches one symbol of a,
// so deletions + substitutions >= x; likewise insertions + substitutions >= y; and deletions - insertions
// = n - m. The cheapest script meeting all three costs max(x, y + n - m), which therefore never exceeds
// the distance. Among short names that share a seed, most candidates fail it: the bound leaves the kernel
// a few percent of them.

#include "database/db.h"

#include <kavel/basic/basic_parallel.h>
#include <kavel/sequence/string_base.h>

#include <omp.h>

#include <cstdint>
#include <limits>

class SymbolBound {
public:
    // Symbol classes: one bit of a word each.
    static constexpr unsigned CLASSES = std::numeric_limits<std::uint64_t>::digits;
    // Entries whose classes a thread collects in a quarter millisecond (bench/README.md).
    static constexpr std::uint64_t SHARE_ENTRIES = std::uint64_t(1) << 14;

    // What the candidate filter reads of an entry, side by side: the entries it meets are scattered, so
    // each costs one cache miss rather than one for the classes and one for the length.
    struct Entry {
        std::uint64_t classes;
        std::int32_t classCount;
        std::int32_t length;
    };

    // The symbol classes of every entry of db.
    template <typename TText>
    void build(Db<TText, void> const &db) {
        std::int64_t const entries = entryCount(db);
        resize(entries_, static_cast<std::uint64_t>(entries), kavel::Exact());
        auto const *limits = begin(db.text.limits);
        auto const *symbols = begin(db.text.concat);
        int const threads = kavel::threadsFor(static_cast<std::uint64_t>(entries), SHARE_ENTRIES);
#pragma omp parallel for num_threads(threads) schedule(static)
        for (std::int64_t i = 0; i < entries; ++i) {
            std::uint64_t set = 0;
            for (auto at = limits[i]; at < limits[i + 1]; ++at)
                set |= std::uint64_t(1) << (kavel::ordValue(symbols[at]) % CLASSES);
            entries_[static_cast<std::uint64_t>(i)] = {set, count(set),
                                                       static_cast<std::int32_t>(limits[i + 1] - limits[i])};
        }
    }

    Entry const &entry(std::uint32_t i) const {
        return entries_[i];
    }

    // Whether entries with symbol classes a and b (countA and countB of them) and lengths n and m may lie
    // within k edits. The callers count each occurrence's classes once, for all its candidates: only the
    // classes both have are counted here.
    static bool mayMatch(std::uint64_t a, std::int32_t countA, std::uint64_t b, std::int32_t countB,
                         std::int32_t n, std::int32_t m, std::int32_t k) {
        std::int32_t const both = count(a & b);
        std::int32_t const onlyA = countA - both;
        std::int32_t const onlyB = countB - both;
        return n >= m ? onlyA <= k && onlyB + (n - m) <= k : onlyB <= k && onlyA + (m - n) <= k;
    }

    // Set bits. x86-64's baseline has no population-count instruction, and there the builtin is a library
    // call that costs more than the rest of the bound: the instruction is used where the processor has it.
    static std::int32_t count(std::uint64_t x) {
#if defined(__x86_64__)
        if (HAS_POPCOUNT_) {
            std::uint64_t bits;
            __asm__("popcntq %1, %0" : "=r"(bits) : "r"(x));
            return static_cast<std::int32_t>(bits);
        }
        return countInFields(x);
#else
        return __builtin_popcountll(x);
#endif
    }

    // Set bits, summed in ever wider fields.
    static std::int32_t countInFields(std::uint64_t x) {
        x -= (x >> 1) & 0x5555555555555555ull;
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
        return static_cast<std::int32_t>((x * 0x0101010101010101ull) >> 56);
    }

private:
#if defined(__x86_64__)
    static inline bool const HAS_POPCOUNT_ = [] {
        __builtin_cpu_init(); // may run before the constructor that would do it
        return __builtin_cpu_supports("popcnt") != 0;
    }();
#endif

    kavel::String<Entry> entries_;
};

#endif
