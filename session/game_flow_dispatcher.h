#pragma once

#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <functional>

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
    // Opens the calendar window; the calendar layer sets it when the scene is built.
    std::function<void()> showCalendar;
    // Opens the settings window; the window layer sets it when the scene is built.
    std::function<void()> showSettings;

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
    // The calendar has closed itself and set the chosen day's deal: the game on the table is left (its undo
    // history goes) and the day is dealt in clear-all mode.
    void FromCalendarToGame();
    void FromSettingsToGame();

private:
    platform::ScopedInstance<GameFlowDispatcher> instanceView_{instance, this};
};

} // namespace session
