/*
 * Draws the same scene with two offscreen renderers, one redrawing only what changed and one
 * redrawing whole frames, and demands equal pixels after each change. RenderBoth does the
 * comparison and returns how much of the target the first one drew over, which the tests hold
 * against a limit. The changed-only renderer builds on its previous frame, so the order of the
 * changes matters. The last two tests look at which pictures are painted first and when a window
 * shows a frame that is not complete.
 */
#include "tests/platform/core/fixture.h"

#include "platform/particles.h"
#include "platform/render.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::testing {
namespace {

// A renderer that draws only what changed must leave exactly the pixels of one that draws whole frames,
// while drawing over only a small part of the target for a small change.
class CompositingTest : public WorldTest {
protected:
    static constexpr int kW = 400, kH = 300;

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(InitVideo(true));
        Screen::Resize(kW, kH);
        // Both get the same size, so their pixels can be compared one by one.
        changed = Renderer::CreateOffscreen(kW, kH, Compositing::ChangedOnly);
        whole = Renderer::CreateOffscreen(kW, kH, Compositing::EveryFrame);
        ASSERT_TRUE(changed && whole);
    }

    // Renders both and returns the share of the target the changed-only renderer drew over; fails the test
    // when their pixels differ anywhere.
    double RenderBoth(const std::string& what) {
        // The changed-only renderer goes first; a later test relies on this when it reads the
        // order of painting.
        changed->Render(clear);
        whole->Render(clear);
        Image a = changed->ReadPixels(), b = whole->ReadPixels();
        EXPECT_EQ(a.rgba.size(), b.rgba.size()) << what;
        long differing = 0, firstX = -1, firstY = -1;
        // Four bytes make a pixel, and alpha is left out of the comparison. Both lengths bound the
        // loop because a size mismatch is reported above without ending the test.
        for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
            if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) {
                if (differing++ == 0) {
                    // A byte index becomes a position: i = 1640 is pixel 410, which in a width of
                    // 400 is x 10, y 1.
                    firstX = static_cast<long>(i / 4) % a.width;
                    firstY = static_cast<long>(i / 4) / a.width;
                }
            }
        EXPECT_EQ(differing, 0) << what << ": first at " << firstX << "," << firstY;
        // Guards the reference itself: it must have drawn all 120000 pixels, or the comparison
        // would prove little.
        EXPECT_EQ(whole->LastRedrawnPixels(), static_cast<long long>(kW) * kH) << what;
        return static_cast<double>(changed->LastRedrawnPixels()) / (kW * kH);
    }

    // A soft-edged disc: a picture with partly transparent pixels.
    static SpritePtr Disc(uint8_t red) {
        // `red` is copied because the painter is kept and called later, with the size then needed.
        return Sprite::Make("disc", [red](int w, int h) {
            Image image(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Measured from the middle of the pixel and scaled to -0.5..0.5, so a picture
                    // that is not square gets an ellipse.
                    float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
                    // Distance inwards from the rim: 0.5 in the centre, 0 on the rim and negative
                    // in the corners.
                    float d = 0.5f - std::sqrt(dx * dx + dy * dy);
                    uint8_t* p = image.At(x, y);
                    p[0] = red;
                    // The divisor is at least 1, so a picture one pixel wide does not divide by
                    // zero.
                    p[1] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
                    p[2] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
                    // d * w is the distance in pixels of the width, so alpha climbs from 0 to full
                    // within one pixel of the rim; 0.3 of a pixel gives 76.
                    p[3] = static_cast<uint8_t>(std::clamp(d * w, 0.0f, 1.0f) * 255);
                }
            return image;
        });
    }

    // A card covers 60 x 84 = 5040 pixels, 4.2% of the target, which is the measure for the limits
    // used below.
    Node& Card(Node& parent, const std::string& name, Vec2 at, SpritePtr sprite) {
        Node& n = parent.AddChild(name);
        n.rect.anchoredPosition = at;
        n.rect.sizeDelta = {60, 84};
        n.Add<Image2D>().sprite = std::move(sprite);
        return n;
    }

    Color clear = Color::Rgb(0x203040);
    std::unique_ptr<Renderer> changed, whole;
};

// One scene goes through a chain of changes, with overlapping, see-through, scaled and turned
// pictures, because those are the cases where redrawing only a part can go wrong.
TEST_F(CompositingTest, EachChangeRedrawsLittleAndLeavesTheWholeFramesPixels) {
    Node& canvas = MakeCanvas();
    // An opaque table under everything, with a pattern so that a wrong copy shows.
    Node& table = canvas.AddChild("table");
    table.rect.sizeDelta = {kW, kH};
    table.Add<Image2D>().sprite = Sprite::Make("table", [](int w, int h) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = image.At(x, y);
                p[0] = static_cast<uint8_t>(x * 7 + y);
                p[1] = static_cast<uint8_t>(y * 5);
                p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
                p[3] = 255;
            }
        return image;
    });
    Node& a = Card(canvas, "a", {-100, 0}, Disc(250));
    Node& b = Card(canvas, "b", {-70, 20}, Disc(120));
    Node& pile = canvas.AddChild("pile");
    Node& c = Card(pile, "c", {60, -40}, Disc(30));
    Node& plain = canvas.AddChild("plain");
    plain.rect.anchoredPosition = {120, 90};
    plain.rect.sizeDelta = {50, 30};
    plain.Add<Image2D>().color = Color{1, 1, 0, 0.5f};
    Node& label = canvas.AddChild("label");
    label.rect.anchoredPosition = {0, 120};
    label.rect.sizeDelta = {200, 40};
    Text& text = label.Add<Text>();
    text.text = "Time 00:01";
    text.fontSize = 24;
    text.color = Color::Rgb(0xffffff);
    // A fixed bitmap shown larger than it was made: drawn by a scaling copy.
    Image small(8, 8);
    // The largest index, 63, gives 252 and 3, so neither gradient wraps round in its byte.
    for (int i = 0; i < 64; ++i) {
        small.rgba[i * 4] = static_cast<uint8_t>(i * 4);
        small.rgba[i * 4 + 1] = 200;
        small.rgba[i * 4 + 2] = static_cast<uint8_t>(255 - i * 4);
        small.rgba[i * 4 + 3] = 255;
    }
    Node& badge = Card(canvas, "badge", {130, -60}, Sprite::FromImage("badge", small));
    Node& effect = canvas.AddChild("effect");
    effect.rect.anchoredPosition = {-150, -100};
    auto& burst = effect.Add<ParticleBurst>();
    // Runs the scene once before the first drawing; that drawing has no earlier frame to build on
    // and must cover everything.
    Frames(1);
    EXPECT_DOUBLE_EQ(RenderBoth("first frame"), 1.0);

    struct Step {
        const char* change;
        std::function<void()> apply;
        // An upper limit, not an expected value. At 1.0 it restricts nothing, and the step then
        // checks the pixels alone.
        double mostRedrawn; // share of the target
    };
    // The steps are cumulative and cannot be reordered freely: the card slides under one turned
    // earlier, and `badge` must not be touched after it is destroyed. A limit of 0.1 is 12000
    // pixels, room for a card's old and new place together, 2 x 5040.
    const Step steps[] = {
        {"nothing", [] {}, 0.0},
        {"a card moves a little", [&] { a.rect.anchoredPosition.x += 3.5f; }, 0.1},
        {"a card under another moves", [&] { a.rect.anchoredPosition.y -= 6; }, 0.1},
        {"a card goes to the top", [&] { a.SetAsLastSibling(); }, 0.1},
        {"a card is tinted", [&] { b.image()->color = Color::Rgb(0xc0c0ff); }, 0.1},
        {"a pile fades", [&] { pile.Add<CanvasGroup>().alpha = 0.4f; }, 0.1},
        {"a card turns", [&] { c.rect.rotation = 17; }, 0.15},
        {"a card slides under a turned one",
         [&] {
             b.rect.anchoredPosition = {50, -30};
         },
         0.3},
        {"a card touches the scaled picture",
         [&] {
             // The card now reaches from 70 to 130 across and the badge begins at 100, so they
             // share a strip 30 wide.
             b.rect.anchoredPosition = {100, -50};
         },
         0.3},
        {"a card is half filled", [&] { a.image()->fillAmount = 0.5f; }, 0.1},
        {"the clock ticks", [&] { text.text = "Time 00:02"; }, 0.1},
        {"a plain rectangle turns", [&] { plain.rect.rotation = 30; }, 0.1},
        {"a card goes", [&] { b.SetActive(false); }, 0.2}, // with the turned card it touches
        {"a card comes back", [&] { b.SetActive(true); }, 0.2},
        {"a card is destroyed", [&] { DestroyImmediate(badge); }, 0.2},
        {"sparks fly",
         [&] {
             burst.Play();
             // The burst needs simulated time before there are sparks to draw; the later steps let
             // them move and then run out over 120 frames.
             Frames(3);
         },
         1.0},
        {"sparks fall", [&] { Frames(2); }, 1.0},
        {"sparks die", [&] { Frames(120); }, 1.0},
        {"the table goes", [&] { table.SetActive(false); }, 1.0},
        {"a card moves over the clear colour", [&] { a.rect.anchoredPosition.x -= 20; }, 0.1},
        {"a card leaves the screen in part",
         [&] {
             // From -245 to -185 with the screen's edge at -200: a strip 15 wide is left to draw,
             // the rest must be cut off.
             a.rect.anchoredPosition = {-215, 0};
         },
         0.15},
        {"the clear colour changes", [&] { clear = Color::Rgb(0x401010); }, 1.0},
    };
    for (const Step& step : steps) {
        step.apply();
        double share = RenderBoth(step.change);
        EXPECT_LE(share, step.mostRedrawn) << step.change;
    }
}

TEST_F(CompositingTest, ALetterboxedAreaKeepsItsBarsWhenACardMoves) {
    Node& canvas = MakeCanvas();
    Node& a = Card(canvas, "a", {0, 0}, Disc(200));
    Screen::SetFixedOrientation(ScreenOrientation::Portrait); // 400x300 window: a centred portrait area
    // No frames run in this test, so the canvas is refreshed by hand each time the area changes.
    canvas.canvas()->Refresh();
    EXPECT_TRUE(Screen::Letterboxed());
    RenderBoth("letterboxed");
    for (float x : {30.0f, 60.0f, 200.0f}) {
        a.rect.anchoredPosition.x = x; // the last runs into the bar
        // The pixel comparison inside RenderBoth is what catches a card drawn over the bars or a
        // bar left damaged.
        EXPECT_LE(RenderBoth("card at " + std::to_string(x)), 0.2);
    }
    Screen::SetFixedOrientation(std::nullopt);
    canvas.canvas()->Refresh();
    // With the bars gone the drawing area itself is different, so nothing of the old frame may be
    // kept.
    EXPECT_DOUBLE_EQ(RenderBoth("the bars go"), 1.0);
}

TEST_F(CompositingTest, AfterInvalidateTheWholeFrameIsDrawnAgain) {
    Node& canvas = MakeCanvas();
    Card(canvas, "a", {0, 0}, Disc(200));
    RenderBoth("first");
    // Zero for an unchanged scene shows that the full redraws below come from Invalidate and
    // Clear.
    EXPECT_DOUBLE_EQ(RenderBoth("again"), 0.0);
    changed->Invalidate();
    EXPECT_DOUBLE_EQ(RenderBoth("invalidated"), 1.0);
    changed->Clear(clear); // the target lost its pixels
    EXPECT_DOUBLE_EQ(RenderBoth("cleared"), 1.0);
}

TEST_F(CompositingTest, ANewSizePaintsItsLargestPictureFirstAndOnItsOwn) {
    Node& canvas = MakeCanvas();
    // Painters may run on several threads at once, so the shared list is written under a lock.
    std::mutex mutex;
    std::vector<std::string> events;
    auto recorded = [&](const std::string& name, SpritePtr inner) {
        // name and inner are parameters of this call and gone when the painter runs, so they are
        // copied; the list and its mutex are used by reference.
        return Sprite::Make(name, [&, name, inner](int w, int h) {
            {
                std::lock_guard lock(mutex);
                events.push_back(name + " starts");
            }
            // Painting happens outside the lock. Holding it would force the pictures to be painted
            // one after another, and the check that nothing else paints meanwhile would pass for
            // the wrong reason.
            Image image = inner->paint(w, h);
            std::lock_guard lock(mutex);
            events.push_back(name + " ends");
            return image;
        });
    };
    for (int i = 0; i < 10; ++i)
        Card(canvas, "card", {-150.0f + i * 30, 0},
             recorded("card " + std::to_string(i), Disc(static_cast<uint8_t>(i * 20))));
    Node& table = canvas.AddChild("table"); // drawn last here, painted first all the same
    table.rect.sizeDelta = {kW, kH};
    table.Add<Image2D>().sprite = recorded("table", Disc(90));
    changed->ShowWhilePainting(true); // as a window does
    RenderBoth("a new size");
    // 11 pictures, a start and an end for each, in two renderers: 11 x 2 x 2 = 44. An assertion,
    // as the entries are indexed next.
    ASSERT_EQ(events.size(), 44u); // each renderer paints its own; the changed-only one first
    EXPECT_EQ(events[0], "table starts");
    EXPECT_EQ(events[1], "table ends") << "nothing else paints meanwhile";
}

TEST_F(CompositingTest, AWindowShowsAHalfPaintedFrameOnlyForANewSizeNotForManyNewSmallPictures) {
    // Shown half painted, a frame is drawn whole (the table and what was ready), then only what was missing.
    Node& canvas = MakeCanvas();
    for (int i = 0; i < 10; ++i) Card(canvas, "card", {-150.0f + i * 30, 0}, Disc(static_cast<uint8_t>(i * 20)));
    changed->ShowWhilePainting(true); // as a window does
    RenderBoth("ten new cards");
    // The count belongs to the last pass. A full one means the cards came with the first; had the
    // frame been shown early, a smaller pass would have followed.
    EXPECT_EQ(changed->LastRedrawnPixels(), static_cast<long long>(kW) * kH)
        << "the cards were shown before they were painted";
    // A new size: the table fills the screen and is shown first; the cards are drawn over it after.
    Screen::Resize(kW, kH);
    // The size is unchanged; a new renderer that has painted nothing yet puts everything in the
    // state of a new size.
    changed = Renderer::CreateOffscreen(kW, kH, Compositing::ChangedOnly);
    changed->ShowWhilePainting(true);
    Node& table = canvas.AddChild("table");
    table.rect.sizeDelta = {kW, kH};
    table.Add<Image2D>().sprite = Disc(90);
    // Moved behind the cards, or the later drawing of the cards would not lie on top of it.
    table.SetSiblingIndex(0);
    RenderBoth("a new size");
    // Fewer than 120000 pixels means a second pass drew only what was missing over the table.
    EXPECT_LT(changed->LastRedrawnPixels(), static_cast<long long>(kW) * kH) << "the table was not shown first";
}

} // namespace
} // namespace platform::testing
