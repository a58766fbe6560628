// The calendar window over the HUD and windows of the game scene, on the simulated clock.
#include "calendar/calendar_flow.h"
#include "calendar/calendar_screen.h"
#include "calendar/calendar_window.h"
#include "calendar/smart_orientation_calendar.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/tween.h"
#include "storage/calendar_keys.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialog_window_screen.h"
#include "ui/result_window_screen.h"

#include <gtest/gtest.h>

namespace {

using namespace calendar;
using platform::Json;

// Opens the calendar window inside the UI fixture and checks it from two sides: the JSON from the
// screen's State() and the nodes of its layouts. The window tests follow one path: fix the start
// date and today, write any wins into the preferences, call Open(), then act on the screen and
// read it again. Preferences, the GameSettings singleton and the simulated clock are shared by the
// whole process, so tests that loop over cases reset what the last case left and close its window
// before opening another. The final test needs no window and works on a bare view collection.
class CalendarWindow : public ui::testing::UiTest {
protected:
    // The base fixture goes first, then the preferences are emptied so that no win carries over.
    // The rank thresholds 7, 15 and 25 are what the medal cases count against. The default range,
    // 15 February to 10 March 2024, crosses a month boundary, so one month is cut at its start and
    // the other at its end.
    void SetUp() override {
        UiTest::SetUp();
        platform::Prefs::DeleteAll();
        RegisterCalendar();
        storage::GameSettings& s = storage::GameSettings::Instance();
        s.calendarRankLevelUp = {7, 15, 25};
        SetDates({2024, 2, 15}, {2024, 3, 10});
    }
    // Undoes the process-wide changes, the fixed date and the stored wins, before the base fixture
    // goes down.
    void TearDown() override {
        platform::Clock::SetToday(std::nullopt);
        platform::Prefs::DeleteAll();
        UiTest::TearDown();
    }
    static void SetDates(CalendarDate start, CalendarDate today) {
        storage::GameSettings& s = storage::GameSettings::Instance();
        s.startYear = start.year;
        s.startMonth = start.month;
        s.startDay = start.day;
        platform::Clock::SetToday(platform::Date{today.year, today.month, today.day});
    }
    // Takes calendar days from 1, while the record key counts days from 0, hence day - 1: a win on
    // 10 March 2024 is stored under 9.
    static void Won(int month, int year, std::vector<int> days) {
        for (int day : days) platform::Prefs::SetInt(storage::MonthRecordKey(day - 1, month, year), 1);
    }
    // Finds the window by its preference name in the animator's list after two frames. The locked
    // pointer is dropped at once, so the returned reference holds no ownership and is good only
    // while the window exists.
    CalendarScreen& Open() {
        OpenCalendar();
        Frames(2);
        platform::Node* window = nullptr;
        for (const auto& data : manager->animator.window)
            if (data.name == storage::WindowSettings::Instance().CalendarPref) window = data.obj.lock().get();
        EXPECT_NE(window, nullptr);
        return *window->Get<CalendarScreen>();
    }
    // Keeps the order of the cells, so comparing the result with Range() checks the order of the
    // days as well as which ones are active.
    static std::vector<int> ActiveDays(const Json& state) {
        std::vector<int> days;
        for (const Json& cell : state["cells"])
            if (cell["active"].get<bool>()) days.push_back(cell["day"].get<int>());
        return days;
    }
    // Both ends are included; a from greater than to gives an empty list.
    static std::vector<int> Range(int from, int to) {
        std::vector<int> days;
        for (int d = from; d <= to; ++d) days.push_back(d);
        return days;
    }
};

TEST_F(CalendarWindow, DayOneSitsUnderItsWeekdayMondayFirst) {
    struct Case {
        CalendarDate today;
        // Counted from Monday as 0 to Sunday as 6, which is also the number of grid cells left
        // before day 1.
        int firstCell;
    } cases[] = {{{2024, 4, 10}, 0},  // April 2024 starts on a Monday
                 {{2024, 9, 5}, 6},   // September 2024 on a Sunday
                 {{2024, 3, 10}, 4}}; // March 2024 on a Friday
    for (const Case& c : cases) {
        SetDates({2024, 1, 1}, c.today);
        CalendarScreen& screen = Open();
        Json state = screen.State();
        EXPECT_EQ(screen.cellBaseShift, c.firstCell);
        // The state's list starts at day 1, not at the grid's first cell, so entry 0 carries the
        // shifted cell number.
        EXPECT_EQ(state["cells"][0]["cell"], c.firstCell);
        EXPECT_EQ(state["cells"][0]["day"], 1);
        // The window is closed and given two frames so that the next Open() does not meet this
        // case's window.
        screen.OnClose();
        Frames(2);
    }
}

TEST_F(CalendarWindow, OnlyTheDaysFromTheStartDateToTodayArePlayableAndTheArrowsStayInThatRange) {
    CalendarScreen& screen = Open();
    Json march = screen.State();
    EXPECT_EQ(march["title"], "MARCH 2024");
    EXPECT_EQ(ActiveDays(march), Range(1, 10));
    EXPECT_TRUE(march["prev"].get<bool>());
    EXPECT_FALSE(march["next"].get<bool>());
    screen.OnNextMonth(); // not offered: nothing changes
    EXPECT_EQ(screen.State()["month"], 3);
    screen.OnPrevMonth();
    Json february = screen.State();
    EXPECT_EQ(february["title"], "FABRUARY 2024");
    // 2024 is a leap year. All 29 days are listed although only those from the 15th are active.
    EXPECT_EQ(february["cells"].size(), 29u);
    EXPECT_EQ(ActiveDays(february), Range(15, 29));
    EXPECT_FALSE(february["prev"].get<bool>());
    EXPECT_TRUE(february["next"].get<bool>());
}

TEST_F(CalendarWindow, ThePreviousMonthOfJanuaryIsDecemberOfTheYearBefore) {
    SetDates({2023, 12, 20}, {2024, 1, 5});
    CalendarScreen& screen = Open();
    EXPECT_EQ(ActiveDays(screen.State()), Range(1, 5));
    screen.OnPrevMonth();
    Json december = screen.State();
    EXPECT_EQ(december["title"], "DECEMBER 2023");
    EXPECT_EQ(ActiveDays(december), Range(20, 31));
    EXPECT_FALSE(december["prev"].get<bool>());
    screen.OnNextMonth();
    EXPECT_EQ(screen.State()["title"], "JANUARY 2024");
}

TEST_F(CalendarWindow, TheLatestPlayableDayNotWonIsPreselected) {
    struct Case {
        std::vector<int> won;
        int selected; // 0: none
    } cases[] = {{{}, 10}, {{9, 10}, 8}, {Range(1, 10), 0}};
    for (const Case& c : cases) {
        // Wins of the previous case would otherwise still count: days 9 and 10 must not be left
        // over from another round.
        platform::Prefs::DeleteAll();
        Won(3, 2024, c.won);
        CalendarScreen& screen = Open();
        Json state = screen.State();
        if (c.selected == 0) {
            EXPECT_TRUE(state["selected"].is_null());
        } else {
            EXPECT_EQ(state["selected"]["day"], c.selected);
            EXPECT_EQ(state["labels"][0], "March " + std::to_string(c.selected));
            // Preselecting does more than draw a halo: it also writes the day into the game
            // settings.
            EXPECT_EQ(storage::GameSettings::Instance().calendarGameDay, c.selected);
        }
        for (const Json& cell : state["cells"]) {
            const int day = cell["day"].get<int>();
            const bool won = std::find(c.won.begin(), c.won.end(), day) != c.won.end();
            EXPECT_EQ(cell["won"].get<bool>(), won) << day;
            // With selected at 0 no day matches, so this then demands that no cell has a halo.
            EXPECT_EQ(cell["halo"].get<bool>(), day == c.selected) << day;
        }
        screen.OnClose();
        Frames(2);
    }
}

TEST_F(CalendarWindow, TheRankingPanelShowsTheWonShareOfTheMonth) {
    Won(3, 2024, {1, 2, 3, 4, 5});
    CalendarScreen& screen = Open();
    Json state = screen.State();
    EXPECT_EQ(state["progress"], "5/31");
    // Five wins stay below the first threshold of 7. The share is taken of all 31 days of March,
    // not of the 10 playable ones.
    EXPECT_EQ(state["medal"], "NONE");
    auto* layout = dynamic_cast<CalendarLayoutView*>(screen.layouts.collection.front());
    ASSERT_NE(layout, nullptr);
    EXPECT_NEAR(layout->rankFills[0]->fillAmount, 5.0f / 31.0f, 1e-4);
    EXPECT_EQ(layout->rankProgressText->text, "5/31");
}

TEST_F(CalendarWindow, ChoosingADayLoadsItsDealAndLeavingWithoutPlayingGivesTheGameBack) {
    storage::GameSettings& s = storage::GameSettings::Instance();
    s.isCalendarGame = false;
    // Known values to compare with after closing, since choosing a day overwrites them.
    s.calendarGameDay = s.calendarGameMonth = s.calendarGameYear = 0;
    CalendarScreen& screen = Open();
    // The 3rd lies two cells after day 1: March 2024 has a shift of 4, so this is cell 6.
    const int cellOfThe3rd = screen.cellBaseShift + 2;
    auto* layout = dynamic_cast<CalendarLayoutView*>(screen.orientation->Visible()->Get<CalendarLayoutView>());
    ASSERT_NE(layout, nullptr);
    Tap(*layout->cellObj[cellOfThe3rd]);
    EXPECT_TRUE(s.isCalendarGame);
    EXPECT_EQ(s.calendarGameDay, 3);
    EXPECT_EQ(s.calendarData[0], platform::Prefs::GetString("03032024D1"));
    // Without this the comparison above would also pass if both strings were empty.
    EXPECT_FALSE(s.calendarData[0].empty());
    EXPECT_EQ(screen.State()["selected"]["day"], 3);
    // A day that can't be played takes no tap.
    Tap(*layout->cellObj[screen.cellBaseShift + 20]);
    EXPECT_EQ(screen.State()["selected"]["day"], 3);
    Tap(*layout->Control("close"));
    Frames(2);
    EXPECT_TRUE(Windows().empty());
    EXPECT_FALSE(s.isCalendarGame);
    EXPECT_EQ(s.calendarGameDay, 0);
    EXPECT_TRUE(s.calendarData[0].empty());
}

TEST_F(CalendarWindow, ReturningFromAWonDayMarksItAndAwardsAMedalOnlyWhenTheWinEarnedOne) {
    struct Case {
        std::vector<int> wonBefore;
        bool award;
        // Six earlier wins and the 10th make 7, the first threshold; the next is 15, so 8 remain.
        const char* text;
    } cases[] = {{{1, 2, 3, 4, 5, 6}, true, "Get a Bronze ranks!\nneed 8 more until next rank!"},
                 {{1, 2}, false, ""},
                 {{1, 2, 3, 4, 5, 6, 10}, false, ""}}; // the day was won before: no new medal
    for (const Case& c : cases) {
        platform::Prefs::DeleteAll();
        Won(3, 2024, c.wonBefore);
        storage::GameSettings& s = storage::GameSettings::Instance();
        // Sets the settings as they stand after a won calendar game of 10 March, which both the
        // result window and the calendar read.
        s.isCalendarGame = true;
        s.isGameWon = true;
        s.calendarGameDay = 10;
        s.calendarGameMonth = 3;
        s.calendarGameYear = 2024;
        manager->ShowScroll(nullptr, nullptr, true, {});
        EXPECT_EQ(platform::Prefs::GetInt("9032024"), 1) << "the result window records the win";
        // Removes the result window once it has stored the win, so the window list below holds
        // only what opening the calendar brings.
        manager->animator.Clear();
        CalendarScreen& screen = Open();
        Json state = screen.State();
        EXPECT_TRUE(state["cells"][9]["won"].get<bool>());
        // The day just won grows into place once; the other won days simply show.
        auto* layout = dynamic_cast<CalendarLayoutView*>(screen.layouts.collection.front());
        ASSERT_NE(layout, nullptr);
        const int tenth = screen.cellBaseShift + 9;
        EXPECT_GT(platform::Tweens::Count(layout->cellObj[tenth]->FindDescendant("bkg")), 0u);
        // Day 1 is among the earlier wins in every case, so it serves as the won day that must not
        // animate.
        EXPECT_EQ(platform::Tweens::Count(layout->cellObj[screen.cellBaseShift]->FindDescendant("bkg")), 0u);
        // The won day was shown once; the game day is now the day preselected in its place.
        EXPECT_EQ(s.calendarGameDay, 9);
        EXPECT_FALSE(s.isGameWon);
        std::vector<std::string> windows = Windows();
        const bool awarded = std::find(windows.begin(), windows.end(), "EarnMedalPref") != windows.end();
        EXPECT_EQ(awarded, c.award) << c.wonBefore.size();
        if (awarded) {
            auto* award = manager->TopWindow()->GetInChildren<ui::EarnMedalWindowsScreen>(true);
            ASSERT_NE(award, nullptr);
            EXPECT_EQ(award->infoText->text, c.text);
            PressWindowButton("Ok");
            Frames(30);
            EXPECT_EQ(Windows(), std::vector<std::string>{"CalendarPref"}) << "Ok closes the award only";
        }
        manager->animator.Clear();
        Frames(2);
    }
}

TEST_F(CalendarWindow, TheCollectionWindowShowsSixMonthsAndGoesBackToTheCalendar) {
    Won(1, 2024, Range(1, 16));
    CalendarScreen& screen = Open();
    screen.OnCollection();
    Frames(30);
    ASSERT_EQ(Windows().back(), "CollectionPref");
    auto* collection = manager->TopWindow()->GetInChildren<ui::CollectionWindowScreen>(true);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->headText->text, "Collection");
    // The six months end with the current one, so counting back from March 2024 reaches into the
    // year before.
    EXPECT_EQ(collection->monthText[0]->text, "OCT 2023");
    EXPECT_EQ(collection->monthText[5]->text, "MAR 2024");
    PressWindowButton("Return to Callendar");
    Frames(30);
    EXPECT_EQ(Windows().back(), "CalendarPref");
}

TEST_F(CalendarWindow, TheLayoutFollowsTheScreenWhileTheWindowIsOpen) {
    CalendarScreen& screen = Open();
    struct Case {
        int width, height;
        // The sizes go from wide to 4:3 and back to the upright shape the test starts in, so the
        // return to portrait is checked too.
        const char* layout;
    } cases[] = {{1280, 720, "landscape"}, {2048, 1536, "tablet"}, {720, 1280, "portrait"}};
    EXPECT_EQ(screen.State()["layout"], "portrait");
    for (const Case& c : cases) {
        platform::Screen::Resize(c.width, c.height);
        Frames(90); // the orientation handler settles a turn after a second
        EXPECT_EQ(screen.State()["layout"], c.layout) << c.width << "x" << c.height;
        int shown = 0;
        for (platform::Node* layout :
             {screen.orientation->portrait, screen.orientation->landscape, screen.orientation->tabletLandscape})
            shown += layout->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1) << "one layout at a time";
    }
    // Every layout shows the same month and selection.
    for (AbstractCalendarView* view : screen.layouts.collection) {
        auto* layout = dynamic_cast<CalendarLayoutView*>(view);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->infoMonthYearText->text, "MARCH 2024");
        // Shift + 9 is 10 March, preselected because no day has been won.
        EXPECT_TRUE(layout->Cell(screen.cellBaseShift + 9)->haloObj->activeSelf());
    }
}

TEST(CalendarViews, AnEmptyCollectionCannotAnswerQueries) {
    ViewCollection views;
    struct Case {
        std::function<void()> query;
        const char* message;
    } cases[] = {{[&] { views.CellViewIsActiveCell(0); }, view_messages::kIsActiveCellError},
                 {[&] { views.CellViewGetDate(0); }, view_messages::kGetDateError}};
    for (const Case& c : cases) {
        try {
            c.query();
            // A query that returns normally never reaches the catch, so the missing error has to
            // be reported here.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const platform::GameError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
