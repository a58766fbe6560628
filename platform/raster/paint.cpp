/*
 * Turns a point in path coordinates into a colour by reducing it to one number along the gradient,
 * then blending the two stops around that number.
 */
#include "platform/raster/paint.h"

#include <algorithm>
#include <cmath>

namespace platform::raster {

Color Mix(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// An amount of 0.5 halves each channel, 1.5 goes halfway to white, and 2 or more gives white;
// alpha stays as it is.
Color Shade(Color c, float amount) {
    if (amount <= 1.0f) return {c.r * amount, c.g * amount, c.b * amount, c.a};
    float t = Clamp01(amount - 1.0f);
    return {Lerp(c.r, 1.0f, t), Lerp(c.g, 1.0f, t), Lerp(c.b, 1.0f, t), c.a};
}

Color Paint::At(Vec2 p) const {
    Color c = color;
    if (kind != Kind::Solid && !stops.empty()) {
        float t = 0.0f;
        if (kind == Kind::Linear) {
            Vec2 d = to - from;
            float len2 = d.x * d.x + d.y * d.y;
            // Projection onto the axis, so points level with each other across it share a colour;
            // a zero-length axis gives 0 instead of dividing by zero.
            t = len2 > 0.0f ? ((p.x - from.x) * d.x + (p.y - from.y) * d.y) / len2 : 0.0f;
        } else {
            float dx = radii.x > 0 ? (p.x - center.x) / radii.x : 0.0f;
            float dy = radii.y > 0 ? (p.y - center.y) / radii.y : 0.0f;
            t = std::sqrt(dx * dx + dy * dy);
        }
        t = Clamp01(t);
        if (t <= stops.front().offset) {
            c = stops.front().color;
        } else if (t >= stops.back().offset) {
            c = stops.back().color;
        } else {
            for (size_t i = 1; i < stops.size(); ++i) {
                // The first match wins, so offsets 0, 0.5, 0.5, 1 give a hard edge just past 0.5.
                if (t <= stops[i].offset) {
                    float span = stops[i].offset - stops[i - 1].offset;
                    float f = span > 0.0f ? (t - stops[i - 1].offset) / span : 1.0f;
                    c = Mix(stops[i - 1].color, stops[i].color, f);
                    break;
                }
            }
        }
    }
    c.a *= opacity;
    return c;
}

} // namespace platform::raster
