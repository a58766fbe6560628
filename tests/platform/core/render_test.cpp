/*
 * Draws small scenes through a headless 800 x 600 loop and checks the captured pixels. Each test
 * builds its nodes under a canvas whose units are screen pixels, then calls Capture and reads
 * colours at points worked out by hand. Scene coordinates start in the middle with y upwards,
 * while image coordinates start at the top left with y downwards, so scene (x, y) lands on pixel
 * (400 + x, 300 - y).
 */
#include "tests/platform/core/fixture.h"

#include "platform/loop.h"

#include <cstdio>
#include <filesystem>

namespace platform::testing {
namespace {

// The loop is a member, so each test gets its own, and it is still alive when the base class's
// TearDown resets the world.
class RenderTest : public WorldTest {
protected:
    void SetUp() override {
        // Sets the screen to 800 x 600 and empties the world before the loop opens with the same
        // size.
        WorldTest::SetUp();
        LoopOptions options;
        options.headless = true;
        options.width = 800;
        options.height = 600;
        // Black, so that a pixel nothing was drawn on reads as zero in the colour channels.
        options.clear = Color::Rgb(0x000000);
        // Open hands back a value when it fails, so an empty result means success.
        ASSERT_FALSE(loop.Open(options).has_value());
    }
    // Packs red, green and blue into 0xRRGGBB and drops alpha, so results compare directly with
    // the constants given to Box.
    static uint32_t Rgb(const Image& image, int x, int y) {
        const uint8_t* p = image.At(x, y);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
    // The position is the box's centre relative to the parent's centre: {-300, -200} with size 100
    // x 100 covers screen x 50..150 and y 450..550.
    Node& Box(Node& parent, Vec2 at, Vec2 size, uint32_t rgb) {
        Node& n = parent.AddChild("box");
        n.rect.anchoredPosition = at;
        n.rect.sizeDelta = size;
        n.Add<Image2D>().color = Color::Rgb(rgb);
        return n;
    }
    Loop loop;
};

TEST_F(RenderTest, TheHeadlessScreenShowsTheSceneAtKnownPoints) {
    Node& canvas = MakeCanvas();
    Box(canvas, {0, 0}, {200, 100}, 0xff0000);   // screen x 300..500, y 250..350
    Box(canvas, {100, 0}, {200, 100}, 0x0000ff); // on top: x 400..600
    Node& faded = Box(canvas, {-300, -200}, {100, 100}, 0xffffff);
    faded.Add<CanvasGroup>().alpha = 0.5f; // x 50..150, y 450..550
    Node& hidden = Box(canvas, {300, 200}, {100, 100}, 0x00ff00);
    hidden.SetActive(false);

    Image shot = loop.Capture();
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    EXPECT_EQ(Rgb(shot, 350, 300), 0xff0000u);
    EXPECT_EQ(Rgb(shot, 450, 300), 0x0000ffu); // later sibling drawn over the earlier one
    EXPECT_EQ(Rgb(shot, 10, 10), 0x000000u);
    EXPECT_EQ(Rgb(shot, 700, 100), 0x000000u); // inactive: not drawn
    // White at half alpha over black gives 255 * 0.5 = 127.5, and the tolerance of 2 leaves room
    // for rounding.
    const uint8_t* half = shot.At(100, 500);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_EQ(shot.At(0, 0)[3], 255);
}

TEST_F(RenderTest, SpritesArePaintedAtTheirOnScreenSizeAndScreenshotsAreRepeatable) {
    Node& canvas = MakeCanvas();
    // Collects the sizes the painter is called with; the painter holds it by reference.
    std::vector<std::pair<int, int>> asked;
    Node& pic = Box(canvas, {0, 0}, {100, 50}, 0xffffff);
    // The scale doubles the 100 x 50 rectangle, so the painter should be asked for 200 x 100,
    // covering screen x 300..500.
    pic.rect.scale = {2, 2};
    pic.image()->sprite = Sprite::Make("checker", [&](int w, int h) {
        asked.emplace_back(w, h);
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = image.At(x, y);
                // Left half red, right half blue: the split falls at x = 400 on screen, between
                // the probes at 320 and 480.
                p[0] = x < w / 2 ? 255 : 0;
                p[1] = 0;
                p[2] = x < w / 2 ? 0 : 255;
                p[3] = 255;
            }
        return image;
    });
    Image first = loop.Capture();
    Image second = loop.Capture();
    ASSERT_EQ(asked.size(), 1u); // cached per size
    EXPECT_EQ(asked[0], (std::pair<int, int>{200, 100}));
    EXPECT_EQ(Rgb(first, 320, 300), 0xff0000u);
    EXPECT_EQ(Rgb(first, 480, 300), 0x0000ffu);
    EXPECT_EQ(first.rgba, second.rgba);

    auto path = std::filesystem::temp_directory_path() / "cardelia-render-test.png";
    ASSERT_TRUE(loop.SaveScreenshot(path.string()));
    auto loaded = LoadPng(path);
    ASSERT_TRUE(loaded);
    // PNG is lossless, so the file must give back the captured bytes exactly.
    EXPECT_EQ(loaded->rgba, first.rgba);
    std::filesystem::remove(path);
}

TEST_F(RenderTest, TextIsDrawnInsideItsRectangle) {
    Node& canvas = MakeCanvas();
    Node& label = canvas.AddChild("label");
    label.rect.sizeDelta = {400, 100};
    Text& text = label.Add<Text>();
    text.text = "HELLO";
    text.fontSize = 60;
    text.color = Color::Rgb(0xffffff);
    Image shot = loop.Capture();
    int lit = 0, outside = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            // The text is white, so one channel is enough; the threshold leaves out the faint edge
            // pixels.
            bool on = shot.At(x, y)[0] > 128;
            // The 400 x 100 rectangle centred on the screen, in pixels.
            bool inside = x >= 200 && x < 600 && y >= 250 && y < 350;
            if (on && inside) ++lit;
            if (on && !inside) ++outside;
        }
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, TheLinesOfAWrappedTextFollowItsAlignment) {
    Node& canvas = MakeCanvas();
    Node& label = canvas.AddChild("label");
    label.rect.sizeDelta = {600, 200}; // screen x 100..700, y 200..400
    Text& text = label.Add<Text>();
    text.text = "I\nWWWWWWWW";
    text.fontSize = 50;
    text.wrap = true;
    text.color = Color::Rgb(0xffffff);
    // Middle of the lit pixels of the first line (the short one).
    auto firstLineCentre = [&] {
        Image shot = loop.Capture();
        long sum = 0, count = 0;
        // Upper half of the rectangle, where the first line lies.
        for (int y = 200; y < 300; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.At(x, y)[0] > 128) {
                    sum += x;
                    ++count;
                }
        return count ? static_cast<float>(sum) / count : -1.0f;
    };
    text.align = TextAlign::Center;
    EXPECT_NEAR(firstLineCentre(), 400.0f, 12.0f);
    text.align = TextAlign::Left;
    // The same label is captured again with the new alignment: the narrow letter now sits by the
    // left edge at 100 instead of around 400.
    EXPECT_LT(firstLineCentre(), 200.0f);
}

} // namespace
} // namespace platform::testing
