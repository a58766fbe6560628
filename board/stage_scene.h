#pragma once

#include <string>

namespace platform {
class Loop;
}

namespace board {

struct StageOptions {
    // Adds the view/model cross-check (DebugGame) to the scene.
    bool crossCheck = false;
};

// Registers the game scene "Stage" and the game's script commands (set, deal, newgame, tap, draw, undo,
// hint, restart, idle, state).
void RegisterStageScene(StageOptions options = {});

// Runs frames until the first game is dealt and at rest (at most 30 s of game time); the script commands
// do this before their first action, so a program may call it before handing the script over.
bool SettleStage(platform::Loop& loop);

// The state line of the script driver.
std::string StateLine();

} // namespace board
