#pragma once

#include "platform/scene.h"
#include "platform/scoped_instance.h"

namespace session {

class StageManager;

// The way other screens start games, and the stage manager leaves for the menu, settings or calendar.
class GameFlowDispatcher : public platform::Behaviour {
public:
    static inline GameFlowDispatcher* instance = nullptr;

    GameFlowDispatcher();
    ~GameFlowDispatcher() override;
    GameFlowDispatcher(const GameFlowDispatcher&) = delete;
    GameFlowDispatcher& operator=(const GameFlowDispatcher&) = delete;

    StageManager* stageManager = nullptr;

    // Deals the first game once the stage manager has started (it is created, and so starts, first).
    void Start() override;

    void NewGame();
    void FromManagerToNewGame();
    void RestartGame();
    void FromManagerToRestartGame();
    void ContinueGame() {}
    void FromManagerToCalendar();
    void FromManagerToMenu();
    void FromManagerToSettings();
    void FromCalendarToGame();
    void FromSettingsToGame();

private:
    platform::ScopedInstance<GameFlowDispatcher> instanceView_{instance, this};
};

} // namespace session
