/*
 * Picks and stores the deal of a calendar day, keeps the day values of a month in the preferences,
 * and turns those values into medals and month lists for the views. A day's deal index comes from
 * a hash of its date and draw mode. InitTournament builds the list that GetMonthRankingData and
 * SixMonthCollection search, so it has to run before them. The preferences and the settings record
 * are the shared state; the class holds no data of its own.
 */
#include "calendar/calendar_io_manager.h"

#include "engine/solution_asset.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "storage/calendar_keys.h"
#include "storage/game_settings.h"
#include "ui/result_window_screen.h"

#include <algorithm>
#include <cctype>

namespace calendar {
namespace {

const std::vector<int32_t>& Thresholds() { return storage::GameSettings::Instance().calendarRankLevelUp; }

// SplitMix64: a fixed, well-mixed function of its input, the same on every machine and library (the
// standard distributions are not).
uint64_t Mix(uint64_t x) {
    // Unsigned arithmetic wraps modulo 2^64 by definition, and the result relies on that. Changing
    // a constant would change the deal of days not stored yet.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

void NextMonth(int& month, int& year) {
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

} // namespace

// Indexed from 0, so month m is at m - 1.
const std::array<const char*, 12>& CalendarIOManager::monthName = ui::kMonthNames;

std::string MedalName(MedalType medal) {
    switch (medal) {
    case MedalType::Bronze: return "Bronze";
    case MedalType::Silver: return "Silver";
    case MedalType::Gold: return "Gold";
    default: return "None";
    }
}

std::string MedalNameUpper(MedalType medal) {
    std::string name = MedalName(medal);
    // std::toupper is undefined for negative values other than EOF, which a plain char can hold,
    // hence the unsigned char cast.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

int CalendarIOManager::DayDealIndex(int day, int month, int year, bool isOneCard, int count) {
    // Keeps the modulo below from dividing by zero.
    if (count <= 0) return 0;
    // Packs the date into decimal digits, then doubles it to make room for the mode. 5 March 2024
    // gives 20240305, so 40480610, or 40480611 with one card. The index also depends on count: a
    // list of another length gives other deals.
    uint64_t seed = (static_cast<uint64_t>(year) * 10000u + static_cast<uint64_t>(month) * 100u +
                     static_cast<uint64_t>(day)) *
                        2u +
                    (isOneCard ? 1u : 0u);
    return static_cast<int>(Mix(seed) % static_cast<uint64_t>(count));
}

std::array<std::string, 2> CalendarIOManager::GetDayChallenge(int day, int month, int year) const {
    const std::string dealKey = storage::DayDealKey(day, month, year);
    const std::string solutionKey = storage::DaySolutionKey(day, month, year);
    if (platform::Prefs::HasKey(dealKey) && platform::Prefs::HasKey(solutionKey)) {
        std::array<std::string, 2> stored = {platform::Prefs::GetString(dealKey),
                                             platform::Prefs::GetString(solutionKey)};
        try {
            // The parsed result is dropped; the call is made for the error it raises on unreadable
            // text.
            SolitaireEngine::ParseDealTexts({.deal = stored[0], .solution = stored[1], .listName = dealKey});
            return stored;
        } catch (const platform::GameError& error) {
            platform::Log::Error(std::string(calendar_messages::kDamagedDayDeal) + dealKey +
                                 calendar_messages::kDamagedDayDealEnd + error.what());
        }
    }
    const bool isOneCard = storage::GameSettings::Instance().isOneCardSet;
    SolitaireEngine::DealTexts texts;
    try {
        SolitaireEngine::SolutionAsset asset(isOneCard);
        // Must come before the index is drawn, because DayDealIndex returns 0 for an empty list
        // and there is no deal 0 to get.
        if (asset.Count() == 0)
            platform::Raise(std::string(SolitaireEngine::SolutionAsset::kEmptyDealList) + asset.ListName());
        texts = asset.Get(DayDealIndex(day, month, year, isOneCard, asset.Count()));
    } catch (const platform::GameError& error) {
        // Nothing is stored, so the day gets its deal once a list is there again; the game deals a shuffle.
        platform::Log::Error(std::string(calendar_messages::kNoDayDeal) + dealKey + ": " + error.what());
        return {};
    }
    platform::Prefs::SetString(dealKey, texts.deal);
    platform::Prefs::SetString(solutionKey, texts.solution);
    platform::Prefs::Save();
    return {texts.deal, texts.solution};
}

bool CalendarIOManager::HasMonthRanking(int month, int year) const {
    // The key of the 1st stands for the whole month. SaveMonthRanking writes it even when the
    // value is 0, so a month without wins still counts as recorded.
    return platform::Prefs::HasKey(storage::MonthRecordKey(0, month, year));
}

MonthRanking CalendarIOManager::LoadMonthRanking(int month, int year) const {
    // Zeroed first, so slots past the month's end stay 0; CreateTournamentData adds up all 31
    // slots and relies on this.
    MonthRanking values{};
    const int days = storage::DaysInMonth(month, year);
    for (int i = 0; i < days; ++i) values[i] = platform::Prefs::GetInt(storage::MonthRecordKey(i, month, year), 0);
    return values;
}

void CalendarIOManager::SaveMonthRanking(int month, int year, const MonthRanking& values) const {
    const int days = storage::DaysInMonth(month, year);
    // Slots past the month's end are not stored: for April, values[30] is dropped.
    for (int i = 0; i < days; ++i) platform::Prefs::SetInt(storage::MonthRecordKey(i, month, year), values[i]);
    platform::Prefs::Save();
}

int32_t CalendarIOManager::GetDayMedal(int day, int month, int year) const {
    if (!HasMonthRanking(month, year) || day < 1) return 0;
    // Day 31 of a 30-day month reads a slot that LoadMonthRanking left at 0.
    return LoadMonthRanking(month, year)[std::min(day, 31) - 1];
}

CalendarMonthData CalendarIOManager::CreateTournamentData(int month, int year) const {
    CalendarMonthData data{.year = year, .month = month};
    for (int32_t value : LoadMonthRanking(month, year)) data.earn += value;
    data.total = storage::DaysInMonth(month, year);
    data.medal = GetMedalType(data.earn, 1);
    return data;
}

std::vector<CalendarMonthData> CalendarIOManager::InitTournament() const {
    std::vector<CalendarMonthData> list;
    const platform::Date today = platform::Clock::Today();
    const CalendarDate last{today.year, today.month, 1};
    int month = kTournamentStartMonth;
    int year = kTournamentStartYear;
    while (!HasMonthRanking(month, year)) {
        // Both dates use day 1, so this compares months. The current month's record is looked for
        // before giving up, and without this exit empty preferences would keep the loop running.
        if (CalendarDate{year, month, 1} >= last) return list;
        NextMonth(month, year);
    }
    // Months get their record when the calendar shows them, so this run ends at a month never shown.
    while (HasMonthRanking(month, year)) {
        list.push_back(CreateTournamentData(month, year));
        NextMonth(month, year);
    }
    return list;
}

// Looks in the given list and not in the preferences, so a month recorded after the list was built
// is not found until the caller builds a new one.
CalendarInfoData CalendarIOManager::GetMonthRankingData(int month, int year,
                                                        const std::vector<CalendarMonthData>& list) const {
    CalendarMonthData found{.year = year, .month = month, .medal = MedalType::None, .earn = -1, .total = -1};
    for (const CalendarMonthData& entry : list)
        if (entry.month == month && entry.year == year) found = entry;
    return {found.medal, MedalToNextType(found.earn, 1), found.earn, found.total};
}

bool CalendarIOManager::IsToday(int day, int month, int year) const {
    const platform::Date today = platform::Clock::Today();
    return today.day == day && today.month == month && today.year == year;
}

MedalType CalendarIOManager::GetMedalType(int32_t earn, int32_t months) {
    const std::vector<int32_t>& levels = Thresholds();
    // Thresholds past the third (content) would name medals that don't exist: gold is the top.
    const size_t count = std::min<size_t>(levels.size(), 3);
    // Needs thresholds in ascending order, and medal values that equal the number of thresholds
    // reached. With levels 10, 20 and 30, one month and 20 points, the first level above 20 is at
    // index 2, which is Silver. Reaching a level exactly is enough, and no levels at all give
    // None.
    for (size_t i = 0; i < count; ++i)
        if (levels[i] * months > earn) return static_cast<MedalType>(i);
    return static_cast<MedalType>(count);
}

int32_t CalendarIOManager::MedalToNextType(int32_t earn, int32_t months) {
    // The strict comparison matches GetMedalType: with levels 10, 20 and 30, 20 points has passed
    // the second level and needs 10 more.
    for (int32_t level : Thresholds())
        if (level * months > earn) return level * months - earn;
    return 0;
}

bool IsPlayableDay(const CalendarDate& day, const CalendarDate& start, const CalendarDate& today) {
    // Both ends count. Dates compare by year, then month, then day, following the field order of
    // CalendarDate, so reordering those fields would break this.
    return day >= start && day <= today;
}

std::vector<CollectionMonth> SixMonthCollection(const CalendarIOManager& io, int month, int year,
                                                const std::vector<CalendarMonthData>& list) {
    // Five months back crosses at most one year boundary, so a single correction is enough for
    // months 1 to 12. March 2024 gives -2, which becomes October 2023, and the loop then runs up
    // to March 2024.
    int m = month - 5;
    int y = year;
    if (m < 1) {
        m += 12;
        y -= 1;
    }
    std::vector<CollectionMonth> months;
    for (int i = 0; i < 6; ++i) {
        std::string label = std::string(CalendarIOManager::monthName[m - 1]).substr(0, 3);
        for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        months.push_back({m, y, io.GetMonthRankingData(m, y, list).medal, label + " " + std::to_string(y)});
        NextMonth(m, y);
    }
    return months;
}

bool IsShow2x() {
    // Read once, so day, month and year belong to the same date even around midnight.
    const platform::Date today = platform::Clock::Today();
    return !storage::IsCalendarDayWon(today.day, today.month, today.year);
}

} // namespace calendar
