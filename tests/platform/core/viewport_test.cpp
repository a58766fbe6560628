/*
 * Tests how a window is divided into a drawing area and bars, and how drawing, hit tests, the
 * script's resize command and the canvas scale follow from that. A loop without a visible window
 * draws the scene, and its captured picture is compared pixel by pixel. Screen is state shared by
 * the whole program: fixing an orientation or resizing changes the area at once, while a picture
 * or a hit test needs a frame after the scene was built.
 */
#include "tests/platform/core/fixture.h"

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/script.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace platform::testing {
namespace {

class ViewportTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LoopOptions options;
        options.headless = true;
        options.width = 1280;
        options.height = 800;
        options.clear = Color::Rgb(0x102030);
        // Open answers an error or nothing, so a value here means that it failed.
        ASSERT_FALSE(loop.Open(options).has_value());
    }
    void TearDown() override {
        // The fixed orientation lives in Screen and not in the loop, so it would outlast this test
        // and letterbox the next one.
        Screen::SetFixedOrientation(std::nullopt);
        WorldTest::TearDown();
    }
    // Packs a pixel as 0xRRGGBB and leaves out alpha, so results compare directly with the colours
    // given to Color::Rgb.
    static uint32_t Rgb(const Image& image, int x, int y) {
        const uint8_t* p = image.At(x, y);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
    Loop loop;
};

// When the window has the other shape, the area takes the window's proportions turned on their
// side, fills one side completely and is centred on the other. A window of 1280x800 held in
// portrait gets a width of 800 * 800 / 1280 = 500 and bars of (1280 - 500) / 2 = 390. Halves of a
// pixel in the origin are dropped: (1280 - 405) / 2 = 437.5 gives 437.
TEST_F(ViewportTest, AFixedOrientationLetterboxesAWindowOfTheOtherShape) {
    struct Case {
        int windowW, windowH;
        std::optional<ScreenOrientation> fixed;
        int width, height;
        Vec2 origin;
    };
    const Case cases[] = {
        {1280, 800, std::nullopt, 1280, 800, {0, 0}},
        {1280, 800, ScreenOrientation::Landscape, 1280, 800, {0, 0}},
        {1280, 800, ScreenOrientation::Portrait, 500, 800, {390, 0}},  // the window turned: 800 * 800/1280
        {720, 1280, ScreenOrientation::Landscape, 720, 405, {0, 437}}, // 720 * 720/1280
        {720, 1280, ScreenOrientation::Portrait, 720, 1280, {0, 0}},
        {2560, 1080, ScreenOrientation::Portrait, 456, 1080, {1052, 0}}, // 21:9 turned
        {800, 800, ScreenOrientation::Portrait, 800, 800, {0, 0}},       // square: nothing to turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
        Screen::SetFixedOrientation(c.fixed);
        Screen::Resize(c.windowW, c.windowH);
        EXPECT_EQ(Screen::windowWidth, c.windowW);
        EXPECT_EQ(Screen::windowHeight, c.windowH);
        EXPECT_EQ(Screen::width, c.width);
        EXPECT_EQ(Screen::height, c.height);
        EXPECT_EQ(Screen::origin, c.origin);
        EXPECT_EQ(Screen::Letterboxed(), c.width != c.windowW || c.height != c.windowH);
        // The safe area starts at 0, 0 even when the drawing area doesn't, so it is measured from
        // the area's corner and not the window's.
        EXPECT_EQ(Screen::safeArea, (Rect{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)}));
        // A square window has no orientation of its own, so in the last case the fixed one has to
        // answer.
        if (c.fixed) {
            EXPECT_EQ(Screen::Orientation(), *c.fixed);
        }
    }
    // Releasing the orientation gives the whole window back.
    Screen::SetFixedOrientation(std::nullopt);
    EXPECT_EQ(Screen::width, 800);
    EXPECT_FALSE(Screen::Letterboxed());
}

TEST_F(ViewportTest, TheSceneIsDrawnAndHitInsideTheAreaOnly) {
    Screen::SetFixedOrientation(ScreenOrientation::Portrait); // 500x800 at x 390
    Node& canvas = MakeCanvas();
    Node& box = canvas.AddChild("box");
    box.rect.sizeDelta = {100, 100};
    box.Add<Image2D>().color = Color::Rgb(0xff0000);
    // Wider than the area: whatever lies beyond it stays in the bars' colour.
    Node& wide = canvas.AddChild("wide");
    // Scene y points up and window y down, so -300 lies at window y 700 and the strip covers 675
    // to 725. Its width of 2000 reaches far past both edges of the area, at 390 and 890.
    wide.rect.anchoredPosition = {0, -300};
    wide.rect.sizeDelta = {2000, 50};
    wide.Add<Image2D>().color = Color::Rgb(0x00ff00);
    Frames(1);

    // The area's centre is the window's centre; scene and window points map both ways.
    EXPECT_EQ(box.SceneToScreen({0, 0}), (Vec2{640, 400}));
    EXPECT_EQ(box.ScreenToScene({390, 0}), (Vec2{-250, 400}));
    EXPECT_EQ(Input::HitTest({640, 400}), &box);
    EXPECT_EQ(Input::HitTest({395, 700}), &wide);
    EXPECT_EQ(Input::HitTest({100, 700}), nullptr); // the bars show nothing, so nothing takes a press there
    // The left edge belongs to the area and the right one doesn't: 390 to 889 are its 500 columns.
    EXPECT_TRUE(Screen::InArea({390, 0}));
    EXPECT_FALSE(Screen::InArea({389, 400}));
    EXPECT_FALSE(Screen::InArea({890, 400}));

    // The capture holds the whole window, bars included, so its pixels are addressed by window
    // points.
    Image shot = loop.Capture();
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 800);
    EXPECT_EQ(Rgb(shot, 640, 400), 0xff0000u);
    EXPECT_EQ(Rgb(shot, 400, 700), 0x00ff00u);
    EXPECT_EQ(Rgb(shot, 880, 700), 0x00ff00u);
    EXPECT_EQ(Rgb(shot, 380, 700), 0x102030u); // clipped at the area's edges
    EXPECT_EQ(Rgb(shot, 900, 700), 0x102030u);
    EXPECT_EQ(Rgb(shot, 10, 10), 0x102030u);
}

TEST_F(ViewportTest, PressesInTheBarsReachNothingOutsideTheArea) {
    Screen::SetFixedOrientation(ScreenOrientation::Portrait);
    Node& canvas = MakeCanvas();
    Node& fill = canvas.AddChild("fill");
    // Anchors in opposite corners and no extra size stretch the node over its parent, so it fills
    // the area whatever its size.
    fill.rect.anchorMin = {0, 0};
    fill.rect.anchorMax = {1, 1};
    fill.rect.sizeDelta = {0, 0};
    fill.Add<Image2D>();
    Frames(1);
    EXPECT_EQ(Input::HitTest({640, 10}), &fill);
    EXPECT_EQ(Input::HitTest({391, 10}), &fill);
    EXPECT_EQ(Input::HitTest({380, 10}), nullptr);
    EXPECT_EQ(Input::HitTest({900, 790}), nullptr);
}

TEST_F(ViewportTest, TheResizeCommandResizesTheScreen) {
    // Runs a script on the test's loop and gives back the exit code, with the error text in the
    // second argument.
    auto run = [this](const std::string& script, std::string& error) {
        std::istringstream in(script);
        std::ostringstream out, err;
        int code = RunScript(loop, in, out, err);
        error = err.str();
        return code;
    };
    std::string error;
    EXPECT_EQ(run("resize 720x1280\n", error), 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Screen::windowWidth, 720);
    EXPECT_EQ(Screen::height, 1280);
    EXPECT_EQ(loop.Capture().width, 720);
    // Form is checked before range: a minus sign, a missing side or a third one is a wrong form,
    // while 0 and 99999 are well formed but out of range. 0x480 is read as 0 by 480, not as a
    // hexadecimal number.
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"resize\n", "script line 1: resize takes 1 argument\n"},
        {"resize 640\n", "script line 1: bad size: 640 (expected WxH, e.g. 1280x800)\n"},
        {"resize 640x\n", "script line 1: bad size: 640x (expected WxH, e.g. 1280x800)\n"},
        {"resize -640x480\n", "script line 1: bad size: -640x480 (expected WxH, e.g. 1280x800)\n"},
        {"resize 0x480\n", "script line 1: bad size: 0x480 (sides from 1 to 16384)\n"},
        {"resize 640x99999\n", "script line 1: bad size: 640x99999 (sides from 1 to 16384)\n"},
        {"resize 640x480x2\n", "script line 1: bad size: 640x480x2 (expected WxH, e.g. 1280x800)\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.script, error), 2) << c.script;
        EXPECT_EQ(error, c.message);
    }
    EXPECT_EQ(Screen::windowWidth, 720); // a bad size changes nothing
}

} // namespace
} // namespace platform::testing

namespace platform::testing {
namespace {

TEST_F(ViewportTest, AFitLimitKeepsTheReferenceOnVeryWideAndTallScreens) {
    // With match 0.5 the scale is the square root of width scale times height scale. For 1024x768
    // that is the root of 0.8 * 0.96, or 0.8764, just under the limit of 0.8 * 1.1 = 0.88. For
    // 2560x1080 the root of 2 * 1.35 is about 1.643, above 1.35 * 1.1 = 1.485, so the limit holds.
    // The smaller of the two scales is the fitting one.
    struct Case {
        int width, height;
        float expected; // pixels per unit
    };
    // Reference 1280x800, match 0.5, limit 1.1 of the fitting scale.
    const Case cases[] = {
        {1280, 800, 1.0f},     // the reference itself
        {1024, 768, 0.8764f},  // 4:3: the blend, within the limit
        {1920, 1080, 1.4230f}, // 16:9: the blend
        {2560, 1080, 1.485f},  // 21:9: fitting height 1.35 x 1.1
        {3840, 1080, 1.485f},  // 32:9: the same height
    };
    Node& node = World::Get().CreateRoot("c");
    Canvas& canvas = node.Add<Canvas>();
    canvas.referenceResolution = {1280, 800};
    canvas.match = 0.5f;
    canvas.fitLimit = 1.1f;
    for (const Case& c : cases) {
        Screen::Resize(c.width, c.height);
        EXPECT_NEAR(canvas.ScaleFactor(), c.expected, 1e-3) << c.width << "x" << c.height;
    }
    // 0 turns the limit off. The screen is still 3840x1080 from the last case, so the scales are 3
    // and 1.35.
    canvas.fitLimit = 0.0f;
    EXPECT_NEAR(canvas.ScaleFactor(), std::sqrt(3.0f * 1.35f), 1e-3); // no limit: the blend
}

} // namespace
} // namespace platform::testing

namespace platform::testing {
namespace {

TEST_F(ViewportTest, WhatAWholeWindowPictureStopsCoveringIsClearedAgain) {
    Node& canvas = MakeCanvas();
    Node& table = canvas.AddChild("table");
    table.rect.anchorMin = {0, 0};
    table.rect.anchorMax = {1, 1};
    table.rect.sizeDelta = {0, 0};
    Image opaque(4, 4);
    // Each pixel needs full alpha, or the picture wouldn't hide what lies behind it. Green 200 is
    // 0xc8, the colour looked for below.
    for (size_t i = 0; i < opaque.rgba.size(); i += 4) {
        opaque.rgba[i + 1] = 200;
        opaque.rgba[i + 3] = 255;
    }
    table.Add<Image2D>().sprite = Sprite::FromImage("table", opaque);
    Frames(1);
    Image covered = loop.Capture();
    EXPECT_EQ(Rgb(covered, 10, 10), 0x00c800u);
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The order matters: each step first takes back the change before it, so only one thing at a
    // time uncovers the window.
    const Case cases[] = {
        {"moved aside",
         [&] {
             // Leaves a strip 200 units wide at the left that the picture no longer covers.
             table.rect.anchoredPosition = {200, 0};
         }},
        {"faded",
         [&] {
             table.rect.anchoredPosition = {0, 0};
             table.image()->color.a = 0.5f;
         }},
        {"turned",
         [&] {
             table.image()->color.a = 1;
             // A rectangle as large as the window leaves all four corners free when it turns by 10
             // degrees about its centre.
             table.rect.rotation = 10;
         }},
    };
    for (const Case& c : cases) {
        c.apply();
        Frames(1);
        Image shot = loop.Capture();
        // Pure green here would be left over from an earlier frame, and black would mean that the
        // corner wasn't filled with the clear colour.
        EXPECT_NE(Rgb(shot, 2, 2), 0x00c800u) << c.change << ": the corner shows the clear colour or a blend";
        EXPECT_NE(Rgb(shot, 2, 2), 0x000000u) << c.change;
    }
}

} // namespace
} // namespace platform::testing
