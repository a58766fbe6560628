#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace framework {

class Value;
class ValueMap;

using ValueList = std::vector<Value>;
// A function carried in a value (an ad callback in a bus message, for example).
using ValueCallback = std::function<void(const Value&)>;

// Anything else a value may carry: it only has to say what it is in text (the JSON writer uses that).
class ValueObject {
public:
    virtual ~ValueObject() = default;
    virtual std::string ToString() const = 0;
};
using ValueObjectPtr = std::shared_ptr<const ValueObject>;

// A map from text to value that keeps its keys in the order they were first set; setting a key again
// replaces the value in place.
class ValueMap {
public:
    using Entry = std::pair<std::string, Value>;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);

    void Set(const std::string& key, Value value);
    const Value* Find(const std::string& key) const;
    Value* Find(const std::string& key);
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    bool Remove(const std::string& key);
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    bool operator==(const ValueMap& other) const;

private:
    std::vector<Entry> entries_;
};

// A dynamically typed value: none, bool, 64-bit integer, float, double, text, list, map, callback or object.
class Value {
public:
    using Data = std::variant<std::monostate, bool, int64_t, float, double, std::string, ValueList, ValueMap,
                              ValueCallback, ValueObjectPtr>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : data_(v) {}
    Value(int v) : data_(int64_t{v}) {}
    Value(int64_t v) : data_(v) {}
    Value(float v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ValueList v) : data_(std::move(v)) {}
    Value(ValueMap v) : data_(std::move(v)) {}
    Value(ValueCallback v) : data_(std::move(v)) {}
    Value(ValueObjectPtr v) : data_(std::move(v)) {}

    bool IsNone() const { return std::holds_alternative<std::monostate>(data_); }
    template <typename T> bool Is() const { return std::holds_alternative<T>(data_); }
    template <typename T> const T* As() const { return std::get_if<T>(&data_); }
    template <typename T> T* As() { return std::get_if<T>(&data_); }
    const Data& data() const { return data_; }

    // Equality of plain data; callbacks and objects are equal only to themselves (same object).
    bool operator==(const Value& other) const;

private:
    Data data_;
};

} // namespace framework
