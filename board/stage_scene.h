#pragma once

#include "platform/json.h"

#include <functional>
#include <string>

namespace platform {
class Loop;
class World;
} // namespace platform

namespace board {

struct StageOptions {
    // Adds the view/model cross-check (DebugGame) to the scene.
    bool crossCheck = false;
    // Builds the real HUD and windows once the stage manager exists; without it the scene has the stand-in
    // HUD (keys and status texts only).
    std::function<void(platform::World&)> buildHud;
    // Members added to the `state` line by the layers above the board (the HUD and windows).
    std::function<platform::Json()> extraState;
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
