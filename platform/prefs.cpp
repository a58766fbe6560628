#include "platform/prefs.h"

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

namespace platform {
namespace {

struct Store {
    std::map<std::string, Prefs::Value> values;
    std::filesystem::path file; // empty: memory only
    std::string onDisk;         // the file's text as last read or written
};

Store& TheStore() {
    static Store store;
    return store;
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

bool Decode(const Json& in, std::map<std::string, Prefs::Value>& values) {
    if (!in.is_object()) return false;
    for (const auto& [key, entry] : in.items()) {
        if (!entry.is_object() || entry.size() != 1) return false;
        if (auto i = entry.find("int"); i != entry.end() && i->is_number_integer())
            values[key] = i->get<int32_t>();
        else if (auto f = entry.find("float"); f != entry.end() && f->is_number())
            values[key] = f->get<float>();
        else if (auto s = entry.find("string"); s != entry.end() && s->is_string())
            values[key] = s->get<std::string>();
        else
            return false;
    }
    return true;
}

} // namespace

const char* Prefs::kFileName = "prefs.json";

void Prefs::SetInt(const std::string& key, int32_t value) { TheStore().values[key] = value; }
void Prefs::SetFloat(const std::string& key, float value) { TheStore().values[key] = value; }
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
    if (store.file.empty()) return true;
    std::string text = Encode(store.values).dump(1) + "\n";
    // Nothing changed: the file already says this, and a write (with its flush to disk) would only hold the
    // program up, at exit above all.
    std::error_code error;
    if (text == store.onDisk && std::filesystem::exists(store.file, error)) return true;
    if (!WriteFileAtomic(store.file, text)) return false;
    store.onDisk = std::move(text);
    return true;
}

void Prefs::Open(const std::filesystem::path& folder) {
    Store& store = TheStore();
    store.values.clear();
    store.onDisk.clear();
    store.file = folder.empty() ? std::filesystem::path() : folder / kFileName;
    if (store.file.empty()) return;
    auto text = ReadFile(store.file);
    if (!text) return; // first run
    std::map<std::string, Value> loaded;
    auto json = ParseJson(*text);
    if (!json || !Decode(*json, loaded)) {
        Log::Error("Preferences file " + store.file.string() + " is damaged; starting with defaults");
        return;
    }
    store.values = std::move(loaded);
    store.onDisk = std::move(*text);
}

} // namespace platform
