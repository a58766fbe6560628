/*
 * Checks the game statistics: counting, derived averages, storage, repair of damaged records,
 * calendar totals and text forms. Counters are pairs, one column for the normal game and one for
 * clear-all mode, and the mode set in GameSettings decides which one a count goes to. Load reads
 * the "StatsGame" record, falling back to reset values, and the counting methods save as they go,
 * so a second object can read them. Rates and averages change when RecalculateDerived is called,
 * not while counting.
 */
#include "storage/stats_settings.h"

#include "platform/error.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "storage/game_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using storage::FormatMoves;
using storage::FormatPercent;
using storage::FormatStatsTime;
using storage::GameSettings;
using storage::StatsSettings;
using storage::StatsType;

// Each member is JSON text stored as a string inside the outer JSON, hence the escaped quotes.
// Moves start at 9999 and not 0, so that the first win is lower and becomes the best.
const char* kFreshStats =
    R"({"gamesPlayedData":"{\"private_ad\":[0,0]}","gamesWonData":"{\"private_ad\":[0,0]}",)"
    R"("movesData":"{\"private_ad\":[9999,9999]}","winRateData":"{\"private_ad\":[0,0]}",)"
    R"("highScoreData":"{\"private_ad\":[0,0]}","shortestTimeData":"{\"private_ad\":[0,0]}",)"
    R"("avgTimePerGameData":"{\"private_ad\":[0,0]}","totalClearRowsData":"{\"private_ad\":[0,0]}",)"
    R"("avgRowPerGameData":"{\"private_ad\":[0,0]}","totalTimePlayedData":"{\"private_ad\":[0,0]}"})";

class StatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Prefs::Open({});
        platform::Prefs::DeleteAll();
        GameSettings::Reset();
        // Picks column 0 for the counts; a test for column 1 switches the mode on itself.
        GameSettings::Instance().isClearAllMode = false;
    }
    void TearDown() override { GameSettings::Reset(); }
};

TEST_F(StatsTest, FreshInstallIsResetAndStoredExactly) {
    StatsSettings stats;
    stats.Start();
    EXPECT_EQ(platform::Prefs::GetString("StatsGame"), kFreshStats);
    EXPECT_EQ(stats.statsData.movesData, R"({"private_ad":[9999,9999]})");
    stats.RecalculateDerived();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(stats.gamesPlayed[c], 0);
        EXPECT_EQ(FormatPercent(stats.winRate[c]), "0%");
        // The stored 9999 means that there is no best yet and is shown as 0.
        EXPECT_EQ(FormatMoves(stats.moves[c]), "0");
        EXPECT_EQ(FormatStatsTime(stats.shortestTime[c]), "00:00");
    }
}

TEST_F(StatsTest, AFirstWinFillsColumnZero) {
    StatsSettings stats;
    stats.Load();
    stats.CountGamePlayed();
    // The arguments are score, seconds and moves. 3725 seconds are 3600 + 120 + 5, shown below as
    // 1h:02:05.
    stats.CountWin(300, 3725, 40);
    EXPECT_EQ(stats.gamesPlayed, (StatsSettings::Column{1, 0}));
    EXPECT_EQ(stats.gamesWon, (StatsSettings::Column{1, 0}));
    EXPECT_EQ(stats.totalTimePlayed[0], 3725);
    EXPECT_EQ(stats.highScore[0], 300);
    EXPECT_EQ(FormatStatsTime(stats.shortestTime[0]), "1h:02:05");
    EXPECT_EQ(stats.moves[0], 40);
    EXPECT_EQ(stats.moves[1], 9999);

    // A slower, longer second win keeps the bests and adds the score.
    stats.CountGamePlayed();
    stats.CountWin(250, 4000, 55);
    EXPECT_EQ(stats.shortestTime[0], 3725);
    EXPECT_EQ(stats.moves[0], 40);
    // Despite its name this counter is a sum: 300 + 250 = 550. Time and moves keep their lowest
    // values, 3725 and 40.
    EXPECT_EQ(stats.highScore[0], 550);

    // Everything was saved: a new scene object reads the same counters.
    StatsSettings again;
    again.Load();
    EXPECT_EQ(again.highScore[0], 550);
    EXPECT_EQ(again.gamesWon[0], 2);
}

TEST_F(StatsTest, ClearAllModeCountsInColumnOne) {
    StatsSettings stats;
    stats.Load();
    // The mode is read when a count is made, so switching it after Load is enough.
    GameSettings::Instance().isClearAllMode = true;
    stats.CountGamePlayed();
    stats.CountRowClear();
    stats.CountRowClear();
    EXPECT_EQ(stats.gamesPlayed, (StatsSettings::Column{0, 1}));
    EXPECT_EQ(stats.totalClearRows, (StatsSettings::Column{0, 2}));
}

TEST_F(StatsTest, DerivedValuesTruncate) {
    StatsSettings stats;
    stats.Load();
    for (int i = 0; i < 3; ++i) stats.CountGamePlayed();
    stats.CountWin(100, 61, 30);
    stats.CountWin(100, 100, 30);
    for (int i = 0; i < 5; ++i) stats.CountRowClear();
    stats.RecalculateDerived();
    // All three divide by the games played and drop the fraction: 2 * 100 / 3 = 66, 5 rows / 3 =
    // 1, and (61 + 100) / 3 = 53 seconds.
    EXPECT_EQ(stats.winRate[0], 66);
    EXPECT_EQ(stats.avgRowPerGame[0], 1);
    EXPECT_EQ(stats.avgTimePerGame[0], 53);
    // An abandoned game lowers the rate at the next opening.
    stats.CountGamePlayed();
    stats.RecalculateDerived();
    // The fourth game has no win, so the rate is now 2 * 100 / 4 = 50.
    EXPECT_EQ(stats.winRate[0], 50);
    // More wins than games (a damaged record) leaves the rate alone.
    stats.UpdateStats(1, StatsType::gamesPlayed, 1);
    stats.UpdateStats(1, StatsType::gamesWon, 2);
    stats.UpdateStats(1, StatsType::winRate, 7);
    stats.RecalculateDerived();
    EXPECT_EQ(stats.winRate[1], 7);
}

TEST_F(StatsTest, DamagedRecordsKeepWhatIsReadable) {
    StatsSettings stats;
    stats.Load();
    stats.UpdateStats(0, StatsType::gamesWon, 4);
    std::string record = platform::Prefs::GetString("StatsGame");
    // Break one member: the rest survive and the record is saved whole again.
    std::string broken = record;
    broken.replace(broken.find(R"("movesData":"{\"private_ad\":[9999,9999]}")"),
                   std::string(R"("movesData":"{\"private_ad\":[9999,9999]}")").size(), R"("movesData":"oops")");
    platform::Prefs::SetString("StatsGame", broken);
    platform::LogCapture log;
    StatsSettings second;
    second.Load();
    EXPECT_TRUE(log.Contains(std::string(storage::stats_messages::kDamaged) + "movesData"));
    EXPECT_EQ(second.gamesWon[0], 4);
    EXPECT_EQ(second.moves[0], 9999);
    // The repaired text equals the original because the broken member held its reset value anyway;
    // a best other than 9999 would have been lost.
    EXPECT_EQ(platform::Prefs::GetString("StatsGame"), record);

    // In turn: no JSON, a list at the top, one number where two are needed, and a string in place
    // of a number. With nothing readable left, the saved record equals the fresh one.
    for (const char* damaged : {"not json", "[1,2]", R"({"gamesWonData":"{\"private_ad\":[1]}"})",
                                R"({"gamesWonData":"{\"private_ad\":[1,\"x\"]}"})"}) {
        platform::Prefs::SetString("StatsGame", damaged);
        // Drops the messages of earlier rounds, which would otherwise satisfy the check below.
        log.Clear();
        StatsSettings third;
        third.Load();
        EXPECT_TRUE(log.Contains(storage::stats_messages::kDamaged)) << damaged;
        EXPECT_EQ(third.gamesWon[0], 0) << damaged;
        EXPECT_EQ(platform::Prefs::GetString("StatsGame"), kFreshStats) << damaged;
    }
}

TEST_F(StatsTest, NegativeStoredCountsAreDamageButANegativeScoreSumIsNot) {
    struct Case {
        const char* member;
        StatsType type;
        int32_t stored;
        int32_t expected;
    } cases[] = {
        {"gamesPlayedData", StatsType::gamesPlayed, -4, 0},
        {"gamesWonData", StatsType::gamesWon, -1, 0},
        {"movesData", StatsType::moves, -2, StatsSettings::kNoMoves},
        {"totalTimePlayedData", StatsType::totalTimePlayed, -2147483647, 0},
        {"highScoreData", StatsType::highScore, -52, -52},
        {"gamesWonData", StatsType::gamesWon, 3, 3},
    };
    for (const auto& c : cases) {
        StatsSettings fresh;
        // With nothing stored, Load saves a reset record, and that text is what gets edited here.
        fresh.Load();
        std::string record = platform::Prefs::GetString("StatsGame");
        // Matches the member up to its opening bracket, with the inner quotes escaped as they are
        // in the stored text.
        const std::string member = std::string("\"") + c.member + "\":\"{\\\"private_ad\\\":[";
        size_t at = record.find(member);
        ASSERT_NE(at, std::string::npos) << c.member;
        size_t end = record.find(']', at);
        // Replaces just the numbers between the brackets, so "0,0" becomes for example "-4,7".
        record.replace(at + member.size(), end - at - member.size(), std::to_string(c.stored) + ",7");
        platform::Prefs::SetString("StatsGame", record);
        platform::LogCapture log;
        StatsSettings stats;
        stats.Load();
        EXPECT_EQ(stats.Get(c.type)[0], c.expected) << c.member << " " << c.stored;
        // Damage is logged exactly where the value was replaced. The score of -52 stays and causes
        // no message, because score sums may be negative.
        EXPECT_EQ(log.Contains(std::string(storage::stats_messages::kDamaged) + c.member), c.stored != c.expected)
            << c.member;
        // Without this the next round would load the record edited here instead of a fresh one.
        platform::Prefs::DeleteKey("StatsGame");
    }
}

TEST_F(StatsTest, InstanceAndBadColumns) {
    try {
        // Throws as long as no StatsSettings object is alive; building one below makes it the
        // instance.
        StatsSettings::Instance();
        FAIL();
    } catch (const platform::GameError& e) {
        EXPECT_STREQ(e.what(), "StatsSetting Not In Hierarchy ");
    }
    StatsSettings stats;
    EXPECT_EQ(&StatsSettings::Instance(), &stats);
    EXPECT_THROW(stats.UpdateStats(2, StatsType::gamesPlayed, 1), platform::GameError);
    stats.ResetAllStats();
    stats.UpdateStats(0, StatsType::highScore, INT32_MAX);
    stats.UpdateStats(0, StatsType::highScore, 10);
    EXPECT_EQ(stats.highScore[0], INT32_MAX); // no wrap into negative totals
}

TEST_F(StatsTest, CalendarTotalsCountWonDaysAndTrophyMonths) {
    // For 2025, seen on 15 March, January and February give 9 + 10 = 19 days; May lies ahead and
    // is left out. February earns a trophy with 10 days, January with 9 does not.
    std::map<std::pair<int, int>, int> wonDays{{{1, 2025}, 9}, {{2, 2025}, 10}, {{12, 2024}, 12}, {{5, 2025}, 31}};
    auto loader = [&](int month, int year) {
        std::array<int32_t, 31> values{};
        int won = wonDays.count({month, year}) ? wonDays[{month, year}] : 0;
        for (int i = 0; i < won; ++i) values[i] = 1;
        // Adds a 2 on the last day, so a total that counted any non-zero value would come out too
        // high.
        if (won < 31) values[30] = 2; // views show 2 as won, the totals count only 1
        return values;
    };
    auto totals = storage::ComputeCalendarTotals(2025, {2025, 3, 15}, loader);
    EXPECT_EQ(totals.wonDays, 19);
    EXPECT_EQ(totals.trophies, 1);
    totals = storage::ComputeCalendarTotals(2024, {2025, 3, 15}, loader); // the previous year counts too
    // Asking for 2024 runs from that year up to today: 12 + 9 + 10 = 31 days, with trophies for
    // December and February.
    EXPECT_EQ(totals.wonDays, 31);
    EXPECT_EQ(totals.trophies, 2);

    // The default loader reads the calendar's day keys: day index, month, year.
    platform::Prefs::SetInt("00032025", 1); // 1 March
    // The index starts at 0, so 9 is 10 March and the next key's 10 is 11 March. Index 0 is
    // written as two digits, 9 as one.
    platform::Prefs::SetInt("9032025", 1);
    platform::Prefs::SetInt("10032025", 1);
    platform::Prefs::SetInt("30022025", 1); // 31 February: not a day of that month
    auto fromPrefs = storage::ComputeCalendarTotals(2025, {2025, 3, 15});
    // Three and not four: index 30 in February is skipped, although a value is stored for it.
    EXPECT_EQ(fromPrefs.wonDays, 3);
}

TEST_F(StatsTest, TextForms) {
    // The cases stand on both sides of the changes of form: 3599 is still minutes and seconds,
    // 59:59, while 3600 adds the hours, which are not padded.
    struct Case {
        int32_t seconds;
        const char* text;
    } cases[] = {{0, "00:00"},    {5, "00:05"},       {59, "00:59"},      {60, "01:00"},      {75, "01:15"},
                 {3599, "59:59"}, {3600, "1h:00:00"}, {3605, "1h:00:05"}, {3725, "1h:02:05"}, {36000, "10h:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(FormatStatsTime(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(FormatPercent(66), "66%");
    EXPECT_EQ(FormatMoves(9999), "0");
    EXPECT_EQ(FormatMoves(40), "40");
}

} // namespace
