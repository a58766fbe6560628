#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SolitaireEngine::Pyramid {

// Open-addressing hash table of 64-bit entries, each keyed by its low `keyBits` bits; the bits above the key
// carry what the owner records about it. One entry is one 8-byte slot, so a probe is one cache line; an
// empty slot holds all ones, which no entry may do. Clearing empties only the slots used, so a solver reused
// for thousands of deals keeps its memory and pays per search only for what that search stored. Each search
// starts on a small part of the memory and spreads out only as it grows: most searches are small, and a
// small table stays in the processor's cache.
class EntryTable {
public:
    EntryTable(int keyBits, std::size_t firstCapacity);

    void Clear();

    // The entry of a key, or nullptr when there is none.
    const std::uint64_t* Find(std::uint64_t key) const {
        std::size_t at = Mix(key) & mask_;
        while (slots_[at] != kEmpty) {
            if ((slots_[at] & keyMask_) == key) return &slots_[at];
            at = (at + 1) & mask_;
        }
        return nullptr;
    }

    // Asks the processor to fetch the slot a probe for the key starts at, so that a probe soon after finds it
    // in the cache. Only a hint: a wrong or stale guess costs the fetch and nothing else.
    void Prefetch(std::uint64_t key) const { __builtin_prefetch(&slots_[Mix(key) & mask_]); }

    // The entry of a key; when there is none it is made, holding `entry`, and `made` is set.
    std::uint64_t& Slot(std::uint64_t key, std::uint64_t entry, bool& made) {
        if ((used_.size() + 1) * 2 > mask_ + 1) Grow();
        std::size_t at = Mix(key) & mask_;
        while (slots_[at] != kEmpty) {
            if ((slots_[at] & keyMask_) == key) {
                made = false;
                return slots_[at];
            }
            at = (at + 1) & mask_;
        }
        slots_[at] = entry;
        used_.push_back(static_cast<std::uint32_t>(at));
        made = true;
        return slots_[at];
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    static std::size_t Mix(std::uint64_t x) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        x ^= x >> 33;
        return static_cast<std::size_t>(x);
    }

    // Twice the room: the entries are taken out and put back over the wider part.
    void Grow();

    std::uint64_t keyMask_;
    std::size_t firstCapacity_;
    std::vector<std::uint64_t> slots_;
    std::vector<std::uint32_t> used_;   // the slots holding an entry
    std::vector<std::uint64_t> moving_; // the entries on their way into a wider part (kept for the next time)
    std::size_t mask_ = 0;              // the part in use: slots 0 to mask_
};

} // namespace SolitaireEngine::Pyramid
