/*
 * Keeps two-column game counters in memory and writes them to one preferences record after each
 * update, reset or recalculation. The Count functions pick the column from the clear-all mode and
 * go through UpdateStats, which adds or replaces a value and then saves the whole record. Load
 * parses that record counter by counter, so damage to one leaves the others intact. A static
 * pointer set by the constructor leads to the live object, which must exist before Instance is
 * called. The free functions at the end total calendar wins and format figures for display.
 */
#include "storage/stats_settings.h"

#include "storage/calendar_keys.h"

#include "platform/error.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/script.h"
#include "storage/game_settings.h"

#include <limits>
#include <optional>

namespace storage {
namespace {

// Returns a reference to the pointer, so callers register and clear the live object by assigning
// through it. The pointer does not own the object.
StatsSettings*& Live() {
    static StatsSettings* live = nullptr;
    return live;
}

// These kinds accumulate; the rest are replaced. highScore is among them, so it holds a running
// sum: wins of 500 and 300 give 800.
bool IsAddKind(StatsType type) {
    return type == StatsType::gamesPlayed || type == StatsType::gamesWon || type == StatsType::highScore ||
           type == StatsType::totalClearRows || type == StatsType::totalTimePlayed;
}

// The sum is formed in 64 bits because signed 32-bit overflow is undefined. A counter at
// 2147483647 plus 1 stays at 2147483647 instead of turning negative.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    int64_t sum = int64_t{a} + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// The result goes into the outer record as a string, not as a nested object, so ParseInner has to
// parse twice.
std::string InnerText(const StatsSettings::Column& column) {
    platform::Json inner = platform::Json::object();
    inner["private_ad"] = platform::Json::array({column[0], column[1]});
    return platform::WriteJson(inner);
}

// Accepts exactly two integers that fit in 32 bits; a missing member, a wrong type or another
// length gives nullopt, and the caller chooses the replacement. The range is tested before the
// conversion, which would otherwise cut a large number down to an unrelated one.
std::optional<StatsSettings::Column> ParseInner(const platform::Json& outer, const char* member, bool mayBeNegative) {
    auto it = outer.find(member);
    if (it == outer.end() || !it->is_string()) return std::nullopt;
    auto inner = platform::ParseJson(it->get<std::string>());
    if (!inner || !inner->is_object()) return std::nullopt;
    auto values = inner->find("private_ad");
    if (values == inner->end() || !values->is_array() || values->size() != 2) return std::nullopt;
    StatsSettings::Column column{};
    for (size_t i = 0; i < 2; ++i) {
        const auto& v = (*values)[i];
        if (!v.is_number_integer() || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        // Counts and times are never below zero; only a score sum can be (a losing Vegas game).
        if (!mayBeNegative && v < 0) return std::nullopt;
        column[i] = v.get<int32_t>();
    }
    return column;
}

// Ties a record member to its counter and its text in StatsData. Load, BuildRecord and
// ResetAllStats all walk the table of these, so a new counter needs a row there to be stored and
// reset.
struct Member {
    const char* name;
    StatsType type;
    std::string StatsData::*text;
};

// The stored member order.
const Member kMembers[] = {
    {"gamesPlayedData", StatsType::gamesPlayed, &StatsData::gamesPlayedData},
    {"gamesWonData", StatsType::gamesWon, &StatsData::gamesWonData},
    {"movesData", StatsType::moves, &StatsData::movesData},
    {"winRateData", StatsType::winRate, &StatsData::winRateData},
    {"highScoreData", StatsType::highScore, &StatsData::highScoreData},
    {"shortestTimeData", StatsType::shortestTime, &StatsData::shortestTimeData},
    {"avgTimePerGameData", StatsType::avgTimePerGame, &StatsData::avgTimePerGameData},
    {"totalClearRowsData", StatsType::totalClearRows, &StatsData::totalClearRowsData},
    {"avgRowPerGameData", StatsType::avgRowPerGame, &StatsData::avgRowPerGameData},
    {"totalTimePlayedData", StatsType::totalTimePlayed, &StatsData::totalTimePlayedData},
};

// Moves start at 9999 rather than 0 so that the first win's count is lower and replaces it.
StatsSettings::Column ResetValue(StatsType type) {
    return type == StatsType::moves ? StatsSettings::Column{StatsSettings::kNoMoves, StatsSettings::kNoMoves}
                                    : StatsSettings::Column{0, 0};
}

std::string TwoDigits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

} // namespace

// The first object registered stays the live one; a second does not displace it.
StatsSettings::StatsSettings() {
    if (!Live()) Live() = this;
}

StatsSettings::~StatsSettings() {
    if (Live() == this) Live() = nullptr;
}

// The callback captures no object: it looks up the live one on each call and yields an empty JSON
// object when there is none.
void StatsSettings::Start() {
    Load();
    // The script driver's view: the counted figures of both columns.
    platform::ScriptState::Add(kStateMember, [] {
        platform::Json stats = platform::Json::object();
        if (!Exists()) return stats;
        const StatsSettings& s = Instance();
        stats["gamesPlayed"] = s.gamesPlayed;
        stats["gamesWon"] = s.gamesWon;
        stats["highScore"] = s.highScore;
        stats["shortestTime"] = s.shortestTime;
        stats["moves"] = s.moves;
        stats["totalClearRows"] = s.totalClearRows;
        stats["totalTimePlayed"] = s.totalTimePlayed;
        return stats;
    });
}

// An object that isn't the live one leaves early, so it cannot remove the script view of the one
// still in use.
void StatsSettings::OnDestroy() {
    if (Live() != this) return;
    Live() = nullptr;
    platform::ScriptState::Remove(kStateMember);
}

StatsSettings& StatsSettings::Instance() {
    if (!Live()) platform::Raise(stats_messages::kNotInHierarchy);
    return *Live();
}

bool StatsSettings::Exists() { return Live() != nullptr; }

// The one mapping from kind to field. A number outside the enum, such as a cast 10, falls out of
// the switch and raises.
StatsSettings::Column& StatsSettings::Counter(StatsType type) {
    switch (type) {
    case StatsType::gamesPlayed: return gamesPlayed;
    case StatsType::gamesWon: return gamesWon;
    case StatsType::winRate: return winRate;
    case StatsType::highScore: return highScore;
    case StatsType::moves: return moves;
    case StatsType::shortestTime: return shortestTime;
    case StatsType::avgTimePerGame: return avgTimePerGame;
    case StatsType::totalClearRows: return totalClearRows;
    case StatsType::avgRowPerGame: return avgRowPerGame;
    case StatsType::totalTimePlayed: return totalTimePlayed;
    }
    platform::Raise("Unknown statistics type " + std::to_string(static_cast<int>(type)));
}

// Borrows Counter's switch; the cast is harmless because Counter changes nothing and the result is
// const again.
const StatsSettings::Column& StatsSettings::Get(StatsType type) const {
    return const_cast<StatsSettings*>(this)->Counter(type);
}

void StatsSettings::Load() {
    std::string text = platform::Prefs::GetString(kStatsKey, "");
    if (text.empty()) {
        ResetAllStats();
        return;
    }
    auto outer = platform::ParseJson(text);
    if (!outer || !outer->is_object()) {
        platform::Log::Error(std::string(stats_messages::kDamaged) + "not a JSON object");
        ResetAllStats();
        return;
    }
    std::string damaged;
    for (const Member& m : kMembers) {
        auto column = ParseInner(*outer, m.name, m.type == StatsType::highScore);
        if (!column) damaged += (damaged.empty() ? "" : ", ") + std::string(m.name);
        // If just movesData is unreadable, moves becomes 9999 in both columns, the other nine
        // counters keep their stored values, and the log names movesData.
        Counter(m.type) = column.value_or(ResetValue(m.type));
    }
    if (!damaged.empty()) {
        platform::Log::Error(std::string(stats_messages::kDamaged) + damaged);
        Save();
    } else {
        BuildRecord(); // keeps statsData in step with the counters
    }
}

// Refreshes statsData as a side effect, which is why Load calls it even when there is nothing to
// write.
std::string StatsSettings::BuildRecord() {
    platform::Json outer = platform::Json::object();
    for (const Member& m : kMembers) {
        statsData.*m.text = InnerText(Counter(m.type));
        outer[m.name] = statsData.*m.text;
    }
    return platform::WriteJson(outer);
}

void StatsSettings::Save() { platform::Prefs::SetString(kStatsKey, BuildRecord()); }

void StatsSettings::UpdateStats(int position, StatsType statsType, int32_t value) {
    // Checked before the column is used as an index into a two-element array.
    if (position < 0 || position > 1) platform::Raise(stats_messages::kBadColumn);
    Column& counter = Counter(statsType);
    counter[position] = IsAddKind(statsType) ? SaturatingAdd(counter[position], value) : value;
    Save();
}

void StatsSettings::ResetAllStats() {
    for (const Member& m : kMembers) Counter(m.type) = ResetValue(m.type);
    Save();
}

void StatsSettings::CountGamePlayed() {
    if (isCountingPaused) return;
    UpdateStats(GameSettings::Instance().isClearAllMode ? 1 : 0, StatsType::gamesPlayed, 1);
}

void StatsSettings::CountRowClear() {
    if (isCountingPaused) return;
    UpdateStats(GameSettings::Instance().isClearAllMode ? 1 : 0, StatsType::totalClearRows, 1);
}

// Saves three to five times: three sums, then at most one write each for time and moves. A stored
// time of 0 means no win yet, so it is replaced first; without that step no positive time could be
// below it. With moves at 9999, a win in 120 stores 120, and a later one in 150 leaves it.
void StatsSettings::CountWin(int32_t score, int32_t seconds, int32_t moveCount) {
    if (isCountingPaused) return;
    int c = GameSettings::Instance().isClearAllMode ? 1 : 0;
    UpdateStats(c, StatsType::gamesWon, 1);
    UpdateStats(c, StatsType::totalTimePlayed, seconds);
    UpdateStats(c, StatsType::highScore, score);
    if (shortestTime[c] == 0) UpdateStats(c, StatsType::shortestTime, seconds);
    if (seconds < shortestTime[c]) UpdateStats(c, StatsType::shortestTime, seconds);
    if (moves[c] == 0) UpdateStats(c, StatsType::moves, moveCount);
    if (moveCount < moves[c]) UpdateStats(c, StatsType::moves, moveCount);
}

// A column without games is skipped, which avoids dividing by zero and keeps its earlier figures.
// The win rate is also left alone when wins exceed games. Fractions are cut off: 2 wins in 3 games
// give 66, and 7 rows in 2 games give 3.
void StatsSettings::RecalculateDerived() {
    for (int c = 0; c < 2; ++c) {
        if (gamesPlayed[c] > 0 && gamesWon[c] <= gamesPlayed[c])
            winRate[c] = static_cast<int32_t>(100.0f / static_cast<float>(gamesPlayed[c]) *
                                              static_cast<float>(gamesWon[c]));
        if (gamesPlayed[c] > 0) {
            avgRowPerGame[c] = static_cast<int32_t>(static_cast<float>(totalClearRows[c]) /
                                                    static_cast<float>(gamesPlayed[c]));
            avgTimePerGame[c] = totalTimePlayed[c] / gamesPlayed[c];
        }
    }
    Save();
}

// The key takes a day index from 0, so the 1st is read with i = 0. A day without a stored value
// reads as 0.
std::array<int32_t, 31> LoadMonthRecord(int month, int year) {
    std::array<int32_t, 31> values{};
    for (int i = 0; i < DaysInMonth(month, year); ++i)
        values[i] = platform::Prefs::GetInt(MonthRecordKey(i, month, year), 0);
    return values;
}

// Full years come first, then the current year up to this month: starting last year, with today in
// March, 12 + 3 = 15 months are loaded. Each month is judged alone, so 6 wins in one and 4 in the
// next add 10 won days but no trophy.
CalendarTotals ComputeCalendarTotals(int startYear, const platform::Date& today, const MonthRecordLoader& loader) {
    CalendarTotals totals;
    auto count = [&](int month, int year) {
        int won = 0;
        for (int32_t value : loader(month, year))
            if (value == 1) ++won;
        totals.wonDays += won;
        if (won >= 10) ++totals.trophies;
    };
    for (int year = startYear; year < today.year; ++year)
        for (int month = 1; month <= 12; ++month) count(month, year);
    for (int month = 1; month <= today.month; ++month) count(month, today.year);
    return totals;
}

// Hours appear from 3600 seconds on and are not padded. For 3605 the text starts as "1h:", 5
// seconds remain, and the short branch completes it to "1h:00:05".
std::string FormatStatsTime(int32_t t) {
    std::string text;
    if (t >= 3600) {
        text = std::to_string(t / 3600) + "h:";
        t %= 3600;
    }
    if (t < 60) return text + "00:" + TwoDigits(t);
    return text + TwoDigits(t / 60) + ":" + TwoDigits(t % 60);
}

std::string FormatPercent(int32_t percent) { return std::to_string(percent) + "%"; }

std::string FormatMoves(int32_t moves) { return moves == StatsSettings::kNoMoves ? "0" : std::to_string(moves); }

} // namespace storage
