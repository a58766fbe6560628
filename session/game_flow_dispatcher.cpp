/*
 * Routes requests between screens: new and restarted games go to the stage manager, the calendar
 * and settings to their callbacks. A target that is not set is skipped. Flags in GameSettings
 * carry the choice along, and they are written before NewGame runs so that the deal finds them in
 * place.
 */
#include "session/game_flow_dispatcher.h"

#include "session/stage_manager.h"
#include "storage/game_settings.h"

namespace session {

GameFlowDispatcher::GameFlowDispatcher() = default;

GameFlowDispatcher::~GameFlowDispatcher() = default;

void GameFlowDispatcher::Start() { NewGame(); }

void GameFlowDispatcher::NewGame() {
    if (stageManager) stageManager->OnNewGame();
}
void GameFlowDispatcher::FromManagerToNewGame() { NewGame(); }

void GameFlowDispatcher::RestartGame() {
    if (stageManager) stageManager->OnRestartGame();
}
void GameFlowDispatcher::FromManagerToRestartGame() { RestartGame(); }

void GameFlowDispatcher::FromManagerToCalendar() {
    if (showCalendar) showCalendar();
}

// Only the flag changes here; no callback is called.
void GameFlowDispatcher::FromManagerToMenu() { storage::GameSettings::Instance().isMenu = true; }

void GameFlowDispatcher::FromManagerToSettings() {
    storage::GameSettings::Instance().isMenu = false;
    if (showSettings) showSettings();
}

void GameFlowDispatcher::FromCalendarToGame() {
    storage::GameSettings& settings = storage::GameSettings::Instance();
    settings.isGameStarted = false;
    settings.isCalendarGame = true;
    settings.isClearAllMode = true;
    // A daily win before this one must not count for the new day.
    settings.isGameWon = false;
    // Has to come before NewGame, or it would act on the new deal instead of the game being left.
    if (stageManager) stageManager->ResetActivity();
    NewGame();
}

void GameFlowDispatcher::FromSettingsToGame() {
    storage::GameSettings& settings = storage::GameSettings::Instance();
    if (!settings.isCriticalChanges) return;
    // Cleared before dealing, so closing the settings again without a further change leaves the
    // game alone.
    settings.isCriticalChanges = false;
    NewGame();
}

} // namespace session
