#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Files the game reads are small; anything larger is refused rather than read into memory.
inline constexpr size_t kMaxReadBytes = 16u << 20; // 16 MB

// Reads a whole file; nullopt when it cannot be opened. Only regular files of at most kMaxReadBytes are
// read: a FIFO, a device (a link to /dev/zero) or an oversized file is refused with one logged line naming
// it, so start-up never blocks on it or reads until memory runs out.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Removes the temporary files WriteFileAtomic left beside `path` in a run that was killed mid-write
// ("NAME.tmpPID" whose process is gone). Returns how many were removed.
int RemoveStaleTempFiles(const std::filesystem::path& path);
// The same for every file of a folder (the data folder at start, whichever store left them).
int RemoveStaleTempFilesIn(const std::filesystem::path& folder);

// Writes a whole file atomically: a temporary file in the same folder, flushed to disk, then renamed over
// the target, so a crash mid-write never leaves half a file. Returns false (and logs) on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents);

// Writes a note: the contents behind a line with their length and checksum, through a temporary file and a
// rename as above but without waiting for the disk, so it costs no flush. A crash of the program leaves the
// old or the new note whole; after a power cut it may come back old, cut short or empty, which
// ReadCheckedNote tells from a whole one. For what may be lost in a power cut but must never be misread.
bool WriteCheckedNote(const std::filesystem::path& path, std::string_view contents);
// The contents of a note written by WriteCheckedNote; nullopt when there is none or it is not whole.
std::optional<std::string> ReadCheckedNote(const std::filesystem::path& path);
// A 64-bit checksum of the bytes (FNV-1a).
uint64_t Checksum(std::string_view bytes);

// Keeps a damaged file's text beside it as "NAME.damaged-YYYYMMDD-HHMMSS" (UTC), so what was lost can still be
// looked at; only the newest kKeptDamagedCopies such copies of one file are kept. Returns the copy's path,
// empty when it could not be written.
inline constexpr size_t kKeptDamagedCopies = 3;
std::filesystem::path KeepDamagedCopy(const std::filesystem::path& file, std::string_view text);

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
