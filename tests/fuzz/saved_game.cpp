// The saved-game file as found at start: whatever its text, the reader gives a game or a reason, and a game
// it gives writes back to a text that reads as the same game.
#include "session/saved_game.h"

#include "platform/json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    session::SavedGameReading reading = session::ReadSavedGame(text);
    if (!reading.game) {
        if (reading.error.empty()) __builtin_trap();
        return 0;
    }
    std::string written = session::WriteSavedGame(*reading.game);
    session::SavedGameReading again = session::ReadSavedGame(written);
    if (!again.game || session::WriteSavedGame(*again.game) != written) __builtin_trap();
    // Every history entry the reader let through builds a command.
    for (const std::string& entry : reading.game->history) {
        auto tree = platform::ParseJson(entry);
        if (!tree || !session::CommandFromJson(*tree, nullptr, nullptr)) __builtin_trap();
    }
    return 0;
}
