#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace platform {

// The engine's typed key-value preferences ("PlayerPrefs"): integers, floats and strings by key, kept in
// memory and written to "prefs.json" in the data folder by Save() (atomically). A value read with another
// type than it was stored with answers the default. A damaged file is logged and the store starts empty;
// the next Save replaces it.
class Prefs {
public:
    using Value = std::variant<int32_t, float, std::string>;

    static void SetInt(const std::string& key, int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static int32_t GetInt(const std::string& key, int32_t fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the file now. Returns false when it could not be written (logged).
    static bool Save();
    // Starts writing the file on a thread of its own (when it changed) and returns at once, so its flush to
    // disk overlaps other work, say the other saves of a program that quits. The next Save or Open waits
    // for it first; a failure is logged as with Save.
    static void SaveInBackground();

    // Every key with its value, in key order (the script driver prints it).
    static const std::map<std::string, Value>& All();

    // Loads the store from the file of this folder (the program calls it once at start; tests point it at a
    // temporary folder). An empty path keeps the store in memory only.
    static void Open(const std::filesystem::path& folder);
    static const char* kFileName; // "prefs.json"
};

} // namespace platform
