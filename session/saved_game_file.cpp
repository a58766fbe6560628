/*
 * Keeps the game on the table in one file and remembers the text that file last held. Until Open
 * names a folder, the other calls touch no file. Write compares the new text with the remembered
 * one to spare the disk, and Read fills that memory once a file passes its checks. Unreadable or
 * rejected files end in DropFile.
 */
#include "session/saved_game_file.h"

#include "platform/files.h"
#include "platform/log.h"

#include <string>

namespace session {
namespace {

struct FileState {
    std::filesystem::path folder; // empty: closed
    std::string onDisk;           // the text last read or written
};

FileState& State() {
    static FileState state;
    return state;
}

// Keeps the file's text aside, removes the file and says why in one line naming both.
void DropFile(const std::string& reason, const std::optional<std::string>& text) {
    const std::filesystem::path path = SavedGameFile::Path();
    std::filesystem::path copy;
    // Copied before the remove below; a file that couldn't be read has no text and leaves no copy.
    if (text) copy = platform::KeepDamagedCopy(path, *text);
    std::error_code error;
    std::filesystem::remove(path, error);
    State().onDisk.clear();
    platform::Log::Error(std::string(saved_game_messages::kDropped) + path.string() + ": " + reason +
                         (copy.empty() ? std::string() : "; kept as " + copy.string()));
}

} // namespace

void SavedGameFile::Open(const std::filesystem::path& folder) {
    State().folder = folder;
    State().onDisk.clear();
}

bool SavedGameFile::IsOpen() { return !State().folder.empty(); }

std::filesystem::path SavedGameFile::Path() { return IsOpen() ? State().folder / kFileName : std::filesystem::path(); }

bool SavedGameFile::Write(const SavedGame& game) {
    if (!IsOpen()) return true;
    std::string text = WriteSavedGame(game);
    std::error_code error;
    // Equal text alone is not enough: a file deleted from outside must be written again.
    if (text == State().onDisk && std::filesystem::exists(Path(), error)) return true;
    if (!platform::WriteFileAtomic(Path(), text)) return false;
    // Set only after a successful write, so a failed one is tried again with the same text.
    State().onDisk = std::move(text);
    return true;
}

std::optional<SavedGame> SavedGameFile::Read() {
    if (!IsOpen()) return std::nullopt;
    const std::filesystem::path path = Path();
    std::error_code error;
    // exists follows links, so a link to a missing target needs its own test to get past here.
    if (!std::filesystem::exists(path, error) && !std::filesystem::is_symlink(path, error)) return std::nullopt;
    // Caught before DropFile, whose remove would delete an empty folder.
    if (std::filesystem::is_directory(path, error)) {
        platform::Log::Error(std::string(saved_game_messages::kDropped) + path.string() +
                             ": a folder, not a file; left alone");
        return std::nullopt;
    }
    std::optional<std::string> text = platform::ReadFile(path);
    if (!text) {
        DropFile("it can't be read", std::nullopt);
        return std::nullopt;
    }
    SavedGameReading reading = ReadSavedGame(*text);
    if (!reading.game) {
        DropFile(reading.error, text);
        return std::nullopt;
    }
    State().onDisk = std::move(*text);
    return reading.game;
}

void SavedGameFile::Remove() {
    if (!IsOpen()) return;
    std::error_code error;
    std::filesystem::remove(Path(), error);
    State().onDisk.clear();
}

void SavedGameFile::Drop(const std::string& reason) {
    if (!IsOpen()) return;
    DropFile(reason, platform::ReadFile(Path()));
}

} // namespace session
