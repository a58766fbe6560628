/*
 * Paints the parts of playing cards as vector shapes: blank cards, suits, ranks, pips and court
 * figures. Court art is written in fixed design units and reaches pixels through the canvas
 * transform, while the other painters scale their measures from the requested width and height.
 * Each picture painter creates an image, draws on it from back to front and returns it.
 * PaintPortrait serves both the framed court picture and the two-way court figure, and PipBoxes
 * decides where PaintPips draws. Courts are numbered 0 jack, 1 queen, 2 king.
 */
#include "board/art/painters_local.h"

#include "board/art/suits.h"
#include "platform/raster/text.h"

#include <algorithm>
#include <cmath>

namespace board::art {

using platform::Affine;
using platform::Vec2;
using namespace platform::raster;

namespace {

// Draws in a design space of `designW` x `designH` units fitted (uniformly, centred) into the picture.
Affine FitDesign(int w, int h, float designW, float designH) {
    // The smaller ratio makes the whole design fit, and the translation shares out the space left
    // over. A 100 x 180 design in a 200 x 200 picture gets scale 1.11 and is moved 44.4 pixels to
    // the right.
    float s = std::min(w / designW, h / designH);
    return Affine::Translate({(w - designW * s) * 0.5f, (h - designH * s) * 0.5f}) * Affine::Scale({s, s});
}

Path Ellipse(float cx, float cy, float rx, float ry) { return Path().AddEllipse({cx, cy}, {rx, ry}); }

// Joins the points with straight segments and leaves the line open. The list must hold at least
// one point, because the first is read without a check.
void StrokeLine(Canvas& c, std::vector<Vec2> pts, float width, Color color) {
    Path p;
    p.MoveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) p.LineTo(pts[i]);
    c.Stroke(p, {.width = width}, Paint::Solid(color));
}

// ----- court portraits: a framed bust, in a 100 x 180 design space -----

struct CourtLook {
    // The robe and hair pairs are the two ends of gradients; the dark hair tone also colours the
    // eyebrows and the king's moustache.
    Color robe, robeDark, trim, hair, hairDark, accent;
};

// The shared look for figures without a suit. Values other than 0 and 1 get the king's colours.
CourtLook LookOf(int court) {
    switch (court) {
    case 0: return {Hex(0x2E7D4F), Hex(0x1B4D30), Hex(0xE3B341), Hex(0x7A4A25), Hex(0x54311A), Hex(0xC0392B)};
    case 1: return {Hex(0x2F55A4), Hex(0x1C3570), Hex(0xE3B341), Hex(0xE0A93B), Hex(0xB07C1E), Hex(0xC2185B)};
    default: return {Hex(0xA31D2E), Hex(0x6B0F1C), Hex(0xE3B341), Hex(0xE6E6E6), Hex(0xB5B5B5), Hex(0x1F4E9E)};
    }
}

// Each suit dresses its court in its own colours: robe, hair and the accent of the feather, rose or jewel.
CourtLook LookOf(int court, int suit) {
    // A suit outside 0 to 3, such as the -1 that means no suit, falls back to the shared look.
    if (suit < 0 || suit > 3) return LookOf(court);
    struct Robe {
        uint32_t robe, dark;
    };
    // Rows are indexed by suit and columns by court, as is the hair table below. Court must be 0
    // to 2 here, since it indexes the arrays directly and has no default case as in the other
    // overload.
    static const Robe robes[4][3] = {
        {{0xD9822B, 0x8E4A12}, {0xB03A2E, 0x6E1F17}, {0x7D3C98, 0x4A2060}},  // diamonds: amber, crimson, purple
        {{0x2E7D4F, 0x1B4D30}, {0xC2185B, 0x7A0E38}, {0xA31D2E, 0x6B0F1C}},  // hearts: green, rose, red
        {{0x1F7A8C, 0x104552}, {0x2F55A4, 0x1C3570}, {0x3D5A80, 0x22344D}},  // clubs: teal, blue, slate
        {{0x5D6D7E, 0x2E3A46}, {0x6C3483, 0x3E1C4D}, {0x1F2A44, 0x0E1524}}}; // spades: grey, plum, midnight
    static const uint32_t hair[4][3] = {{0xB5651D, 0xE8C170, 0xD0D0D0},
                                        {0x7A4A25, 0xE0A93B, 0xE6E6E6},
                                        {0x2B1B10, 0x8C4A2F, 0x9E9E9E},
                                        {0x4A3426, 0x1E1E1E, 0xBDBDBD}};
    static const uint32_t accent[4] = {0x1E88E5, 0xC0392B, 0xF5B041, 0x27AE60};
    const Robe& r = robes[suit][court];
    Color h = Hex(hair[suit][court]);
    // The dark hair tone is derived from the hair colour, so only one hair value per figure has to
    // be kept in the table.
    return {Hex(r.robe), Hex(r.dark), Hex(0xE3B341), h, Shade(h, 0.7f), Hex(accent[suit])};
}

// The y axis points down, so base is the lower edge and the tips lie at base - height. The outline
// zigzags between tips and valleys at 45% of the height.
void PaintCrown(Canvas& c, float cx, float base, float width, float height, int points, Color gold, Color jewel) {
    Path p;
    float left = cx - width / 2, right = cx + width / 2;
    p.MoveTo({left, base});
    p.LineTo({left, base - height * 0.45f});
    for (int i = 0; i < points; ++i) {
        // x1 is the right end of one point's share of the width, and the tip lies halfway along
        // that share. The king's crown, 38 wide with 5 points from x 31, has its first tip at 34.8
        // and the next valley at 38.6. The last valley falls on the right edge, so the side closes
        // vertically.
        float x1 = left + width * (i + 1) / points;
        p.LineTo({x1 - width * 0.5f / points, base - height});
        p.LineTo({x1, base - height * 0.45f});
    }
    p.LineTo({right, base});
    p.Close();
    c.Fill(p, Paint::Linear({0, base - height}, {0, base}, {{0, Shade(gold, 1.25f)}, {1, Shade(gold, 0.8f)}}));
    c.Stroke(p, {.width = 0.9f}, Paint::Solid(Shade(gold, 0.55f)));
    for (int i = 0; i < points; ++i) {
        // The same x as the tip in the outline above, so each bead sits exactly on its point.
        float mid = left + width * (i + 0.5f) / points;
        c.Fill(Path().AddCircle({mid, base - height}, width * 0.045f), Paint::Solid(Hex(0xFFF4C2)));
    }
    // The band covers the lowest fifth of the crown. It is drawn after the outline and before the
    // jewels, two of which sit on its centre line.
    c.Fill(Path().AddRect({left, base - height * 0.2f, width, height * 0.2f}), Paint::Solid(Shade(gold, 0.85f)));
    c.Fill(Path().AddEllipse({cx, base - height * 0.42f}, {width * 0.07f, height * 0.14f}), Paint::Solid(jewel));
    for (float f : {-0.3f, 0.3f})
        c.Fill(Path().AddCircle({cx + width * f, base - height * 0.1f}, width * 0.05f),
               Paint::Solid(Shade(jewel, 1.3f)));
}

// The bust of a court figure in a framed niche, in the 100 x 180 design. With a suit, the figure wears that
// suit's colours and its emblem on the chest band; without one (-1) the shared look of the set.
void PaintPortrait(Canvas& c, int court, int suit = -1, bool framed = true) {
    CourtLook look = LookOf(court, suit);
    Color gold = Hex(0xD4A233);
    Color skin = Hex(0xF2CBA5), skinShade = Hex(0xDDA982);
    Color ink = Hex(0x3A2A20);

    Path frame = Path().AddRoundedRect({2, 2, 96, 176}, 9);
    if (framed) {
        c.Fill(frame, Paint::Radial({50, 70}, {80, 120}, {{0, Hex(0xFFF8E6)}, {1, Hex(0xEBD9AE)}}));
        // The clip keeps the rays and the enlarged figure inside the rounded frame. It starts
        // after the background is filled and stays on until the whole figure is done.
        c.ClipTo(frame);
    }
    // An arched niche behind the figure, with rays, fills the top of the frame.
    Path arch;
    arch.MoveTo({12, 180}).LineTo({12, 52}).CubicTo({12, 26}, {30, 12}, {50, 12}).CubicTo({70, 12}, {88, 26}, {88, 52});
    arch.LineTo({88, 180}).Close();
    c.Fill(arch,
           Paint::Linear({0, 12}, {0, 150}, {{0, Alpha(Shade(look.robe, 1.6f), 0.35f)}, {1, Alpha(look.robe, 0.08f)}}));
    {
        Path rays;
        // The half circle is cut into 18 slices of 10 degrees and every second one is filled,
        // giving nine rays. Angles from pi to two pi have a negative sine, which points up on this
        // canvas, so the rays fan out above the head.
        for (int i = 0; i < 18; i += 2) {
            float a0 = 3.14159f * (1.0f + i / 18.0f), a1 = 3.14159f * (1.0f + (i + 1) / 18.0f);
            rays.AddPolygon({{50, 74},
                             {50 + std::cos(a0) * 80, 74 + std::sin(a0) * 80},
                             {50 + std::cos(a1) * 80, 74 + std::sin(a1) * 80}});
        }
        c.Fill(rays, Paint::Solid(Hex(0xFFFFFF, 0.22f)));
    }
    c.Stroke(arch, {.width = 0.8f}, Paint::Solid(Hex(0xC9A24A, 0.8f)));
    // The figure is drawn a little larger than its design, standing on the bottom edge.
    Affine frameTransform = c.transform();
    // Read from right to left: move (50, 178) to the origin, enlarge, move back. That point stays
    // put while the rest grows away from it, so the head centre at y 80 lands at 178 - 98 * 1.12 =
    // 68.2. The coordinates below are all in the unenlarged design.
    c.SetTransform(frameTransform * Affine::Translate({50, 178}) * Affine::Scale({1.12f, 1.12f}) *
                   Affine::Translate({-50, -178}));

    // Hair that falls behind the shoulders (the queen's long hair) goes first.
    if (court == 1)
        c.Fill(Path().AddRoundedRect({27, 62, 46, 62}, 20),
               Paint::Linear({0, 60}, {0, 124}, {{0, look.hair}, {1, look.hairDark}}));

    // Robe and shoulders.
    Path robe;
    // The robe covers the lower part of the queen's long hair, which is why it must come after it.
    robe.MoveTo({6, 180}).LineTo({6, 150});
    robe.CubicTo({6, 128}, {26, 116}, {50, 114}).CubicTo({74, 116}, {94, 128}, {94, 150});
    robe.LineTo({94, 180}).Close();
    c.Fill(robe, Paint::Linear({0, 114}, {0, 180}, {{0, look.robe}, {1, look.robeDark}}));
    // A centre band of gold lozenges, the same on every court card so the set reads as one design; a
    // figure of a suit wears that suit's emblem on it instead.
    c.Fill(Path().AddRect({44, 120, 12, 60}), Paint::Solid(Shade(look.robeDark, 0.9f)));
    if (suit >= 0) {
        c.Fill(Path().AddCircle({50, 142}, 9.5f), Paint::Solid(Hex(0xFFF8E6)));
        c.Stroke(Path().AddCircle({50, 142}, 9.5f), {.width = 1.2f}, Paint::Solid(gold));
        // The emblem uses the classic suit colours because this function is not told the style of
        // the set.
        c.Fill(SuitPath(suit, {43, 135, 14, 14}), Paint::Solid(SuitColor("classic", suit)));
        // The emblem's disc reaches down to about y 152, so only two lozenges fit below it.
        for (float y : {160.0f, 172.0f})
            c.Fill(Path().AddPolygon({{50, y - 5}, {54, y}, {50, y + 5}, {46, y}}), Paint::Solid(gold));
    } else {
        // Lozenges 12 units high at a spacing of 14, centred at y 128, 142, 156 and 170, leave 2
        // units between neighbours.
        for (int i = 0; i < 4; ++i) {
            float y = 128 + i * 14.0f;
            c.Fill(Path().AddPolygon({{50, y - 6}, {55, y}, {50, y + 6}, {45, y}}), Paint::Solid(gold));
        }
    }
    // Collar: ermine for the king, a lace ruff for the queen, a plain gold trim for the jack.
    Path collar;
    collar.MoveTo({16, 132}).CubicTo({28, 118}, {72, 118}, {84, 132}).CubicTo({72, 126}, {28, 126}, {16, 132}).Close();
    if (court == 2) {
        Path ermine;
        ermine.MoveTo({12, 140})
            .CubicTo({24, 116}, {76, 116}, {88, 140})
            .CubicTo({74, 128}, {26, 128}, {12, 140})
            .Close();
        c.Fill(ermine, Paint::Solid(Hex(0xFAFAF5)));
        // The spots follow the curve of the fur: the middle one is raised 4 units, its neighbours
        // 2.5 and the outer ones not at all. The exact comparisons of floats work because x takes
        // just these literal values.
        for (float x : {22.f, 34.f, 50.f, 66.f, 78.f})
            c.Fill(Path().AddEllipse({x, 128 - (x == 50.f ? 4.f : (x == 34.f || x == 66.f ? 2.5f : 0.f))},
                                     {1.4f, 2.2f}),
                   Paint::Solid(Hex(0x222222)));
    } else if (court == 1) {
        for (int i = 0; i < 9; ++i) {
            float x = 22 + i * 7.0f;
            // Half a sine wave lifts the middle of the ruff. The circles run from x 22 to 78, at y
            // 124 at the ends and 119 in the centre.
            float y = 124 - 5 * std::sin(3.14159f * i / 8);
            c.Fill(Path().AddCircle({x, y}, 4.2f), Paint::Solid(Hex(0xFFFFFF)));
            c.Stroke(Path().AddCircle({x, y}, 4.2f), {.width = 0.5f}, Paint::Solid(Hex(0xC9C2B0)));
        }
    } else {
        c.Fill(collar, Paint::Solid(gold));
    }

    // Neck and head.
    c.Fill(Path().AddRoundedRect({43, 96, 14, 24}, 4), Paint::Solid(skinShade));
    c.Fill(Ellipse(50, 80, 17, 20.5f), Paint::Radial({46, 74}, {22, 26}, {{0, Shade(skin, 1.08f)}, {1, skinShade}}));

    // Hair and beard.
    if (court == 2) {
        Path beard;
        // The upper edge curves down from the cheeks to below the eyes, leaving the middle of the
        // face free for the features drawn later.
        beard.MoveTo({33, 82}).CubicTo({33, 116}, {67, 116}, {67, 82}).CubicTo({62, 92}, {38, 92}, {33, 82}).Close();
        c.Fill(beard, Paint::Linear({0, 84}, {0, 112}, {{0, look.hair}, {1, look.hairDark}}));
        Path moustache;
        moustache.MoveTo({40, 92})
            .CubicTo({44, 87}, {48, 88}, {50, 90})
            .CubicTo({52, 88}, {56, 87}, {60, 92})
            .CubicTo({55, 90}, {45, 90}, {40, 92})
            .Close();
        c.Fill(moustache, Paint::Solid(look.hairDark));
        c.Fill(Ellipse(34, 72, 4, 9), Paint::Solid(look.hair));
        c.Fill(Ellipse(66, 72, 4, 9), Paint::Solid(look.hair));
    } else if (court == 1) {
        Path fringe;
        // The fringe goes over the head ellipse, and the crown then hides its top. The jack's hair
        // and cap below are layered in the same way.
        fringe.MoveTo({32, 76}).CubicTo({30, 56}, {70, 56}, {68, 76}).CubicTo({60, 64}, {40, 64}, {32, 76}).Close();
        c.Fill(fringe, Paint::Solid(look.hair));
    } else {
        Path bob;
        bob.MoveTo({31, 86}).CubicTo({28, 58}, {72, 58}, {69, 86}).CubicTo({66, 70}, {34, 70}, {31, 86}).Close();
        c.Fill(bob, Paint::Linear({0, 60}, {0, 86}, {{0, look.hair}, {1, look.hairDark}}));
    }

    // Face.
    for (float x : {43.5f, 56.5f}) {
        c.Fill(Ellipse(x, 80, 1.9f, 2.3f), Paint::Solid(ink));
        // The brow is a shallow angle, 0.9 units higher in the middle, in a darkened hair colour
        // so that it matches the figure.
        StrokeLine(c, {{x - 3.2f, 75.5f}, {x, 74.6f}, {x + 3.2f, 75.5f}}, 0.9f, Shade(look.hairDark, 0.8f));
    }
    StrokeLine(c, {{50, 81}, {48.6f, 87}, {50.6f, 87.6f}}, 0.8f, skinShade);
    // The king's beard and moustache cover this area, so only the other two get cheeks and a
    // mouth.
    if (court != 2) {
        c.Fill(Ellipse(40, 88, 3.2f, 2.2f), Paint::Solid(Hex(0xE88C8C, 0.35f)));
        c.Fill(Ellipse(60, 88, 3.2f, 2.2f), Paint::Solid(Hex(0xE88C8C, 0.35f)));
        Path mouth;
        mouth.MoveTo({46, 92}).QuadTo({50, 95}, {54, 92});
        c.Stroke(mouth, {.width = 1.1f}, Paint::Solid(Hex(0xB5544A)));
    }

    // Head-dress.
    if (court == 2) {
        // Drawn after the hair so that the band hides the hairline. The king's jewel is a fixed
        // red, while the queen's takes the accent colour of her look.
        PaintCrown(c, 50, 64, 38, 22, 5, gold, Hex(0xC62828));
    } else if (court == 1) {
        PaintCrown(c, 50, 62, 28, 15, 3, gold, look.accent);
    } else {
        Path cap;
        cap.MoveTo({28, 66}).CubicTo({28, 48}, {72, 46}, {74, 64}).CubicTo({60, 60}, {40, 60}, {28, 66}).Close();
        // The cap has the same blue for every jack; the suit shows in the feather instead.
        c.Fill(cap, Paint::Linear({0, 48}, {0, 66}, {{0, Hex(0x3B5FA8)}, {1, Hex(0x24407A)}}));
        c.Fill(Path().AddRoundedRect({27, 62, 48, 5}, 2.5f), Paint::Solid(gold));
        Path feather;
        feather.MoveTo({62, 60}).CubicTo({72, 44}, {84, 36}, {92, 30}).CubicTo({88, 42}, {78, 54}, {66, 62}).Close();
        // The gradient runs along the feather, from its root at the cap to its tip, so the tip
        // gets the lighter accent.
        c.Fill(feather, Paint::Linear({62, 60}, {92, 30}, {{0, look.accent}, {1, Shade(look.accent, 1.35f)}}));
        StrokeLine(c, {{64, 60}, {90, 32}}, 0.6f, Shade(look.accent, 0.6f));
    }

    // What each one holds: the king a sceptre, the queen a rose, the jack a sword.
    if (court == 2) {
        StrokeLine(c, {{82, 180}, {84, 122}}, 3.2f, Shade(gold, 0.9f));
        // The knob is painted after the shaft and covers its upper end: it reaches down to y 124,
        // and the shaft stops at 122.
        c.Fill(Path().AddCircle({84.2f, 119}, 5), Paint::Radial({83, 117}, {6, 6}, {{0, Hex(0xFFF0B0)}, {1, gold}}));
        c.Fill(Path().AddCircle({84.2f, 119}, 1.8f), Paint::Solid(Hex(0xC62828)));
    } else if (court == 1) {
        StrokeLine(c, {{20, 180}, {22, 146}}, 1.6f, Hex(0x3D7A3A));
        Path leaf;
        leaf.MoveTo({21, 162}).QuadTo({12, 156}, {13, 150}).QuadTo({20, 152}, {21, 162}).Close();
        c.Fill(leaf, Paint::Solid(Hex(0x4E9A4A)));
        // The bloom goes on last and overlaps the stem, whose end at y 146 lies inside the circle
        // of radius 6.5 round y 142.
        c.Fill(Path().AddCircle({22, 142}, 6.5f),
               Paint::Radial({21, 140}, {7, 7}, {{0, Hex(0xF06292)}, {1, look.accent}}));
        Path swirl;
        swirl.MoveTo({22, 138}).QuadTo({26, 142}, {22, 146}).QuadTo({18, 142}, {22, 140});
        c.Stroke(swirl, {.width = 0.8f}, Paint::Solid(Shade(look.accent, 0.6f)));
    } else {
        Path blade;
        // The sword points up, with its tip at y 112. The guard is drawn over the lower end of the
        // blade and the grip starts where the guard ends.
        blade.MoveTo({80, 112}).LineTo({83, 118}).LineTo({83, 168}).LineTo({77, 168}).LineTo({77, 118}).Close();
        c.Fill(blade, Paint::Linear({77, 0}, {83, 0}, {{0, Hex(0xF2F4F7)}, {1, Hex(0x9AA3AE)}}));
        c.Fill(Path().AddRoundedRect({70, 166, 20, 4}, 2), Paint::Solid(gold));
        c.Fill(Path().AddRect({78.5f, 170, 3, 10}), Paint::Solid(Hex(0x6D4C2F)));
    }

    // The frame lines below use plain design coordinates, so the enlargement has to be undone
    // first.
    c.SetTransform(frameTransform);
    // The clip runs along the frame's own path and would cut off the outer half of its stroke, so
    // it is removed before stroking. This happens for unframed figures too, so a caller should not
    // rely on a clip of its own lasting past this call.
    c.ResetClip();
    if (!framed) return;
    c.Stroke(frame, {.width = 2.2f}, Paint::Solid(Hex(0xB8892B)));
    c.Stroke(Path().AddRoundedRect({6, 6, 88, 168}, 6), {.width = 0.7f}, Paint::Solid(Hex(0xD9B86A)));
}

// ----- court emblems: a medallion with the head-dress, in a 100 x 100 design space -----

void PaintEmblem(Canvas& c, int court) {
    // The medallion takes only its background from the shared look of the court; the figure keeps
    // to cream and gold.
    CourtLook look = LookOf(court);
    Color gold = Hex(0xF4C542), cream = Hex(0xFFF4DC), creamShade = Hex(0xEAD7B0);
    Path disc = Path().AddCircle({50, 50}, 47);
    c.Fill(disc, Paint::Radial({40, 36}, {66, 66}, {{0, Shade(look.robe, 1.3f)}, {1, look.robeDark}}));
    // The shoulders run down to y 100 while the disc ends at 97, so the clip gives the bust its
    // round lower edge.
    c.ClipTo(disc);
    // A cameo: the figure's bust in cream, the head-dress in gold.
    if (court == 1) c.Fill(Path().AddRoundedRect({33, 40, 34, 40}, 14), Paint::Solid(creamShade));
    Path shoulders;
    shoulders.MoveTo({18, 100})
        .LineTo({18, 90})
        .CubicTo({18, 74}, {34, 68}, {50, 68})
        .CubicTo({66, 68}, {82, 74}, {82, 90});
    shoulders.LineTo({82, 100}).Close();
    c.Fill(shoulders, Paint::Linear({0, 68}, {0, 100}, {{0, cream}, {1, creamShade}}));
    c.Fill(Path().AddRoundedRect({44.5f, 56, 11, 16}, 3), Paint::Solid(creamShade));
    c.Fill(Path().AddEllipse({50, 50}, {12.5f, 14.5f}), Paint::Solid(cream));
    if (court == 2) {
        Path beard;
        beard.MoveTo({38, 52}).CubicTo({38, 72}, {62, 72}, {62, 52}).CubicTo({57, 60}, {43, 60}, {38, 52}).Close();
        // The beard must follow the head, which it overlaps, and uses the darker cream so that it
        // stands out from the face.
        c.Fill(beard, Paint::Solid(creamShade));
    }
    // Collar trim in gold ties the figure to the frame.
    Path collar;
    collar.MoveTo({28, 80}).CubicTo({38, 70}, {62, 70}, {72, 80}).CubicTo({62, 76}, {38, 76}, {28, 80}).Close();
    c.Fill(collar, Paint::Solid(gold));
    if (court == 2) {
        PaintCrown(c, 50, 39, 30, 19, 5, gold, Hex(0xC62828));
    } else if (court == 1) {
        PaintCrown(c, 50, 38, 24, 12, 3, gold, Hex(0xC2185B));
        // Five pearls from x 40 to 60, centred on the figure just below the top of the collar.
        for (int i = 0; i < 5; ++i) c.Fill(Path().AddCircle({40 + i * 5.0f, 77.5f}, 1.6f), Paint::Solid(Hex(0xFFFFFF)));
    } else {
        Path cap;
        cap.MoveTo({35, 42}).CubicTo({33, 28}, {64, 26}, {68, 38}).CubicTo({58, 36}, {44, 37}, {35, 42}).Close();
        c.Fill(cap, Paint::Solid(gold));
        c.Fill(Path().AddRoundedRect({34, 39, 34, 4}, 2), Paint::Solid(Shade(gold, 0.8f)));
        Path feather;
        feather.MoveTo({60, 33}).CubicTo({68, 22}, {76, 16}, {84, 13}).CubicTo({80, 22}, {72, 31}, {63, 36}).Close();
        c.Fill(feather, Paint::Solid(Hex(0xFFFFFF, 0.9f)));
    }
    // As with the portrait frame, the clip is lifted first so that the ring round the disc shows
    // at its full width of 3.5.
    c.ResetClip();
    c.Stroke(disc, {.width = 3.5f}, Paint::Solid(Hex(0xD4A233)));
    c.Stroke(Path().AddCircle({50, 50}, 42.5f), {.width = 0.9f}, Paint::Solid(Hex(0xF3D98A, 0.8f)));
}

} // namespace

bool KnownFaceStyle(const std::string& style) { return style == "classic" || style == "bold" || style == "four"; }
bool KnownCourtStyle(const std::string& style) { return style == "portrait" || style == "emblem"; }

// A style other than "four" and "bold" gets the classic colours, so an unknown name still gives a
// usable colour. In "four", a suit that is not one of the three listed gets the near-black of
// spades.
Color SuitColor(const std::string& style, int suit) {
    if (style == "four") {
        switch (suit) {
        case kDiamonds: return Hex(0x1565C0);
        case kHearts: return Hex(0xC62828);
        case kClubs: return Hex(0x2E7D32);
        default: return Hex(0x16161A);
        }
    }
    bool red = suit == kDiamonds || suit == kHearts;
    if (style == "bold") return red ? Hex(0xD32027) : Hex(0x111114);
    return red ? Hex(0xC62828) : Hex(0x1B1B1F);
}

// Index 0 is the ace, 9 the ten and 12 the king. An index outside the table gives an empty string,
// so no bad pointer is read.
std::string RankName(int rankIndex) {
    static const char* names[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    return rankIndex >= 0 && rankIndex < 13 ? names[rankIndex] : "";
}

Image PaintBlankCard(const std::string& style, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    // Measures are given for a card of 200 x 280. At 100 x 140 the unit is 0.5, so the corner
    // radius is 7.5 pixels.
    float unit = std::min(w / 200.0f, h / 280.0f);
    float radius = 15 * unit;
    // The half-pixel inset centres a one-pixel outline on the outermost pixels, so it is not cut
    // in half by the edge of the picture.
    Box card{0.5f, 0.5f, w - 1.0f, h - 1.0f};
    Color top = Hex(0xFFFFFF), bottom = Hex(0xF3F2EC), edge = Hex(0xB9B6AC);
    // The comma makes both assignments one statement, so both depend on the condition although
    // there are no braces.
    if (style == "bold") bottom = Hex(0xF1F3F6), edge = Hex(0xA9AFB8);
    if (style == "four") top = Hex(0xFFFEFA), bottom = Hex(0xF5F1E6), edge = Hex(0xB4AC98);
    Path outline = Path().AddRoundedRect(card, radius);
    c.Fill(outline, Paint::Linear({0, 0}, {0, float(h)}, {{0, top}, {1, bottom}}));
    // A soft inner rim gives the card some thickness without a hard line.
    c.Stroke(Path().AddRoundedRect(card.Inset(2.2f * unit), radius - 2.2f * unit), {.width = 2.0f * unit},
             Paint::Solid(Hex(0x000000, 0.035f)));
    // The edge is at least one pixel wide, so it does not fade out on small cards. It is stroked
    // after the fill and the rim so that neither covers it.
    c.Stroke(outline, {.width = std::max(1.0f, 1.6f * unit)}, Paint::Solid(edge));
    return image;
}

Image PaintSuit(const std::string& style, int suit, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    // The suit goes in the largest centred square: in a 60 x 40 picture the side is 40 and the
    // square starts at x 10. The 2% inset then keeps the shape off the edges.
    float side = std::min(w, h);
    Box box{(w - side) * 0.5f, (h - side) * 0.5f, side, side};
    Path shape = SuitPath(suit, box.Inset(side * 0.02f));
    Color color = SuitColor(style, suit);
    // A gentle top-light gradient keeps large suits from looking flat; small ones stay nearly solid.
    c.Fill(shape, Paint::Linear({0, box.y}, {0, box.Bottom()}, {{0, Shade(color, 1.12f)}, {1, Shade(color, 0.88f)}}));
    return image;
}

Image PaintCourt(const std::string& style, int court, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    // Any style other than "portrait" gets the emblem. No suit is passed in either case, so the
    // figure wears the shared look of its court.
    if (style == "portrait") {
        c.SetTransform(FitDesign(w, h, 100, 180));
        PaintPortrait(c, court);
    } else {
        c.SetTransform(FitDesign(w, h, 100, 100));
        PaintEmblem(c, court);
    }
    return image;
}

Image PaintRankPicture(const std::string& style, bool red, int rankIndex, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    // Hearts stand in for red and spades for black, so one picture serves a colour and not a
    // single suit.
    Color color = SuitColor(style, red ? kHearts : kSpades);
    // The cap band leaves room below for the descent of "J" and the tail of "Q".
    DrawTextInBox(c, RankName(rankIndex), {0, h * 0.04f, float(w), h * 0.84f}, Paint::Solid(color),
                  {.face = platform::FontFace::SansBold, .align = 0.5f, .minCondense = 0.72f});
    return image;
}

bool KnownPipStyle(const std::string& style) { return style == "classic"; }

// Where the pips of the 2 to 10 lie, as printed cards place them: columns 0 (left), 1 (middle), 2 (right)
// and rows from 0 (top) to 1 (bottom) of the pip area.
struct PipPlace {
    int column;
    float row;
};
// Indexed by rank, with 0 for the ace and 9 for the ten. The ten's middle pips at 1/6 and 5/6 lie
// halfway between the side pips at 0 and 1/3, and at 2/3 and 1. The tables are static, so the
// returned reference stays valid.
const std::vector<PipPlace>& PipPlaces(int rankIndex) {
    static const std::vector<PipPlace> places[10] = {
        {{1, 0.5f}},
        {{1, 0}, {1, 1}},
        {{1, 0}, {1, 0.5f}, {1, 1}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.5f}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {0, 0.5f}, {2, 0.5f}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.25f}, {0, 0.5f}, {2, 0.5f}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.25f}, {0, 0.5f}, {2, 0.5f}, {1, 0.75f}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {0, 1 / 3.0f}, {2, 1 / 3.0f}, {1, 0.5f}, {0, 2 / 3.0f}, {2, 2 / 3.0f}, {0, 1}, {2, 1}},
        {{0, 0},
         {2, 0},
         {1, 1 / 6.0f},
         {0, 1 / 3.0f},
         {2, 1 / 3.0f},
         {0, 2 / 3.0f},
         {2, 2 / 3.0f},
         {1, 5 / 6.0f},
         {0, 1},
         {2, 1}}};
    static const std::vector<PipPlace> none;
    // Court ranks and bad indices share the empty list, which gives no boxes and so no pips.
    return rankIndex >= 0 && rankIndex < 10 ? places[rankIndex] : none;
}

std::vector<Box> PipBoxes(int rankIndex, float w, float h, int suit) {
    std::vector<Box> boxes;
    // The pip area is a fixed design shape fitted into w x h at one scale, so pips stay square and
    // ox and oy centre the area.
    float s = std::min(w / kPipDesignW, h / kPipDesignH);
    float ox = (w - kPipDesignW * s) * 0.5f, oy = (h - kPipDesignH * s) * 0.5f;
    float pip = kPipSize * s;
    // The ace is handled before the table is used, since its pip has its own size, larger again
    // for spades.
    if (rankIndex == 0) {
        float big = (suit == kSpades ? kAceOfSpadesPipSize : kAcePipSize) * s;
        boxes.push_back({w * 0.5f - big * 0.5f, h * 0.5f - big * 0.5f, big, big});
        return boxes;
    }
    for (const PipPlace& p : PipPlaces(rankIndex)) {
        // Side columns are centred half a pip in from the edge, so the outer pips touch the area's
        // border without crossing it.
        float cx = ox + (p.column == 0   ? pip * 0.5f
                         : p.column == 1 ? kPipDesignW * s * 0.5f
                                         : kPipDesignW * s - pip * 0.5f);
        // Rows are spread over the height less one pip, which keeps rows 0 and 1 inside the area.
        // With an area 100 high and pips of 20, row 0 is centred at 10, row 0.5 at 50 and row 1 at
        // 90.
        float cy = oy + pip * 0.5f + p.row * (kPipDesignH * s - pip);
        boxes.push_back({cx - pip * 0.5f, cy - pip * 0.5f, pip, pip});
    }
    return boxes;
}

Image PaintPips(const std::string& style, int suit, int rankIndex, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    Color color = SuitColor(style, suit);
    std::vector<Box> boxes = PipBoxes(rankIndex, float(w), float(h), suit);
    for (size_t i = 0; i < boxes.size(); ++i) {
        Box b = boxes[i];
        // Turning the path about its own centre leaves its box unchanged. The extra half pixel in
        // the test keeps a pip in the middle row upright when rounding puts it slightly low.
        Path shape = SuitPath(suit, b);
        // Pips below the middle are printed upside down.
        if (b.Center().y > h * 0.5f + 0.5f)
            shape = shape.Transformed(Affine::Translate(b.Center()) * Affine::RotateDegrees(180) *
                                      Affine::Translate({-b.Center().x, -b.Center().y}));
        // The gradient follows the box and not the turned shape, so the light comes from above on
        // upside-down pips as well.
        c.Fill(shape, Paint::Linear({0, b.y}, {0, b.Bottom()}, {{0, Shade(color, 1.12f)}, {1, Shade(color, 0.88f)}}));
    }
    // PipBoxes gives exactly one box for the ace, so reading boxes[0] below is valid.
    if (rankIndex == 0 && suit == kSpades) {
        // The Ace of spades: its pip larger still, in a ring with four small lozenges.
        Box b = boxes[0];
        // The pip reaches 0.5 of its width from the centre, so the outer ring at 0.6 and the inner
        // one at 0.54 both pass outside its sides.
        float r = b.w * 0.6f;
        Vec2 m = b.Center();
        c.Stroke(Path().AddCircle(m, r), {.width = std::max(1.0f, b.w * 0.025f)}, Paint::Solid(Alpha(color, 0.8f)));
        c.Stroke(Path().AddCircle(m, r * 0.9f), {.width = std::max(0.6f, b.w * 0.012f)},
                 Paint::Solid(Alpha(color, 0.5f)));
        float d = b.w * 0.07f;
        for (int k = 0; k < 4; ++k) {
            // Steps of 90 degrees put the lozenges on the outer ring at the right, bottom, left
            // and top.
            float a = 3.14159265f * 0.5f * k;
            Vec2 q{m.x + std::cos(a) * r, m.y + std::sin(a) * r};
            c.Fill(Path().AddPolygon({{q.x, q.y - d}, {q.x + d, q.y}, {q.x, q.y + d}, {q.x - d, q.y}}),
                   Paint::Solid(Hex(0xC9A24A)));
        }
    }
    return image;
}

Image PaintCourtFigure(const std::string& style, int court, int suit, int w, int h) {
    Image image(w, h);
    // Another style or an empty size returns the picture before anything is drawn on it.
    if (style != "portrait" || w <= 0 || h <= 0) return image;
    // The upper half: the bust from the crown down to the chest, drawn without a frame of its own.
    int halfH = (h + 1) / 2;
    Image half(w, halfH);
    {
        Canvas c(half);
        // Design rows 22 to 170: the whole head-dress (the king's crown rises to row 24) down to the chest.
        float scale = halfH / 148.0f;
        c.SetTransform(Affine::Translate({w * 0.5f, 0}) * Affine::Scale({scale, scale}) *
                       Affine::Translate({-50, -22}));
        PaintPortrait(c, court, suit, false);
    }
    Canvas c(image);
    float unit = std::min(w / 100.0f, h / 258.0f);
    Box frameBox{1.0f, 1.0f, w - 2.0f, h - 2.0f};
    Path frame = Path().AddRoundedRect(frameBox, 7 * unit);
    CourtLook look = LookOf(court, suit);
    // The ends of the gradient match and the tint lies in the middle, so the background looks the
    // same when the card is turned round.
    c.Fill(frame, Paint::Linear({0, 0}, {0, float(h)},
                                {{0, Hex(0xFFF8E6)}, {0.5f, Alpha(Shade(look.robe, 1.7f), 0.5f)}, {1, Hex(0xFFF8E6)}}));
    // Mirrored at the middle, as printed court cards are: the lower half is the upper one turned round.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool upper = y < h / 2;
            // Counting both coordinates from the far corner is a half turn, not a plain flip. On a
            // 100 x 258 picture, pixel (10, 200) reads (89, 57) of the half.
            int sx = upper ? x : w - 1 - x, sy = upper ? y : h - 1 - y;
            if (sy < 0 || sy >= halfH) continue;
            const uint8_t* p = half.At(sx, sy);
            if (p[3] == 0) continue;
            // Inside the frame only.
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) continue;
            // The colour goes in as opaque and the pixel's alpha is passed separately as the blend
            // amount, so the soft edges of the figure are weighted once.
            c.BlendPixel(x, y, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f}, p[3] / 255.0f);
        }
    // The line covers the seam where the two halves meet, so it must come after the pixel loop.
    c.Stroke(Path().MoveTo({frameBox.x + 4 * unit, h * 0.5f}).LineTo({frameBox.Right() - 4 * unit, h * 0.5f}),
             {.width = std::max(1.0f, 1.2f * unit)}, Paint::Solid(Hex(0xB8892B)));
    // Stroked last so that the border lies over the background and the figure's edges.
    c.Stroke(frame, {.width = std::max(1.0f, 2.0f * unit)}, Paint::Solid(Hex(0xB8892B)));
    return image;
}

} // namespace board::art
