/*
 * Fills the shared GameSettings at start-up from the preferences, the device identifier and
 * today's date, and can put it all back to the developer's values. InitPlayerPref comes first
 * because it sets the identifier from which InitNamePref may build a name. InitCalendarPref then
 * reads the start date, making one when it is missing or unreadable. The Create functions change a
 * preference without saving, so the Init functions call Save() after them.
 */
#include "storage/game_progress.h"

#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"

#include <charconv>
#include <filesystem>
#include <vector>

namespace storage {
namespace {

// Held in a function so that the default exists before its first use, whichever caller comes
// first.
std::function<std::string()>& DeviceSource() {
    static std::function<std::string()> source = [] { return platform::Device::Id(); };
    return source;
}

// The whole text must be one number that fits an int: "05" gives 5 and "-5" is accepted here, but
// "12a", " 5", "+5" and an empty text fail.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// Takes effect at the next InitPlayerPref(), where the source is called; an identifier already in
// the settings stays until then.
void GameProgress::SetDeviceIdentifierSource(std::function<std::string()> source) {
    DeviceSource() = std::move(source);
}

void GameProgress::InitPlayerPref() {
    // Get() has to run before the resets below, because it also loads the stored calendarData,
    // which must start a session empty.
    PlayerPrefAPI::Get();
    GameSettings& s = GameSettings::Instance();
    s.deviceUniqueIdentifier = DeviceSource()();
    s.isCalendarGame = false;
    s.isGameWon = false;
    s.calendarData = {"", ""};
    s.calendarGameDay = 0;
    s.calendarGameMonth = 0;
    s.calendarGameYear = 0;
    s.calendarTryEarnPoints = 0;
    s.isGameStarted = false;
    s.isMenu = false;
    s.isCriticalChanges = false;
}

void GameProgress::CreateName() {
    const std::string& id = GameSettings::Instance().deviceUniqueIdentifier;
    // substr takes what there is when the identifier is shorter than ten characters, so an empty
    // one gives just "ID".
    platform::Prefs::SetString(kNameKey, "ID" + id.substr(0, 10));
}

void GameProgress::InitNamePref() {
    const auto& stored = platform::Prefs::All();
    if (auto it = stored.find(kNameKey); it != stored.end() && !std::holds_alternative<std::string>(it->second)) {
        // A name stored as a number (a damaged save) would read as no name at all.
        platform::Log::Warning(std::string("Stored \"") + kNameKey + "\" is not a text; making a new name");
        platform::Prefs::DeleteKey(kNameKey);
    }
    // Checked after the deletion above, so a damaged name and a missing one take the same path. An
    // existing name is kept even if the device identifier has changed.
    if (!platform::Prefs::HasKey(kNameKey)) {
        CreateName();
        platform::Prefs::Save();
    }
    GameSettings::Instance().playerName = platform::Prefs::GetString(kNameKey);
}

std::string GameProgress::StartDateFor(const platform::Date& today) {
    int month = today.month - 1;
    int year = today.year;
    // January goes back to December of the year before: 15 January 2024 gives "2023:12:15".
    if (month == 0) {
        month = 12;
        year -= 1;
    }
    return std::to_string(year) + ":" + std::to_string(month) + ":" + std::to_string(today.day);
}

void GameProgress::CreateStartCallendarDate() {
    platform::Prefs::SetString(kStartDateKey, StartDateFor(platform::Clock::Today()));
}

std::optional<platform::Date> GameProgress::ParseStartDate(const std::string& text) {
    std::vector<std::string_view> parts;
    std::string_view rest = text;
    while (true) {
        size_t colon = rest.find(':');
        // With no colon left, colon is npos and substr takes the whole rest. "2024:12:" therefore
        // yields a third, empty part, which ParseInt refuses.
        parts.push_back(rest.substr(0, colon));
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    if (parts.size() != 3) return std::nullopt;
    auto year = ParseInt(parts[0]);
    auto month = ParseInt(parts[1]);
    auto day = ParseInt(parts[2]);
    if (!year || !month || !day) return std::nullopt;
    // The calendar takes the day as a plain number, so 2:31 is kept; only values no calendar can use fail.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *year < 1) return std::nullopt;
    return platform::Date{.year = *year, .month = *month, .day = *day};
}

void GameProgress::InitCalendarPref() {
    if (!platform::Prefs::HasKey(kStartDateKey)) {
        CreateStartCallendarDate();
        platform::Prefs::Save();
    }
    std::string stored = platform::Prefs::GetString(kStartDateKey);
    auto date = ParseStartDate(stored);
    if (!date) {
        // A value the calendar can't use would stop the game; start it as on a fresh install instead.
        platform::Log::Error(std::string(progress_messages::kDamagedStartDate) + stored);
        CreateStartCallendarDate();
        platform::Prefs::Save();
        // Read back through the same parser, so the settings hold what was stored and not a
        // separately computed date.
        date = ParseStartDate(platform::Prefs::GetString(kStartDateKey));
    }
    GameSettings& s = GameSettings::Instance();
    s.startYear = date->year;
    s.startMonth = date->month;
    s.startDay = date->day;
}

void GameProgress::Clear() {
    platform::Prefs::DeleteAll();
    // Uses the identifier still held in the settings, as InitPlayerPref() fetches it again only
    // further down.
    CreateName();
    std::error_code error;
    // The iterator doesn't enter subfolders, and with the error code a folder that can't be opened
    // gives no entries instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(platform::DataFolder::Path(), error))
        if (entry.is_regular_file(error)) std::filesystem::remove(entry.path(), error);
    InitPlayerPref();
    // Must come last: with the stored record gone, InitPlayerPref() applies the fresh-install
    // choices, which would overwrite Draw 1.
    ClearPlayerPref();
}

void GameProgress::ClearPlayerPref() {
    GameSettings& s = GameSettings::Instance();
    // Assigning through the base class replaces the player's choices alone; the other GameSettings
    // members keep their values.
    static_cast<PlayerChoices&>(s) = PlayerChoices::DeveloperReset();
    s.stockRuns = 1;
    s.startYear = 2017;
    s.startMonth = 1;
    s.startDay = 1;
}

// Changes the settings in memory, so the next InitCalendarPref() brings the stored date back.
void GameProgress::SetEarlyStartDate() {
    GameSettings& s = GameSettings::Instance();
    s.startYear = 2016;
    s.startMonth = 11;
    s.startDay = 1;
}

} // namespace storage
