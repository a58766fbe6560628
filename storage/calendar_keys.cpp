/*
 * Builds calendar keys from day, month and year, looks up a day's result in the preferences with
 * them, and computes month lengths.
 */
#include "storage/calendar_keys.h"

#include "platform/prefs.h"

#include <algorithm>

namespace storage {

std::string CalendarKeyPart(int number) { return (number < 9 ? "0" : "") + std::to_string(number); }

std::string MonthRecordKey(int dayIndex, int month, int year) {
    return CalendarKeyPart(dayIndex) + CalendarKeyPart(month) + std::to_string(year);
}

std::string DayDealKey(int day, int month, int year) {
    return CalendarKeyPart(day) + CalendarKeyPart(month) + std::to_string(year) + "D1";
}

std::string DaySolutionKey(int day, int month, int year) {
    return CalendarKeyPart(day) + CalendarKeyPart(month) + std::to_string(year) + "D2";
}

// Day 5 reads index 4, and a day above 31 reads index 30. Without the month's index 0 record no
// day counts as won; a missing day reads as 0, also not won.
bool IsCalendarDayWon(int day, int month, int year) {
    if (day < 1 || !platform::Prefs::HasKey(MonthRecordKey(0, month, year))) return false;
    const int32_t value = platform::Prefs::GetInt(MonthRecordKey(std::min(day, 31) - 1, month, year), 0);
    return value == 1 || value == 2;
}

// Months count from 1: February has 28 days in 1900 and 29 in 2000, and month 13 gives 0.
int DaysInMonth(int month, int year) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

} // namespace storage
