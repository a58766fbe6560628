#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform {

struct Date {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    bool operator==(const Date&) const = default;
};

// "Today" and wall-clock time for the whole program. --today fixes the date for tests and replays.
class Clock {
public:
    static Date Today();
    static void SetToday(std::optional<Date> date);
    // Wall-clock now, moved on by every Advance of the run.
    static std::chrono::system_clock::time_point NowUtc();
    // Moves the wall clock (and with it today, fixed or not) on by seconds without touching game time; the
    // script command `clock +SECONDS` uses it to reach pacing, retention and reminder times.
    static void Advance(double seconds);
    static double AdvancedSeconds();
    // The date that many days after (before, when negative) the given one.
    static Date AddDays(Date date, int days);
    // Parses "YYYY-MM-DD" (a real calendar date); nullopt otherwise.
    static std::optional<Date> ParseDate(const std::string& text);
};

} // namespace platform
