#pragma once

#include "platform/json.h"
#include "platform/world.h"

namespace ui {

// Registers the HUD and window templates and the script driver's `press` command. Call once at start-up,
// before the game scene is loaded.
void RegisterUi();

// Builds the HUD canvas (over the board) and the window canvas (over everything) with the pop-up manager and
// the back key. Call from the game scene's builder, after the stage manager exists.
void BuildStageUi(platform::World& world);

// The members the `state` line gains: "windows", "status", "mode", "newGameMenu" and "sounds" (the effects
// played since the last call).
platform::Json UiState();

// The board's canvas, which the card celebration is added to.
inline constexpr const char* kBoardCanvasName = "StageCanvas";
// The board's object, which the stage's orientation layout is added to.
inline constexpr const char* kBoardName = "Board";

// Canvas sorting orders: the board draws below the HUD, the windows above both.
inline constexpr int kHudSortingOrder = 10;
inline constexpr int kWindowSortingOrder = 20;

} // namespace ui
