#pragma once

#include "platform/clock.h"
#include "platform/scene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace storage {

enum class StatsType : int32_t {
    gamesPlayed = 0,
    gamesWon = 1,
    winRate = 2,
    highScore = 3,
    moves = 4,
    shortestTime = 5,
    avgTimePerGame = 6,
    totalClearRows = 7,
    avgRowPerGame = 8,
    totalTimePlayed = 9,
};

// The stored mirror of the counters: each member holds its counter's own JSON text, {"private_ad":[a,b]}.
struct StatsData {
    std::string gamesPlayedData, gamesWonData, movesData, winRateData, highScoreData, shortestTimeData,
        avgTimePerGameData, totalClearRowsData, avgRowPerGameData, totalTimePlayedData;
};

// Won challenge days and trophy months, shown beside the statistics.
struct CalendarTotals {
    int32_t wonDays = 0;
    int32_t trophies = 0;
};

// Lifetime statistics in two columns: 0 for games with clear-all mode off, 1 with it on. One per game
// scene; it loads the record "StatsGame" of the engine's preferences when it starts.
class StatsSettings : public platform::Behaviour {
public:
    using Column = std::array<int32_t, 2>;
    static constexpr const char* kStatsKey = "StatsGame";
    static constexpr const char* kStateMember = "stats"; // the script's state line member
    static constexpr int32_t kNoMoves = 9999;            // fewest moves before any win

    StatsSettings();
    ~StatsSettings() override;

    // The scene's statistics object; raises "StatsSetting Not In Hierarchy " when there is none.
    static StatsSettings& Instance();
    static bool Exists();

    void Start() override;
    void OnDestroy() override;

    // Reads "StatsGame"; an empty record is reset. A damaged record is logged, its unreadable counters are
    // reset and the record is saved again, so valid counters survive and the next start reads it cleanly.
    void Load();
    void Save();
    // Adds for the counting kinds, stores for the others; then saves. Position is the column, 0 or 1.
    void UpdateStats(int position, StatsType statsType, int32_t value);
    void ResetAllStats();

    // While set, the game events below count nothing: the game on the table is a shown solution.
    bool isCountingPaused = false;
    // The game events, each counted in the column of the current clear-all mode. The game counts through
    // these (the stage logic and the row-clear effect), so they are the one place of the rules.
    void CountGamePlayed();
    void CountRowClear();
    void CountWin(int32_t score, int32_t seconds, int32_t moveCount);
    // Win rate and averages for both columns, then saves (the statistics screen does this when it opens).
    void RecalculateDerived();

    const Column& Get(StatsType statsType) const;

    Column gamesPlayed{0, 0};
    Column gamesWon{0, 0};
    Column winRate{0, 0};
    Column highScore{0, 0};
    Column moves{kNoMoves, kNoMoves};
    Column shortestTime{0, 0};
    Column avgTimePerGame{0, 0};
    Column totalClearRows{0, 0};
    Column avgRowPerGame{0, 0};
    Column totalTimePlayed{0, 0};
    StatsData statsData;

    // The record text for a set of counters (what Save stores).
    std::string BuildRecord();

private:
    Column& Counter(StatsType statsType);
};

// Day values of one month's calendar record: index 0 is the 1st; days the month lacks stay 0.
using MonthRecordLoader = std::function<std::array<int32_t, 31>(int month, int year)>;
// Reads the calendar's month records from the engine's preferences (key: day index, month, year).
std::array<int32_t, 31> LoadMonthRecord(int month, int year);
// Counts won days (value exactly 1) and months with at least 10 of them, from the start year's January
// to the current month.
CalendarTotals ComputeCalendarTotals(int startYear, const platform::Date& today,
                                     const MonthRecordLoader& loader = LoadMonthRecord);

// Text forms of the statistics: 00:05, 01:15, 1h:02:05; 66%; moves with 9999 shown as "0".
std::string FormatStatsTime(int32_t seconds);
std::string FormatPercent(int32_t percent);
std::string FormatMoves(int32_t moves);

namespace stats_messages {
inline constexpr const char* kNotInHierarchy = "StatsSetting Not In Hierarchy ";
inline constexpr const char* kDamaged = "Stored \"StatsGame\" is damaged, resetting: ";
inline constexpr const char* kBadColumn = "Statistics column must be 0 or 1";
} // namespace stats_messages

} // namespace storage
