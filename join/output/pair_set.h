#ifndef JOIN_OUTPUT_PAIR_SET_H
#define JOIN_OUTPUT_PAIR_SET_H

// The pairs of entries that a join has accepted, so that each pair is written once however many seeds
// find it. A pair is one 64-bit key (the smaller entry number in the high half, the larger in the low
// half; the key 0 would be the pair (0, 0), which is never a pair of distinct entries, and marks a free
// slot), so the set grows with the accepted pairs and never with the candidates.
//
// Keys are spread over many shards, each an open-addressing table with linear probing. A lookup takes no
// lock: it reads the shard's current table through one atomic word. Insertions come in batches of one
// shard, which lock that shard only (see PairBatches). A table that grows is replaced, not freed, since a
// lookup may still be reading it; the replaced tables of a shard hold fewer slots together than its
// current one. A lookup that races with an insertion may miss the new pair, never report an absent one:
// callers use it only to skip work that the insertion then settles.

#include "platform/cache.h"
#include "platform/huge_page_arena.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

class PairSet {
public:
    PairSet() : shards_(new Shard[SHARDS]) {}

    PairSet(PairSet const &) = delete;
    PairSet &operator=(PairSet const &) = delete;

    // Whether the pair of entries a and b (in either order) was inserted before this call began.
    bool contains(std::uint32_t a, std::uint32_t b) const {
        std::uint64_t const wanted = key(a, b);
        std::uint64_t const hash = _hash(wanted);
        std::uint64_t const published = _shard(hash).published.load(std::memory_order_acquire);
        if (published == 0)
            return false;
        auto const *slots = _slots(published);
        std::uint64_t const mask = _mask(published);
        for (std::uint64_t slot = hash & mask;; slot = (slot + 1) & mask) {
            std::uint64_t const held = slots[slot].load(std::memory_order_relaxed);
            if (held == wanted)
                return true;
            if (held == 0)
                return false;
        }
    }

    // Starts loading the line where a lookup of the pair begins, so that several lookups can wait for
    // memory at once.
    void prefetch(std::uint32_t a, std::uint32_t b) const {
        std::uint64_t const hash = _hash(key(a, b));
        std::uint64_t const published = _shard(hash).published.load(std::memory_order_relaxed);
        if (published != 0)
            __builtin_prefetch(_slots(published) + (hash & _mask(published)));
    }

    static constexpr unsigned SHARD_BITS = 10;
    static constexpr unsigned SHARDS = 1u << SHARD_BITS;

    // The bits of a key's low half, which holds the larger entry number.
    static constexpr unsigned KEY_LOW_BITS = std::numeric_limits<std::uint32_t>::digits;

    // The key of the pair of entries a and b (a != b, in either order), and its shard.
    static std::uint64_t key(std::uint32_t a, std::uint32_t b) {
        if (a > b)
            std::swap(a, b);
        return (std::uint64_t(a) << KEY_LOW_BITS) | b;
    }
    static unsigned shardOf(std::uint64_t key) { return _shardOfHash(_hash(key)); }

    // Inserts count keys of one shard under one lock, and collects those that were not in the set yet in
    // added (room for count), returning how many. Of several threads inserting one pair, exactly one
    // collects it.
    unsigned insert(unsigned shard, std::uint64_t const *keys, unsigned count, std::uint64_t *added) {
        Shard &into = shards_[shard];
        // The probes' first lines load together before the lock is taken.
        std::uint64_t const published = into.published.load(std::memory_order_relaxed);
        if (published != 0)
            for (unsigned k = 0; k < count; ++k)
                __builtin_prefetch(_slots(published) + (_hash(keys[k]) & _mask(published)));
        unsigned addedCount = 0;
        std::lock_guard<std::mutex> const guard(into.lock);
        for (unsigned k = 0; k < count; ++k) {
            std::uint64_t const hash = _hash(keys[k]);
            Table *table = into.current.get();
            std::uint64_t slot = 0;
            if (table != nullptr) {
                slot = _probe(*table, keys[k], hash);
                if (table->slots[slot].load(std::memory_order_relaxed) == keys[k])
                    continue;
            }
            // At most three quarters full, so probes stay short and always reach a free slot.
            if (table == nullptr || 4 * (into.size + 1) > 3 * table->slotCount()) {
                table = _grow(into);
                slot = _probe(*table, keys[k], hash);
            }
            table->slots[slot].store(keys[k], std::memory_order_relaxed);
            ++into.size;
            added[addedCount++] = keys[k];
        }
        return addedCount;
    }

    // The number of pairs; read it when no insertion runs.
    std::uint64_t size() const {
        std::uint64_t total = 0;
        for (unsigned s = 0; s < SHARDS; ++s)
            total += shards_[s].size;
        return total;
    }

private:
    static constexpr unsigned FIRST_SLOT_BITS = 4;
    // Slot arrays start on a cache line, so the low bits of their address hold the log2 of their size.
    static constexpr std::uint64_t SLOT_BITS_MASK = CACHE_LINE_BYTES_ - 1;

    struct Table {
        unsigned slotBits; // log2 of the number of slots
        std::atomic<std::uint64_t> *slots;
        std::unique_ptr<Table> replaced; // kept for lookups that may still read it

        Table(unsigned slotBits_, HugePageArena &arena)
            : slotBits(slotBits_), slots(static_cast<std::atomic<std::uint64_t> *>(
                                       arena.allocate(sizeof(std::uint64_t) << slotBits_))) {
            for (std::uint64_t s = 0; s < slotCount(); ++s)
                new (slots + s) std::atomic<std::uint64_t>(0);
        }
        Table(Table const &) = delete;
        Table &operator=(Table const &) = delete;

        std::uint64_t slotCount() const { return std::uint64_t(1) << slotBits; }
        std::uint64_t mask() const { return slotCount() - 1; }
    };

    // What lookups read and what insertions write lie on different cache lines, so that an insertion
    // does not take the shard's line away from the threads looking it up.
    struct Shard {
        // The current slots' address | slotBits; 0: none.
        alignas(CACHE_LINE_BYTES_) std::atomic<std::uint64_t> published{0};
        alignas(CACHE_LINE_BYTES_) std::mutex lock;
        std::unique_ptr<Table> current;
        std::uint64_t size = 0;
    };

    static std::atomic<std::uint64_t> const *_slots(std::uint64_t published) {
        return reinterpret_cast<std::atomic<std::uint64_t> const *>(published & ~SLOT_BITS_MASK);
    }

    static std::uint64_t _mask(std::uint64_t published) {
        return (std::uint64_t(1) << (published & SLOT_BITS_MASK)) - 1;
    }

    // The finaliser of splitmix64: every key bit reaches every hash bit. The high bits choose the shard,
    // the low bits the slot, so the two choices are independent.
    static std::uint64_t _hash(std::uint64_t x) {
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }

    // The high bits of a key's hash choose its shard: lookups and batches must agree on it.
    static unsigned _shardOfHash(std::uint64_t hash) {
        return static_cast<unsigned>(hash >> (64 - SHARD_BITS));
    }
    Shard &_shard(std::uint64_t hash) const { return shards_[_shardOfHash(hash)]; }

    // The slot that holds key, or the free slot where it belongs.
    static std::uint64_t _probe(Table const &table, std::uint64_t key, std::uint64_t hash) {
        std::uint64_t const mask = table.mask();
        for (std::uint64_t slot = hash & mask;; slot = (slot + 1) & mask) {
            std::uint64_t const held = table.slots[slot].load(std::memory_order_relaxed);
            if (held == key || held == 0)
                return slot;
        }
    }

    // Moves the shard's keys into a table twice as large and publishes it; called with the shard locked.
    Table *_grow(Shard &shard) {
        Table *old = shard.current.get();
        std::unique_ptr<Table> table(
            new Table(old == nullptr ? FIRST_SLOT_BITS : old->slotBits + 1, slotMemory_));
        if (old != nullptr)
            for (std::uint64_t s = 0; s < old->slotCount(); ++s) {
                std::uint64_t const key = old->slots[s].load(std::memory_order_relaxed);
                if (key != 0)
                    table->slots[_probe(*table, key, _hash(key))].store(key, std::memory_order_relaxed);
            }
        table->replaced = std::move(shard.current);
        shard.current = std::move(table);
        // Release: a lookup that sees the new table sees every key moved into it.
        shard.published.store(reinterpret_cast<std::uintptr_t>(shard.current->slots) |
                                  shard.current->slotBits,
                              std::memory_order_release);
        return shard.current.get();
    }

    HugePageArena slotMemory_; // declared first: freed after the tables that point into it
    std::unique_ptr<Shard[]> shards_;
};

#endif
