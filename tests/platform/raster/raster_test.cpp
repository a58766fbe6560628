/*
 * Checks the rasteriser in layers, from bare coverage numbers up to finished pixels. The coverage
 * tests turn a Path into one float per pixel and compare single entries, or the sum of them, with
 * values worked out by hand. The stroke tests put StrokeOutline in front of the same step, so a
 * line or ring is measured as a filled shape. The canvas tests draw into an Image and read its
 * bytes back, which brings in paint, blending, clip, transform, shadow and blur. Each test makes
 * its own paths and images, so their order does not matter.
 */
#include "platform/raster/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace platform::raster {
namespace {

constexpr float kPi = 3.14159265f;

// Each entry is the covered fraction of one pixel, so the sum is the shape's area in square
// pixels.
float Sum(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0f); }
// Coverage is stored row by row; the cast comes before the multiplication so that the index is
// worked out in size_t.
float At(const std::vector<float>& v, int w, int x, int y) { return v[static_cast<size_t>(y) * w + x]; }

// A pixel's value is its covered width times its covered height. Column 1 is covered from 1.25 to
// 2 (0.75) and column 3 from 3 to 3.5 (0.5). Row 2 is covered only down to 2.5, which halves them
// to 0.375 and 0.25.
TEST(RasterCoverage, RectangleEdgesGetTheExactFractionOfEachPixel) {
    // 1.25 .. 3.5 across, 1 .. 2.5 down on a 5 x 4 grid.
    auto cov = Coverage(Path().AddRect({1.25f, 1.0f, 2.25f, 1.5f}), 5, 4);
    struct Case {
        int x, y;
        float expected;
    } cases[] = {
        {0, 1, 0.0f},   {1, 1, 0.75f}, {2, 1, 1.0f},  {3, 1, 0.5f}, {4, 1, 0.0f},
        {1, 2, 0.375f}, {2, 2, 0.5f},  {3, 2, 0.25f}, {2, 0, 0.0f}, {2, 3, 0.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(At(cov, 5, c.x, c.y), c.expected, 1e-4f) << c.x << "," << c.y;
}

// The areas come from geometry. Rounding four corners of radius 8 removes (4 - pi) * 64 from 50 *
// 30. The triangle's sides from (4, 4) are (56, 6) and (16, 54), and half their cross product is
// 1464.
TEST(RasterCoverage, CurvedShapesCoverTheirTrueArea) {
    struct Case {
        const char* name;
        Path path;
        float area;
    } cases[] = {
        {"circle", Path().AddCircle({32.3f, 30.7f}, 20.0f), kPi * 400.0f},
        {"ellipse", Path().AddEllipse({32, 32}, {25.0f, 9.5f}), kPi * 25.0f * 9.5f},
        {"rounded rect", Path().AddRoundedRect({5.5f, 8, 50, 30}, 8), 50 * 30 - (4 - kPi) * 64},
        {"triangle", Path().AddPolygon({{4, 4}, {60, 10}, {20, 58}}), 0.5f * std::fabs(56 * 54 - 6 * 16.0f)},
    };
    // Straight-line approximation of curves keeps them within 0.05 px, which loses a little area inside.
    for (auto& c : cases) EXPECT_NEAR(Sum(Coverage(c.path, 64, 64)), c.area, c.area * 0.004f) << c.name;
}

// The pixel at (5, 5) lies in both squares. With equal directions its winding number is 2, which
// non-zero fills and even-odd leaves empty; with the inner square reversed the windings cancel to
// 0, so both rules leave a hole. The pixel at (1, 1) lies in the outer square alone and stays full
// in all cases.
TEST(RasterCoverage, FillRulesDecideAboutOverlapsAndHoles) {
    Path nested;
    nested.AddRect({0, 0, 10, 10}).AddRect({3, 3, 4, 4}); // same direction
    Path holed;
    holed.AddRect({0, 0, 10, 10}).AddPath(Path().AddRect({3, 3, 4, 4}).Reversed());
    struct Case {
        const char* name;
        const Path& path;
        FillRule rule;
        float inner;
    } cases[] = {
        {"same direction, non-zero", nested, FillRule::NonZero, 1.0f},
        {"same direction, even-odd", nested, FillRule::EvenOdd, 0.0f},
        {"reversed inner, non-zero", holed, FillRule::NonZero, 0.0f},
        {"reversed inner, even-odd", holed, FillRule::EvenOdd, 0.0f},
    };
    for (const auto& c : cases) {
        auto cov = Coverage(c.path, 10, 10, c.rule);
        EXPECT_FLOAT_EQ(At(cov, 10, 5, 5), c.inner) << c.name;
        EXPECT_FLOAT_EQ(At(cov, 10, 1, 1), 1.0f) << c.name;
    }
}

// The rectangle runs from -50 to 10 across and from -50 to 150 down, so 10 columns of 20 rows
// remain: 200 pixels. Column 10 starts exactly at its right edge and gets nothing.
TEST(RasterCoverage, ShapesOutsideThePictureAreClippedWithoutHarm) {
    auto cov = Coverage(Path().AddRect({-50, -50, 60, 200}), 20, 20);
    EXPECT_FLOAT_EQ(At(cov, 20, 5, 5), 1.0f);
    EXPECT_FLOAT_EQ(At(cov, 20, 10, 5), 0.0f);
    EXPECT_FLOAT_EQ(Sum(cov), 200.0f);
    // Non-finite points (a degenerate transform) draw nothing instead of crashing.
    Path broken;
    broken.MoveTo({0, 0}).LineTo({NAN, 5}).LineTo({5, 5}).Close();
    EXPECT_NO_THROW(Coverage(broken, 10, 10));
}

TEST(RasterCoverage, AShapeCoversTheSameWhateverElseLiesFarAlongItsRows) {
    // Rows with shapes far apart are walked run by run; each shape must get exactly the coverage it gets alone.
    const int w = 2400, h = 40;
    struct Case {
        const char* name;
        Path shape;
    } cases[] = {
        {"rectangle", Path().AddRect({1.25f, 3.5f, 2.25f, 20.2f})},
        {"circle", Path().AddCircle({14.3f, 18.6f}, 11.7f)},
        {"slanted", Path().AddPolygon({{2.2f, 1.5f}, {9.7f, 1.5f}, {30.1f, 37.3f}, {22.6f, 37.3f}})},
        {"ring", StrokeOutline(Path().AddRoundedRect({1.5f, 2.5f, 30, 33}, 6), {.width = 1.6f})},
    };
    for (auto& c : cases) {
        std::vector<float> alone = Coverage(c.shape, w, h);
        // The farther copy starts at 2330 and needs 40 columns at most, so it still ends inside
        // the 2400 wide grid.
        for (float far : {900.0f, 2330.0f}) {
            Path both = c.shape;
            both.AddPath(c.shape.Transformed(Affine::Translate({far, 0})));
            both.AddRect({far / 2, 10.3f, 3.6f, 5.0f}); // and a third piece between them
            std::vector<float> together = Coverage(both, w, h);
            int differing = 0;
            // The comparison is exact on purpose: a tolerance would hide coverage carried over
            // from one shape to the next along a row.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 40; ++x) differing += At(alone, w, x, y) != At(together, w, x, y);
            EXPECT_EQ(differing, 0) << c.name << " with a copy at " << far;
            // The copy, moved by whole pixels, covers its pixels as the original does (but for the rounding of
            // coordinates that far out).
            int copyDiffering = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 40; ++x)
                    copyDiffering += std::fabs(At(alone, w, x, y) - At(together, w, x + static_cast<int>(far), y)) >
                                     2e-3f;
            EXPECT_EQ(copyDiffering, 0) << c.name << " with a copy at " << far;
            // Nothing between the pieces.
            int stray = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 40; x < w; ++x) {
                    // The middle piece is 3.6 wide and starts at 450 or 1165. Its window leaves a
                    // pixel of room to the left and a little more to the right, so only ink well
                    // away from the pieces counts as stray.
                    bool piece = (x >= far / 2 - 1 && x < far / 2 + 5) || (x >= far && x < far + 40);
                    stray += !piece && At(together, w, x, y) != 0.0f;
                }
            EXPECT_EQ(stray, 0) << c.name << " with a copy at " << far;
        }
    }
}

TEST(RasterStroke, LinesAndRingsHaveTheWidthAsked) {
    Path line;
    line.MoveTo({2, 5}).LineTo({12, 5});
    auto butt = Coverage(StrokeOutline(line, {.width = 2, .cap = LineCap::Butt}), 16, 10);
    EXPECT_NEAR(Sum(butt), 20.0f, 0.01f);
    EXPECT_FLOAT_EQ(At(butt, 16, 6, 4), 1.0f);
    EXPECT_FLOAT_EQ(At(butt, 16, 6, 3), 0.0f);
    auto round = Coverage(StrokeOutline(line, {.width = 2, .cap = LineCap::Round}), 16, 10);
    EXPECT_NEAR(Sum(round), 20.0f + kPi, 0.2f);
    // A closed ring: overlapping pieces of the outline join instead of cancelling out.
    auto ring = Coverage(StrokeOutline(Path().AddCircle({20, 20}, 12), {.width = 3}), 40, 40);
    EXPECT_NEAR(Sum(ring), 2 * kPi * 12 * 3, 2 * kPi * 12 * 3 * 0.01f);
    EXPECT_FLOAT_EQ(At(ring, 40, 20, 20), 0.0f);
    // The transform scales the width with the shape.
    auto scaled = Coverage(StrokeOutline(line, {.width = 1, .cap = LineCap::Butt}, Affine::Scale({2, 2})), 32, 20);
    EXPECT_NEAR(Sum(scaled), 40.0f, 0.02f);
}

// The right pixel is made opaque white first, so one fill meets both an empty and an opaque
// background. Half of 255 is 127.5, which has to round up to 128 in both the alpha and the green
// channel.
TEST(RasterCanvas, BlendingKeepsStraightAlpha) {
    Image image(2, 1);
    Canvas canvas(image);
    canvas.BlendPixel(1, 0, Color{1, 1, 1, 1}, 1.0f);
    canvas.Fill(Path().AddRect({0, 0, 2, 1}), Paint::Solid({1, 0, 0, 0.5f}));
    const uint8_t* clear = image.At(0, 0);
    const uint8_t* white = image.At(1, 0);
    // Half red over nothing is red at half alpha, not a darkened red.
    EXPECT_EQ(clear[0], 255);
    EXPECT_EQ(clear[1], 0);
    EXPECT_EQ(clear[3], 128);
    // Over opaque white it is pink and stays opaque.
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[1], 128);
    EXPECT_EQ(white[3], 255);
}

TEST(RasterCanvas, GradientsRunBetweenTheirStops) {
    Image image(100, 1);
    Canvas canvas(image);
    canvas.Fill(Path().AddRect({0, 0, 100, 1}),
                Paint::Linear({0, 0}, {100, 0}, {{0, Color{0, 0, 0, 1}}, {1, Color{1, 1, 1, 1}}}));
    EXPECT_LE(image.At(0, 0)[0], 2);
    // At its centre, 50.5, the pixel is 0.505 of the way along the gradient, and 0.505 * 255 is
    // about 129.
    EXPECT_NEAR(image.At(50, 0)[0], 129, 2);
    EXPECT_GE(image.At(99, 0)[0], 253);
    // The paint is asked directly, without a canvas. Its radii differ, 50 across and 25 down, so
    // the last stop must be reached at both distances.
    Paint radial = Paint::Radial({50, 50}, {50, 25}, {{0, Color{1, 0, 0, 1}}, {1, Color{0, 0, 1, 1}}});
    EXPECT_EQ(radial.At({50, 50}), (Color{1, 0, 0, 1}));
    EXPECT_EQ(radial.At({50, 75}), (Color{0, 0, 1, 1})); // the ellipse's edge, downwards
    EXPECT_EQ(radial.At({100, 50}), (Color{0, 0, 1, 1}));
}

TEST(RasterCanvas, ClipKeepsDrawingInsideAndTransformMovesShapes) {
    Image image(20, 20);
    Canvas canvas(image);
    // The clip is set before the transform and must stay at columns 0 to 10 when the shape moves
    // to 5 to 15. Only columns 5 to 9 get ink; a clip that moved along would let column 12
    // through.
    canvas.ClipTo(Path().AddRect({0, 0, 10, 20}));
    canvas.SetTransform(Affine::Translate({5, 0}));
    canvas.Fill(Path().AddRect({0, 0, 10, 20}), Paint::Solid({0, 1, 0, 1}));
    EXPECT_EQ(image.At(2, 5)[3], 0);   // left of the moved square
    EXPECT_EQ(image.At(7, 5)[3], 255); // inside both
    EXPECT_EQ(image.At(12, 5)[3], 0);  // outside the clip
}

TEST(RasterCanvas, ShadowsSpreadBeyondTheShapeAndFadeOut) {
    Image image(60, 60);
    Canvas canvas(image);
    // The offset moves the square to rows 24 to 44, so row 46 lies just past its lower edge,
    // inside the blur, while the corner at (2, 2) is beyond its reach.
    canvas.FillShadow(Path().AddRect({20, 20, 20, 20}), Color{0, 0, 0, 1}, 8, {0, 4});
    EXPECT_GT(image.At(30, 34)[3], 240); // middle of the moved shape
    EXPECT_GT(image.At(30, 46)[3], 20);  // soft beyond its lower edge
    EXPECT_LT(image.At(30, 46)[3], 200);
    EXPECT_EQ(image.At(2, 2)[3], 0);
}

// Both runs start from a fresh image and go through curves, gradient, stroke, shadow and blur.
// Comparing the whole buffers catches a difference of a single step in any channel.
TEST(RasterCanvas, TheSameDrawingGivesTheSameBytes) {
    auto draw = [] {
        Image image(64, 48);
        Canvas canvas(image);
        canvas.Fill(Path().AddRoundedRect({3.3f, 4.1f, 50, 30}, 7),
                    Paint::Radial({20, 20}, {40, 30}, {{0, Color::Rgb(0xffcc00)}, {1, Color::Rgb(0x336699)}}));
        canvas.Stroke(Path().AddCircle({32, 24}, 14), {.width = 2.5f}, Paint::Solid(Color::Rgb(0x112233, 0.7f)));
        canvas.FillShadow(Path().AddCircle({40, 30}, 6), Color{0, 0, 0, 0.5f}, 4);
        Blur(image, 1.5f);
        return image.rgba;
    };
    EXPECT_EQ(draw(), draw());
}

} // namespace
} // namespace platform::raster
