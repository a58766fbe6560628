/*
 * Opens and closes pop-up windows through the shared manager and checks what is left after a
 * counted number of frames. Two records are followed side by side: the windows on screen, and the
 * back entries that Escape uses up before it asks the application to quit. The frame counts assume
 * 60 frames a second and a slide of 0.4 s, so 30 frames are enough for a window to come to rest.
 * Dialog, collection and medal windows are also checked for the contents they were given.
 */
#include "tests/ui/ui_fixture.h"

#include "platform/device.h"
#include "platform/error.h"
#include "platform/log.h"
#include "ui/dialog_window_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PopUpTest = UiTest;

TEST_F(PopUpTest, StartOffsetsOfTheDirections) {
    EXPECT_EQ(StartOffset(Direction::FromLeft), (platform::Vec2{-2000, 0}));
    EXPECT_EQ(StartOffset(Direction::FromRight), (platform::Vec2{2000, 0}));
    EXPECT_EQ(StartOffset(Direction::FromDown), (platform::Vec2{0, -2000}));
    EXPECT_EQ(StartOffset(Direction::FromUp), (platform::Vec2{0, 2000}));
    EXPECT_EQ(StartOffset(Direction::Central), (platform::Vec2{0, 0}));
    EXPECT_EQ(StartOffset(Direction::None), (platform::Vec2{0, 0}));
}

TEST_F(PopUpTest, AWindowSlidesInLinearlyAndRestsAtTheCentre) {
    manager->ShowSettings();
    platform::Node* window = manager->TopWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->name, "SettingsPref");
    EXPECT_EQ(window->rect.anchoredPosition.y, 2000.0f);
    Frames(6); // 0.1 s: a quarter of the way
    EXPECT_NEAR(window->rect.anchoredPosition.y, 1500.0f, 1.0f);
    // These frames bring the total to 30, or 0.5 s, which is past the 0.4 s slide. The window must
    // then rest at exactly zero, so the comparison has no tolerance.
    Frames(24);
    EXPECT_EQ(window->rect.anchoredPosition.y, 0.0f);
    EXPECT_FALSE(manager->animator.isAnimating);
}

TEST_F(PopUpTest, OpeningDuringASlideReplacesTheSlidingWindow) {
    int firstClosed = 0;
    manager->ShowCardBack([&] { ++firstClosed; });
    Frames(3);
    manager->ShowCardFace({});
    // The callback of the replaced window has already run when the second call returns, with no
    // frame in between. The 40 frames that follow show that it does not run a second time.
    EXPECT_EQ(firstClosed, 1);
    EXPECT_THAT(Windows(), ElementsAre("CardFacePref"));
    Frames(40);
    EXPECT_EQ(firstClosed, 1);
    EXPECT_EQ(manager->animator.windowsCount, 1);
}

TEST_F(PopUpTest, CentralWindowCloseIsAtOnceAndASlidingOneTakesFourTenths) {
    manager->ShowCalendar();
    EXPECT_THAT(Windows(), ElementsAre("CalendarPref"));
    EXPECT_FALSE(manager->animator.isAnimating);
    manager->Close();
    EXPECT_THAT(Windows(), IsEmpty());

    manager->ShowSettings();
    Frames(30);
    manager->Close();
    // 22 frames are about 0.37 s, so the closing window still exists but is far out. Three more
    // make 25 frames, about 0.42 s, and it is gone.
    Frames(22);
    EXPECT_THAT(Windows(), ElementsAre("SettingsPref"));
    EXPECT_GT(manager->TopWindow()->rect.anchoredPosition.y, 1500.0f);
    Frames(3);
    EXPECT_THAT(Windows(), IsEmpty());
}

TEST_F(PopUpTest, DestroyingAWindowRunsItsCallbackOnceAndLogsIt) {
    platform::LogCapture log;
    int closed = 0;
    manager->ShowPlayBackground([&] { ++closed; });
    Frames(30);
    manager->Close();
    Frames(30);
    // Counted after the slide out has ended, so a callback run both on closing and on destruction
    // would show up as 2.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.Contains("windowsCount PlayBackgroundPref"));
}

TEST_F(PopUpTest, AnOpenWindowIsNotOpenedTwiceButCountedWindowsStillAddABackEntry) {
    platform::LogCapture log;
    manager->ShowStats();
    Frames(30);
    manager->ShowStats();
    EXPECT_THAT(Windows(), ElementsAre("StatsPref"));
    // The second call leaves a single window but a second back entry, so the two records may
    // differ in length.
    EXPECT_EQ(BackScreen::instance->windows.size(), 2u);
    EXPECT_TRUE(log.Contains("origin : StatsPref"));
    // Uncounted windows add none.
    manager->ShowTips();
    EXPECT_EQ(BackScreen::instance->windows.size(), 2u);
}

TEST_F(PopUpTest, CloseWithNoWindowOnlyRemovesABackEntry) {
    manager->ShowRule();
    Frames(30);
    manager->Close();
    Frames(30);
    // An entry without a window is made by hand here. Close must use it up although there is
    // nothing to slide out.
    BackScreen::instance->Add();
    manager->Close();
    EXPECT_THAT(BackScreen::instance->windows, IsEmpty());
    EXPECT_THAT(Windows(), IsEmpty());
}

TEST_F(PopUpTest, BackKeyWithStatisticsOpenedTwice) {
    ClearQuitRequest();
    manager->ShowStats();
    manager->ShowStats();
    Frames(30);
    Key("Escape"); // closes the window
    Frames(30);
    EXPECT_THAT(Windows(), IsEmpty());
    EXPECT_FALSE(platform::Application::QuitRequested());
    Key("Escape"); // only removes the second entry
    EXPECT_FALSE(platform::Application::QuitRequested());
    EXPECT_THAT(BackScreen::instance->windows, IsEmpty());
    Key("Escape"); // leaves
    EXPECT_TRUE(platform::Application::QuitRequested());
    ClearQuitRequest();
}

// The splash is on screen, yet the first Escape already asks to quit. With the statistics open,
// the first press closes the window instead.
TEST_F(PopUpTest, BackKeyWithOnlyTheWinSplashOpenLeaves) {
    ClearQuitRequest();
    manager->ShowWin({});
    EXPECT_THAT(Windows(), ElementsAre("WinPref"));
    Key("Escape");
    EXPECT_TRUE(platform::Application::QuitRequested());
    ClearQuitRequest();
}

TEST_F(PopUpTest, ClosingADialogOverStatisticsKeepsTheStatisticsBackKeyEntry) {
    ClearQuitRequest();
    manager->ShowStats();
    Frames(30);
    manager->ShowDialog("RESET", "Sure?", {{"Cancel", 0, [this] { manager->Close(); }}});
    Frames(30);
    PressWindowButton("Cancel");
    Frames(30);
    EXPECT_THAT(Windows(), ElementsAre("StatsPref"));
    // The dialog was closed by its own button, through the manager. Exactly one entry must
    // survive, or the next Escape would quit with the statistics still open.
    EXPECT_THAT(BackScreen::instance->windows, ::testing::SizeIs(1));
    Key("Escape"); // closes the statistics instead of leaving with them open
    Frames(30);
    EXPECT_FALSE(platform::Application::QuitRequested());
    EXPECT_THAT(Windows(), IsEmpty());
    Key("Escape");
    EXPECT_TRUE(platform::Application::QuitRequested());
    ClearQuitRequest();
}

TEST_F(PopUpTest, DialogBuildsItsButtonsInOrderAndEveryClickRunsTheAdHook) {
    std::vector<std::string> pressed;
    manager->ShowDialog("TITLE", "Line one\nLine two",
                        {{"Ok", 2, [&] { pressed.push_back("Ok"); }},
                         {"Cancel", 0, [&] { pressed.push_back("Cancel"); }}});
    platform::Node* window = manager->TopWindow();
    ASSERT_NE(window, nullptr);
    auto* screen = window->Get<DialogWindowScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->headText->text, "TITLE");
    EXPECT_EQ(screen->infoText->text, "Line one\nLine two");
    ASSERT_EQ(screen->buttons.size(), 2u);
    EXPECT_EQ(screen->buttons[0]->text->text, "Ok");
    // The number in each button's data picks its skin by index, so 2 and 0 must give two different
    // entries of the skin list.
    EXPECT_EQ(screen->buttons[0]->image->sprite, ButtonSkins()[2]);
    EXPECT_EQ(screen->buttons[1]->image->sprite, ButtonSkins()[0]);
    // Earlier steps may already have requested banners, so the count is taken just before the
    // press and only the difference is checked.
    int banners = AdvertisementManager::RequestCounts().bannerShows;
    PressWindowButton("Cancel");
    EXPECT_THAT(pressed, ElementsAre("Cancel"));
    // Portrait on a device that is not an iPad: the hook shows the banner.
    EXPECT_EQ(AdvertisementManager::RequestCounts().bannerShows, banners + 1);
}

TEST_F(PopUpTest, AButtonTintsWhileHeld) {
    manager->ShowDialog("T", "I", {{"Ok", 1, {}}});
    Frames(30);
    ResultButtonIniter* button = manager->TopWindow()->Get<DialogWindowScreen>()->buttons[0];
    // The centre is taken after the slide has ended. A position read earlier would miss the button
    // by the time the pointer goes down.
    platform::Vec2 at = Centre(button->node());
    platform::Input::QueuePointerDown(at);
    Frames(1);
    EXPECT_EQ(button->image->color, (platform::Color{0.75f, 0.75f, 0.75f, 1.0f}));
    platform::Input::QueuePointerUp(at);
    Frames(1);
    EXPECT_EQ(button->image->color, (platform::Color{1, 1, 1, 1}));
}

TEST_F(PopUpTest, CollectionNeedsExactlySixMonths) {
    CollectionWindowScreen screen;
    // Init accepts five months without complaint, and only Build checks the number. FAIL leaves
    // the test at once, so the part with six months runs only after the expected error.
    screen.Init("MEDALS", std::vector<CollectionData>(5), {});
    try {
        screen.Build();
        FAIL() << "five months were accepted";
    } catch (const platform::GameError& error) {
        EXPECT_STREQ(error.what(), "range error.");
    }
    std::vector<CollectionData> months;
    for (const char* m : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN"}) months.push_back({nullptr, m});
    manager->ShowCollection("MEDALS", months, {{"Close", 0, {}}});
    auto* shown = manager->TopWindow()->Get<CollectionWindowScreen>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->headText->text, "MEDALS");
    // Index 5 is the last of the six months, so this also shows that the order of the list is
    // kept.
    EXPECT_EQ(shown->monthText[5]->text, "JUN");
    EXPECT_EQ(shown->buttons.size(), 1u);
}

TEST_F(PopUpTest, EarnMedalShowsTheMedalAndText) {
    platform::SpritePtr medal = platform::Sprite::Make("medal", [](int w, int h) { return platform::Image(w, h); });
    manager->ShowEarnMedal(medal, "Silver for March", {{"Ok", 2, {}}});
    auto* screen = manager->TopWindow()->Get<EarnMedalWindowsScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->medalImage->sprite, medal);
    EXPECT_EQ(screen->infoText->text, "Silver for March");
    EXPECT_EQ(screen->buttons.size(), 1u);
}

} // namespace
} // namespace ui::testing
