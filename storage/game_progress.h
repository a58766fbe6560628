#pragma once

#include "platform/clock.h"

#include <functional>
#include <optional>
#include <string>

namespace storage {

// Start-up loading of the settings, the player's name and the calendar's start date, and the developer
// reset. Everything lives in the engine's preferences.
class GameProgress {
public:
    static constexpr const char* kNameKey = "Name";
    static constexpr const char* kStartDateKey = "StartCallendarDate";

    // In this order at start-up.
    static void InitPlayerPref();
    static void InitNamePref();
    static void InitCalendarPref();

    // "ID" and the first ten characters of the device identifier.
    static void CreateName();
    // Today one month back, "year:month:day" without padding; the day is kept even when the earlier month
    // is shorter (31 March gives ...:2:31).
    static void CreateStartCallendarDate();
    static std::string StartDateFor(const platform::Date& today);
    // "2024:12:10" -> 2024-12-10; nullopt unless it is three integers joined by ":".
    static std::optional<platform::Date> ParseStartDate(const std::string& text);

    // The developer reset: every preference and every file of the data folder goes, then the settings get
    // the developer's values (Draw 1, one stock run, start date 1 January 2017). Saves nothing itself.
    static void Clear();
    static void ClearPlayerPref();
    // The second developer control: start date 1 November 2016, not saved.
    static void SetEarlyStartDate();

    // Where the device identifier comes from (default: platform::Device::Id()).
    static void SetDeviceIdentifierSource(std::function<std::string()> source);
};

namespace progress_messages {
inline constexpr const char* kDamagedStartDate = "Stored \"StartCallendarDate\" can't be read, making it again: ";
} // namespace progress_messages

} // namespace storage
