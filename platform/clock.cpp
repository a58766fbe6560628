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
} // namespace

Date Clock::Today() {
    if (FixedToday()) return *FixedToday();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Clock::SetToday(std::optional<Date> date) { FixedToday() = date; }

std::chrono::system_clock::time_point Clock::NowUtc() { return std::chrono::system_clock::now(); }

std::optional<Date> Clock::ParseDate(const std::string& text) {
    int year = 0, month = 0, day = 0;
    char tail = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) return std::nullopt;
    return Date{year, month, day};
}

} // namespace platform
