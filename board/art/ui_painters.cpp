/*
 * Draws small interface pictures in code: medals, a lock badge, buttons, digits, titles and a
 * burst of light. Each painter makes a new image of the size asked for, paints it from back to
 * front and returns it by value; nothing is kept between calls, so their order doesn't matter. The
 * medal and the badge are drawn on a design square of 100 by 100 units that FitSquare maps onto
 * the image, while the other painters derive their measures from the width and height. Text
 * shadows get an image of their own, so that blurring them leaves the lettering sharp.
 */
#include "board/art/painters_local.h"

#include "platform/raster/text.h"

#include <algorithm>
#include <cmath>

namespace board::art {

using platform::Affine;
using platform::FontFace;
using platform::Vec2;
using namespace platform::raster;

namespace {

constexpr float kPi = 3.14159265f;

// The shorter side decides the scale, so a drawing keeps its proportions and the spare room on the
// longer side is split evenly. An image of 200 by 100 with a design of 100 gets scale 1 and an
// offset of 50 to the right.
Affine FitSquare(int w, int h, float design) {
    float s = std::min(w, h) / design;
    return Affine::Translate({(w - design * s) * 0.5f, (h - design * s) * 0.5f}) * Affine::Scale({s, s});
}

// Outer and inner corners alternate, so a star of 5 points has 10 corners, 36 degrees apart. The
// quarter turn taken off the angle puts the first outer corner straight above the centre, as y
// grows downwards here.
Path Star(Vec2 c, float outer, float inner, int points) {
    std::vector<Vec2> pts;
    for (int k = 0; k < points * 2; ++k) {
        float a = kPi / points * k - kPi / 2, r = k % 2 ? inner : outer;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return Path().AddPolygon(pts);
}

struct MetalLook {
    Color light, mid, dark, ribbon;
};

// PaintMedal sends only types above 0 here, so 3 and upwards share the default look.
MetalLook Metal(int type) {
    switch (type) {
    case 1: return {Hex(0xF3C08A), Hex(0xC27A3A), Hex(0x7A4520), Hex(0x8E2430)};
    case 2: return {Hex(0xFBFCFE), Hex(0xB9C2CC), Hex(0x6E7882), Hex(0x2A4F8E)};
    default: return {Hex(0xFFF3B0), Hex(0xE6B530), Hex(0x97690C), Hex(0xB3202F)};
    }
}

} // namespace

Image PaintMedal(int type, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    c.SetTransform(FitSquare(w, h, 100));
    if (type <= 0) {
        // No medal yet: an empty, dashed socket where one will go.
        Path socket = Path().AddCircle({50, 58}, 30);
        c.Fill(socket, Paint::Solid(Hex(0x000000, 0.18f)));
        // The circle is cut into 24 steps of 15 degrees and every second one is drawn, which gives
        // 12 dashes with gaps of the same length.
        for (int i = 0; i < 24; i += 2) {
            float a0 = 2 * kPi * i / 24, a1 = 2 * kPi * (i + 1) / 24;
            Path dash;
            dash.MoveTo({50 + std::cos(a0) * 30, 58 + std::sin(a0) * 30});
            for (int k = 1; k <= 4; ++k) {
                float a = a0 + (a1 - a0) * k / 4;
                dash.LineTo({50 + std::cos(a) * 30, 58 + std::sin(a) * 30});
            }
            c.Stroke(dash, {.width = 2.4f}, Paint::Solid(Hex(0xFFFFFF, 0.55f)));
        }
        c.Fill(Star({50, 58}, 13, 5.5f, 5), Paint::Solid(Hex(0xFFFFFF, 0.35f)));
        return image;
    }
    MetalLook m = Metal(type);
    // Ribbon tails first, then the disc over them.
    for (float side : {-1.0f, 1.0f}) {
        Path tail;
        // The side factor mirrors the same four corners, so the upper edges span x 26 to 44 and 56
        // to 74. The lower ends, at y 36 and 42, lie inside the disc, which hides them.
        tail.AddPolygon({{50 + side * 6, 4}, {50 + side * 24, 4}, {50 + side * 14, 42}, {50 + side * 2, 36}});
        c.Fill(tail, Paint::Linear({50, 4}, {50, 42}, {{0, Shade(m.ribbon, 1.2f)}, {1, Shade(m.ribbon, 0.75f)}}));
    }
    c.Fill(Path().AddRect({38, 4, 24, 6}), Paint::Solid(Shade(m.ribbon, 0.6f)));
    Path disc = Path().AddCircle({50, 60}, 32);
    c.FillShadow(disc, Hex(0x000000, 0.45f), 6, {0, 2});
    // The gradient's centre lies up and to the left of the disc's, as if lit from there. The far
    // rim is about 44.8 units away from it, so the dark end at 44 is reached just at the lower
    // right edge.
    c.Fill(disc, Paint::Radial({42, 50}, {44, 44}, {{0, m.light}, {0.55f, m.mid}, {1, m.dark}}));
    c.Stroke(Path().AddCircle({50, 60}, 25), {.width = 1.6f}, Paint::Solid(Alpha(m.dark, 0.7f)));
    // Notched rim.
    for (int i = 0; i < 36; ++i) {
        float a = 2 * kPi * i / 36;
        // The dots sit 10 degrees apart on a radius of 29, between the ring at 25 and the disc's
        // edge at 32.
        c.Fill(Path().AddCircle({50 + std::cos(a) * 29, 60 + std::sin(a) * 29}, 1.1f),
               Paint::Solid(Alpha(m.light, 0.8f)));
    }
    Path star = Star({50, 60}, 16, 7, 5);
    c.Fill(star, Paint::Linear({40, 44}, {60, 76}, {{0, m.light}, {1, m.mid}}));
    c.Stroke(star, {.width = 1.2f}, Paint::Solid(m.dark));
    c.Fill(Path().AddEllipse({40, 46}, {8, 4}), Paint::Solid(Hex(0xFFFFFF, 0.35f)));
    return image;
}

Image PaintLockBadge(int w, int h) {
    Image image(w, h);
    Canvas c(image);
    c.SetTransform(FitSquare(w, h, 100));
    // A grey disc with a white padlock: the stock can no longer be turned over.
    Path disc = Path().AddCircle({50, 50}, 49);
    c.Fill(disc, Paint::Linear({0, 0}, {0, 100}, {{0, Hex(0x8a8a8a)}, {1, Hex(0x5c5c5c)}}));
    c.Stroke(Path().AddCircle({50, 50}, 47), {.width = 2.5f}, Paint::Solid(Hex(0xFFFFFF, 0.5f)));
    // Shackle: the upper half of a ring above the body.
    Path shackle;
    shackle.MoveTo({34, 48});
    shackle.LineTo({34, 36});
    // The angle runs from pi to twice pi, which leads over the top: from (34, 36) through (50, 20)
    // to (66, 36).
    for (int k = 0; k <= 16; ++k) {
        float a = kPi + kPi * k / 16;
        shackle.LineTo({50 + std::cos(a) * 16, 36 + std::sin(a) * 16});
    }
    shackle.LineTo({66, 48});
    c.Stroke(shackle, {.width = 8.0f}, Paint::Solid(Hex(0xFFFFFF)));
    // The body starts at y 44 and the shackle's legs end at 48, so the body must be painted after
    // them to cover their open ends.
    c.Fill(Path().AddRoundedRect({24, 44, 52, 38}, 6), Paint::Solid(Hex(0xFFFFFF)));
    // Keyhole.
    c.Fill(Path().AddCircle({50, 58}, 5.5f), Paint::Solid(Hex(0x5c5c5c)));
    c.Fill(Path().AddRect({47.5f, 58, 5, 14}), Paint::Solid(Hex(0x5c5c5c)));
    return image;
}

// The comparison is exact, case included. PaintButton doesn't call this: it gives any name but
// orange the slate colour.
bool KnownButton(const std::string& s) { return s == "blue" || s == "green" || s == "orange"; }

Image PaintButton(const std::string& skin, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    // One style for every control: flat and lightly raised, in one calm slate; orange is kept for the main
    // action alone. The blue and green skins are the same slate, so screens that pick them stay consistent.
    Color base = skin == "orange" ? Hex(0xE8831C) : Hex(0x2E4A62);
    float r = std::min(h * 0.3f, w * 0.5f) - 1;
    float lift = std::max(1.0f, h * 0.05f);
    // Both shapes have the same size and are set apart by lift, so a strip of that height shows as
    // the raised edge. At a height of 100, lift is 5: the face spans 1 to 94 and the shape below
    // it 6 to 99.
    Box face{1, 1, w - 2.0f, h - 2.0f - lift};
    Box below{1, 1 + lift, w - 2.0f, h - 2.0f - lift};
    c.Fill(Path().AddRoundedRect(below, r), Paint::Solid(Shade(base, 0.6f)));
    Path body = Path().AddRoundedRect(face, r);
    c.Fill(body, Paint::Linear({0, face.y}, {0, face.Bottom()}, {{0, Shade(base, 1.06f)}, {1, Shade(base, 0.96f)}}));
    // A hairline of light along the top edge.
    c.ClipTo(body);
    c.Stroke(Path().AddRoundedRect(face.Inset(std::max(1.0f, h * 0.03f)), std::max(1.0f, r - h * 0.03f)),
             {.width = std::max(1.0f, h * 0.02f)},
             Paint::Linear({0, face.y}, {0, face.y + face.h * 0.5f},
                           {{0, Hex(0xFFFFFF, 0.22f)}, {1, Hex(0xFFFFFF, 0.0f)}}));
    // The outline runs along the very edge of the body, so the clip has to be gone before it is
    // drawn.
    c.ResetClip();
    c.Stroke(body, {.width = std::max(1.0f, h * 0.02f)}, Paint::Solid(Shade(base, 0.75f)));
    return image;
}

Image PaintDigit(char ch, int w, int h) {
    Image image(w, h);
    Canvas c(image);
    std::string text(1, ch);
    Box box{w * 0.08f, h * 0.1f, w * 0.84f, h * 0.8f};
    // Gold digits with a dark outline read on every table.
    Image shadow(w, h);
    Canvas sc(shadow);
    // The shadow and the digit use the same box and text options; changing one alone would move
    // them apart.
    DrawTextInBox(sc, text, box, Paint::Solid(Hex(0x3A2208)), {.face = FontFace::SansBold, .capHeight = false});
    Blur(shadow, std::max(1.0f, h * 0.06f));
    // The shadow goes down twice: once lowered, by 3 pixels at a height of 100, and once in place,
    // which darkens the rim all around the digit.
    c.DrawImage(shadow, 0, static_cast<int>(std::lround(h * 0.03f)));
    c.DrawImage(shadow, 0, 0);
    DrawTextInBox(c, text, box,
                  Paint::Linear({0, box.y}, {0, box.Bottom()},
                                {{0, Hex(0xFFF5C2)}, {0.5f, Hex(0xFFD24A)}, {1, Hex(0xE08E12)}}),
                  {.face = FontFace::SansBold, .capHeight = false});
    return image;
}

Image PaintTitle(int w, int h) {
    Image image(w, h);
    Canvas c(image);
    Box top{w * 0.04f, h * 0.06f, w * 0.92f, h * 0.52f};
    Box bottom{w * 0.2f, h * 0.66f, w * 0.6f, h * 0.26f};
    Image shadow(w, h);
    Canvas sc(shadow);
    DrawTextInBox(sc, "Cardelia", top, Paint::Solid(Hex(0x000000, 0.7f)), {.face = FontFace::SerifBold});
    DrawTextInBox(sc, "PYRAMID", bottom, Paint::Solid(Hex(0x000000, 0.7f)), {.face = FontFace::SansBold});
    // Both lines of text share one shadow image, so one blur and one shift serve them together.
    Blur(shadow, std::max(1.0f, h * 0.04f));
    c.DrawImage(shadow, 0, static_cast<int>(std::lround(h * 0.02f)));
    DrawTextInBox(c, "Cardelia", top,
                  Paint::Linear({0, top.y}, {0, top.Bottom()}, {{0, Hex(0xFFF6D0)}, {1, Hex(0xE2B13C)}}),
                  {.face = FontFace::SerifBold});
    DrawTextInBox(c, "PYRAMID", bottom, Paint::Solid(Hex(0xFFFFFF, 0.9f)), {.face = FontFace::SansBold});
    return image;
}

Image PaintWinTitle(int w, int h) {
    Image image(w, h);
    Canvas c(image);
    Box box{w * 0.03f, h * 0.1f, w * 0.94f, h * 0.8f};
    // The game's own type: the gold serif of its title, on a soft dark shadow.
    Image shadow(w, h);
    Canvas sc(shadow);
    DrawTextInBox(sc, "You win!", box, Paint::Solid(Hex(0x000000, 0.75f)), {.face = FontFace::SerifBold});
    Blur(shadow, std::max(1.0f, h * 0.05f));
    c.DrawImage(shadow, 0, static_cast<int>(std::lround(h * 0.03f)));
    DrawTextInBox(c, "You win!", box,
                  Paint::Linear({0, box.y}, {0, box.Bottom()},
                                {{0, Hex(0xFFF6D0)}, {0.55f, Hex(0xF3C74F)}, {1, Hex(0xD99A1E)}}),
                  {.face = FontFace::SerifBold});
    return image;
}

Image PaintLightBurst(int w, int h) {
    Image image(w, h);
    Canvas c(image);
    Vec2 centre{w * 0.5f, h * 0.5f};
    float reach = std::max(w, h) * 0.7f;
    // Sixteen soft rays of warm light around a glow, fading out towards the edges.
    Path rays;
    for (int i = 0; i < 16; ++i) {
        // Rays start every 22.5 degrees and are about 8.2 degrees wide.
        float a0 = 3.14159265f * 2.0f * i / 16.0f, a1 = a0 + 3.14159265f / 22.0f;
        rays.AddPolygon({centre,
                         {centre.x + std::cos(a0) * reach, centre.y + std::sin(a0) * reach},
                         {centre.x + std::cos(a1) * reach, centre.y + std::sin(a1) * reach}});
    }
    // The colour is gone at 72 percent of the reach, about 50 of 70 units for a square of 100, so
    // the triangles' straight outer ends stay invisible.
    c.Fill(rays, Paint::Radial(centre, {reach * 0.72f, reach * 0.72f},
                               {{0, Hex(0xFFF2B0, 0.55f)}, {0.6f, Hex(0xFFD54A, 0.18f)}, {1, Hex(0xFFD54A, 0.0f)}}));
    // The glow fades out exactly at its own rim, so no edge shows.
    c.Fill(Path().AddEllipse(centre, {w * 0.32f, h * 0.32f}),
           Paint::Radial(centre, {w * 0.32f, h * 0.32f}, {{0, Hex(0xFFF8D8, 0.5f)}, {1, Hex(0xFFF8D8, 0.0f)}}));
    return image;
}

} // namespace board::art
