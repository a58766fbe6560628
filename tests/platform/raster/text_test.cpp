/*
 * Checks text drawing through the pixels it leaves rather than through font metrics. Text is drawn
 * into a box on a fresh image, and InkOf then measures where the ink landed. Glyph lookup and the
 * empty cases are checked by their return values alone.
 */
#include "platform/raster/text.h"

#include <gtest/gtest.h>

namespace platform::raster {
namespace {

TEST(RasterText, GlyphCheckFindsRealGlyphsOnly) {
    EXPECT_TRUE(HasGlyphs(FontFace::SansBold, "A2345678910JQK+"));
    EXPECT_TRUE(HasGlyphs(FontFace::SerifBold, "Cardelia PYRAMID"));
    EXPECT_FALSE(HasGlyphs(FontFace::SansBold, "\xee\x80\x80")); // U+E000, private use: no glyph
    EXPECT_FALSE(HasGlyphs(FontFace::SansBold, "A\xff"));        // broken UTF-8
    EXPECT_FALSE(HasGlyphs(FontFace::SansBold, "\xe2\x82"));     // cut-off sequence
}

// Bounds of the pixels with any ink.
struct Ink {
    // The bounds start inside out, so the first inked pixel sets all four. Without ink x1 stays
    // below x0.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
// Alpha of 40 or less is ignored, so faint antialiased edges do not widen the bounds.
Ink InkOf(const Image& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y)[3] > 40) {
                ink.x0 = std::min(ink.x0, x);
                ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y);
                ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}

// An H is flat at top and bottom, so its ink spans the cap height. The box covers rows 20 to 79
// and is centred on x = 100.
TEST(RasterText, TextFillsItsBoxByCapHeightAndIsCentred) {
    Image image(200, 100);
    Canvas canvas(image);
    ASSERT_TRUE(DrawTextInBox(canvas, "H", {50, 20, 100, 60}, Paint::Solid({0, 0, 0, 1})));
    Ink ink = InkOf(image);
    EXPECT_NEAR(ink.y0, 20, 2);
    EXPECT_NEAR(ink.y1, 79, 2);
    EXPECT_NEAR((ink.x0 + ink.x1) / 2.0f, 100, 2);
}

// With minCondense 1 the text may not be narrowed, so fitting the 40 pixel width costs height. At
// 0.7 it may first be narrowed and so stays taller.
TEST(RasterText, AWideTextIsNarrowedThenShrunkToStayInItsBox) {
    struct Case {
        float condense;
        int minHeight, maxHeight;
    } cases[] = {{1.0f, 18, 28}, {0.7f, 32, 50}};
    for (const auto& c : cases) {
        Image image(100, 100);
        Canvas canvas(image);
        ASSERT_TRUE(
            DrawTextInBox(canvas, "10", {20, 20, 40, 50}, Paint::Solid({0, 0, 0, 1}), {.minCondense = c.condense}));
        Ink ink = InkOf(image);
        EXPECT_GE(ink.x0, 19);
        EXPECT_LE(ink.x1, 60);
        EXPECT_GE(ink.y1 - ink.y0, c.minHeight) << c.condense;
        EXPECT_LE(ink.y1 - ink.y0, c.maxHeight) << c.condense;
    }
}

TEST(RasterText, EmptyTextOrBoxDrawsNothing) {
    Image image(10, 10);
    Canvas canvas(image);
    EXPECT_FALSE(DrawTextInBox(canvas, "", {0, 0, 10, 10}, Paint::Solid({0, 0, 0, 1})));
    // A box without width is refused just like an empty text.
    EXPECT_FALSE(DrawTextInBox(canvas, "A", {0, 0, 0, 10}, Paint::Solid({0, 0, 0, 1})));
    EXPECT_FALSE(RenderText(FontFace::Sans, 12, "").has_value());
}

} // namespace
} // namespace platform::raster
