#pragma once

#include "platform/clock.h"
#include "platform/scene.h"

#include <cstdint>
#include <functional>

namespace ui {

// The main menu: the ways to the settings, statistics, help, daily challenge, a new deal of either kind and
// the centre panel.
class MainMenuScreen : public platform::Behaviour {
public:
    platform::Node* calebdarDoublerObj = nullptr; // the badge on the daily-challenge entry

    // The day value today's calendar record holds (1 and 2 mark a won challenge). Reads the calendar's month
    // record by default; the calendar screen may point it at its own model.
    static inline std::function<int32_t(const platform::Date&)> dayMedal;
    static int32_t GetDayMedal(const platform::Date& day);

    // When the menu opens: the settings are saved and the badge shows whether today's challenge is open.
    void Start() override;

    void ShowCenter();
    void PopUpChangeScoring();
    bool IsShow2x() const;
    void Show2x(bool visible);
    bool IsCalendarApproveGame() const;
    void OnDebug();
    void OnDebugSettingsClear();
    void PlayGame() {}
    void ShowSettings() {}

    // The entries (each closes the menu first).
    void OnSettingsEntry();
    void OnStatsEntry();
    void OnHelpEntry();
    void OnDailyEntry();
    void OnWinningDealEntry();
    void OnRandomShuffleEntry();
    void OnBack();
};

// Registers the menu's template.
void RegisterMainMenuTemplate();

} // namespace ui
