/*
 * Implements an insertion-ordered map and the comparison of values. Entries lie in a vector
 * searched from the front, so lookup time grows with size, and a pointer from Find must not be
 * kept across a Remove or a Set that adds a key.
 */
#include "framework/services/value.h"

#include <type_traits>

namespace framework {

ValueMap::ValueMap(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) Set(key, value);
}

void ValueMap::Set(const std::string& key, Value value) {
    if (Value* existing = Find(key)) *existing = std::move(value);
    else entries_.emplace_back(key, std::move(value));
}

const Value* ValueMap::Find(const std::string& key) const {
    for (const auto& entry : entries_)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

Value* ValueMap::Find(const std::string& key) {
    for (auto& entry : entries_)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

bool ValueMap::Remove(const std::string& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    return false;
}

// Order counts: a=1, b=2 is not equal to b=2, a=1.
bool ValueMap::operator==(const ValueMap& other) const { return entries_ == other.entries_; }

bool Value::operator==(const Value& other) const {
    // Types must match, so integer 1 and double 1.0 differ; this also keeps the std::get below
    // from throwing.
    if (data_.index() != other.data_.index()) return false;
    return std::visit(
        [&](const auto& mine) -> bool {
            using T = std::decay_t<decltype(mine)>;
            const T& theirs = std::get<T>(other.data_);
            // Two std::function objects cannot be compared, so the address decides: a copied
            // callback is unequal to its source.
            if constexpr (std::is_same_v<T, ValueCallback>) return &mine == &theirs;
            else return mine == theirs;
        },
        data_);
}

} // namespace framework
