#pragma once

#include "calendar/calendar_io_manager.h"
#include "calendar/calendar_view.h"
#include "platform/json.h"
#include "platform/scene.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace calendar {

class SmartOrientationCalendar;

// The calendar window's logic: one month as a grid of days, the playable and won days, the preselected
// day, the months between the start month and this month, the month's medal progress, and the start of the
// chosen day as a daily game.
class CalendarScreen : public platform::Behaviour {
public:
    AbstractCalendarView* view = nullptr;
    std::vector<platform::Text*> txtDateTime; // the selected-day labels
    int cellBaseShift = 0;                    // grid index of day 1
    int currentMonth = 1;
    int currentYear = 2024;
    MonthRanking medalRanking{};
    CalendarIOManager ioManager;
    std::vector<CalendarMonthData> tournamentData;
    bool isMonthRankingPanel = true;
    bool isCalendarPanel = true;
    int prevClickCellIndex = -1; // the selected cell
    int cellClickIndex = -1;     // the preselected cell
    ViewCollection layouts;      // the window's layouts; `view` points here unless a test gives its own
    SmartOrientationCalendar* orientation = nullptr;

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void RefreshCalendar();
    void ShowCalendar();
    void SetCalendar();
    void SetCalendarBottomInfor(int day);
    void ShowRankingPanel();

    // --- controls ---
    void OnCellCick(int cell);
    void OnPlay();
    void OnPrevMonth();
    void OnNextMonth();
    void OnChalengeBack();
    void OnCollection();
    void OnTournament() { OnCollection(); }
    void OnRanking(bool isMonth);
    void BackToMenu();
    void OnClose();
    void PopUpGetMedal(const CalendarMonthData& data);

    // The `calendar` member of the script's state line.
    platform::Json State() const;

private:
    bool IsPrevEnabled() const;
    bool IsNextEnabled() const;
    void Leave();
};

// The text of the medal award window.
std::string MedalAwardText(const CalendarMonthData& data);

namespace calendar_texts {
inline constexpr const char* kCollectionTitle = "Collection";
inline constexpr const char* kReturnToCalendar = "Return to Callendar";
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kCalendarAspect = "Calendar aspect = ";
} // namespace calendar_texts

} // namespace calendar
