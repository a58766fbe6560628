#pragma once

#include "platform/json.h"
#include "session/i_command.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {
class GameSettings;
} // namespace storage

namespace ManagerUtils {
class IManagerBaseCommands;
class IViewBaseCommands;
} // namespace ManagerUtils

namespace session {

// The settings that make up a game's mode, as they were when it was dealt; for a daily challenge, the day
// it belongs to (its win is recorded against that day, whatever day it is finished on).
struct GameMode {
    bool isOneCardSet = false;
    bool isClearAllMode = false;
    bool randomDeal = false;
    bool isCalendarGame = false;
    std::array<std::string, 2> calendarData;
    int32_t calendarGameDay = 0;
    int32_t calendarGameMonth = 0;
    int32_t calendarGameYear = 0;
    int32_t calendarTryEarnPoints = 0;
    bool calendarIsOneCardSet = false;

    static GameMode FromSettings(const storage::GameSettings& settings);
    void ApplyTo(storage::GameSettings& settings) const;
};

// The game on the table as the saved-game file keeps it: the deal, how the board laid it out, the player's
// actions still on the undo history (each the command tree that was executed), the running figures and
// the game's mode. Played back onto a fresh deal of the same cards it gives the same position with the same
// undo history.
struct SavedGame {
    // The file's format. A file of another version is dropped, never guessed at.
    static constexpr int kVersion = 1;

    // The deal: the engine's starting cards and the deal's recorded solution, as deal texts.
    std::string deal;
    std::string solution;
    // Card ids in the order the board stacked them, first dealt first (its winning arrangement included).
    std::vector<int> dealtOrder;
    // The undo history, oldest first: one command tree per entry (see CommandToJson), each as its JSON text,
    // so a game that goes on writes only its new entries afresh.
    std::vector<std::string> history;
    // Actions played before the undo history was last started again (opening the menu does that), oldest
    // first, in the same form: played back first and then forgotten, so the position is whole while the undo
    // history stays as the player left it. Empty in most games, and then not written.
    std::vector<std::string> settled;

    // Running figures.
    int32_t moves = 0;
    int32_t score = 0;
    float timer = 0.0f; // seconds of play
    int32_t countDeckTurn = 0;
    bool isGameStarted = false; // the first action was made (the game has been counted as played)
    bool isAllowFinish = true;  // false after a shown solution: the position can no longer count as a win
    bool isAllowAutoComplete = true;

    // What the board keeps beside the piles: the rows and removals already paid, the next row expected to
    // clear, the recycles left.
    std::vector<int> paidRows;
    std::vector<int> paidRemovals;
    int32_t indexClearRow = 6;
    int32_t stockRunsLeft = 0;

    // The game's mode and, for a daily challenge, the day it belongs to.
    GameMode mode;
};

// The file's text (one JSON object, versioned).
std::string WriteSavedGame(const SavedGame& game);

// Reads and checks a saved game's text: the version, every member's type and range, the deal texts, the
// laid-out order (the deal's 52 cards) and the shape of every history entry. Never throws; a text that does
// not pass gives no game and the reason.
struct SavedGameReading {
    std::optional<SavedGame> game;
    std::string error; // empty when the game was read
};
SavedGameReading ReadSavedGame(std::string_view text);

// One executed command as a JSON tree, or nullopt for a command of a kind the file cannot hold (a hint
// or a shake, which never joins the history).
std::optional<platform::Json> CommandToJson(const ManagerUtils::ICommand& command);
// The command a tree describes, built on these targets, not yet executed; nullptr (and the reason) when the
// tree is not one CommandToJson writes.
ManagerUtils::CommandPtr CommandFromJson(const platform::Json& tree, ManagerUtils::IManagerBaseCommands* manager,
                                         ManagerUtils::IViewBaseCommands* viewer, std::string* error = nullptr);

namespace saved_game_messages {
inline constexpr const char* kDropped = "Saved game dropped, dealing a new game: ";
inline constexpr const char* kWrongVersion = "saved by another version of the game (format ";
inline constexpr const char* kReplayFailed = "its moves do not play on its deal: ";
inline constexpr const char* kResumed = "Resumed the saved game: ";
inline constexpr const char* kNotSaved = "The game on the table can't be saved: ";
} // namespace saved_game_messages

} // namespace session
