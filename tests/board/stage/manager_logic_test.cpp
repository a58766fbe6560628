/*
 * Checks the scoring, timing and statistics rules of a game without a board, by calling the logic
 * directly and reading back its score, the settings and the stats component. Settings choose the
 * scoring rules and also carry state between games, such as the started flag and the cumulative
 * score. InitScoring opens a game, StartCountGame marks its first action, and the stop and stats
 * calls close it. Time is passed in by hand, so no frames are run.
 */
#include "session/manager_logic.h"

#include "storage/game_settings.h"
#include "storage/stats_settings.h"
#include "tests/platform/core/fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace session {
namespace {

// The period must be exceeded, not just reached: 6 + 4 = 10 stays quiet and 10.5 fires. The extra
// 0.5 is thrown away rather than carried into the next period. Without Clear, the last two ticks
// would add up to 18 and fire.
TEST(Timer, FiresOncePerPeriodAndDropsTheOvershoot) {
    Timer timer(10.0f);
    EXPECT_FALSE(timer.Tick(6.0f));
    EXPECT_FALSE(timer.Tick(4.0f)) << "exactly the period does not fire yet";
    EXPECT_TRUE(timer.Tick(0.5f));
    EXPECT_FLOAT_EQ(timer.currentTime, 0.0f);
    EXPECT_FALSE(timer.Tick(9.0f));
    timer.Clear();
    EXPECT_FALSE(timer.Tick(9.0f));
}

TEST(StringsConvert, TextForms) {
    using ConvertSolitaire::StringsConvert;
    struct Case {
        int seconds;
        const char* text;
    };
    // From one hour on the form changes and gains an hour part: 3725 = 1*3600 + 2*60 + 5 gives
    // 1h:02:05. Below that, minutes and seconds are both padded to two digits.
    for (Case c : {Case{0, "00:00"}, Case{5, "00:05"}, Case{75, "01:15"}, Case{600, "10:00"}, Case{3600, "1h:00:00"},
                   Case{3725, "1h:02:05"}})
        EXPECT_EQ(StringsConvert::ConvertToMinutesSeconds(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(StringsConvert::ConvertToComaFormat(1234567), "1,234,567");
    EXPECT_EQ(StringsConvert::ConvertToComaFormat(999), "999");
    EXPECT_EQ(StringsConvert::ConvertToComaFormat(1000), "1,000");
    EXPECT_EQ(StringsConvert::DoubleDigit(7), "07");
    EXPECT_EQ(StringsConvert::ConcatPersent(66), "66%");
}

class ManagerLogicTest : public platform::testing::WorldTest {
protected:
    // The stats component has to exist in the world before the logic records anything, and the
    // settings are put in order before InitScoring because it reads them.
    void SetUp() override {
        WorldTest::SetUp();
        storage::GameSettings::Reset();
        settings().isClearAllMode = false;
        stats = &platform::World::Get().CreateRoot("Stats").Add<storage::StatsSettings>();
        stats->ResetAllStats();
        logic.InitScoring();
    }
    void TearDown() override {
        WorldTest::TearDown();
        storage::GameSettings::Reset();
    }
    static storage::GameSettings& settings() { return storage::GameSettings::Instance(); }
    ManagerLogic logic;
    storage::StatsSettings* stats = nullptr;
};

TEST_F(ManagerLogicTest, StandardScoringClampsANegativeScoreAndVegasDoesNot) {
    settings().isStandardSet = true;
    logic.AddScore(-30);
    EXPECT_EQ(logic.score, 0);
    settings().isStandardSet = false;
    // The score is still 0 from the clamped step, so -30 here is the plain sum.
    logic.AddScore(-30);
    EXPECT_EQ(logic.score, -30);
}

TEST_F(ManagerLogicTest, TheTimeBonusShrinksWithTheTimeTaken) {
    struct Case {
        float seconds;
        int bonus;
    };
    // The bonus is 10000 divided by the exact time, with the fraction dropped afterwards:
    // 10000/120.7 = 82.8 gives 82, whereas cutting the time to 120 first would give 83. Past 10000
    // s the quotient falls below 1 and the bonus is 0.
    for (Case c : {Case{120.7f, 82}, Case{100.0f, 100}, Case{10000.0f, 1}, Case{10001.0f, 0}}) {
        logic.score = 10;
        logic.timer = c.seconds;
        logic.AddScoreTimeBonus();
        EXPECT_EQ(logic.score, 10 + c.bonus) << c.seconds;
    }
}

TEST_F(ManagerLogicTest, AScoreNearTheIntegerLimitSaturatesInsteadOfWrappingRound) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        bool standard;
        int score;
        int add; // 0: the time bonus of a one-second game
        int expected;
    } cases[] = {
        {true, kMax - 10, 50, kMax}, {true, kMax - 10, 5, kMax - 5}, {false, kMin + 10, -50, kMin},
        {true, kMax - 100, 0, kMax}, {false, kMin, 0, kMin + 10000}, {true, 2000, -1, 1999},
    };
    // Rows with a nonzero add go through AddScore. The others take a one-second bonus of 10000,
    // which overflows from kMax - 100 but fits when starting at kMin. Ordinary sums near the
    // limit, such as kMax - 10 + 5, must stay exact.
    for (const Case& c : cases) {
        settings().isStandardSet = c.standard;
        logic.score = c.score;
        if (c.add != 0) {
            logic.AddScore(c.add);
        } else {
            logic.timer = 1.0f;
            logic.AddScoreTimeBonus();
        }
        EXPECT_EQ(logic.score, c.expected) << c.score << " + " << c.add;
    }
    // A tiny time cannot give a bonus beyond what an int holds.
    logic.score = 0;
    // 10000/1e-30 is about 1e34. Converting a float that large to int is undefined in C++, so the
    // limit has to be applied before the conversion.
    logic.timer = 1e-30f;
    logic.AddScoreTimeBonus();
    EXPECT_EQ(logic.score, kMax);
}

TEST_F(ManagerLogicTest, TheFirstActionCountsOneGamePlayed) {
    EXPECT_FALSE(settings().isGameStarted);
    logic.StartCountGame();
    // The second call must change nothing: the started flag is already set, so the count stays at
    // 1.
    logic.StartCountGame();
    EXPECT_TRUE(settings().isGameStarted);
    EXPECT_EQ(stats->gamesPlayed[0], 1);
    logic.InitScoring();
    EXPECT_FALSE(settings().isGameStarted) << "a new deal starts a new game";
}

TEST_F(ManagerLogicTest, TheFirstWinSetsTheRecordsAndLaterOnlyBetterOnesReplaceThem) {
    logic.SetStatsScoreAndTime(500, 120, 40);
    EXPECT_EQ(stats->gamesWon[0], 1);
    EXPECT_EQ(stats->shortestTime[0], 120);
    EXPECT_EQ(stats->moves[0], 40);
    // Worse in time and moves, so both records stay, while the sums grow: 500 + 300 = 800 points
    // and 120 + 200 = 320 seconds.
    logic.SetStatsScoreAndTime(300, 200, 60);
    EXPECT_EQ(stats->shortestTime[0], 120);
    EXPECT_EQ(stats->moves[0], 40);
    EXPECT_EQ(stats->highScore[0], 800) << "the high score adds up";
    EXPECT_EQ(stats->totalTimePlayed[0], 320);
    logic.SetStatsScoreAndTime(100, 90, 30);
    EXPECT_EQ(stats->shortestTime[0], 90);
    EXPECT_EQ(stats->moves[0], 30);
    EXPECT_EQ(stats->gamesWon[1], 0);
}

TEST_F(ManagerLogicTest, CumulativeScoringCarriesTheScoreIntoTheNextGame) {
    settings().isComulativeVegasSet = true;
    // With this off, the total is kept in the field for three-card games, and InitScoring reads it
    // back from there.
    settings().isOneCardSet = false;
    logic.score = 345;
    logic.SetStopStatsAndSetting();
    EXPECT_EQ(settings().scoreComulativeVegasThree, 345);
    logic.InitScoring();
    EXPECT_EQ(logic.score, 345);
    settings().isComulativeVegasSet = false;
}

TEST_F(ManagerLogicTest, TheClockRunsAndTheHintBlinksOnceAfterTenIdleSeconds) {
    int blinks = 0;
    auto blink = [&] {
        ++blinks;
        return true;
    };
    // Runs 25 s, long enough for two idle periods of ten seconds, yet only one blink may come:
    // after blinking, the hint stays quiet until the player acts.
    for (int i = 0; i < 60 * 25; ++i) logic.IncreaseTimers(1.0f / 60.0f, blink);
    EXPECT_EQ(blinks, 1);
    EXPECT_EQ(logic.WholeSeconds(), 24);
    logic.StartCountGame();
    // Eleven seconds gives the ten-second wait room to run out once more after the action.
    for (int i = 0; i < 60 * 11; ++i) logic.IncreaseTimers(1.0f / 60.0f, blink);
    EXPECT_EQ(blinks, 2) << "an action allows the next blink";
}

} // namespace
} // namespace session
