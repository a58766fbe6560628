#pragma once

#include "platform/image.h"
#include "platform/math.h"

#include <vector>

namespace platform::raster {

struct GradientStop {
    float offset = 0.0f; // 0 to 1 along the gradient
    Color color;
};

// How a shape is coloured: one colour, or a gradient given in the coordinates of the path (the drawing
// transform applies to both).
struct Paint {
    enum class Kind { Solid, Linear, Radial };

    Kind kind = Kind::Solid;
    Color color;       // Solid
    Vec2 from{}, to{}; // Linear: the colour of stop 0 at `from`, the last at `to`
    Vec2 center{};     // Radial: centre and radii of the outer ellipse
    Vec2 radii{1.0f, 1.0f};
    std::vector<GradientStop> stops; // in increasing offset
    float opacity = 1.0f;

    static Paint Solid(Color c) {
        Paint p;
        p.color = c;
        return p;
    }
    static Paint Linear(Vec2 from, Vec2 to, std::vector<GradientStop> stops) {
        Paint p;
        p.kind = Kind::Linear;
        p.from = from;
        p.to = to;
        p.stops = std::move(stops);
        return p;
    }
    static Paint Radial(Vec2 center, Vec2 radii, std::vector<GradientStop> stops) {
        Paint p;
        p.kind = Kind::Radial;
        p.center = center;
        p.radii = radii;
        p.stops = std::move(stops);
        return p;
    }
    // The colour at a point given in path coordinates.
    Color At(Vec2 p) const;
};

Color Mix(Color a, Color b, float t);
// A colour with its red, green and blue scaled (1 keeps it; below 1 darker, above lighter towards white).
Color Shade(Color c, float amount);

} // namespace platform::raster
