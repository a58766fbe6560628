/*
 * Answers what day and time it is, from the system clock plus one process-wide offset that Advance
 * adds to. Today uses the fixed date when one is set and otherwise takes the local calendar day of
 * NowUtc, so both follow the offset. Setting or clearing the fixed date leaves the offset as it
 * is.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace platform {
namespace {
std::optional<Date>& FixedToday() {
    static std::optional<Date> date;
    return date;
}
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}
double& Offset() {
    static double seconds = 0.0;
    return seconds;
}
} // namespace

Date Clock::Today() {
    if (FixedToday()) {
        // A fixed today moves with the advanced clock only by whole days.
        return AddDays(*FixedToday(), static_cast<int>(Offset() / 86400.0));
    }
    std::time_t now = std::chrono::system_clock::to_time_t(NowUtc());
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Clock::SetToday(std::optional<Date> date) { FixedToday() = date; }

std::chrono::system_clock::time_point Clock::NowUtc() {
    auto offset = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(Offset()));
    return std::chrono::system_clock::now() + offset;
}

void Clock::Advance(double seconds) { Offset() += seconds; }
double Clock::AdvancedSeconds() { return Offset(); }

Date Clock::AddDays(Date date, int days) {
    std::tm value{};
    value.tm_year = date.year - 1900;
    value.tm_mon = date.month - 1;
    // The day may leave the month in either direction: January 31 plus 1 is stored as January 32
    // and comes out as February 1.
    value.tm_mday = date.day + days;
    value.tm_hour = 12; // noon, so a daylight-saving change cannot move the date
    timegm(&value);     // normalises the fields
    return {value.tm_year + 1900, value.tm_mon + 1, value.tm_mday};
}

std::optional<Date> Clock::ParseDate(const std::string& text) {
    int year = 0, month = 0, day = 0;
    char tail = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Text left over after the day fills tail and raises the count to 4, so "2024-01-5x" is
    // refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) return std::nullopt;
    // The month range must be tested before DaysIn, which indexes its table with it.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) return std::nullopt;
    return Date{year, month, day};
}

} // namespace platform
