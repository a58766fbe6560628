#include "engine/solver/entry_table.h"

#include <algorithm>

namespace SolitaireEngine::Pyramid {

EntryTable::EntryTable(int keyBits, std::size_t firstCapacity)
    : keyMask_(keyBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << keyBits) - 1), firstCapacity_(firstCapacity) {
    slots_.assign(firstCapacity_, kEmpty);
    mask_ = firstCapacity_ - 1;
}

void EntryTable::Clear() {
    // A table that is well filled is emptied in one sweep of its part in use, which costs less than visiting
    // its slots one by one in the order they were filled.
    if (used_.size() * 8 > mask_ + 1) {
        std::fill(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(mask_ + 1), kEmpty);
    } else {
        for (const std::uint32_t at : used_) slots_[at] = kEmpty;
    }
    used_.clear();
    mask_ = firstCapacity_ - 1;
}

void EntryTable::Grow() {
    // The part in use is copied aside and put back in slot order: an entry's slot in the wider part lies at
    // its old place or one old width further on, so the writes sweep the table instead of jumping about.
    const std::size_t width = mask_ + 1;
    moving_.assign(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(width));
    std::fill(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(width), kEmpty);
    used_.clear();
    if (width * 2 > slots_.size()) slots_.resize(width * 2, kEmpty);
    mask_ = width * 2 - 1;
    for (const std::uint64_t entry : moving_) {
        if (entry == kEmpty) continue;
        std::size_t at = Mix(entry & keyMask_) & mask_;
        while (slots_[at] != kEmpty) at = (at + 1) & mask_;
        slots_[at] = entry;
        used_.push_back(static_cast<std::uint32_t>(at));
    }
}

} // namespace SolitaireEngine::Pyramid
