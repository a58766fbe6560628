#pragma once

#include "session/saved_game.h"

#include <filesystem>
#include <optional>

namespace session {

// The saved-game file, "game.json" in the data folder: the game on the table, written atomically after
// every action and when the game is left, read once at start instead of dealing. Nothing is read or written
// until Open names a folder (the program does; scene tests keep no file).
class SavedGameFile {
public:
    static constexpr const char* kFileName = "game.json";

    // An empty folder turns saving off.
    static void Open(const std::filesystem::path& folder);
    static bool IsOpen();
    static std::filesystem::path Path();

    // Writes the game (skipped when the file already holds exactly this text). False when it could not be
    // written (logged by the writer).
    static bool Write(const SavedGame& game);
    // The saved game, or nullopt: none saved, or a file that cannot be read, which is then logged with its
    // reason, kept aside as "game.json.damaged-..." and removed, so the next start does not meet it again.
    static std::optional<SavedGame> Read();
    // The game is over (won): nothing to resume.
    static void Remove();
    // A saved game that was read but does not play on its deal: logged, kept aside and removed like a
    // damaged file.
    static void Drop(const std::string& reason);
};

} // namespace session
