/*
 * Checks the small layout components one at a time, each attached to a node under a fresh canvas.
 * A test sizes the screen, fills in the component's fields and lets frames run, or calls Start
 * itself, then reads the node's rect or the canvas's reference resolution. Turns are made by
 * assigning the fixture's device and letting 1.1 seconds pass, which gives the turn time to be
 * taken before the next check. Most of these tests turn back to portrait as well, to show that
 * nothing of the landscape values is left behind.
 */
#include "layout/layout_helpers.h"
#include "tests/layout/layout_fixture.h"

#include <gtest/gtest.h>

namespace layout::testing {
namespace {

using platform::Screen;
using platform::Vec2;

using HelpersTest = LayoutTest;

TEST_F(HelpersTest, TabletResolutionByScreenSizeAndAspect) {
    struct Case {
        int width, height;
        bool onlyLandscape;
        Vec2 expected;
        // The longer side over the shorter, whichever way the screen stands: 1000x1400 gives 1400
        // / 1000 = 1.4.
        float ratio;
    };
    const Case cases[] = {
        {2048, 1536, false, {2048, 2048}, 1.3333f}, // a tablet: the tablet resolution
        {1920, 1080, false, {1500, 1500}, 1.7778f}, // large and wide: the large resolution
        {1280, 800, false, {1080, 1920}, 1.6f},     // small: the canvas keeps its own
        {1000, 1400, false, {1080, 1920}, 1.4f},    // small and squarish: still its own
        {2048, 1536, true, {1080, 1920}, 1.3333f},  // landscape-only leaves the start alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Drops the nodes of the case before, so that one canvas and one component exist at a
        // time.
        platform::World::Reset();
        Screen::Resize(c.width, c.height);
        platform::Node& canvasNode = MakeCanvas();
        canvasNode.canvas()->referenceResolution = {1080, 1920};
        auto& tablet = canvasNode.Add<ResolutionTablet>();
        tablet.resolution = {1500, 1500};
        tablet.resolutionTablet = {2048, 2048};
        tablet.onlyLandscape = c.onlyLandscape;
        // Called directly, with no frame run, so the checks see the work of Start alone.
        tablet.Start();
        EXPECT_EQ(canvasNode.canvas()->referenceResolution, c.expected);
        EXPECT_NEAR(tablet.ratioResolution, c.ratio, 1e-3);
        // The canvas's own resolution is remembered even where Start has replaced it.
        EXPECT_EQ(tablet.orginResolution, (Vec2{1080, 1920}));
    }
    // One line for each Start, counted over all the cases together.
    EXPECT_EQ(Logged("ratioResolution ").size(), std::size(cases));
}

TEST_F(HelpersTest, LandscapeOnlyTabletResolutionFollowsTheTurn) {
    Screen::Resize(1536, 2048);
    platform::Node& canvasNode = MakeCanvas();
    canvasNode.canvas()->referenceResolution = {1080, 1920};
    auto& tablet = canvasNode.Add<ResolutionTablet>();
    tablet.resolutionTablet = {2048, 2048};
    tablet.onlyLandscape = true;
    Frames(1);
    // The screen has a tablet's shape, yet upright the canvas keeps its own resolution.
    EXPECT_EQ(canvasNode.canvas()->referenceResolution, (Vec2{1080, 1920}));
    device = kLandscapeLeft;
    Seconds(1.1);
    EXPECT_EQ(canvasNode.canvas()->referenceResolution, (Vec2{2048, 2048}));
    device = kPortrait;
    Seconds(1.1);
    EXPECT_EQ(canvasNode.canvas()->referenceResolution, (Vec2{1080, 1920}));
}

TEST_F(HelpersTest, LayoutWidthHasTheOrientationsMinimum) {
    platform::Node& canvasNode = MakeCanvas();
    platform::Node& row = canvasNode.AddChild("row");
    row.rect.sizeDelta = {900, 100};
    row.Add<LayoutResolution>();
    Frames(2);
    EXPECT_FLOAT_EQ(row.rect.sizeDelta.x, LayoutResolution::kVerticalWidth);
    device = kLandscapeLeft;
    Seconds(1.1);
    EXPECT_FLOAT_EQ(row.rect.sizeDelta.x, LayoutResolution::kLandscapeWidth);
    device = kPortrait;
    Seconds(1.1);
    // The width has to come back to the portrait value, not stay at the landscape one.
    EXPECT_FLOAT_EQ(row.rect.sizeDelta.x, LayoutResolution::kVerticalWidth);
}

TEST_F(HelpersTest, AspectScalerLiftsThePortraitRectAndWidensTheLandscapeOne) {
    // An aspect of 1000 / 2000 = 0.5, which both expected values below are worked out from.
    Screen::Resize(1000, 2000);
    platform::Node& canvasNode = MakeCanvas();
    platform::Node& port = canvasNode.AddChild("port");
    port.rect.sizeDelta = {300, 50};
    platform::Node& land = canvasNode.AddChild("land");
    land.rect.sizeDelta = {100, 400};
    auto& scaler = canvasNode.Add<OrientationLayoutScaler>();
    scaler.port = &port;
    scaler.land = &land;
    Frames(1);
    EXPECT_EQ(port.rect.anchoredPosition, (Vec2{0, 300})); // 300 / 0.5 * 0.5
    EXPECT_EQ(land.rect.sizeDelta, (Vec2{800, 400}));      // 400 / 0.5
}

TEST_F(HelpersTest, SafeAreaMovesTheRectOnceAndDoesNotCreepOverTurns) {
    Screen::Resize(1000, 2000);
    // 100 of the 2000 rows are left out, the distance the bar is expected to move: 500 - 100 =
    // 400.
    Screen::SetSafeArea({0, 0, 1000, 1900});
    platform::Node& canvasNode = MakeCanvas();
    platform::Node& bar = canvasNode.AddChild("bar");
    bar.rect.anchoredPosition = {10, 500};
    auto& safe = bar.Add<ScreenSafeHelper>();
    safe.tallScreen = true;
    safe.wideScreen = true;
    safe.useUpdate = true;
    // Longer than the single frame run first and shorter than the 0.2 seconds after it, so the
    // checks fall on either side of the wait.
    safe.waitTime = 0.1f;
    Frames(1);
    EXPECT_EQ(bar.rect.anchoredPosition, (Vec2{10, 500})); // still waiting
    Seconds(0.2);
    EXPECT_EQ(bar.rect.anchoredPosition, (Vec2{10, 400}));
    // Were the 100 taken from the last place instead of the kept one, later rounds would give 300
    // and then 200.
    for (int turn = 0; turn < 3; ++turn) {
        device = kLandscapeLeft;
        Seconds(1.1);
        EXPECT_EQ(bar.rect.anchoredPosition, (Vec2{10, 500})) << turn; // the area is the whole width
        device = kPortrait;
        Seconds(1.1);
        EXPECT_EQ(bar.rect.anchoredPosition, (Vec2{10, 400})) << turn;
    }
    // Moved by something else, the new place is the one kept clear.
    bar.rect.anchoredPosition = {10, 700};
    device = kLandscapeLeft;
    Seconds(1.1);
    device = kPortrait;
    Seconds(1.1);
    // 700 - 100: the shift now starts from 700, and the old 500 is forgotten.
    EXPECT_EQ(bar.rect.anchoredPosition, (Vec2{10, 600}));
    // The setting is static and outlives the test. The checks above are EXPECTs, so this line is
    // reached even when one fails.
    Screen::safeAreaIsFullScreen = true;
}

TEST_F(HelpersTest, BannerSpaceSetsTheHeightOnEveryTurn) {
    platform::Node& canvasNode = MakeCanvas();
    platform::Node& panel = canvasNode.AddChild("panel");
    panel.rect.anchoredPosition = {5, 200};
    auto& banner = panel.Add<SpaceHasBanner>();
    banner.distance = 120;
    banner.addDistanceAndroid = 20;
    Frames(1);
    EXPECT_EQ(panel.rect.anchoredPosition, (Vec2{5, 100}));
    EXPECT_TRUE(banner.isVertical);
    // Put out of place on purpose: the check after the turn passes only if the height is written
    // again.
    panel.rect.anchoredPosition.y = 0;
    device = kLandscapeLeft;
    Seconds(1.1);
    EXPECT_EQ(panel.rect.anchoredPosition, (Vec2{5, 100}));
    EXPECT_FALSE(banner.isVertical);
    EXPECT_FALSE(Logged("valueScreen  100").empty());
}

TEST_F(HelpersTest, NotchSpaceWorksOnlyOnANotchedDeviceAndHalfASecondAfterStart) {
    // The first pass is the control: with the same fields set but no notch, the bar must stay at
    // 50 throughout.
    for (bool notched : {false, true}) {
        platform::World::Reset();
        platform::Node& canvasNode = MakeCanvas();
        platform::Node& bar = canvasNode.AddChild("bar");
        bar.rect.anchoredPosition = {0, 50};
        auto& ipx = bar.Add<SpaceIPX>();
        ipx.deviceIsIphoneX = notched;
        ipx.tallScreen = true;
        ipx.wideScreen = true;
        ipx.distance = 10;
        Seconds(0.4);
        EXPECT_EQ(bar.rect.anchoredPosition, (Vec2{0, 50})) << notched;
        // 0.4 + 0.2 seconds, just past the half second.
        Seconds(0.2);
        EXPECT_EQ(bar.rect.anchoredPosition, (notched ? Vec2{0, 60} : Vec2{0, 50}));
        device = kLandscapeLeft;
        Seconds(1.1);
        // In landscape the distance goes to x and y falls back to 50, so the two shifts never add
        // up.
        EXPECT_EQ(bar.rect.anchoredPosition, (notched ? Vec2{10, 50} : Vec2{0, 50}));
        device = kPortrait;
        Seconds(1.1);
        EXPECT_EQ(bar.rect.anchoredPosition, (notched ? Vec2{0, 60} : Vec2{0, 50}));
    }
}

} // namespace
} // namespace layout::testing
