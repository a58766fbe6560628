/*
 * Paints a card back at a given pixel size, in layers from the bottom up: the pale card, the
 * patterned panel, the medallion, then the edge lines. The pattern's name selects both its colours
 * and the branch that draws it, and the two choices must agree. Sizes derive from one unit that
 * follows the picture's size, so line widths and motifs scale together. The patterns deliberately
 * run past the panel's edges and rely on the clip set beforehand to trim them.
 */
#include "board/art/painters_local.h"

#include <algorithm>
#include <cmath>

namespace board::art {

using platform::Affine;
using platform::Vec2;
using namespace platform::raster;

namespace {

constexpr float kPi = 3.14159265f;

// The panel shades from light in the middle to base at its rim. The motifs use light, dark and
// line, and dark also colours the rim, the medallion's shade and the panel's edge.
struct BackLook {
    Color base, light, dark, line;
};

// A name not listed gets the stars colours, which matches the last branch of PaintPattern.
BackLook LookOf(const std::string& pattern) {
    if (pattern == "lattice") return {Hex(0x1F3F7A), Hex(0x3564B0), Hex(0x142A55), Hex(0xC9D8F2)};
    if (pattern == "waves") return {Hex(0x0F6E73), Hex(0x2A9D98), Hex(0x0A4A4E), Hex(0xBFEDE8)};
    if (pattern == "diamonds") return {Hex(0xA2202E), Hex(0xC8394A), Hex(0x6E1320), Hex(0xF3C9CF)};
    if (pattern == "sunburst") return {Hex(0xC9731C), Hex(0xF0A93B), Hex(0x8E4A10), Hex(0xFFE7B5)};
    if (pattern == "scales") return {Hex(0x2F6B3A), Hex(0x4E9A5A), Hex(0x1C4424), Hex(0xD2EDC9)};
    return {Hex(0x4A2A7A), Hex(0x7048A8), Hex(0x2C1750), Hex(0xE6D8FA)}; // stars
}

// The pattern fills the inner panel; `u` is the pattern unit in pixels (a fraction of the card width, so
// the back looks the same at every size).
void PaintPattern(Canvas& c, const std::string& pattern, Box panel, float u, const BackLook& look) {
    c.Fill(Path().AddRect(panel),
           Paint::Radial(panel.Center(), {panel.w * 0.8f, panel.h * 0.8f}, {{0, look.light}, {1, look.base}}));
    Vec2 center = panel.Center();
    if (pattern == "lattice") {
        float step = 9 * u;
        Path lines;
        // The lines lean by the full panel height, 45 degrees, so d starts one height before the
        // left edge and runs one height past the right. A shorter range would leave corners of the
        // panel without lines.
        for (float d = -panel.h; d < panel.w + panel.h; d += step) {
            lines.MoveTo({panel.x + d, panel.y}).LineTo({panel.x + d - panel.h, panel.Bottom()});
            lines.MoveTo({panel.x + d - panel.h, panel.y}).LineTo({panel.x + d, panel.Bottom()});
        }
        c.Stroke(lines, {.width = 1.1f * u, .cap = LineCap::Butt}, Paint::Solid(Alpha(look.line, 0.55f)));
        Path dots;
        for (float y = panel.y; y < panel.Bottom() + step; y += step)
            for (float x = panel.x; x < panel.Right() + step; x += step) {
                dots.AddCircle({x, y}, 1.5f * u);
                // The smaller dots sit half a step across and down, in the middle of the squares
                // formed by the larger ones.
                dots.AddCircle({x + step / 2, y + step / 2}, 0.9f * u);
            }
        c.Fill(dots, Paint::Solid(look.line));
    } else if (pattern == "waves") {
        float step = 7 * u;
        int row = 0;
        // Rows start one step above the panel and end below it, so the swing of a wave leaves no
        // bare strip at the top or bottom.
        for (float y = panel.y - step; y < panel.Bottom() + step; y += step, ++row) {
            Path wave;
            for (float x = panel.x - step; x <= panel.Right() + step; x += u) {
                // One wave is 12 units long and swings 2.2 units either way. The row term shifts
                // it by 0.9 radians from one row to the next, so the crests drift sideways down
                // the card instead of lining up.
                Vec2 p{x, y + std::sin((x - panel.x) / (12 * u) * 2 * kPi + row * 0.9f) * 2.2f * u};
                if (wave.Empty()) wave.MoveTo(p);
                else wave.LineTo(p);
            }
            // Even rows are thick and use the line colour, odd rows are thin and use the light
            // one.
            c.Stroke(wave, {.width = (row % 2 ? 1.0f : 1.8f) * u, .cap = LineCap::Butt},
                     Paint::Solid(Alpha(row % 2 ? look.light : look.line, row % 2 ? 0.9f : 0.7f)));
        }
    } else if (pattern == "diamonds") {
        float sx = 14 * u, sy = 20 * u;
        Path dark, light;
        int j = 0;
        // Rows are half a diamond apart and odd rows move half a width sideways, so the diamonds
        // interlock without gaps.
        for (float y = panel.y - sy; y < panel.Bottom() + sy; y += sy / 2, ++j)
            for (float x = panel.x - sx + (j % 2) * sx / 2; x < panel.Right() + sx; x += sx) {
                // The tone changes every two rows: j = 0 and 1 are light, 2 and 3 dark, 4 and 5
                // light again.
                Path& target = ((j / 2) % 2) ? dark : light;
                target.AddPolygon({{x, y - sy / 2}, {x + sx / 2, y}, {x, y + sy / 2}, {x - sx / 2, y}});
            }
        c.Fill(light, Paint::Solid(look.light));
        c.Fill(dark, Paint::Solid(look.dark));
        Path lines;
        // These lines have the slope of the diamonds' sides, sx across for sy down. They shift by
        // 0.7 of the panel height on the way down, and the start two heights to the left more than
        // covers that.
        for (float d = -panel.h * 2; d < panel.w + panel.h * 2; d += sx) {
            lines.MoveTo({panel.x + d, panel.y}).LineTo({panel.x + d + panel.h * sx / sy, panel.Bottom()});
            lines.MoveTo({panel.x + d, panel.y}).LineTo({panel.x + d - panel.h * sx / sy, panel.Bottom()});
        }
        c.Stroke(lines, {.width = 0.6f * u, .cap = LineCap::Butt}, Paint::Solid(Alpha(look.line, 0.8f)));
    } else if (pattern == "sunburst") {
        int rays = 36;
        // The panel's full diagonal is twice the distance from its centre to a corner, so the
        // wedges reach past the corners.
        float r = std::hypot(panel.w, panel.h);
        Path wedges;
        // Steps of two fill 18 of the 36 ten-degree sectors and let the panel's own gradient show
        // between them.
        for (int i = 0; i < rays; i += 2) {
            float a0 = 2 * kPi * i / rays, a1 = 2 * kPi * (i + 1) / rays;
            wedges.AddPolygon(
                {center, center + Vec2{std::cos(a0), std::sin(a0)} * r, center + Vec2{std::cos(a1), std::sin(a1)} * r});
        }
        c.Fill(wedges,
               Paint::Radial(center, {r * 0.6f, r * 0.6f}, {{0, Hex(0xFFE3A0, 0.85f)}, {1, Hex(0xFFD27A, 0.35f)}}),
               FillRule::NonZero);
        for (float k : {14.f, 22.f, 30.f})
            c.Stroke(Path().AddCircle(center, k * u), {.width = 0.8f * u}, Paint::Solid(Alpha(look.line, 0.6f)));
    } else if (pattern == "scales") {
        float step = 10 * u;
        int row = 0;
        // Scales are painted one by one rather than gathered into one path, because the order
        // makes the overlap: a row hides the lower part of the row above it, half a step up.
        // Reversing the loop would turn the scales upside down.
        for (float y = panel.y - step; y < panel.Bottom() + step; y += step * 0.5f, ++row) {
            for (float x = panel.x - step + (row % 2) * step * 0.5f; x < panel.Right() + step; x += step) {
                Path scale = Path().AddCircle({x, y}, step * 0.5f);
                c.Fill(scale, Paint::Radial({x, y - step * 0.2f}, {step * 0.6f, step * 0.6f},
                                            {{0, look.light}, {1, look.dark}}));
                c.Stroke(scale, {.width = 0.7f * u}, Paint::Solid(Alpha(look.line, 0.7f)));
            }
        }
    } else { // stars
        float step = 12 * u;
        int row = 0;
        Path stars, dots;
        for (float y = panel.y; y < panel.Bottom() + step; y += step * 0.5f, ++row)
            for (float x = panel.x + (row % 2) * step * 0.5f; x < panel.Right() + step; x += step) {
                float big = 3.2f * u, small = 0.9f * u;
                std::vector<Vec2> pts;
                // Eight points alternate between the long and the short radius at 45-degree steps,
                // starting straight up, which gives a star with four tips.
                for (int k = 0; k < 8; ++k) {
                    float a = kPi / 4 * k - kPi / 2, rr = k % 2 ? small : big;
                    pts.push_back({x + std::cos(a) * rr, y + std::sin(a) * rr});
                }
                stars.AddPolygon(pts);
                dots.AddCircle({x + step * 0.25f, y + step * 0.25f}, 0.6f * u);
            }
        c.Fill(stars, Paint::Solid(look.line));
        c.Fill(dots, Paint::Solid(Alpha(look.line, 0.6f)));
    }
}

} // namespace

// A name added here also needs colours in LookOf and a branch in PaintPattern, or it is drawn as
// stars.
bool KnownBack(const std::string& p) {
    return p == "lattice" || p == "waves" || p == "diamonds" || p == "sunburst" || p == "scales" || p == "stars";
}

Image PaintBack(const std::string& pattern, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    // The unit is 1 at 200 by 280 and 0.5 at 100 by 140. Taking the smaller ratio keeps corners
    // and lines in proportion to the tighter side when the shape differs.
    float unit = std::min(w / 200.0f, h / 280.0f);
    BackLook look = LookOf(pattern);
    // Half a pixel in from the picture's edge, so a border one pixel wide, centred on this box,
    // exactly fills the outermost pixels.
    Box card{0.5f, 0.5f, w - 1.0f, h - 1.0f};
    Path outline = Path().AddRoundedRect(card, 15 * unit);
    c.Fill(outline, Paint::Linear({0, 0}, {0, float(h)}, {{0, Hex(0xFFFFFF)}, {1, Hex(0xF1EFE8)}}));
    Box panel = card.Inset(10 * unit);
    Path panelPath = Path().AddRoundedRect(panel, 8 * unit);
    // The clip holds for the pattern and the rim. It must be lifted before the edge lines at the
    // end, since the card's outline lies wholly outside the panel.
    c.ClipTo(panelPath);
    PaintPattern(c, pattern, panel, 2.0f * unit, look);
    // A shaded rim inside the panel, so the pattern reads as set into the card.
    c.Stroke(Path().AddRoundedRect(panel, 8 * unit), {.width = 6 * unit}, Paint::Solid(Alpha(look.dark, 0.35f)));
    c.ResetClip();
    // The medallion: a small pyramid of three cards, the game's own mark.
    Vec2 mid = panel.Center();
    float r = 22 * unit;
    Path medal = Path().AddCircle(mid, r);
    c.FillShadow(medal, Hex(0x000000, 0.45f), 5 * unit, {0, 1.5f * unit});
    // The bright centre of the gradient is moved up and to the left, which makes the disc look
    // domed.
    c.Fill(medal, Paint::Radial(mid - Vec2{r * 0.3f, r * 0.4f}, {r * 1.5f, r * 1.5f},
                                {{0, Shade(look.light, 1.2f)}, {1, look.dark}}));
    c.Stroke(medal, {.width = 2.2f * unit}, Paint::Solid(Hex(0xF3D98A)));
    Path pyramid;
    pyramid.AddPolygon(
        {{mid.x, mid.y - r * 0.58f}, {mid.x + r * 0.6f, mid.y + r * 0.42f}, {mid.x - r * 0.6f, mid.y + r * 0.42f}});
    c.Fill(pyramid, Paint::Linear({mid.x - r, 0}, {mid.x + r, 0}, {{0, Hex(0xFFF1C4)}, {1, Hex(0xD9A93A)}}));
    Path steps;
    // Two level strokes: the first has a half-length of 0.26 r, the second lies lower and reaches
    // 0.458 r.
    for (float f : {0.0f, 0.33f})
        steps.MoveTo({mid.x - r * (0.26f + f * 0.6f), mid.y - r * 0.1f + f * r * 0.52f})
            .LineTo({mid.x + r * (0.26f + f * 0.6f), mid.y - r * 0.1f + f * r * 0.52f});
    c.Stroke(steps, {.width = 1.3f * unit, .cap = LineCap::Butt}, Paint::Solid(Alpha(look.dark, 0.8f)));
    // Drawn after the clip is lifted, so the full width of the line shows and covers the pattern's
    // cut edge.
    c.Stroke(panelPath, {.width = 1.6f * unit}, Paint::Solid(look.dark));
    // On small cards the scaled width would fall below a pixel and fade; the border keeps at least
    // one.
    c.Stroke(outline, {.width = std::max(1.0f, 1.6f * unit)}, Paint::Solid(Hex(0xB9B6AC)));
    return image;
}

} // namespace board::art
