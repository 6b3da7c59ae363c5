#ifndef JOIN_SEARCH_SEED_PLAN_H
#define JOIN_SEARCH_SEED_PLAN_H

// The seed plan of the index joins (pigeonhole principle): every entry is cut into seeds that do not
// overlap, each with an error budget, so that the budgets plus one sum to K + 1 over the seeds in use.
// Whenever the entry lies within K edit errors of another entry, one of those seeds then occurs in the
// other entry with no more errors than its budget.

#include "database/db.h"

#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>

// The seeds of one entry of length L for seed length s and error bound K: t seeds of s symbols at the
// offsets 0, s, ..., (t - 1) s, t = L / s (the last L mod s symbols lie in no seed), or, when L < s, one
// seed that is the whole entry. With o = K / t and r = K mod t, seeds 0 ... r get budget o and seeds
// r + 1 ... t - 1 get o - 1; when o = 0 those are not used at all.
struct EntrySeeds_ {
    std::uint64_t seeds; // t
    unsigned budget;     // o
    std::uint64_t upper; // r + 1: the seeds with budget o

    // The seeds with budget o - 1 that are used.
    std::uint64_t lower() const { return budget > 0 ? seeds - upper : 0; }

    // The budget of used seed j.
    unsigned budgetOf(std::uint64_t j) const { return j < upper ? budget : budget - 1; }

    // The budgets plus one of the used seeds before seed j.
    std::uint64_t capacityBefore(std::uint64_t j) const {
        return j <= upper ? j * (budget + 1) : upper * (budget + 1) + (j - upper) * budget;
    }
};

inline EntrySeeds_ _entrySeeds(std::uint64_t entryLength, std::uint64_t seedLength, unsigned errors) {
    std::uint64_t const t = std::max<std::uint64_t>(entryLength / seedLength, 1);
    unsigned const o = static_cast<unsigned>(errors / t);
    return {t, o, errors - o * t + 1};
}

// The seed length s: the average length split into K + 1 parts, at least minSeedLength, and at least 1
// since entry lengths are divided by it.
inline unsigned planSeedLength(unsigned avgLength, unsigned errors, unsigned minSeedLength) {
    return std::max({avgLength / (errors + 1), minSeedLength, 1u});
}

// Fixes the seed length s (planSeedLength) and fills counts[e] with the number of used seeds of
// budget e, up to the largest budget any entry has (one entry when there are no entries).
template <typename TText>
inline unsigned countSeeds(kavel::String<unsigned> &counts, Db<TText, void> const &db,
                           unsigned minSeedLength) {
    unsigned const errors = db.errors;
    unsigned const seedLength = planSeedLength(db.avgLength, errors, minSeedLength);
    resize(counts, errors + 1, kavel::Exact());
    std::fill(begin(counts), end(counts), 0u);

    unsigned top = 0;
    std::uint32_t const entries = entryCount(db);
    for (std::uint32_t i = 0; i < entries; ++i) {
        EntrySeeds_ const plan = _entrySeeds(entryLength(db, i), seedLength, errors);
        counts[plan.budget] += static_cast<unsigned>(plan.upper);
        if (plan.budget > 0)
            counts[plan.budget - 1] += static_cast<unsigned>(plan.lower());
        top = std::max(top, plan.budget);
    }
    resize(counts, top + 1);
    return seedLength;
}

#endif
