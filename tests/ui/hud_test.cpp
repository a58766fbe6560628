/*
 * Drives the heads-up display and the windows it opens through simulated presses, keys, taps and
 * screen sizes, and checks the texts, the layout and the requests that result. Controls report to
 * a recording stage, whose list of calls shows both what was asked for and in which order.
 * Advertising requests are read from running totals, so a test compares them after each press or
 * against an earlier reading. Layout changes and window transitions need frames to pass, which is
 * why many checks follow a short run of them. The statistics tests add a statistics component to
 * the same setup before opening its window.
 */
#include "tests/ui/ui_fixture.h"

#include "platform/clock.h"
#include "platform/scoped_instance.h"
#include "session/i_stage_board.h"
#include "session/stage_context.h"
#include "storage/stats_settings.h"
#include "ui/dialog_window_screen.h"
#include "ui/result_window_screen.h"
#include "ui/stats_screen.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using HudTest = UiTest;

// Builds on the plain world fixture, so that the test itself decides when the interface is built.
class HudContextTest : public platform::testing::WorldTest {};

TEST_F(HudContextTest, AHudBuiltIntoAGameSceneJoinsItsContext) {
    platform::Prefs::Open({});
    // The settings are shared by the whole process, so they are reset before the test and once
    // more at its end.
    storage::GameSettings::Reset();
    RegisterUi();
    // The scene and its context must exist before BuildStageUi, because the new HUD looks for a
    // context to join while it is built.
    session::StageContext& context =
        platform::World::Get().CreateRoot("StageManager").Add<session::StageScene>().context;
    BuildStageUi(platform::World::Get());
    HUDController* hud = HUDController::Instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->context, &context);
    // The HUD is reached through two interfaces. Converting it to each one first makes the
    // comparison use the right base subobject, whose address may differ from that of the HUD.
    EXPECT_EQ(context.hud, static_cast<session::IStageHud*>(hud));
    EXPECT_EQ(context.hints, static_cast<session::IHintTapCatcher*>(hud));
    storage::GameSettings::Reset();
}

TEST_F(HudTest, StatusBarTexts) {
    struct Case {
        int value;
        std::string moves, time, score;
    };
    // One number feeds all three texts. Minutes are not turned into hours, so 3600 seconds read
    // 60:00, and they may grow to three digits, as 6000 seconds read 100:00. The negative row
    // checks moves and score only and leaves its time empty.
    const Case cases[] = {
        {0, "Moves 0", "Time 00:00", "Score 0"},
        {59, "Moves 59", "Time 00:59", "Score 59"},
        {3600, "Moves 3600", "Time 60:00", "Score 3600"},
        {6000, "Moves 6000", "Time 100:00", "Score 6000"},
        {-52, "Moves -52", "", "Score -52"},
    };
    for (const Case& c : cases) {
        hud->SetMove(c.value);
        hud->SetScore(c.value);
        for (StatusBar* bar : hud->statusBars) {
            EXPECT_EQ(bar->moveText->text, c.moves);
            EXPECT_EQ(bar->scoreText->text, c.score);
        }
        if (c.value >= 0) {
            hud->SetTime(c.value);
            for (StatusBar* bar : hud->statusBars) EXPECT_EQ(bar->timeText->text, c.time);
        }
    }
    EXPECT_EQ(hud->statusBars.size(), 2u);
    // The bars still hold -52 and 100:00 from the last rows, so the zeros below come from the
    // reset.
    hud->ResetStatusBars();
    EXPECT_EQ(UiState()["status"],
              (platform::Json{{"moves", "Moves 0"}, {"time", "Time 00:00"}, {"score", "Score 0"}}));
}

TEST_F(HudTest, BarsVisibilityFollowsTheSwitches) {
    // The first switch governs moves and time together, the second the score.
    hud->ShowStatusBars(false, true);
    for (StatusBar* bar : hud->statusBars) {
        EXPECT_FALSE(bar->moveTextContainer->activeSelf());
        EXPECT_FALSE(bar->timeTextContainer->activeSelf());
        EXPECT_TRUE(bar->scoreTextContainer->activeSelf());
    }
}

TEST_F(HudTest, GameModeLabel) {
    storage::GameSettings& s = storage::GameSettings::Instance();
    struct Case {
        bool calendar, random;
        const char* key;
        const char* drawn;
    };
    // The calendar flag outranks the random flag: with both set, the label is still the daily one.
    const Case cases[] = {
        {true, true, "DAILY", "Daily challenge"},
        {true, false, "DAILY", "Daily challenge"},
        {false, true, "RANDOM", "Random deal"},
        {false, false, "WINNING", "Winnable deal"},
    };
    for (const Case& c : cases) {
        s.isCalendarGame = c.calendar;
        s.randomDeal = c.random;
        hud->UpdateGameMode();
        // GameModeText gives the key, while the labels show the text looked up for it, so the two
        // are compared separately.
        EXPECT_EQ(hud->GameModeText(), c.key) << "the stored key stays";
        for (platform::Text* label : hud->playModes) EXPECT_EQ(label->text, c.drawn);
        EXPECT_EQ(UiState()["mode"], c.drawn);
    }
}

TEST_F(HudTest, HintPressesAskForAnInterstitialEverySecondTime) {
    std::vector<int> requests;
    for (int i = 0; i < 4; ++i) {
        Press("hint");
        // The count is a running total: 0, 1, 1, 2 means that the second and the fourth press each
        // added one request.
        requests.push_back(AdvertisementManager::RequestCounts().interstitialRequests);
    }
    EXPECT_THAT(requests, ElementsAre(0, 1, 1, 2));
    // A hint press first reports a click anywhere and then asks for the hint, and this order
    // repeats for each of the four presses.
    EXPECT_THAT(stage.calls, ElementsAre("ClickAnywhere", "Hints", "ClickAnywhere", "Hints", "ClickAnywhere", "Hints",
                                         "ClickAnywhere", "Hints"));
    EXPECT_THAT(storage::Sound::TakePlayedEffects(), ElementsAre("hintCard", "hintCard", "hintCard", "hintCard"));
}

TEST_F(HudTest, UndoPressesAskForAnInterstitialEveryFourthTime) {
    std::vector<int> requests;
    for (int i = 0; i < 8; ++i) {
        Press("undo");
        requests.push_back(AdvertisementManager::RequestCounts().interstitialRequests);
    }
    // The total rises at presses 4 and 8. Undo therefore keeps a longer interval than the hint
    // button, which asks at every second press.
    EXPECT_THAT(requests, ElementsAre(0, 0, 0, 1, 1, 1, 1, 2));
    EXPECT_EQ(std::count(stage.calls.begin(), stage.calls.end(), "Undo"), 8);
}

TEST_F(HudTest, AHintWithNoneToGiveShowsTheIndicatorsInstead) {
    // Makes the recording stage answer that it has no hint to give.
    stage.hint = false;
    Press("hint");
    EXPECT_THAT(stage.calls, ElementsAre("ClickAnywhere"));
    for (platform::Node* indicator : hud->noHintsDetected) EXPECT_TRUE(indicator->activeSelf());
    // At 60 frames a second this is slightly more than two seconds, enough for the indicators to
    // have gone again.
    Frames(125);
    for (platform::Node* indicator : hud->noHintsDetected) EXPECT_FALSE(indicator->activeSelf());
}

TEST_F(HudTest, NewGameTwiceOpensAndClosesTheMenuAndNothingElse) {
    Press("newgame");
    EXPECT_TRUE(hud->playClicked);
    EXPECT_TRUE(hud->popUpWindow->IsShown());
    EXPECT_EQ(UiState()["newGameMenu"], true);
    std::vector<std::string> titles;
    // The order of the buttons is part of the check, since the titles are compared as a sequence.
    for (PopUpButton* b : hud->popUpWindow->popUpButtons)
        titles.push_back(b->node().GetInChildren<platform::Text>()->text);
    EXPECT_THAT(titles, ElementsAre("Stats", "Random Shuffle", "Winning Deal", "Restart This Game", "Show Solution"));
    Press("newgame");
    EXPECT_FALSE(hud->playClicked);
    EXPECT_FALSE(hud->popUpWindow->IsShown());
    // Only the press that opens the menu reports a click anywhere; the closing press adds nothing
    // to the list.
    EXPECT_THAT(stage.calls, ElementsAre("ClickAnywhere"));
    EXPECT_EQ(AdvertisementManager::RequestCounts().interstitialRequests, 0);
}

TEST_F(HudTest, RandomShuffleStartsTheGameBeforeLeavingTheDailyAndWinningDealAfter) {
    storage::GameSettings& s = storage::GameSettings::Instance();
    s.isCalendarGame = true;
    // The shuffle is expected to bring this saved mode back into isClearAllMode, which is checked
    // below.
    s.isPrevClearAllMode = true;
    Press("newgame");
    Press("random-shuffle");
    // The word daily in the recorded call shows that the calendar flag was still set when the game
    // started; it is cleared only afterwards.
    EXPECT_THAT(stage.calls, ElementsAre("ClickAnywhere", "NewGame(random) daily"));
    EXPECT_FALSE(s.isCalendarGame);
    EXPECT_TRUE(s.randomDeal);
    EXPECT_TRUE(s.isClearAllMode);
    EXPECT_FALSE(hud->playClicked);
    EXPECT_FALSE(hud->popUpWindow->IsShown());
    EXPECT_EQ(AdvertisementManager::RequestCounts().interstitialRequests, 1);

    stage.calls.clear();
    // The shuffle cleared the flag, so it is set again to give the winning deal a daily game to
    // leave.
    s.isCalendarGame = true;
    Press("newgame");
    Press("winning-deal");
    // There is no daily suffix here: the flag was already cleared when this game was started.
    EXPECT_THAT(stage.calls, ElementsAre("ClickAnywhere", "NewGame(winning)"));
    EXPECT_FALSE(s.randomDeal);

    stage.calls.clear();
    Press("newgame");
    Press("restart-game");
    EXPECT_THAT(stage.calls, ElementsAre("ClickAnywhere", "Restart"));
    // The totals are not cleared along with the calls, so 3 covers the shuffle, the winning deal
    // and the restart, one request each.
    EXPECT_EQ(AdvertisementManager::RequestCounts().interstitialRequests, 3);
}

TEST_F(HudTest, StatsEntryOpensTheStatisticsWindow) {
    Press("newgame");
    Press("stats");
    EXPECT_THAT(Windows(), ElementsAre("StatsPref"));
    EXPECT_FALSE(hud->playClicked);
}

// A node's rectangle on the screen, in window pixels (y down).
platform::Rect OnScreen(const platform::Node& node) {
    platform::Rect local = node.LocalRect();
    // Two opposite corners are enough for a node that is not rotated. Which of them ends up on top
    // depends on the direction of the axes, hence the minimum and the absolute differences below.
    platform::Vec2 a = node.SceneToScreen(node.WorldMatrix().Apply({local.x, local.y}));
    platform::Vec2 b = node.SceneToScreen(node.WorldMatrix().Apply({local.x + local.width, local.y + local.height}));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

TEST_F(HudTest, TheStatisticsWindowStaysWholeOnEveryScreenShape) {
    manager->ShowStats();
    // Lets the window finish opening, so that the panel is measured at rest.
    Frames(60);
    platform::Node* panel = manager->TopWindow()->Find("Panel");
    ASSERT_TRUE(panel);
    // At 720 by 1280 the panel keeps its full scale; the other shapes, larger or smaller, have to
    // shrink it.
    struct Case {
        int w, h;
        bool shrunk;
    } cases[] = {{720, 1280, false}, {1080, 2400, true}, {640, 400, true}, {1920, 1080, true}, {800, 600, true}};
    for (Case c : cases) {
        // The same open window goes through all the sizes, so the fit has to be worked out again
        // after each change and not only on opening.
        platform::Screen::Resize(c.w, c.h);
        Frames(2);
        platform::Rect r = OnScreen(*panel);
        EXPECT_GE(r.x, 0.0f) << c.w << "x" << c.h;
        EXPECT_GE(r.y, 0.0f) << c.w << "x" << c.h;
        EXPECT_LE(r.x + r.width, static_cast<float>(c.w)) << c.w << "x" << c.h;
        EXPECT_LE(r.y + r.height, static_cast<float>(c.h)) << c.w << "x" << c.h;
        EXPECT_EQ(panel->rect.scale.x < 1.0f, c.shrunk) << c.w << "x" << c.h;
    }
}

TEST_F(HudTest, BottomControlsKeepApartAndOnScreenOnATallPhone) {
    platform::Screen::Resize(1080, 2400);
    Frames(2);
    // Starting from 0 makes the left edge of the screen the neighbour of the first button, so that
    // button needs more than 8 pixels as well.
    float lastRight = 0.0f;
    // The names must be in order from left to right, because each button is measured against the
    // one before it.
    for (const char* name : {"daily", "newgame", "stats", "hint", "undo"}) {
        platform::Node* button = hud->FindControl(name);
        ASSERT_TRUE(button) << name;
        platform::Rect r = OnScreen(*button);
        EXPECT_GT(r.x, lastRight + 8.0f) << name << " keeps a gap to its left neighbour or the edge";
        lastRight = r.x + r.width;
    }
    EXPECT_LT(lastRight, 1080.0f - 8.0f) << "the last control keeps clear of the right edge";
}

TEST_F(HudTest, StatusTextsOwnSeparateSharesOfTheBar) {
    for (auto [w, h] : {std::pair{1080, 2400}, std::pair{800, 600}}) {
        platform::Screen::Resize(w, h);
        Frames(2);
        // There is a bar for each layout, and the shares are measured on the one that is active in
        // the hierarchy.
        StatusBar* bar = nullptr;
        for (StatusBar* b : hud->statusBars)
            if (b->node().ActiveInHierarchy()) bar = b;
        ASSERT_TRUE(bar) << w << "x" << h;
        platform::Rect moves = OnScreen(*bar->moveTextContainer), time = OnScreen(*bar->timeTextContainer),
                       score = OnScreen(*bar->scoreTextContainer);
        EXPECT_GE(moves.x, 0.0f) << w << "x" << h;
        // Half a pixel of tolerance absorbs rounding where two shares meet.
        EXPECT_LE(moves.x + moves.width, time.x + 0.5f) << w << "x" << h; // shares may meet, never overlap
        EXPECT_LE(time.x + time.width, score.x + 0.5f) << w << "x" << h;
        EXPECT_LE(score.x + score.width, static_cast<float>(w)) << w << "x" << h;
    }
}

TEST_F(HudTest, MenuOptionsAndDaily) {
    storage::GameSettings::Instance().isClearAllMode = true;
    Press("menu");
    // The menu opens over the table; it is closed again so the next controls can be reached.
    EXPECT_THAT(Windows(), ElementsAre("MenuPref"));
    manager->Close();
    // Gives the closing menu time to leave the screen before the next press.
    Frames(30);
    Press("options");
    Press("daily");
    // Menu and options each report a click anywhere before their own call, whereas the daily
    // button makes its call alone.
    EXPECT_THAT(stage.calls, ElementsAre("ClickAnywhere", "BackToMenu", "ClickAnywhere", "Options", "Daily"));
    EXPECT_EQ(AdvertisementManager::RequestCounts().bannerHides, 1);
    // The mode set at the start has been saved here, which is the value that the random shuffle
    // restores when it leaves the daily game.
    EXPECT_TRUE(storage::GameSettings::Instance().isPrevClearAllMode);
}

TEST_F(HudTest, KeysDriveTheStageWhileNoWindowIsUp) {
    // The draw keys press the board's draw button, as a click on it does.
    struct DrawRecorder : session::IStageBoard {
        int draws = 0;
        ManagerUtils::IViewBaseCommands* View() override { return nullptr; }
        SolitaireEngine::IDebugGame* DebugView() override { return nullptr; }
        void RemoveCards() override {}
        void ResetView() override {}
        bool IsMoving() const override { return false; }
        void ClearAllMoves() override {}
        void SetMovingSpeed(session::Speed) override {}
        void SetDeckImage(bool) override {}
        bool CheckStockCounts() const override { return false; }
        bool IsBusy() const override { return false; }
        void PressDraw() override { ++draws; }
    } board;
    {
        // The recorder is bound for this block only, so the check with a window open runs without
        // it.
        platform::ScopedInstance<session::IStageBoard> boardView{session::IStageBoard::instance, &board};
        for (const char* key : {"U", "H", "N", "R", "Space", "D", "Backspace"}) Key(key);
    }
    // Undo and hint go through the same path as their buttons, including the click anywhere. N, R
    // and Backspace start or restart a game directly, and the two draw keys leave no entry because
    // they go to the board.
    EXPECT_THAT(stage.calls, ElementsAre("ClickAnywhere", "Undo", "ClickAnywhere", "Hints", "NewGame(winning)",
                                         "NewGame(random)", "Restart"));
    EXPECT_EQ(board.draws, 2);
    stage.calls.clear();
    manager->ShowStats();
    // The same key that recorded two calls above must now record none, because the statistics
    // window is open.
    Key("U");
    EXPECT_THAT(stage.calls, IsEmpty());
}

TEST_F(HudTest, LayoutFollowsOrientationAndHidesDuringTheWin) {
    EXPECT_TRUE(hud->portraitLayout->activeSelf());
    EXPECT_FALSE(hud->landSpaceLayout->activeSelf());
    hud->VisibleLayout(false);
    // The hidden state has to survive a frame, in which the layout is worked out again.
    Frames(1);
    EXPECT_TRUE(hud->WinGame);
    EXPECT_FALSE(hud->portraitLayout->activeSelf());
    // The layouts must be allowed to show again before the turn of the screen can be seen in them.
    hud->VisibleLayout(true);
    platform::Screen::Resize(1280, 720);
    Frames(61); // the orientation handler takes a turn at most once a second
    EXPECT_FALSE(hud->portraitLayout->activeSelf());
    EXPECT_TRUE(hud->landSpaceLayout->activeSelf());
}

TEST_F(HudTest, WhileTheWholeScreenWaitsForATapItSaysTapToSkip) {
    // The caption sits below the full-screen trigger, so it appears and disappears with its parent
    // and needs no switch of its own.
    platform::Node* skip = hud->triggerFull->FindDescendant("TapToSkip");
    ASSERT_NE(skip, nullptr);
    EXPECT_FALSE(skip->ActiveInHierarchy());
    hud->setTrigger(true, [] {});
    // Checked without running a frame: setTrigger takes effect at once.
    ASSERT_TRUE(skip->ActiveInHierarchy());
    ASSERT_NE(skip->text(), nullptr);
    EXPECT_EQ(skip->text()->text, hud_texts::kTapToSkip);
    // Read as a caption, not a control: taps anywhere still reach the trigger.
    EXPECT_FALSE(skip->text()->raycastTarget);
    hud->HideInputBlockers();
    EXPECT_FALSE(skip->ActiveInHierarchy());
}

TEST_F(HudTest, TriggersRunTheirActionUntilHidden) {
    int taps = 0;
    hud->setTrigger(true, [&] { ++taps; });
    EXPECT_TRUE(hud->triggerFull->activeSelf());
    // The tap goes to the overlay itself, and its action must run exactly once.
    Tap(*hud->triggerFull);
    EXPECT_EQ(taps, 1);
    hud->HideInputBlockers();
    EXPECT_FALSE(hud->triggerFull->activeSelf());
    // The partial overlay lies under the controls, which stay reachable.
    hud->setTrigger(false, [&] { ++taps; });
    Press("undo");
    // Still 1 from the full overlay: the press reached the undo button and did not run the action
    // of the partial one.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(std::count(stage.calls.begin(), stage.calls.end(), "Undo"), 1);
}

TEST_F(HudTest, TheHintsTapCatcherIsThePartialOverlay) {
    ASSERT_EQ(session::IHintTapCatcher::instance, hud);
    int taps = 0;
    // The full overlay is raised first, with an empty action, so that hiding the catcher can be
    // seen to leave it alone.
    hud->setTrigger(true, {});
    hud->ShowTapCatcher([&] { ++taps; });
    EXPECT_TRUE(hud->triggerLess->activeSelf());
    hud->HideTapCatcher();
    EXPECT_FALSE(hud->triggerLess->activeSelf());
    EXPECT_TRUE(hud->triggerFull->activeSelf()) << "only the catcher goes";
    // The action given to the catcher must have been dropped along with it; a click that arrives
    // afterwards finds nothing to run.
    hud->triggerClick();
    EXPECT_EQ(taps, 0);
}

TEST_F(HudTest, BottomPanelSlidesAwayAndBack) {
    // Opens the menu first, so that the test also shows the panel button closing it.
    Press("newgame");
    platform::Node* panel = hud->bottomPanel->targetPanel;
    Press("panel");
    EXPECT_FALSE(hud->playClicked);
    EXPECT_FALSE(hud->isBottomPanelShown);
    Frames(30);
    // The resting place is compared exactly, so the slide must end on its target and not merely
    // near it.
    EXPECT_EQ(panel->rect.anchoredPosition.y, hud->bottomPanel->closedAnchor.y);
    hud->ToggleBottomPanel();
    Frames(30);
    EXPECT_EQ(panel->rect.anchoredPosition.y, 0.0f);
}

// The topmost and bottommost rows a column of the picture paints (alpha above half); {-1, -1} for none.
std::pair<int, int> PaintedRows(const platform::Image& image, int x) {
    // The first painted row sets the top and stays, while each painted row moves the bottom; gaps
    // in between are ignored.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        if (image.At(x, y)[3] > 128) {
            if (top < 0) top = y;
            bottom = y;
        }
    return {top, bottom};
}

TEST_F(HudTest, ChevronPointsTheWayItSays) {
    struct Case {
        bool up;
        int size;
    };
    // Even and odd sizes are both tried, because the middle column and the mirrored arms are found
    // by integer division.
    for (Case c : {Case{true, 100}, Case{false, 100}, Case{true, 37}, Case{false, 37}, Case{true, 64}}) {
        platform::Image image = kit::ChevronSprite(c.up, {1, 1, 1, 1})->paint(c.size, c.size);
        ASSERT_EQ(image.width, c.size);
        auto middle = PaintedRows(image, c.size / 2);
        auto left = PaintedRows(image, c.size / 4);
        // This is the mirror image of the left column: at size 37 the columns are 9 and 27, at
        // size 100 they are 25 and 74.
        auto right = PaintedRows(image, c.size - 1 - c.size / 4);
        // A column without paint would give -1 and make the comparisons below meaningless, so all
        // three columns must be painted first.
        ASSERT_GE(middle.first, 0) << c.size;
        ASSERT_GE(left.first, 0) << c.size;
        ASSERT_GE(right.first, 0) << c.size;
        EXPECT_EQ(left, right) << "the two arms mirror each other at " << c.size;
        // Rows count from the top, so a smaller row is higher up. The upward tip is judged by its
        // first painted row, the downward one by its last.
        if (c.up) EXPECT_LT(middle.first, left.first) << "the tip is on top at " << c.size;
        else EXPECT_GT(middle.second, left.second) << "the tip is at the bottom at " << c.size;
        EXPECT_EQ(PaintedRows(image, 0).first, -1) << "the edges stay clear at " << c.size;
        EXPECT_EQ(PaintedRows(image, c.size - 1).first, -1) << "the edges stay clear at " << c.size;
    }
}

TEST_F(HudTest, PanelTabShowsAChevronThatFollowsThePanel) {
    platform::Node* tab = hud->FindControl("panel");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetInChildren<platform::Text>(true), nullptr) << "no caption on the tab";
    ASSERT_EQ(hud->panelChevrons.size(), 2u) << "one per layout";
    auto names = [&] {
        std::vector<std::string> out;
        // A glyph without a sprite gives an empty name, so the comparison fails with a readable
        // list instead of a crash.
        for (platform::Image2D* glyph : hud->panelChevrons) out.push_back(glyph->sprite ? glyph->sprite->name : "");
        return out;
    };
    // The chevron shows what a tap will do and not where the panel is, and the glyphs of both
    // layouts change together.
    EXPECT_THAT(names(), ElementsAre("ui/chevron-down", "ui/chevron-down")) << "out: tap sends it down";
    Press("panel");
    EXPECT_FALSE(hud->isBottomPanelShown);
    EXPECT_THAT(names(), ElementsAre("ui/chevron-up", "ui/chevron-up")) << "away: tap brings it up";
    Press("panel");
    EXPECT_TRUE(hud->isBottomPanelShown);
    EXPECT_THAT(names(), ElementsAre("ui/chevron-down", "ui/chevron-down"));
}

// Pairs the outcome reported by an advertisement with whether the game clock must run again after
// it.
struct AdCase {
    AdResult result;
    bool resumes;
};

TEST_F(HudTest, ResultButtonsShowAnInterstitialWhenOneIsReadyAndPauseUntilItEnds) {
    // Four outcomes end the pause; Skipped and Shown leave the clock at zero.
    const AdCase cases[] = {{AdResult::Closed, true},   {AdResult::Failed, true},   {AdResult::NotReady, true},
                            {AdResult::Rewarded, true}, {AdResult::Skipped, false}, {AdResult::Shown, false}};
    for (const AdCase& c : cases) {
        // Each case has its own callback, so one left over from the case before cannot satisfy the
        // check. The attached handler refers to this variable, and is replaced by the next case or
        // by the Detach after the loop.
        InterstitialCallback pending;
        AdvertisementManager::Attach({.isInterstitialReady = [] { return true; },
                                      .showInterstitial =
                                          [&](int, InterstitialCallback cb, InterstitialKind) {
                                              pending = std::move(cb);
                                              return true;
                                          }});
        // Set anew for each case, because a case that does not resume leaves the scale at 0.
        platform::Time::timeScale = 1.0f;
        // A value other than zero, so that the reset made by the hook is visible.
        hud->countAdsNewGame = 3;
        HUDController::ShowAdsHook();
        // The pause starts with the request, before any outcome has been reported.
        EXPECT_EQ(platform::Time::timeScale, 0.0f);
        EXPECT_EQ(hud->countAdsNewGame, 0);
        ASSERT_TRUE(pending);
        pending(c.result);
        EXPECT_EQ(platform::Time::timeScale, c.resumes ? 1.0f : 0.0f);
    }
    // Nothing ready: nothing shown and the game goes on.
    AdvertisementManager::Detach();
    platform::Time::timeScale = 1.0f;
    HUDController::ShowAdsHook();
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
}

TEST_F(HudTest, AnInterstitialThePacingTurnsDownLeavesTheGameClockRunning) {
    // Ready, but the request answers false and never calls back (too soon after the last ad).
    AdvertisementManager::Attach(
        {.isInterstitialReady = [] { return true; },
         .showInterstitial = [](int, InterstitialCallback, InterstitialKind) { return false; }});
    platform::Time::timeScale = 1.0f;
    HUDController::ShowAdsHook();
    // With no callback to come, nothing would lift a pause, so the clock must be running when the
    // hook returns.
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
}

// --- the win sequence ---

TEST_F(HudTest, WinSplashClosesAfterFourSecondsAndThenTheResultOpens) {
    storage::GameSettings::Instance().isGameWon = true;
    double openedAt = platform::Time::time;
    // A negative time means not closed yet; the callback replaces it with the time on the game
    // clock.
    double closedAt = -1;
    hud->VisibleLayout(false);
    hud->ShowWin([&] { closedAt = platform::Time::time; });
    EXPECT_THAT(Windows(), ElementsAre("WinPref"));
    // At 60 frames a second 238 frames are about 3.97 seconds, and the four that follow bring it
    // to about 4.03, so the closing is caught on both sides of the four seconds.
    Frames(238);
    EXPECT_LT(closedAt, 0);
    Frames(4);
    // The tolerance is two frames, because the callback can only run on a frame.
    EXPECT_NEAR(closedAt - openedAt, 4.0, 2.0 / 60);
    EXPECT_THAT(Windows(), IsEmpty());

    int newGames = 0;
    hud->ShowResult(
        {.score = "120", .time = "01:05", .moves = "30", .bestScore = "120", .bestTime = "01:05", .bestMoves = "30"},
        [&] { ++newGames; });
    EXPECT_THAT(Windows(), ElementsAre("ResultPref"));
    auto* screen = manager->TopWindow()->Get<ResultWindowScreen>();
    ASSERT_NE(screen, nullptr);
    // The texts are read after one frame, which gives the new screen the chance to fill them in.
    Frames(1);
    // A first win shows the same numbers in both columns.
    EXPECT_EQ(screen->currentScoreText->text, "120");
    EXPECT_EQ(screen->bestScoreText->text, "120");
    EXPECT_EQ(screen->currentTimeText->text, "01:05");
    EXPECT_EQ(screen->bestTimeText->text, "01:05");
    EXPECT_EQ(screen->currentMovesText->text, "30");
    EXPECT_EQ(screen->bestMovesText->text, "30");
    // Earlier steps may have shown banners already, so the count is compared with this reading and
    // not with a fixed number.
    int banners = AdvertisementManager::RequestCounts().bannerShows;
    PressWindowButton("New Game");
    EXPECT_EQ(newGames, 1);
    EXPECT_EQ(AdvertisementManager::RequestCounts().bannerShows, banners + 1);
    Frames(30);
    EXPECT_THAT(Windows(), IsEmpty());
}

TEST_F(HudTest, ResultWindowShowsThisGameBesideTheRecordOfItsColumn) {
    // The six values all differ, so a text placed in the wrong column or row would be noticed.
    hud->ShowResult(
        {.score = "300", .time = "02:10", .moves = "41", .bestScore = "500", .bestTime = "01:05", .bestMoves = "30"},
        {});
    auto* screen = manager->TopWindow()->Get<ResultWindowScreen>();
    ASSERT_NE(screen, nullptr);
    Frames(1);
    EXPECT_EQ(screen->currentScoreText->text, "300");
    EXPECT_EQ(screen->bestScoreText->text, "500");
    EXPECT_EQ(screen->currentTimeText->text, "02:10");
    EXPECT_EQ(screen->bestTimeText->text, "01:05");
    EXPECT_EQ(screen->currentMovesText->text, "41");
    EXPECT_EQ(screen->bestMovesText->text, "30");
}

TEST_F(HudTest, ResultWindowScalesWithTheOrientation) {
    hud->ShowResult(
        {.score = "1", .time = "00:01", .moves = "1", .bestScore = "1", .bestTime = "00:01", .bestMoves = "1"}, {});
    platform::Node* window = manager->TopWindow();
    Frames(1);
    // The window starts in portrait at full scale, and the last check requires exactly this value
    // again after the turn to landscape and back.
    EXPECT_EQ(window->rect.scale.x, 1.0f);
    platform::Screen::Resize(1280, 720);
    Frames(61); // the orientation handler takes a turn at most once a second
    EXPECT_FLOAT_EQ(window->rect.scale.x, 0.7f);
    platform::Screen::Resize(720, 1280);
    Frames(61);
    EXPECT_EQ(window->rect.scale.x, 1.0f);
}

TEST_F(HudTest, DailyResultShowsTheDateAndRecordsTheWonDay) {
    storage::GameSettings& s = storage::GameSettings::Instance();
    struct Case {
        int month, day;
        const char* text;
    };
    for (Case c : {Case{3, 5, "MARCH 5"}, Case{2, 10, "FABRUARY 10"}, Case{12, 31, "DECEMBER 31"}})
        EXPECT_EQ(DailyDateText(c.month, c.day), c.text);
    s.isCalendarGame = true;
    s.isGameWon = true;
    s.calendarGameDay = 5;
    s.calendarGameMonth = 3;
    s.calendarGameYear = 2026;
    int continued = 0;
    // The kind alone selects the scroll window in place of the ordinary result window; the date
    // shown comes from the calendar fields set above.
    hud->ShowResult({.kind = session::GameResult::Kind::Daily, .score = "1,250"}, [&] { ++continued; });
    EXPECT_THAT(Windows(), ElementsAre("ScrollPref"));
    auto* screen = manager->TopWindow()->Get<ScrollWindowScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->dateText->text, "MARCH 5");
    EXPECT_EQ(screen->scoreText->text, "Total Score 1,250");
    // The bare score is kept beside the sentence that is drawn, so both forms are checked.
    EXPECT_EQ(screen->titleData->text2, "1,250");
    EXPECT_EQ(screen->scoreText->color.g, 1.0f);
    EXPECT_EQ(screen->scoreText->color.r, 0.0f);
    EXPECT_TRUE(screen->winLogoObj->activeSelf());
    // The won day is found under a key that starts with 04, one less than the calendar day 5,
    // followed by the month and the year.
    EXPECT_EQ(platform::Prefs::GetInt("04032026"), 1);
    PressWindowButton("Continue");
    EXPECT_EQ(continued, 1);
}

// --- statistics ---

class StatsScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Added after the base setup, because it needs the world created there; the frame that
        // follows lets the component start.
        stats = &platform::World::Get().CreateRoot("Stats").Add<storage::StatsSettings>();
        Frames(1);
    }
    // Looks at the top window only, so it is meant for moments when no dialog lies over the
    // statistics.
    StatsScreen* Screen() { return manager->TopWindow()->Get<StatsScreen>(); }
    storage::StatsSettings* stats = nullptr;
};

TEST_F(StatsScreenTest, ShowsBothColumnsAndResetsAfterConfirmation) {
    stats->CountGamePlayed();
    stats->CountGamePlayed();
    // The arguments are score, seconds and moves: 75 seconds appear as 01:15, and one win in two
    // games gives 50%.
    stats->CountWin(500, 75, 40);
    // From here on games count towards the second column, which therefore gets one game and no
    // win.
    storage::GameSettings::Instance().isClearAllMode = true;
    stats->CountGamePlayed();
    manager->ShowStats();
    Frames(1);
    // Taken while the statistics window is on top. The references are used again after the reset,
    // which shows that the same open window was refreshed.
    StatsGroup& off = Screen()->statsGroups[0];
    StatsGroup& on = Screen()->statsGroups[1];
    EXPECT_EQ(off.GamesPlayed->text, "2");
    EXPECT_EQ(off.GamesWon->text, "1");
    EXPECT_EQ(off.Moves->text, "40");
    EXPECT_EQ(off.WinRate->text, "50%");
    EXPECT_EQ(off.HighScores->text, "500");
    EXPECT_EQ(off.ShortestTime->text, "01:15");
    EXPECT_EQ(on.GamesPlayed->text, "1");
    EXPECT_EQ(on.Moves->text, "0"); // 9999: no win yet
    EXPECT_EQ(on.WinRate->text, "0%");

    // Cancel changes nothing.
    PressWindowButton("Reset");
    // The dialog lies over the statistics window and does not replace it.
    EXPECT_THAT(Windows(), ElementsAre("StatsPref", "DialogPref"));
    auto* dialog = manager->TopWindow()->Get<DialogWindowScreen>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->headText->text, "RESET STATS");
    EXPECT_EQ(dialog->infoText->text, "Delete all stats data.\nAre you sure?");
    ASSERT_EQ(dialog->buttons.size(), 2u);
    EXPECT_EQ(dialog->buttons[0]->data.name, "Ok");
    EXPECT_EQ(dialog->buttons[0]->data.color, 2);
    EXPECT_EQ(dialog->buttons[1]->data.color, 0);
    PressWindowButton("Cancel");
    Frames(30);
    EXPECT_THAT(Windows(), ElementsAre("StatsPref"));
    // The stored count is checked as well as the window, since cancelling must leave both alone.
    EXPECT_EQ(stats->gamesPlayed[0], 2);

    // Ok erases everything and the open window shows it at once.
    PressWindowButton("Reset");
    PressWindowButton("Ok");
    Frames(30);
    EXPECT_THAT(Windows(), ElementsAre("StatsPref"));
    for (StatsGroup* group : {&off, &on}) {
        EXPECT_EQ(group->GamesPlayed->text, "0");
        EXPECT_EQ(group->GamesWon->text, "0");
        EXPECT_EQ(group->Moves->text, "0");
        EXPECT_EQ(group->WinRate->text, "0%");
        EXPECT_EQ(group->ShortestTime->text, "00:00");
        EXPECT_EQ(group->AVGGame->text, "00:00");
    }
    // Confirms that the stored numbers were cleared and not just the texts on the screen.
    EXPECT_EQ(stats->gamesPlayed[0], 0);
}

TEST_F(StatsScreenTest, CalendarTotalsComeFromTheMonthRecordsAndSurviveAReset) {
    // Starts the calendar in the current year, the year in which the days below are recorded.
    storage::GameSettings::Instance().startYear = platform::Clock::Today().year;
    platform::Date today = platform::Clock::Today();
    // Days 1 to 10 exist in every month, so the test does not depend on when it runs.
    for (int day = 1; day <= 10; ++day) RecordWonDay(day, today.month, today.year);
    manager->ShowStats();
    Frames(1);
    EXPECT_EQ(Screen()->textCrowns->text, "10");
    // Ten won days in one month give ten crowns and a single trophy.
    EXPECT_EQ(Screen()->textTropy->text, "1");
    PressWindowButton("Reset");
    PressWindowButton("Ok");
    Frames(30);
    // The reset clears the game statistics, while the won days are kept in records of their own
    // and are still counted.
    EXPECT_EQ(Screen()->textCrowns->text, "10");
    EXPECT_EQ(Screen()->textTropy->text, "1");
}

} // namespace
} // namespace ui::testing
