#pragma once

#include "platform/math.h"

#include <vector>

namespace platform::raster {

// A rectangle in picture pixels: left, top, width, height (y grows downwards, as in the picture).
struct Box {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    // The box shrunk by `d` on every side (grown for negative d).
    Box Inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    // A sub-box given in fractions of this one.
    Box Part(float fx, float fy, float fw, float fh) const { return {x + fx * w, y + fy * h, fw * w, fh * h}; }
    bool operator==(const Box&) const = default;
};

// A vector outline in picture pixels (x to the right, y down, (0,0) the top-left corner of the picture).
// Made of sub-paths of straight lines and quadratic or cubic Bezier curves; curves are kept as they are and
// flattened only when the path is drawn, at the resolution it is drawn at.
class Path {
public:
    enum class Verb { Move, Line, Quad, Cubic, Close };

    Path& MoveTo(Vec2 p);
    Path& LineTo(Vec2 p);
    Path& QuadTo(Vec2 control, Vec2 p);
    Path& CubicTo(Vec2 c1, Vec2 c2, Vec2 p);
    Path& Close();

    // Closed shapes, each its own sub-path, drawn clockwise on screen.
    Path& AddRect(Box r);
    // Corner radius is clamped to half the shorter side.
    Path& AddRoundedRect(Box r, float radius);
    Path& AddEllipse(Vec2 center, Vec2 radii);
    Path& AddCircle(Vec2 center, float radius) { return AddEllipse(center, {radius, radius}); }
    Path& AddPolygon(const std::vector<Vec2>& points);
    Path& AddPath(const Path& other);
    // The same path reversed in direction (turns a filled shape into a hole under the non-zero rule).
    Path Reversed() const;

    Path Transformed(const Affine& transform) const;
    bool Empty() const { return verbs_.empty(); }
    // Bounds of the points, control points included.
    Box Bounds() const;

    // Straight-line approximation: one polyline per sub-path, within `tolerance` pixels of the curves.
    struct Polyline {
        std::vector<Vec2> points;
        bool closed = false;
    };
    std::vector<Polyline> Flatten(float tolerance = 0.1f) const;

    const std::vector<Verb>& verbs() const { return verbs_; }
    const std::vector<Vec2>& points() const { return points_; }

private:
    std::vector<Verb> verbs_;
    std::vector<Vec2> points_;
};

} // namespace platform::raster
