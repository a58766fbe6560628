#pragma once

#include <string>

namespace storage {

// Keys of the daily challenges in the engine's preferences. Every key starts with day part, month part and
// year: a number below 9 is written as "0" and its digit, any other in plain decimal, so 9 is "9" and 10 is
// "10" (stored data depends on this exact form).
std::string CalendarKeyPart(int number);
// The won value of one day of a month record: day index 0 for the 1st. 5 March 2024 is "04032024".
std::string MonthRecordKey(int dayIndex, int month, int year);
// The day's deal text ("D1") and solution text ("D2"): day of the month from 1. 5 March 2024 is
// "05032024D1".
std::string DayDealKey(int day, int month, int year);
std::string DaySolutionKey(int day, int month, int year);

// Whether a day is marked won in its month's record (value 1 or 2; a month without a record has no won day).
// The main menu's badge and the calendar both ask this; screens below the calendar layer can too.
bool IsCalendarDayWon(int day, int month, int year);

// Days of a month (1 to 12) in the Gregorian calendar.
int DaysInMonth(int month, int year);

} // namespace storage
