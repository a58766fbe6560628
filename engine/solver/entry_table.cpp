#include "engine/solver/entry_table.h"

namespace SolitaireEngine::Pyramid {

EntryTable::EntryTable(int keyBits, std::size_t firstCapacity)
    : keyMask_(keyBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << keyBits) - 1), firstCapacity_(firstCapacity) {
    slots_.assign(firstCapacity_, kEmpty);
    mask_ = firstCapacity_ - 1;
}

void EntryTable::Clear() {
    for (const std::uint32_t at : used_) slots_[at] = kEmpty;
    used_.clear();
    mask_ = firstCapacity_ - 1;
}

void EntryTable::Grow() {
    std::vector<std::uint64_t> entries;
    entries.reserve(used_.size());
    for (const std::uint32_t at : used_) {
        entries.push_back(slots_[at]);
        slots_[at] = kEmpty;
    }
    used_.clear();
    const std::size_t capacity = (mask_ + 1) * 2;
    if (capacity > slots_.size()) slots_.resize(capacity, kEmpty);
    mask_ = capacity - 1;
    bool made = false;
    for (const std::uint64_t entry : entries) Slot(entry & keyMask_, entry, made);
}

} // namespace SolitaireEngine::Pyramid
