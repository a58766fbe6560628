// The daily challenges' data: keys, medals, the list of recorded months, the days' deals.
#include "calendar/calendar_io_manager.h"
#include "calendar/smart_orientation_calendar.h"
#include "engine/solution_asset.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "storage/calendar_keys.h"
#include "storage/game_settings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace calendar;

// Preferences, settings and the clock's date are shared by the whole process, so the fixture
// clears them before and after each test; otherwise one test's records would show up in the next.
class CalendarModel : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Prefs::Open({});
        platform::Prefs::DeleteAll();
        storage::GameSettings::Reset();
        // The medal thresholds are fixed here, after the reset, so the expected medals below do
        // not depend on the default settings.
        storage::GameSettings::Instance().calendarRankLevelUp = {7, 15, 25};
    }
    void TearDown() override {
        platform::Prefs::DeleteAll();
        // Takes back the date a test has fixed.
        platform::Clock::SetToday(std::nullopt);
        storage::GameSettings::Reset();
    }
    // Days are given from 1 and must lie between 1 and 31; they are stored from 0, so day 29 goes
    // to values[28]. The whole month is written, so an empty list still leaves a record, one
    // without wins.
    static void Record(int month, int year, std::initializer_list<int> wonDays) {
        MonthRanking values{};
        for (int day : wonDays) values[day - 1] = 1;
        CalendarIOManager().SaveMonthRanking(month, year, values);
    }
};

// Month records count days from 0 and deal keys from 1. In both, the zero is added to day and
// month parts below 9, so 9 stays a single digit: index 8 in month 9 gives 08, 9 and 2024, joined
// to 0892024.
TEST(CalendarKeys, DayPartsBelowNineHaveALeadingZeroAndTheRestArePlain) {
    struct Case {
        std::string key, expected;
    } cases[] = {
        {storage::MonthRecordKey(4, 3, 2024), "04032024"},  // 5 March 2024
        {storage::MonthRecordKey(9, 3, 2024), "9032024"},   // 10 March 2024: index 9 has no zero
        {storage::MonthRecordKey(0, 10, 2024), "00102024"}, // 1 October 2024
        {storage::MonthRecordKey(8, 9, 2024), "0892024"},   // 9 September: index 8, month 9
        {storage::MonthRecordKey(30, 12, 2023), "30122023"},
        {storage::DayDealKey(5, 3, 2024), "05032024D1"},
        {storage::DaySolutionKey(5, 3, 2024), "05032024D2"},
        {storage::DayDealKey(9, 3, 2024), "9032024D1"}, // the deal key counts days from 1
        {storage::DayDealKey(10, 11, 2025), "10112025D1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

// 1900 divides by 100 but not by 400 and has no leap day, while 2000 divides by 400 and has one. A
// month outside the year has 0 days.
TEST(CalendarKeys, MonthLengthsFollowTheLeapYears) {
    struct Case {
        int month, year, days;
    } cases[] = {{2, 2024, 29}, {2, 2023, 28},  {2, 1900, 28}, {2, 2000, 29},
                 {4, 2024, 30}, {12, 2024, 31}, {13, 2024, 0}};
    for (const Case& c : cases) EXPECT_EQ(storage::DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

// The thresholds 7, 15 and 25 grow with the number of months: over two months they are 14, 30 and
// 50. So 14 wins earn bronze with 30 - 14 = 16 to go to silver, and 13 are one short of bronze. At
// gold nothing is left to earn.
TEST_F(CalendarModel, MedalsAndPointsToTheNextOneAtTheThresholdsBoundaries) {
    struct Case {
        int earn, months;
        MedalType medal;
        int needToNext;
    } cases[] = {
        {0, 1, MedalType::None, 7},     {6, 1, MedalType::None, 1},     {7, 1, MedalType::Bronze, 8},
        {14, 1, MedalType::Bronze, 1},  {15, 1, MedalType::Silver, 10}, {24, 1, MedalType::Silver, 1},
        {25, 1, MedalType::Gold, 0},    {31, 1, MedalType::Gold, 0},    {13, 2, MedalType::None, 1},
        {14, 2, MedalType::Bronze, 16}, {50, 2, MedalType::Gold, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalendarIOManager::GetMedalType(c.earn, c.months), c.medal) << c.earn << " over " << c.months;
        EXPECT_EQ(CalendarIOManager::MedalToNextType(c.earn, c.months), c.needToNext) << c.earn << " over " << c.months;
    }
}

TEST_F(CalendarModel, AMonthRecordKeepsItsDaysAndTheMonthDataCountsThem) {
    CalendarIOManager io;
    EXPECT_FALSE(io.HasMonthRanking(2, 2024));
    // A month without a record reads as not won, so only HasMonthRanking tells it from a recorded
    // month without wins.
    EXPECT_EQ(io.GetDayMedal(3, 2, 2024), 0);
    Record(2, 2024, {1, 3, 29});
    EXPECT_TRUE(io.HasMonthRanking(2, 2024));
    EXPECT_EQ(io.GetDayMedal(3, 2, 2024), 1);
    EXPECT_EQ(io.GetDayMedal(4, 2, 2024), 0);
    MonthRanking loaded = io.LoadMonthRanking(2, 2024);
    // Index 28 is 29 February, the last day of this leap month; indexes 29 and 30 have no day in
    // it.
    EXPECT_EQ(loaded[28], 1);
    EXPECT_EQ(loaded[29] + loaded[30], 0) << "days February lacks stay 0";
    CalendarMonthData data = io.CreateTournamentData(2, 2024);
    EXPECT_EQ(data.earn, 3);
    EXPECT_EQ(data.total, 29);
    EXPECT_EQ(data.medal, MedalType::None);
}

TEST_F(CalendarModel, TheTournamentListEndsAtTheFirstMonthWithoutARecord) {
    platform::Clock::SetToday(platform::Date{2024, 5, 20});
    Record(1, 2024, {1, 2, 3, 4, 5, 6, 7, 8});
    // A record without wins still counts as a record, so the list goes on past February. It ends
    // at March, which has none, and April's record is not reached.
    Record(2, 2024, {});
    Record(4, 2024, {1});
    CalendarIOManager io;
    std::vector<CalendarMonthData> list = io.InitTournament();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].month, 1);
    EXPECT_EQ(list[0].medal, MedalType::Bronze);
    EXPECT_EQ(list[1].month, 2);
    CalendarInfoData april = io.GetMonthRankingData(4, 2024, list);
    EXPECT_EQ(april.medal, MedalType::None);
    // The -1 tells a month outside the list from a listed month with 0 wins.
    EXPECT_EQ(april.earn, -1);
    EXPECT_EQ(april.total, -1);
    CalendarInfoData january = io.GetMonthRankingData(1, 2024, list);
    EXPECT_EQ(january.earn, 8);
    // Eight wins are past bronze at 7, and silver at 15 is 15 - 8 = 7 away.
    EXPECT_EQ(january.needToNext, 7);
}

TEST_F(CalendarModel, TheSearchForAFirstRecordedMonthStopsAtThisMonth) {
    platform::Clock::SetToday(platform::Date{2024, 5, 20});
    CalendarIOManager io;
    // With no record at all, only today's month ends the search.
    EXPECT_TRUE(io.InitTournament().empty());
    Record(9, 2019, {1}); // before the list's first month
    EXPECT_TRUE(io.InitTournament().empty());
    Record(10, 2019, {1});
    // The list starts at October 2019 and ends at once, because November has no record;
    // September's record still does not count.
    EXPECT_EQ(io.InitTournament().size(), 1u);
}

TEST_F(CalendarModel, ADaysDealIsDrawnFromTheModesListOnceAndKeptInTheOtherMode) {
    storage::GameSettings::Instance().isOneCardSet = false;
    CalendarIOManager io;
    auto first = io.GetDayChallenge(5, 3, 2024);
    SolitaireEngine::SolutionAsset threeCards(false);
    // The expected pair is worked out as a date's deal is: the index comes from the date, the mode
    // and the length of that mode's list.
    SolitaireEngine::DealTexts expected = threeCards.Get(
        CalendarIOManager::DayDealIndex(5, 3, 2024, false, threeCards.Count()));
    EXPECT_EQ(first[0], expected.deal);
    EXPECT_EQ(first[1], expected.solution);
    EXPECT_EQ(platform::Prefs::GetString("05032024D1"), expected.deal);
    EXPECT_EQ(platform::Prefs::GetString("05032024D2"), expected.solution);
    storage::GameSettings::Instance().isOneCardSet = true;
    // The mode has changed but the stored pair is returned, so a day keeps its deal once drawn.
    EXPECT_EQ(io.GetDayChallenge(5, 3, 2024), first);
    // Another day in Draw 1 comes from the Draw 1 list.
    SolitaireEngine::SolutionAsset oneCard(true);
    // Nothing is stored for this day yet, so the mode now set decides which list it comes from.
    auto other = io.GetDayChallenge(6, 3, 2024);
    EXPECT_EQ(other[0], oneCard.Get(CalendarIOManager::DayDealIndex(6, 3, 2024, true, oneCard.Count())).deal);
}

TEST_F(CalendarModel, EveryPlayerGetsTheSameDealOnADateAndTheDaysOfAMonthDiffer) {
    std::set<int> picks;
    for (int day = 1; day <= 31; ++day) {
        // The 2000 stands for a list's length; the index must lie from 0 to 1999 to be usable in
        // it.
        int pick = CalendarIOManager::DayDealIndex(day, 3, 2024, false, 2000);
        EXPECT_EQ(pick, CalendarIOManager::DayDealIndex(day, 3, 2024, false, 2000));
        EXPECT_GE(pick, 0);
        EXPECT_LT(pick, 2000);
        picks.insert(pick);
    }
    // The set drops repeated indexes, so 28 or more of the 31 allows at most three repeats.
    EXPECT_GE(picks.size(), 28u) << "the days of a month get (nearly) all different deals";
    EXPECT_NE(CalendarIOManager::DayDealIndex(1, 3, 2024, false, 2000),
              CalendarIOManager::DayDealIndex(1, 4, 2024, false, 2000));
}

TEST_F(CalendarModel, AStoredDealThatCannotBeReadIsLoggedAndReplacedByAFreshOne) {
    // The first text cannot be parsed as a deal, so the stored pair must be given up even though
    // both keys exist.
    platform::Prefs::SetString("05032024D1", "1:1:0:1*garbage");
    platform::Prefs::SetString("05032024D2", "");
    // The capture has to exist before the call that logs the damaged deal.
    platform::LogCapture log;
    auto pair = CalendarIOManager().GetDayChallenge(5, 3, 2024);
    EXPECT_NO_THROW(SolitaireEngine::ParseDealTexts({.deal = pair[0], .solution = pair[1], .listName = "day"}));
    // The fresh deal also replaces the damaged text in the preferences, so the next request finds
    // one it can read.
    EXPECT_EQ(platform::Prefs::GetString("05032024D1"), pair[0]);
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged |= line.find(std::string(calendar_messages::kDamagedDayDeal) + "05032024D1" +
                            calendar_messages::kDamagedDayDealEnd) != std::string::npos;
    EXPECT_TRUE(logged);
}

// Both end dates are playable. Dates are compared as a whole: 20 January is too early although its
// day number is above the start's 15, and 5 March 2023 is too early because of its year.
TEST(CalendarDays, PlayableDaysRunFromTheStartDateToToday) {
    const CalendarDate start{2024, 2, 15}, today{2024, 3, 10};
    struct Case {
        CalendarDate day;
        bool playable;
    } cases[] = {{{2024, 2, 14}, false}, {{2024, 2, 15}, true},  {{2024, 2, 29}, true},  {{2024, 3, 1}, true},
                 {{2024, 3, 10}, true},  {{2024, 3, 11}, false}, {{2024, 1, 20}, false}, {{2023, 3, 5}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPlayableDay(c.day, start, today), c.playable)
            << c.day.day << "/" << c.day.month << "/" << c.day.year;
}

TEST_F(CalendarModel, TheCollectionShowsTheSixMonthsEndingWithTheShownOne) {
    platform::Clock::SetToday(platform::Date{2024, 3, 20});
    Record(12, 2023, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    Record(1, 2024, {1, 2, 3, 4, 5, 6, 7});
    CalendarIOManager io;
    const auto list = io.InitTournament();
    // The window ends at the month shown, February 2024, not at today's March, and reaches back
    // over the new year to September 2023.
    std::vector<CollectionMonth> months = SixMonthCollection(io, 2, 2024, list);
    ASSERT_EQ(months.size(), 6u);
    std::vector<std::string> labels;
    for (const auto& m : months) labels.push_back(m.label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"SEP 2023", "OCT 2023", "NOV 2023", "DEC 2023", "JAN 2024", "FAB 2024"}));
    // December's 15 wins reach silver exactly and January's 7 reach bronze; months without a
    // record, such as February, show no medal.
    EXPECT_EQ(months[3].medal, MedalType::Silver);
    EXPECT_EQ(months[4].medal, MedalType::Bronze);
    EXPECT_EQ(months[5].medal, MedalType::None);
}

TEST_F(CalendarModel, TheMenuBadgeShowsUntilTodaysChallengeIsWon) {
    platform::Clock::SetToday(platform::Date{2024, 3, 10});
    EXPECT_TRUE(IsShow2x());
    MonthRanking values{};
    for (int value : {0, 1, 2}) {
        // Index 9 is 10 March, today. Each round overwrites the month's record, and the badge must
        // go for 2 as well as for 1.
        values[9] = value;
        CalendarIOManager().SaveMonthRanking(3, 2024, values);
        EXPECT_EQ(IsShow2x(), value == 0) << value;
    }
}

// The limit itself is still plain landscape: 1510 by 1000 is 1.51, while 1509 by 1000 is 1.509 and
// gets the tablet layout. An upright device gets the portrait layout whatever the width and height
// are.
TEST(CalendarOrientation, TabletLandscapeBelowAnAspectOfOnePointFiftyOne) {
    struct Case {
        bool isVertical;
        int width, height;
        CalendarLayoutKind kind;
    } cases[] = {{true, 720, 1280, CalendarLayoutKind::Portrait},
                 {true, 1536, 2048, CalendarLayoutKind::Portrait},
                 {true, 1280, 720, CalendarLayoutKind::Portrait}, // upright device, screen letterboxed
                 {false, 1280, 720, CalendarLayoutKind::Landscape},
                 {false, 1510, 1000, CalendarLayoutKind::Landscape},
                 {false, 1509, 1000, CalendarLayoutKind::TabletLandscape},
                 {false, 2048, 1536, CalendarLayoutKind::TabletLandscape},
                 {false, 1000, 1000, CalendarLayoutKind::TabletLandscape}};
    for (const Case& c : cases)
        EXPECT_EQ(SmartOrientationCalendar::Choose(c.isVertical, c.width, c.height), c.kind)
            << c.isVertical << " " << c.width << "x" << c.height;
}

} // namespace
