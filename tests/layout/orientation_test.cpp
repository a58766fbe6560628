/*
 * Checks how the game setting and the device's orientation become the handler's current
 * orientation, screen orientation and vertical flag, and how canvas components act on them. A test
 * sets `device` or the setting, runs simulated frames so that the handler reads them, and then
 * looks at the handler, the screen, the log or a component. The first instance() applies an
 * orientation at once, so setting and device must be in place before it. Later turns are held to
 * one a second, hence the waits slightly above or below 60 frames, while a direct ApplyOrientation
 * does not wait.
 */
#include "layout/canvas_smart_orientation.h"
#include "layout/device_orientation_handler.h"
#include "platform/script.h"
#include "tests/layout/layout_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace layout::testing {
namespace {

using ::testing::ElementsAre;
using platform::Screen;
using platform::ScreenOrientation;
using storage::OrientationType;

using OrientationTest = LayoutTest;

// No frame runs between instance() and the checks, so the handler must have applied its
// orientation by the time it is returned.
TEST_F(OrientationTest, SettingAndDeviceGiveTheOrientationTheScreenAndTheLayout) {
    struct Case {
        OrientationType setting;
        int32_t device;
        int32_t current;
        bool vertical;
        int32_t screen;
    };
    // With Auto the three results follow the device. A forced setting ignores it: Portrait gives
    // the current orientation kPortraitUpsideDown but the screen kPortrait, so the two fields may
    // differ, and LandSpace gives kLandscapeLeft for both, even on a device held at
    // kLandscapeRight.
    const Case cases[] = {
        {OrientationType::Auto, kPortrait, kPortrait, true, kPortrait},
        {OrientationType::Auto, kPortraitUpsideDown, kPortraitUpsideDown, true, kPortraitUpsideDown},
        {OrientationType::Auto, kLandscapeLeft, kLandscapeLeft, false, kLandscapeLeft},
        {OrientationType::Auto, kLandscapeRight, kLandscapeRight, false, kLandscapeRight},
        {OrientationType::Portrait, kLandscapeLeft, kPortraitUpsideDown, true, kPortrait},
        {OrientationType::Portrait, kPortrait, kPortraitUpsideDown, true, kPortrait},
        {OrientationType::LandSpace, kPortrait, kLandscapeLeft, false, kLandscapeLeft},
        {OrientationType::LandSpace, kLandscapeRight, kLandscapeLeft, false, kLandscapeLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting) * 10 + c.device);
        // The handler outlives single calls, so the world is reset to get a new one for this row.
        // Setting and device are then written before instance(), because creation is what applies
        // them here.
        platform::World::Reset();
        Settings().orientationType = c.setting;
        device = c.device;
        DeviceOrientationHandler* handler = DeviceOrientationHandler::instance();
        EXPECT_EQ(handler->currentOrientation, c.current);
        EXPECT_EQ(handler->isVertical, c.vertical);
        EXPECT_EQ(handler->screenOrientation, c.screen);
        EXPECT_EQ(handler->prevOrientation, c.current);
        // The drawing area is turned with the screen.
        ScreenOrientation turned = c.screen <= kPortraitUpsideDown ? ScreenOrientation::Portrait
                                                                   : ScreenOrientation::Landscape;
        // The choice of `turned` relies on the numbering: the portrait values go up to
        // kPortraitUpsideDown and the landscape values lie above it.
        EXPECT_EQ(Screen::FixedOrientation(), turned);
        EXPECT_EQ(Screen::Orientation(), turned);
        // The handler also publishes its fields to scripts under "orientation"; handSet comes from
        // the settings and not from the row.
        platform::Json state = platform::ScriptState::Collect()["orientation"];
        EXPECT_EQ(state, (platform::Json{{"current", c.current},
                                         {"vertical", c.vertical},
                                         {"screen", c.screen},
                                         {"handSet", Settings().isHandSet}}));
    }
}

// A refused value has two outcomes: at the start there is nothing to keep, so portrait is taken,
// and later the last accepted orientation stays.
TEST_F(OrientationTest, AnOrientationOutsideTheAllowedOnesIsIgnored) {
    // Lying flat at start: portrait is used instead.
    device = kFaceUp;
    DeviceOrientationHandler* handler = DeviceOrientationHandler::instance();
    EXPECT_EQ(handler->currentOrientation, kPortrait);
    device = kLandscapeLeft;
    // 1.1 seconds are 66 frames, enough to get past the one-second limit that began when the
    // handler was created.
    Seconds(1.1);
    ASSERT_EQ(handler->currentOrientation, kLandscapeLeft);
    for (int32_t flat : {kFaceUp, kFaceDown, 0, 7}) {
        device = flat;
        // 90 frames are well past the limit, so an unchanged orientation means the value was
        // refused and not merely postponed.
        Seconds(1.5);
        EXPECT_EQ(handler->currentOrientation, kLandscapeLeft) << flat;
        EXPECT_FALSE(handler->isVertical) << flat;
    }
}

// The waits are added up against a limit of 60 frames that starts again with each change taken.
TEST_F(OrientationTest, ChangesAreTakenAtMostOnceASecond) {
    DeviceOrientationHandler* handler = DeviceOrientationHandler::instance();
    Frames(1); // the handler's own start changes nothing
    ASSERT_EQ(handler->currentOrientation, kPortrait);
    // The handler was just applied: two turns within its first second wait for the next one.
    device = kLandscapeLeft;
    // Twice 24 frames plus the first one make 49, still inside the first second. The device is
    // read when the second is over, so the left turn in between is never taken.
    Seconds(0.4);
    device = kLandscapeRight;
    Seconds(0.4);
    EXPECT_EQ(handler->currentOrientation, kPortrait);
    // 18 more frames make 67, so the change falls a few frames before this check.
    Seconds(0.3);
    EXPECT_EQ(handler->currentOrientation, kLandscapeRight);
    // Right after that change the next turn waits a whole second again.
    device = kPortrait;
    // At most about 7 frames have gone by since the change, so 48 more stay below 60 and the next
    // 18 go beyond it.
    Seconds(0.8);
    EXPECT_EQ(handler->currentOrientation, kLandscapeRight);
    Seconds(0.3);
    EXPECT_EQ(handler->currentOrientation, kPortrait);
    // After a quiet second a turn is taken on the next frame.
    Seconds(2);
    device = kLandscapeLeft;
    Frames(1);
    EXPECT_EQ(handler->currentOrientation, kLandscapeLeft);
}

// All four subscribers write to one list, which makes the order between the events visible and not
// just the order within one of them. No frame runs in this test, so the device, still upright,
// cannot turn the handler back.
TEST_F(OrientationTest, ApplyLogsAndRaisesTheFourEventsInOrder) {
    DeviceOrientationHandler* handler = DeviceOrientationHandler::instance();
    // Logged empties the capture as it reads, so the later checks see just the lines of the call
    // before them.
    EXPECT_THAT(Logged("Orientation"), ElementsAre("currentOrientation Portrait"));
    std::vector<std::string> events;
    handler->OnDeviceOrientationChanged.Subscribe([&](int32_t o) { events.push_back("device " + std::to_string(o)); });
    handler->OnScreenOrientationChanged.Subscribe([&](int32_t o) { events.push_back("screen " + std::to_string(o)); });
    handler->OnVerticalOrientationChanged.Subscribe([&](bool v) { events.push_back(v ? "vertical" : "horizontal"); });
    int win = handler->OnVerticalOrientationWin.Subscribe([&](bool v) { events.push_back(v ? "win v" : "win h"); });

    // A direct call takes effect at once and sets localTimer back to zero, so the next turn from
    // the device has a full second to wait.
    handler->ApplyOrientation(kLandscapeRight);
    EXPECT_THAT(events, ElementsAre("device 4", "screen 4", "horizontal", "win h"));
    EXPECT_THAT(Logged(""), ElementsAre("Reload Video Ads", "currentOrientation LandscapeRight"));
    EXPECT_FLOAT_EQ(handler->localTimer, 0.0f);
    EXPECT_EQ(handler->prevOrientation, kLandscapeRight);

    // The same orientation again: no reload, the events still go out.
    events.clear();
    handler->OnVerticalOrientationWin.Unsubscribe(win);
    // The ads are reloaded only when the orientation differs from the one before, but the events
    // are raised for a repeat too. Subscribers must therefore cope with being told the same value
    // again.
    handler->ApplyOrientation(kLandscapeRight);
    EXPECT_THAT(events, ElementsAre("device 4", "screen 4", "horizontal"));
    EXPECT_THAT(Logged(""), ElementsAre("currentOrientation LandscapeRight"));

    // A forced setting wins over the orientation asked for.
    Settings().orientationType = OrientationType::Portrait;
    events.clear();
    // Asked for kLandscapeLeft, the handler ends at 2, kPortraitUpsideDown. The screen event
    // carries that value as well, although the screenOrientation field is kPortrait under this
    // setting.
    handler->ApplyOrientation(kLandscapeLeft);
    EXPECT_THAT(events, ElementsAre("device 2", "screen 2", "vertical"));
    EXPECT_THAT(Logged(""), ElementsAre("Reload Video Ads", "currentOrientation PortraitUpsideDown"));
}

// Nothing tells the handler of the new setting; it finds it when it next looks, with the device
// lying at kLandscapeLeft throughout.
TEST_F(OrientationTest, ChangingTheSettingTurnsTheGameWithinASecond) {
    device = kLandscapeLeft;
    DeviceOrientationHandler* handler = DeviceOrientationHandler::instance();
    struct Step {
        OrientationType setting;
        int32_t current;
        bool vertical;
    };
    // The steps build on each other, and each gives a result different from the one before, so a
    // missed change cannot pass. The last returns to Auto and must bring back the device's
    // orientation.
    const Step steps[] = {
        {OrientationType::Portrait, kPortraitUpsideDown, true},
        {OrientationType::LandSpace, kLandscapeLeft, false},
        {OrientationType::Portrait, kPortraitUpsideDown, true},
        {OrientationType::Auto, kLandscapeLeft, false},
    };
    for (const Step& step : steps) {
        Settings().orientationType = step.setting;
        // 63 frames are just over the limit, enough even when the last change came only a few
        // frames ago.
        Seconds(1.05);
        EXPECT_EQ(handler->currentOrientation, step.current) << static_cast<int>(step.setting);
        EXPECT_EQ(handler->isVertical, step.vertical) << static_cast<int>(step.setting);
    }
}

TEST_F(OrientationTest, TheHandlerIsPersistentAndReleasesTheScreenWhenGone) {
    // The window is wider than high, so an area forced to portrait needs bars, and Letterboxed can
    // show whether the handler still holds the screen.
    Screen::Resize(1280, 800);
    Settings().orientationType = OrientationType::Portrait;
    DeviceOrientationHandler* handler = DeviceOrientationHandler::instance();
    EXPECT_EQ(DeviceOrientationHandler::instance(), handler);
    EXPECT_TRUE(Screen::Letterboxed());
    platform::World::RegisterScene("Empty", [](platform::World&) {});
    // Loading a scene that builds nothing shows that the handler's node is carried over and not
    // made again.
    platform::World::Get().LoadScene("Empty");
    EXPECT_EQ(platform::World::Get().FindByName(DeviceOrientationHandler::kName), &handler->node());
    // Destruction has to undo what the handler set outside itself: the fixed orientation and the
    // script state entry. Existing is asked afterwards because it reports a handler without
    // creating one.
    platform::DestroyImmediate(handler->node());
    EXPECT_EQ(DeviceOrientationHandler::Existing(), nullptr);
    EXPECT_TRUE(DeviceOrientationHandler::destroyed);
    EXPECT_FALSE(Screen::Letterboxed());
    EXPECT_EQ(Screen::FixedOrientation(), std::nullopt);
    EXPECT_FALSE(platform::ScriptState::Collect().contains("orientation"));
}

TEST_F(OrientationTest, OnADesktopTheWindowShapeIsTheDevice) {
    // Without a source the orientation is worked out from the window size.
    DeviceOrientationHandler::deviceSource = nullptr;
    struct Case {
        int width, height;
        int32_t device;
    };
    // A window higher than wide is portrait and the rest are landscape, so the square 800x800
    // counts as landscape.
    const Case cases[] = {{720, 1280, kPortrait},
                          {1280, 800, kLandscapeLeft},
                          {800, 800, kLandscapeLeft},
                          {2560, 1080, kLandscapeLeft},
                          {1080, 2520, kPortrait}};
    for (const Case& c : cases) {
        Screen::Resize(c.width, c.height);
        EXPECT_EQ(DeviceOrientationHandler::DeviceOrientation(), c.device) << c.width << "x" << c.height;
    }
    // Forced orientations do not change what the device reports.
    Settings().orientationType = OrientationType::Portrait;
    Screen::Resize(1280, 800);
    // The handler now turns the drawing area to portrait in a 1280x800 window. The device is still
    // read from the window, so the forced turn does not feed back into it.
    DeviceOrientationHandler::instance();
    EXPECT_EQ(DeviceOrientationHandler::DeviceOrientation(), kLandscapeLeft);
}

// A canvas component that records what it was told.
class Recorder : public CanvasSmartOrientation {
public:
    // One entry per call, so a test can also see a notification that came twice or not at all.
    std::vector<bool> told;
    void OnDeviceOrientationChanged(bool isVertical) override { told.push_back(isVertical); }
};

// Upright the match is 0 whatever the matching; in landscape WIDTH keeps 0 while HEIGHT and
// AS_PORTRAIT give 1.
TEST_F(OrientationTest, CanvasComponentsSetTheMatchAndSwitchTheirObjects) {
    struct Case {
        LandscapeMatching matching;
        int32_t device;
        float match;
    };
    const Case cases[] = {
        {LandscapeMatching::WIDTH, kPortrait, 0.0f},       {LandscapeMatching::HEIGHT, kPortrait, 0.0f},
        {LandscapeMatching::AS_PORTRAIT, kPortrait, 0.0f}, {LandscapeMatching::WIDTH, kLandscapeLeft, 0.0f},
        {LandscapeMatching::HEIGHT, kLandscapeLeft, 1.0f}, {LandscapeMatching::AS_PORTRAIT, kLandscapeLeft, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.matching) * 10 + c.device);
        platform::World::Reset();
        device = c.device;
        platform::Node& canvasNode = MakeCanvas();
        platform::Canvas* canvas = canvasNode.canvas();
        // Halfway between the two possible results, so that both 0 and 1 prove the component wrote
        // the value.
        canvas->match = 0.5f;
        platform::Node& portraitOnly = canvasNode.AddChild("portrait");
        platform::Node& landscapeOnly = canvasNode.AddChild("landscape");
        auto& component = canvasNode.Add<Recorder>();
        component._scaler = canvas;
        component.landscapeMatching = c.matching;
        component.portraitOnlyObjects = {portraitOnly.Ref()};
        component.landscapeOnlyObjects = {landscapeOnly.Ref()};
        // The fields are filled in before this frame because the component applies the orientation
        // when it starts.
        Frames(1);
        bool vertical = c.device == kPortrait;
        EXPECT_FLOAT_EQ(canvas->match, c.match);
        EXPECT_EQ(portraitOnly.activeSelf(), vertical);
        EXPECT_EQ(landscapeOnly.activeSelf(), !vertical);
        // Exactly one entry: starting must not notify twice.
        EXPECT_THAT(component.told, ElementsAre(vertical));
    }
}

TEST_F(OrientationTest, CanvasComponentsFollowTurnsUntilDestroyed) {
    platform::Node& canvasNode = MakeCanvas();
    platform::Node& portraitOnly = canvasNode.AddChild("portrait");
    auto& component = canvasNode.Add<Recorder>();
    // No _scaler is set here; the objects are switched without one.
    component.portraitOnlyObjects = {portraitOnly.Ref()};
    Frames(1);
    device = kLandscapeLeft;
    Seconds(1.1);
    EXPECT_FALSE(portraitOnly.activeSelf());
    // Refresh applies the handler's orientation to objects changed behind its back.
    portraitOnly.SetActive(true);
    component.Refresh();
    EXPECT_FALSE(portraitOnly.activeSelf());
    // The start gave true and the turn gave false. Refresh switched the object again but added no
    // entry, so it does not call the hook.
    EXPECT_THAT(component.told, ElementsAre(true, false));

    DeviceOrientationHandler* handler = DeviceOrientationHandler::Existing();
    // The count is compared with its earlier value, which leaves room for other subscribers to the
    // same event.
    size_t before = handler->OnVerticalOrientationChanged.Count();
    platform::DestroyImmediate(canvasNode);
    EXPECT_EQ(handler->OnVerticalOrientationChanged.Count(), before - 1);
    device = kPortrait;
    Seconds(1.1); // would reach a destroyed component if it were still subscribed
    EXPECT_TRUE(handler->isVertical);
}

TEST_F(OrientationTest, SimpleComponentScalesByWidthUprightAndByHeightInLandscape) {
    platform::Node& canvasNode = MakeCanvas();
    auto& simple = canvasNode.Add<SmartOrientationSimple>();
    simple._scaler = canvasNode.canvas();
    simple.landscapeMatching = LandscapeMatching::WIDTH; // overridden by the simple component's own rule
    Frames(1);
    EXPECT_FLOAT_EQ(canvasNode.canvas()->match, 0.0f);
    device = kLandscapeRight;
    Seconds(1.1);
    // WIDTH would have left this at 0 in landscape, so 1 shows that the field was overruled.
    EXPECT_FLOAT_EQ(canvasNode.canvas()->match, 1.0f);
}

} // namespace
} // namespace layout::testing
