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

// The calendar and settings windows are not part of this scene yet; leaving for them only keeps the flags.
void GameFlowDispatcher::FromManagerToCalendar() {}

void GameFlowDispatcher::FromManagerToMenu() { storage::GameSettings::Instance().isMenu = true; }

void GameFlowDispatcher::FromManagerToSettings() { storage::GameSettings::Instance().isMenu = false; }

void GameFlowDispatcher::FromCalendarToGame() {
    storage::GameSettings& settings = storage::GameSettings::Instance();
    settings.isGameStarted = false;
    settings.isCalendarGame = true;
    settings.isClearAllMode = true;
    NewGame();
}

void GameFlowDispatcher::FromSettingsToGame() {
    storage::GameSettings& settings = storage::GameSettings::Instance();
    if (!settings.isCriticalChanges) return;
    settings.isCriticalChanges = false;
    NewGame();
}

} // namespace session
