#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace calendar {

enum class MedalType : int32_t { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

// The enumeration name as written ("Bronze") and in capitals ("BRONZE").
std::string MedalName(MedalType medal);
std::string MedalNameUpper(MedalType medal);

struct CalendarMonthData {
    int32_t year = 0;
    int32_t month = 0; // 1 to 12
    MedalType medal = MedalType::None;
    int32_t earn = 0;  // sum of the month's day values
    int32_t total = 0; // days in the month
};

struct CalendarInfoData {
    MedalType medal = MedalType::None;
    int32_t needToNext = 0; // points to the next medal, 0 at the top
    int32_t earn = 0;
    int32_t total = 0;
};

// One month of day values as stored: index 0 is the 1st; 0 not won, 1 won (views take 2 as won too).
using MonthRanking = std::array<int32_t, 31>;

// The daily challenges' data in the engine's preferences: month records, the deal kept for each day, the
// medal arithmetic and the list of recorded months.
class CalendarIOManager {
public:
    static const std::array<const char*, 12>& monthName;
    // The first month the tournament list looks at.
    static constexpr int kTournamentStartYear = 2019;
    static constexpr int kTournamentStartMonth = 10;

    // The deal text and solution text of a day. Drawn once from the deal list of the draw mode in force and
    // stored under the day's keys; afterwards the stored pair is returned whatever the mode. A stored pair
    // that can't be read is logged and replaced by a fresh draw. Without a deal list the pair is empty.
    std::array<std::string, 2> GetDayChallenge(int day, int month, int year) const;

    bool HasMonthRanking(int month, int year) const;
    MonthRanking LoadMonthRanking(int month, int year) const;
    void SaveMonthRanking(int month, int year, const MonthRanking& values) const;
    // 0 when the month has no record, else the value of the day (days past 31 read the 31st).
    int32_t GetDayMedal(int day, int month, int year) const;

    CalendarMonthData CreateTournamentData(int month, int year) const;
    // The consecutive recorded months from the first recorded one on or after October 2019. The search for
    // that first month stops at the current month: no month after it can have been shown.
    std::vector<CalendarMonthData> InitTournament() const;
    // The list's entry for the month (the last one if several); a month not in it has medal None and -1
    // earned and total.
    CalendarInfoData GetMonthRankingData(int month, int year, const std::vector<CalendarMonthData>& list) const;

    bool IsToday(int day, int month, int year) const;

    // The medal of `earn` points over `months` months against the thresholds of
    // GameSettings.calendarRankLevelUp, and the points still missing to the next one (0 at the top).
    static MedalType GetMedalType(int32_t earn, int32_t months);
    static int32_t MedalToNextType(int32_t earn, int32_t months);

    // Which deal of a list of `count` deals a day gets: the same for every player on that date in that draw
    // mode.
    static int DayDealIndex(int day, int month, int year, bool isOneCard, int count);
};

// Whether a day is playable: the start date, any day after it up to today.
struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const CalendarDate&) const = default;
};
bool IsPlayableDay(const CalendarDate& day, const CalendarDate& start, const CalendarDate& today);

// The six months of the medal collection that ends with the given month, oldest first: the month and year,
// its medal, and its label ("MAR 2024").
struct CollectionMonth {
    int month = 0;
    int year = 0;
    MedalType medal = MedalType::None;
    std::string label;
};
std::vector<CollectionMonth> SixMonthCollection(const CalendarIOManager& io, int month, int year,
                                                const std::vector<CalendarMonthData>& list);

// Whether the main menu's calendar badge shows: today's challenge is not won yet (screens below this layer
// ask storage::IsCalendarDayWon for today).
bool IsShow2x();

namespace calendar_messages {
inline constexpr const char* kDamagedDayDeal = "Stored deal of day ";
inline constexpr const char* kDamagedDayDealEnd = " can't be read, drawing a fresh one: ";
inline constexpr const char* kNoDayDeal = "No deal list for the daily challenge of ";
} // namespace calendar_messages

} // namespace calendar
