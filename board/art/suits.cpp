/*
 * Builds the outlines of the four suits as vector paths, and splits card ids into suit and rank.
 * SuitPath picks an outline by suit number, then scales and moves it into the caller's box. Spade
 * and club are bodies with a shared stem added as an overlapping sub-path, so they rely on the
 * non-zero fill rule.
 */
#include "board/art/suits.h"

#include <algorithm>

namespace board::art {

using platform::Affine;
using platform::Vec2;
using platform::raster::Box;
using platform::raster::Path;

namespace {

// Every outline is drawn in a unit square (y down) and then fitted into the box. All sub-paths run
// clockwise on screen so that overlapping pieces join under the non-zero rule.

Path Heart() {
    // The last three curves mirror the first three (x becomes 1 - x) in reverse order, so change
    // them in pairs. Control points at 1.02 and -0.02 leave the unit square, but the curve itself
    // stays inside.
    Path p;
    p.MoveTo({0.5f, 0.25f});
    p.CubicTo({0.56f, 0.08f}, {0.70f, 0.03f}, {0.80f, 0.04f});
    p.CubicTo({0.96f, 0.05f}, {1.02f, 0.22f}, {0.98f, 0.36f});
    p.CubicTo({0.92f, 0.58f}, {0.64f, 0.76f}, {0.5f, 0.97f});
    p.CubicTo({0.36f, 0.76f}, {0.08f, 0.58f}, {0.02f, 0.36f});
    p.CubicTo({-0.02f, 0.22f}, {0.04f, 0.05f}, {0.20f, 0.04f});
    p.CubicTo({0.30f, 0.03f}, {0.44f, 0.08f}, {0.5f, 0.25f});
    return p.Close();
}

Path Diamond() {
    Path p;
    p.MoveTo({0.5f, 0.0f});
    p.QuadTo({0.64f, 0.28f}, {0.88f, 0.5f});
    p.QuadTo({0.64f, 0.72f}, {0.5f, 1.0f});
    p.QuadTo({0.36f, 0.72f}, {0.12f, 0.5f});
    p.QuadTo({0.36f, 0.28f}, {0.5f, 0.0f});
    return p.Close();
}

// The flared foot shared by spades and clubs.
Path Stem(float top) {
    Path p;
    p.MoveTo({0.5f, top});
    p.CubicTo({0.52f, 0.80f}, {0.58f, 0.93f}, {0.72f, 1.0f});
    p.LineTo({0.28f, 1.0f});
    p.CubicTo({0.42f, 0.93f}, {0.48f, 0.80f}, {0.5f, top});
    return p.Close();
}

Path Spade() {
    Path p;
    p.MoveTo({0.5f, 0.0f});
    p.CubicTo({0.60f, 0.17f}, {0.98f, 0.33f}, {0.98f, 0.58f});
    p.CubicTo({0.98f, 0.74f}, {0.86f, 0.83f}, {0.73f, 0.83f});
    p.CubicTo({0.63f, 0.83f}, {0.55f, 0.78f}, {0.5f, 0.70f});
    p.CubicTo({0.45f, 0.78f}, {0.37f, 0.83f}, {0.27f, 0.83f});
    p.CubicTo({0.14f, 0.83f}, {0.02f, 0.74f}, {0.02f, 0.58f});
    p.CubicTo({0.02f, 0.33f}, {0.40f, 0.17f}, {0.5f, 0.0f});
    p.Close();
    // The stem starts at 0.62, above the notch at 0.70, so body and foot overlap without a gap.
    return p.AddPath(Stem(0.62f));
}

Path Club() {
    Path p;
    // The lower leaves' centres are 0.51 apart but their radii add up to 0.45, so the polygon has
    // to bridge them.
    p.AddCircle({0.5f, 0.25f}, 0.225f);
    p.AddCircle({0.245f, 0.585f}, 0.225f);
    p.AddCircle({0.755f, 0.585f}, 0.225f);
    // The middle that joins the three leaves.
    p.AddPolygon({{0.5f, 0.30f}, {0.70f, 0.56f}, {0.5f, 0.68f}, {0.30f, 0.56f}});
    return p.AddPath(Stem(0.6f));
}

} // namespace

Path SuitPath(int suit, Box box) {
    Path unit;
    switch (suit) {
    case kDiamonds: unit = Diamond(); break;
    case kHearts: unit = Heart(); break;
    case kClubs: unit = Club(); break;
    case kSpades: unit = Spade(); break;
    default: return {};
    }
    float side = std::min(box.w, box.h);
    // Centres the square along the longer side: box {10, 20, 60, 100} gives side 60 and origin
    // (10, 40).
    Vec2 origin{box.x + (box.w - side) * 0.5f, box.y + (box.h - side) * 0.5f};
    return unit.Transformed(Affine::Translate(origin) * Affine::Scale({side, side}));
}

// Subtracting 1 first keeps id 13 in suit 0 with rank 13, and makes id 14 suit 1, rank 1. Ranks
// count from 1, whereas the rank indices of the picture lists start at 0.
int SuitOfCard(int cardId) { return cardId >= 1 && cardId <= 52 ? (cardId - 1) / 13 : -1; }
int RankOfCard(int cardId) { return cardId >= 1 && cardId <= 52 ? (cardId - 1) % 13 + 1 : -1; }

} // namespace board::art
