#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads a whole file; nullopt when it cannot be opened.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Writes a whole file atomically: a temporary file in the same folder, flushed to disk, then renamed over
// the target, so a crash mid-write never leaves half a file. Returns false (and logs) on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents);

// The persistent data folder: --data-dir when given, else $XDG_DATA_HOME/cardelia, else
// ~/.local/share/cardelia. Created on first use by the program, not by this call.
class DataFolder {
public:
    static const std::filesystem::path& Path();
    static void Set(std::filesystem::path path);
    static std::filesystem::path Default();
    // Creates the folder and checks that it is writable; the error text names the path.
    static std::optional<std::string> Prepare();
};

} // namespace platform
