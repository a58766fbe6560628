#include "platform/prefs.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <future>
#include <limits>
#include <optional>
#include <vector>

namespace platform {
namespace {

struct Store {
    std::map<std::string, Prefs::Value> values;
    std::filesystem::path file; // empty: memory only
    std::string onDisk;         // the file's text as last read or written
    // A write started by SaveInBackground and the text it writes; finished before the file is touched again.
    std::future<bool> writing;
    std::string beingWritten;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Waits for a background write; what it wrote is then the file's text.
void FinishWriting(Store& store) {
    if (!store.writing.valid()) return;
    if (store.writing.get()) store.onDisk = std::move(store.beingWritten);
    store.beingWritten.clear();
}

template <typename T> T Get(const std::string& key, T fallback) {
    const auto& values = TheStore().values;
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return fallback;
}

// The file keeps the type of every value: {"key":{"int":3}} / {"float":0.5} / {"string":"x"}.
Json Encode(const std::map<std::string, Prefs::Value>& values) {
    Json out = Json::object();
    for (const auto& [key, value] : values) {
        if (auto i = std::get_if<int32_t>(&value)) out[key] = Json{{"int", *i}};
        else if (auto f = std::get_if<float>(&value)) out[key] = Json{{"float", *f}};
        else out[key] = Json{{"string", std::get<std::string>(value)}};
    }
    return out;
}

// The file's text for the values in memory.
std::string Text(const Store& store) { return Encode(store.values).dump(1) + "\n"; }

// One entry's typed value ({"int":3}, {"float":0.5}, {"string":"x"}); nullopt when it is not exactly one
// known tag with a value of its type that this store can hold.
std::optional<Prefs::Value> DecodeEntry(const Json& entry) {
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    const std::string& tag = entry.begin().key();
    const Json& value = entry.begin().value();
    if (tag == "int" && value.is_number_integer() && value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max())
        return Prefs::Value(value.get<int32_t>());
    if (tag == "float" && value.is_number()) {
        double d = value.get<double>();
        // A value a float cannot hold would come back as infinity and be written as null.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return Prefs::Value(static_cast<float>(d));
    }
    if (tag == "string" && value.is_string()) return Prefs::Value(value.get<std::string>());
    return std::nullopt;
}

struct Decoded {
    std::map<std::string, Prefs::Value> values;
    int bad = 0; // entries (or stretches of text) that could not be read
};

// Skips blanks; returns the position of the next other character.
size_t SkipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
    return at;
}

// The end (one past the closing quote) of the JSON string starting at `at`, or npos.
size_t StringEnd(std::string_view text, size_t at) {
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
        else if (static_cast<unsigned char>(text[i]) < 0x20) return std::string_view::npos;
    }
    return std::string_view::npos;
}

// Reads `"key": {"tag": value}` at `at`; on success stores it and returns the position after it.
size_t ReadEntryAt(std::string_view text, size_t at, Decoded& out) {
    constexpr size_t npos = std::string_view::npos;
    size_t keyEnd = StringEnd(text, at);
    if (keyEnd == npos) return npos;
    size_t i = SkipBlanks(text, keyEnd);
    if (i >= text.size() || text[i] != ':') return npos;
    i = SkipBlanks(text, i + 1);
    if (i >= text.size() || text[i] != '{') return npos;
    size_t open = i;
    i = SkipBlanks(text, i + 1);
    if (i >= text.size() || text[i] != '"') return npos;
    i = StringEnd(text, i);
    if (i == npos) return npos;
    i = SkipBlanks(text, i);
    if (i >= text.size() || text[i] != ':') return npos;
    i = SkipBlanks(text, i + 1);
    if (i >= text.size()) return npos;
    if (text[i] == '"') {
        i = StringEnd(text, i);
        if (i == npos) return npos;
    } else {
        while (i < text.size() && std::strchr("+-.0123456789eE", text[i]) && text[i] != '\0') ++i;
    }
    i = SkipBlanks(text, i);
    if (i >= text.size() || text[i] != '}') return npos;
    auto key = Json::parse(text.substr(at, keyEnd - at), nullptr, false);
    auto entry = Json::parse(text.substr(open, i + 1 - open), nullptr, false);
    if (key.is_discarded() || entry.is_discarded() || !key.is_string()) return npos;
    auto value = DecodeEntry(entry);
    if (!value) {
        ++out.bad;
        return i + 1;
    }
    out.values[key.get<std::string>()] = std::move(*value);
    return i + 1;
}

// Reads what can be read: the whole file when it is sound (skipping single bad entries), else every
// complete entry found in the text, so one bad byte or a cut-off end costs only the entries it touches.
Decoded Decode(std::string_view text) {
    Decoded out;
    if (auto json = ParseJson(text); json && json->is_object()) {
        for (const auto& [key, entry] : json->items()) {
            if (auto value = DecodeEntry(entry)) out.values[key] = std::move(*value);
            else ++out.bad;
        }
        return out;
    }
    out.bad = 1; // the file as a whole is damaged
    size_t at = 0;
    while ((at = text.find('"', at)) != std::string_view::npos) {
        size_t next = ReadEntryAt(text, at, out);
        at = next == std::string_view::npos ? at + 1 : next;
    }
    return out;
}

} // namespace

const char* Prefs::kFileName = "prefs.json";

void Prefs::SetInt(const std::string& key, int32_t value) { TheStore().values[key] = value; }
void Prefs::SetFloat(const std::string& key, float value) {
    // JSON has no infinity or NaN: such a value would be written as null and damage the file.
    if (!std::isfinite(value)) {
        Log::Error("Preference " + key + " refused: " + std::to_string(value) + " is not a finite number");
        return;
    }
    TheStore().values[key] = value;
}
void Prefs::SetString(const std::string& key, const std::string& value) { TheStore().values[key] = value; }
int32_t Prefs::GetInt(const std::string& key, int32_t fallback) { return Get<int32_t>(key, fallback); }
float Prefs::GetFloat(const std::string& key, float fallback) { return Get<float>(key, fallback); }
std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    return Get<std::string>(key, fallback);
}
bool Prefs::HasKey(const std::string& key) { return TheStore().values.count(key) != 0; }
void Prefs::DeleteKey(const std::string& key) { TheStore().values.erase(key); }
void Prefs::DeleteAll() { TheStore().values.clear(); }
const std::map<std::string, Prefs::Value>& Prefs::All() { return TheStore().values; }

bool Prefs::Save() {
    Store& store = TheStore();
    FinishWriting(store);
    if (store.file.empty()) return true;
    std::string text = Text(store);
    // Nothing changed: the file already says this, and a write (with its flush to disk) would only hold the
    // program up, at exit above all.
    std::error_code error;
    if (text == store.onDisk && std::filesystem::exists(store.file, error)) return true;
    if (!WriteFileAtomic(store.file, text)) return false;
    store.onDisk = std::move(text);
    return true;
}

void Prefs::SaveInBackground() {
    Store& store = TheStore();
    if (store.file.empty()) return;
    std::string text = Text(store);
    // Already on its way.
    if (store.writing.valid() && text == store.beingWritten) return;
    FinishWriting(store);
    std::error_code error;
    if (text == store.onDisk && std::filesystem::exists(store.file, error)) return;
    store.beingWritten = text;
    store.writing = std::async(std::launch::async,
                               [file = store.file, text = std::move(text)] { return WriteFileAtomic(file, text); });
}

void Prefs::Open(const std::filesystem::path& folder) {
    Store& store = TheStore();
    FinishWriting(store);
    store.values.clear();
    store.onDisk.clear();
    store.file = folder.empty() ? std::filesystem::path() : folder / kFileName;
    if (store.file.empty()) return;
    if (int removed = RemoveStaleTempFiles(store.file); removed > 0)
        Log::Info("Removed " + std::to_string(removed) + " temporary files a stopped run left beside " +
                  store.file.string());
    auto text = ReadFile(store.file);
    if (!text) return; // first run, or not a file we can read (logged)
    Decoded decoded = Decode(*text);
    store.values = std::move(decoded.values);
    if (decoded.bad == 0) {
        store.onDisk = std::move(*text);
        return;
    }
    std::filesystem::path copy = KeepDamagedCopy(store.file, *text);
    Log::Error("Preferences file " + store.file.string() + " is damaged; read " + std::to_string(store.values.size()) +
               " entries, the rest start with defaults; the damaged file is kept as " +
               (copy.empty() ? std::string("(no copy: it could not be written)") : copy.string()));
}

} // namespace platform
