/*
 * Remembers the state of the table when the calendar opens and decides from it what happens on
 * closing. OpenCalendar fills one shared Visit, MarkCalendarPlayed may change it while the window
 * is up, and OnCalendarClosed reads it to keep the chosen day, restore the old flags or deal anew.
 */
#include "calendar/calendar_flow.h"

#include "session/stage_manager.h"
#include "storage/content_records.h"
#include "storage/game_settings.h"
#include "ui/hud_controller.h"
#include "ui/pop_up_manager.h"

namespace calendar {
namespace {

struct Visit {
    DailyFlags saved;
    bool afterWin = false;
    bool played = false;
};

Visit& CurrentVisit() {
    static Visit visit;
    return visit;
}

void OnCalendarClosed() {
    // A copy, so that calls made below can't alter the decision by changing the shared record.
    const Visit visit = CurrentVisit();
    if (ui::HUDController* hud = ui::HUDController::Instance()) hud->VisibleLayout(true);
    // A played day has replaced the old game, so restoring the saved flags would undo the choice.
    if (visit.played) return;
    storage::GameSettings& settings = storage::GameSettings::Instance();
    if (!visit.afterWin) {
        visit.saved.ApplyToSettings();
        if (ui::HUDController* hud = ui::HUDController::Instance()) hud->UpdateGameMode();
        return;
    }
    session::StageManager* stage = session::StageManager::instance;
    if (!stage) return;
    settings.isCalendarGame = false;
    settings.isGameWon = false;
    settings.randomDeal = false;
    settings.isClearAllMode = settings.isPrevClearAllMode;
    stage->GeneralNewGame();
    if (ui::HUDController* hud = ui::HUDController::Instance()) hud->UpdateGameMode();
}

} // namespace

DailyFlags DailyFlags::FromSettings() {
    const storage::GameSettings& s = storage::GameSettings::Instance();
    // Values are matched to fields by position. Day, month and year share one type, so a swapped
    // pair would still compile.
    return {s.isCalendarGame,   s.calendarData,          s.calendarGameDay,     s.calendarGameMonth,
            s.calendarGameYear, s.calendarTryEarnPoints, s.calendarIsOneCardSet};
}

// Must cover the same fields as FromSettings; one left out would keep the calendar's value after
// closing.
void DailyFlags::ApplyToSettings() const {
    storage::GameSettings& s = storage::GameSettings::Instance();
    s.isCalendarGame = isCalendarGame;
    s.calendarData = calendarData;
    s.calendarGameDay = calendarGameDay;
    s.calendarGameMonth = calendarGameMonth;
    s.calendarGameYear = calendarGameYear;
    s.calendarTryEarnPoints = calendarTryEarnPoints;
    s.calendarIsOneCardSet = calendarIsOneCardSet;
}

void OpenCalendar() {
    ui::PopUpManager* windows = ui::PopUpManager::Instance();
    // Returning before the assignment below protects the first snapshot: a second call would
    // otherwise save flags the open calendar had already changed.
    if (!windows || windows->IsOpen(storage::WindowSettings::Instance().CalendarPref)) return;
    const storage::GameSettings& settings = storage::GameSettings::Instance();
    // Taken before the window is shown. afterWin needs both flags, so a won ordinary game counts
    // as a plain visit and just gets its flags back.
    CurrentVisit() = {.saved = DailyFlags::FromSettings(),
                      .afterWin = settings.isCalendarGame && settings.isGameWon,
                      .played = false};
    windows->ShowCalendar(OnCalendarClosed);
}

void MarkCalendarPlayed() { CurrentVisit().played = true; }

bool CalendarOpenedAfterWin() { return CurrentVisit().afterWin; }

bool CalendarOpenedOverDailyGame() { return CurrentVisit().saved.isCalendarGame; }

} // namespace calendar
