/*
 * Resizes the simulated screen and steps frames to check which layout node is active, first for
 * the game HUD and then for the main menu. A wait of 61 frames comes before a resize, and the
 * flags are read only after the next frame or two.
 */
#include "layout/device_orientation_handler.h"
#include "tests/ui/ui_fixture.h"
#include "ui/smart_orientation_hud.h"

#include <gtest/gtest.h>

namespace ui::testing {
namespace {

using OrientationLayoutsTest = UiTest;

TEST_F(OrientationLayoutsTest, TheHudShowsTheTurnedLayoutAndNoneDuringTheWin) {
    Frames(61); // a quiet second, so the turn is taken at once
    platform::Screen::Resize(1280, 720);
    Frames(1);
    EXPECT_FALSE(hud->portraitLayout->activeSelf());
    EXPECT_TRUE(hud->landSpaceLayout->activeSelf());
    hud->VisibleLayout(false);
    Frames(61);
    // The handler must note this turn even though both layouts stay inactive. Showing the HUD
    // again then brings up portrait, the orientation reached while it was hidden, and not the
    // landscape layout it had before.
    platform::Screen::Resize(720, 1280);
    Frames(2);
    EXPECT_TRUE(layout::DeviceOrientationHandler::Existing()->isVertical);
    EXPECT_FALSE(hud->portraitLayout->activeSelf()) << "the won game keeps the HUD hidden through the turn";
    EXPECT_FALSE(hud->landSpaceLayout->activeSelf());
    hud->VisibleLayout(true);
    Frames(1);
    EXPECT_TRUE(hud->portraitLayout->activeSelf());
}

TEST_F(OrientationLayoutsTest, TheMainMenuShowsTheLayoutOfTheOrientation) {
    platform::Node& menu = platform::World::Get().CreateRoot("Menu");
    platform::Node& portrait = menu.AddChild("Portrait");
    platform::Node& landscape = menu.AddChild("Landscape");
    auto& smart = menu.Add<SmartOrientationMainMenu>();
    smart.portraitLayout = portrait.Ref();
    smart.landscapeLayout = landscape.Ref();
    Frames(61);
    EXPECT_TRUE(portrait.activeSelf());
    EXPECT_FALSE(landscape.activeSelf());
    platform::Screen::Resize(1280, 720);
    Frames(1);
    EXPECT_FALSE(portrait.activeSelf());
    EXPECT_TRUE(landscape.activeSelf());
}

} // namespace
} // namespace ui::testing
