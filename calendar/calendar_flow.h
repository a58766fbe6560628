#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace calendar {

// The daily-challenge flags of the settings record that the calendar changes while it is open.
struct DailyFlags {
    bool isCalendarGame = false;
    std::array<std::string, 2> calendarData;
    int32_t calendarGameDay = 0;
    int32_t calendarGameMonth = 0;
    int32_t calendarGameYear = 0;
    int32_t calendarTryEarnPoints = 0;
    bool calendarIsOneCardSet = false;

    static DailyFlags FromSettings();
    void ApplyToSettings() const;
};

// Opens the calendar window over the game on the table. Leaving it without playing gives that game back as
// it was (its daily flags included); after a won daily game, whose table is empty, a new deal in the
// player's own mode is dealt instead.
void OpenCalendar();
// The player pressed play: the chosen day replaces the game on the table.
void MarkCalendarPlayed();
// Whether the open calendar was reached from the result of a won daily game.
bool CalendarOpenedAfterWin();
// Whether the game on the table was a daily game when the calendar opened.
bool CalendarOpenedOverDailyGame();

} // namespace calendar
