#ifndef JOIN_SEARCH_DELETION_JOIN_H
#define JOIN_SEARCH_DELETION_JOIN_H

// The pairs within K of the entries that have a seed with errors (fewer than K + 1 seeds), for K of 1
// or 2, joined without the edit-distance search, which spends its errors at every child of every node it
// meets: on short names that search was most of the join (bench/README.md).
//
// Two strings within K edits share a key among themselves and the strings that up to K deletions make
// of them: an insertion in one is a deletion in the other, and a substitution deletes the same position
// in both. Every entry that can be a partner of such an entry (at most K symbols longer) files its keys,
// hashed, and the entries filed under one hash are each other's candidates, verified like the finders'
// are. A hash that two different strings share only makes a candidate that the verifier refuses. Equal
// entries, which share every key, are paired among themselves once, at the key that is themselves, and
// stand for each other towards the rest: a run of them is verified once against another entry.

#include "database/db.h"
#include "search/candidate_filter.h"
#include "search/index_join.h"
#include "search/index_join_thread.h"
#include "search/seed_plan.h"
#include "verify/symbol_bound.h"

#include <kavel/basic/alphabet_dna5.h>
#include <kavel/basic/basic_parallel.h>
#include <kavel/index/index_scatter.h>
#include <kavel/sequence/string_base.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// One key of an entry: the hash of the entry itself (WHOLE) or of one of its deletions.
struct DeletionKey_ {
    std::uint64_t hash;
    std::uint32_t entry;
    std::uint32_t flags;

    static constexpr std::uint32_t WHOLE = 1;
    static constexpr std::uint32_t QUERY = 2; // an entry with a seed with errors: its pairs are sought here
    // The other 30 bits hold the entry's class: the top bits of the hash of the entry itself, which
    // equal entries share.
    static constexpr unsigned CLASS_SHIFT = 34;
};

// Keys a thread hashes and counts, or hashes and places, in a quarter millisecond; keys whose buckets it
// sorts and pairs in that time (bench/README.md).
constexpr std::uint64_t DELETION_HASH_SHARE_KEYS_ = std::uint64_t(1) << 13;
constexpr std::uint64_t DELETION_PAIR_SHARE_KEYS_ = std::uint64_t(1) << 10;

// The most keys an entry may file (two errors in entries of 22 symbols): beyond that the search, whose
// branches die sooner on longer seeds, may cost less.
constexpr std::uint64_t DELETION_KEYS_MOST_ = 256;

// The keys joined at a time (256 MiB of them): a database with more takes several passes, each over a
// range of buckets. Tests lower it for the time of one case to take several passes on small databases;
// the join only reads it.
inline std::uint64_t deletionPassKeys = std::uint64_t(1) << 24;

// The keys of an entry of the given length: itself and its strings with up to `errors` (at most 2)
// symbols deleted, counted as if no two were equal.
inline std::uint64_t _deletionKeyCount(std::uint64_t length, unsigned errors) {
    return 1 + length + (errors == 2 ? length * (length - 1) / 2 : 0);
}

// Which entries the join by deletions takes: the queries, the entries with a seed with errors (fewer
// than K + 1 seeds), and their partners, at most K symbols longer.
struct DeletionPlan_ {
    std::uint64_t queryBelow; // length
    std::uint64_t longest;    // length of a partner
    unsigned errors;
};

inline DeletionPlan_ _deletionPlan(std::uint64_t seedLength, unsigned errors) {
    std::uint64_t const queryBelow = (std::uint64_t(errors) + 1) * seedLength;
    return {queryBelow, queryBelow - 1 + errors, errors};
}

// The keys all entries file, and those of the queries.
struct DeletionKeyCounts_ {
    std::uint64_t all = 0;
    std::uint64_t ofQueries = 0;
};

template <typename TText>
inline DeletionKeyCounts_ _countDeletionKeys(Db<TText, void> const &db, DeletionPlan_ const &plan) {
    DeletionKeyCounts_ counts;
    for (std::uint32_t i = 0; i < entryCount(db); ++i) {
        std::uint64_t const n = entryLength(db, i);
        std::uint64_t const keys = n <= plan.longest ? _deletionKeyCount(n, plan.errors) : 0;
        counts.all += keys;
        counts.ofQueries += n < plan.queryBelow ? keys : 0;
    }
    return counts;
}

// The fewest of all keys that the queries must file: the search costs by the queries, the deletions by
// the keys of all partners, and a few short entries among many long ones are searched sooner.
constexpr std::uint64_t DELETION_QUERY_SHARE_ = 4;

// Whether the join finds the pairs of the entries with seeds with errors by deletions, not through the
// edit-distance search: with one or two errors, where the longest partner files few keys, and where the
// queries file at least a DELETION_QUERY_SHARE_th of the keys (and some at all).
template <typename TText>
inline bool _joinsByDeletions(Db<TText, void> const &db, std::uint64_t seedLength) {
    if (db.errors == 0 || db.errors > 2)
        return false;
    DeletionPlan_ const plan = _deletionPlan(seedLength, db.errors);
    if (_deletionKeyCount(plan.longest, plan.errors) > DELETION_KEYS_MOST_)
        return false;
    DeletionKeyCounts_ const counts = _countDeletionKeys(db, plan);
    return counts.ofQueries != 0 && DELETION_QUERY_SHARE_ * counts.ofQueries >= counts.all;
}

// The keys of entries, hashed: a polynomial over the symbols' ordinals plus one, so that a deletion's
// hash comes from the entry's prefix and suffix hashes at a few multiplications, mixed with the length.
template <typename TText>
class DeletionKeys_ {
public:
    DeletionKeys_(Db<TText, void> const &db, DeletionPlan_ const &plan)
        : db_(db), errors_(plan.errors), prefix_(plan.longest + 1), suffix_(plan.longest + 2) {
        power_.reserve(plan.longest + 1);
        for (std::uint64_t k = 0, power = 1; k <= plan.longest; ++k, power *= BASE)
            power_.push_back(power);
        deletions_.reserve(_deletionKeyCount(plan.longest, plan.errors));
    }

    // Calls visit(hash, whole) for each distinct key of entry i, the entry itself first.
    template <typename TVisit>
    void visit(std::uint32_t i, TVisit &&visit) {
        auto const *symbols = begin(db_.text.concat) + db_.text.limits[i];
        std::uint64_t const n = entryLength(db_, i);
        prefix_[0] = 0;
        for (std::uint64_t k = 0; k < n; ++k)
            prefix_[k + 1] = prefix_[k] * BASE + kavel::ordValue(symbols[k]) + 1;
        suffix_[n] = 0;
        for (std::uint64_t k = n; k-- > 0;)
            suffix_[k] =
                suffix_[k + 1] + (kavel::ordValue(symbols[k]) + std::uint64_t(1)) * power_[n - 1 - k];
        std::uint64_t const whole = _mix(prefix_[n], n);
        visit(whole, true);
        // Deleting either of two equal neighbours, or different pairs of positions, can make one string.
        deletions_.clear();
        for (std::uint64_t a = 0; a < n; ++a) {
            deletions_.push_back(_mix(prefix_[a] * power_[n - 1 - a] + suffix_[a + 1], n - 1));
            if (errors_ < 2)
                continue;
            for (std::uint64_t b = a + 1; b < n; ++b) {
                std::uint64_t const between = prefix_[b] - prefix_[a + 1] * power_[b - a - 1];
                deletions_.push_back(_mix(
                    prefix_[a] * power_[n - 2 - a] + between * power_[n - 1 - b] + suffix_[b + 1], n - 2));
            }
        }
        std::sort(deletions_.begin(), deletions_.end());
        auto const distinct = std::unique(deletions_.begin(), deletions_.end());
        for (auto key = deletions_.begin(); key != distinct; ++key)
            if (*key != whole)
                visit(*key, false);
    }

private:
    static constexpr std::uint64_t BASE = 0x100000001b3ull;

    // The finaliser of MurmurHash3: the top bits, which pick a key's bucket, depend on every bit.
    static std::uint64_t _mix(std::uint64_t h, std::uint64_t length) {
        h ^= length * 0x9e3779b97f4a7c15ull;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        return h ^ (h >> 33);
    }

    Db<TText, void> const &db_;
    unsigned errors_;
    std::vector<std::uint64_t> prefix_;
    std::vector<std::uint64_t> suffix_;
    std::vector<std::uint64_t> power_;
    std::vector<std::uint64_t> deletions_;
};

// The candidates of one group of keys with one hash, sorted by the classes of their entries' own
// hashes, then entry: in runs of equal entries, which are paired among themselves at the key that is
// themselves, without the kernel, and with another run's entries once its first entry is verified with
// theirs. Between runs, a query is paired with the entries before it whose length is within K of its own;
// classStarts is the caller's buffer.
template <typename TBatch, typename TText>
inline void _pairGroup(TBatch &batch, Db<TText, void> const &db, SymbolBound const &symbolBound,
                       DeletionKey_ const *group, DeletionKey_ const *groupEnd, std::int32_t k,
                       std::vector<std::uint32_t> &classStarts) {
    classStarts.clear();
    for (DeletionKey_ const *key = group; key < groupEnd; ++key) {
        DeletionKey_ const *const head = key == group ? nullptr : group + classStarts.back();
        if (head == nullptr || (head->flags >> 2) != (key->flags >> 2) ||
            !_sameEntryBehind(db, head->entry, key->entry, 0))
            classStarts.push_back(static_cast<std::uint32_t>(key - group));
    }
    auto const classes = static_cast<std::uint32_t>(classStarts.size());
    classStarts.push_back(static_cast<std::uint32_t>(groupEnd - group));
    for (std::uint32_t c = 0; c < classes; ++c) {
        DeletionKey_ const *const cFirst = group + classStarts[c];
        DeletionKey_ const *const cEnd = group + classStarts[c + 1];
        bool const cQuery = cFirst->flags & DeletionKey_::QUERY;
        if (cQuery && (cFirst->flags & DeletionKey_::WHOLE))
            for (DeletionKey_ const *x = cFirst; x < cEnd; ++x)
                for (DeletionKey_ const *y = x + 1; y < cEnd; ++y)
                    batch.accept(x->entry, y->entry);
        SymbolBound::Entry const &entryC = symbolBound.entry(cFirst->entry);
        for (std::uint32_t d = 0; d < c; ++d) {
            DeletionKey_ const *const dFirst = group + classStarts[d];
            DeletionKey_ const *const dEnd = group + classStarts[d + 1];
            bool const dQuery = dFirst->flags & DeletionKey_::QUERY;
            // Some pair of the two runs must have a query as its higher entry.
            if (!(cQuery && (cEnd - 1)->entry > dFirst->entry) &&
                !(dQuery && (dEnd - 1)->entry > cFirst->entry))
                continue;
            SymbolBound::Entry const &entryD = symbolBound.entry(dFirst->entry);
            if (std::abs(entryC.length - entryD.length) > k ||
                !SymbolBound::mayMatch(entryD.classes, entryD.classCount, entryC.classes, entryC.classCount,
                                       entryD.length, entryC.length, k))
                continue;
            std::uint32_t const x = std::min(cFirst->entry, dFirst->entry);
            std::uint32_t const y = std::max(cFirst->entry, dFirst->entry);
            if (cEnd - cFirst == 1 && dEnd - dFirst == 1) {
                batch.add(x, y, entryC.length + entryD.length);
                continue;
            }
            if (!batch.verifyNow(x, y))
                continue;
            for (DeletionKey_ const *a = dFirst; a < dEnd; ++a)
                for (DeletionKey_ const *b = cFirst; b < cEnd; ++b)
                    if (a != dFirst || b != cFirst)
                        batch.accept(a->entry, b->entry);
        }
    }
}

// The keys' buckets: a thousand keys or so each, which a thread sorts in its cache, and few enough that
// the scatter's counters (a row of them for each run over the entries) stay small.
inline unsigned _deletionBucketBits(std::uint64_t keys) {
    unsigned bits = 4;
    while (bits < 14 && (std::uint64_t(1) << (bits + 10)) < keys)
        ++bits;
    return bits;
}

// Sorts each of the buckets (their keys from slots[starts[b]] on) by hash, class, then entry, and pairs its
// groups, on a team of at most `threads` of the join's threads, each of which flushes what it accepted.
template <typename TText, typename TIndex, typename TWriter>
inline void _pairDeletionBuckets(IndexJoin_<TText, TIndex, TWriter> &join, DeletionKey_ *slots,
                                 std::vector<std::uint64_t> const &starts, int threads) {
    Db<TText, void> const &db = *join.text;
    std::int64_t const buckets = static_cast<std::int64_t>(starts.size()) - 1;
    std::int32_t const k = static_cast<std::int32_t>(db.errors);
    int const team =
        std::min(threads, kavel::threadsFor(starts.back() - starts.front(), DELETION_PAIR_SHARE_KEYS_));
#pragma omp parallel num_threads(team)
    {
        IndexJoinThread_<TText> &thread = _threadOf(join);
        {
            CandidateBatch_<TText, TIndex, TWriter> batch(join, thread);
            std::vector<std::uint32_t> classStarts;
#pragma omp for schedule(dynamic, 64) nowait
            for (std::int64_t b = 0; b < buckets; ++b) {
                DeletionKey_ *const first = slots + (starts[static_cast<std::size_t>(b)] - starts.front());
                DeletionKey_ *const last = slots + (starts[static_cast<std::size_t>(b) + 1] - starts.front());
                std::sort(first, last, [](DeletionKey_ const &x, DeletionKey_ const &y) {
                    if (x.hash != y.hash)
                        return x.hash < y.hash;
                    return (x.flags >> 2) != (y.flags >> 2) ? (x.flags >> 2) < (y.flags >> 2)
                                                            : x.entry < y.entry;
                });
                for (DeletionKey_ *group = first; group < last;) {
                    DeletionKey_ *groupEnd = group + 1;
                    while (groupEnd < last && groupEnd->hash == group->hash)
                        ++groupEnd;
                    if (groupEnd - group > 1)
                        _pairGroup(batch, db, join.symbolBound, group, groupEnd, k, classStarts);
                    group = groupEnd;
                }
            }
        }
        _flushThread(join);
    }
}

// Scatters the keys that eachKey visits into the buckets of the plan and pairs them.
template <typename TText, typename TIndex, typename TWriter, typename TEachKey>
inline void _joinDeletionBuckets(IndexJoin_<TText, TIndex, TWriter> &join, kavel::ScatterPlan &scatter,
                                 TEachKey const &eachKey, int threads) {
    std::unique_ptr<DeletionKey_[]> const keys(new DeletionKey_[scatter.total()]); // the scatter writes them
    DeletionKey_ *const slots = keys.get();
    scatter.scatter([&](std::uint64_t first, std::uint64_t last, std::uint64_t *cursor) {
        eachKey(first, last,
                [&](DeletionKey_ const &key, std::uint64_t bucket) { slots[cursor[bucket]++] = key; });
    });
    _pairDeletionBuckets(join, slots, scatter.starts(), threads);
}

// Verifies the pairs within K of every query with the entries before it, on a team of at most `threads`
// of the join's threads. The keys are counted into buckets by the top bits of their hashes, then scattered
// there, each bucket in entry order; beyond deletionPassKeys of them, a range of buckets at a time, each
// range counted and scattered again.
template <typename TText, typename TIndex, typename TWriter>
inline void _joinByDeletions(IndexJoin_<TText, TIndex, TWriter> &join, int threads) {
    Db<TText, void> const &db = *join.text;
    DeletionPlan_ const plan = _deletionPlan(join.queryIndex.seedLength, db.errors);
    std::uint32_t const entries = entryCount(db);
    std::uint64_t const keyCount = _countDeletionKeys(db, plan).all;
    std::uint64_t const keysPerEntry = std::max<std::uint64_t>(keyCount / entries, 1);
    kavel::ScatterRuns const runs =
        kavel::entryRuns(entries, std::max<std::uint64_t>(DELETION_HASH_SHARE_KEYS_ / keysPerEntry, 1));
    // Calls visit(key) for each key of the entries [first, last).
    auto const eachEntryKey = [&db, &plan](std::uint64_t first, std::uint64_t last, auto &&visit) {
        DeletionKeys_<TText> keys(db, plan);
        for (std::uint64_t i = first; i < last; ++i) {
            std::uint32_t const entry = static_cast<std::uint32_t>(i);
            std::uint64_t const n = entryLength(db, entry);
            if (n > plan.longest)
                continue;
            std::uint32_t flags = n < plan.queryBelow ? DeletionKey_::QUERY : 0;
            keys.visit(entry, [&](std::uint64_t hash, bool whole) {
                if (whole) // visited first
                    flags |= static_cast<std::uint32_t>(hash >> DeletionKey_::CLASS_SHIFT) << 2;
                visit(DeletionKey_{hash, entry, flags | (whole ? DeletionKey_::WHOLE : 0)});
            });
        }
    };
    unsigned const shift = 64 - _deletionBucketBits(keyCount);
    // Calls visit(key, bucket - lo) for each key filed in the buckets [lo, hi).
    auto const eachFiledKey = [&](std::uint64_t lo, std::uint64_t hi) {
        return [&, lo, hi](std::uint64_t first, std::uint64_t last, auto &&visit) {
            eachEntryKey(first, last, [&](DeletionKey_ const &key) {
                std::uint64_t const bucket = key.hash >> shift;
                if (bucket >= lo && bucket < hi)
                    visit(key, bucket - lo);
            });
        };
    };
    auto const count = [](auto const &eachKey) {
        return [&eachKey](std::uint64_t first, std::uint64_t last, std::uint64_t *row) {
            eachKey(first, last, [row](DeletionKey_ const &, std::uint64_t bucket) { ++row[bucket]; });
        };
    };
    std::uint64_t const buckets = std::uint64_t(1) << (64 - shift);
    auto const all = eachFiledKey(0, buckets);
    kavel::ScatterPlan scatter(runs, buckets, count(all));
    if (scatter.total() <= deletionPassKeys) {
        _joinDeletionBuckets(join, scatter, all, threads);
        return;
    }
    std::vector<std::uint64_t> const starts = scatter.starts();
    for (std::uint64_t lo = 0; lo < buckets;) {
        std::uint64_t hi = lo + 1;
        while (hi < buckets && starts[hi + 1] - starts[lo] <= deletionPassKeys)
            ++hi;
        auto const range = eachFiledKey(lo, hi);
        kavel::ScatterPlan rangeScatter(runs, hi - lo, count(range));
        _joinDeletionBuckets(join, rangeScatter, range, threads);
        lo = hi;
    }
}

#endif
