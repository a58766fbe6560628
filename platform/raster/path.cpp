/*
 * Records outlines as a list of verbs plus a separate list of points, and replays them to reverse
 * or flatten a path. No index links the two lists: a reader walks the verbs and takes one point
 * for a move or line, two for a quad, three for a cubic and none for a close. Anything that adds a
 * verb must therefore add exactly its points, in the same order. The building calls also make sure
 * that a path which isn't empty starts with a move.
 */
#include "platform/raster/path.h"

#include <algorithm>
#include <cmath>

namespace platform::raster {

namespace {

// Control-point distance of a cubic quarter circle.
constexpr float kKappa = 0.5522847498f;

// The gap between a curve and its chords shrinks with the square of the piece count, hence the
// root. A deviation of 2 at tolerance 0.1 gives sqrt(20), about 4.5, so 5 pieces. At the cap of
// 512 the tolerance may no longer be met.
int SegmentsFor(float deviation, float tolerance) {
    int n = static_cast<int>(std::ceil(std::sqrt(deviation / tolerance)));
    return std::clamp(n, 1, 512);
}

} // namespace

Path& Path::MoveTo(Vec2 p) {
    verbs_.push_back(Verb::Move);
    points_.push_back(p);
    return *this;
}

Path& Path::LineTo(Vec2 p) {
    if (verbs_.empty()) return MoveTo(p);
    verbs_.push_back(Verb::Line);
    points_.push_back(p);
    return *this;
}

Path& Path::QuadTo(Vec2 control, Vec2 p) {
    // With no current point yet, the curve starts at its own control point.
    if (verbs_.empty()) MoveTo(control);
    verbs_.push_back(Verb::Quad);
    points_.push_back(control);
    points_.push_back(p);
    return *this;
}

Path& Path::CubicTo(Vec2 c1, Vec2 c2, Vec2 p) {
    if (verbs_.empty()) MoveTo(c1);
    verbs_.push_back(Verb::Cubic);
    points_.push_back(c1);
    points_.push_back(c2);
    points_.push_back(p);
    return *this;
}

Path& Path::Close() {
    // An empty path stays empty, and a repeated close adds nothing.
    if (!verbs_.empty() && verbs_.back() != Verb::Close) verbs_.push_back(Verb::Close);
    return *this;
}

Path& Path::AddRect(Box r) {
    return MoveTo({r.x, r.y}).LineTo({r.Right(), r.y}).LineTo({r.Right(), r.Bottom()}).LineTo({r.x, r.Bottom()}).Close();
}

Path& Path::AddRoundedRect(Box r, float radius) {
    float k = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (k <= 0.0f) return AddRect(r);
    // Distance from the box corner to a control point: a radius of 10 gives about 4.48.
    float c = k * (1.0f - kKappa);
    float x0 = r.x, y0 = r.y, x1 = r.Right(), y1 = r.Bottom();
    MoveTo({x0 + k, y0});
    LineTo({x1 - k, y0});
    CubicTo({x1 - c, y0}, {x1, y0 + c}, {x1, y0 + k});
    LineTo({x1, y1 - k});
    CubicTo({x1, y1 - c}, {x1 - c, y1}, {x1 - k, y1});
    LineTo({x0 + k, y1});
    CubicTo({x0 + c, y1}, {x0, y1 - c}, {x0, y1 - k});
    LineTo({x0, y0 + k});
    CubicTo({x0, y0 + c}, {x0 + c, y0}, {x0 + k, y0});
    return Close();
}

Path& Path::AddEllipse(Vec2 c, Vec2 r) {
    float kx = r.x * kKappa, ky = r.y * kKappa;
    MoveTo({c.x, c.y - r.y});
    CubicTo({c.x + kx, c.y - r.y}, {c.x + r.x, c.y - ky}, {c.x + r.x, c.y});
    CubicTo({c.x + r.x, c.y + ky}, {c.x + kx, c.y + r.y}, {c.x, c.y + r.y});
    CubicTo({c.x - kx, c.y + r.y}, {c.x - r.x, c.y + ky}, {c.x - r.x, c.y});
    CubicTo({c.x - r.x, c.y - ky}, {c.x - kx, c.y - r.y}, {c.x, c.y - r.y});
    return Close();
}

Path& Path::AddPolygon(const std::vector<Vec2>& points) {
    if (points.empty()) return *this;
    MoveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) LineTo(points[i]);
    return Close();
}

Path& Path::AddPath(const Path& other) {
    // Appending both lists whole keeps verbs and points in step, since the other path's points
    // follow its own verbs.
    verbs_.insert(verbs_.end(), other.verbs_.begin(), other.verbs_.end());
    points_.insert(points_.end(), other.points_.begin(), other.points_.end());
    return *this;
}

// Collects the segments of one sub-path with their start points, then emits them last to first
// with the control points swapped. A sub-path with only a move has no segments and is dropped.
Path Path::Reversed() const {
    // Reverse each flattened-free sub-path by walking its segments backwards; curves keep their shape.
    struct Segment {
        Verb verb;
        Vec2 p[4]; // start, controls..., end
    };
    Path out;
    size_t pi = 0;
    std::vector<Segment> segments;
    Vec2 start{}, current{};
    bool closed = false;
    auto flush = [&]() {
        if (segments.empty()) return;
        Vec2 end = current;
        out.MoveTo(end);
        for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
            switch (it->verb) {
            case Verb::Line: out.LineTo(it->p[0]); break;
            case Verb::Quad: out.QuadTo(it->p[1], it->p[0]); break;
            case Verb::Cubic: out.CubicTo(it->p[2], it->p[1], it->p[0]); break;
            default: break;
            }
        }
        if (closed) out.Close();
        segments.clear();
    };
    for (Verb v : verbs_) {
        switch (v) {
        case Verb::Move:
            flush();
            closed = false;
            start = current = points_[pi++];
            break;
        case Verb::Line:
            segments.push_back({v, {current, points_[pi]}});
            current = points_[pi++];
            break;
        case Verb::Quad:
            segments.push_back({v, {current, points_[pi], points_[pi + 1]}});
            current = points_[pi + 1];
            pi += 2;
            break;
        case Verb::Cubic:
            segments.push_back({v, {current, points_[pi], points_[pi + 1], points_[pi + 2]}});
            current = points_[pi + 2];
            pi += 3;
            break;
        case Verb::Close:
            // The implied closing edge becomes a real segment, so the walk back covers it too. A
            // closed A, B, C comes out as A, C, B, A, close.
            if (current != start) {
                segments.push_back({Verb::Line, {current, start}});
                current = start;
            }
            closed = true;
            break;
        }
    }
    // No move follows the last sub-path, so it has to be written out here.
    flush();
    return out;
}

Path Path::Transformed(const Affine& t) const {
    Path out = *this;
    // Mapping the control points maps the curve exactly, because Bezier curves are unchanged in
    // form by affine transforms.
    for (auto& p : out.points_) p = t.Apply(p);
    return out;
}

Box Path::Bounds() const {
    if (points_.empty()) return {};
    float x0 = points_[0].x, x1 = x0, y0 = points_[0].y, y1 = y0;
    // A Bezier curve stays within the hull of its control points, so this box contains the path
    // but can be larger than it.
    for (auto p : points_) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<Path::Polyline> Path::Flatten(float tolerance) const {
    std::vector<Polyline> lines;
    size_t pi = 0;
    Vec2 current{};
    // Gives the polyline to extend. After a close, drawing may go on without a move, and a new
    // polyline then starts at the current point; so call this before changing `current`.
    auto open = [&]() -> Polyline& {
        if (lines.empty() || lines.back().closed) lines.push_back({{current}, false});
        return lines.back();
    };
    for (Verb v : verbs_) {
        switch (v) {
        case Verb::Move:
            current = points_[pi++];
            lines.push_back({{current}, false});
            break;
        case Verb::Line:
            open().points.push_back(points_[pi]);
            current = points_[pi++];
            break;
        case Verb::Quad: {
            Vec2 p0 = current, p1 = points_[pi], p2 = points_[pi + 1];
            Vec2 dd = p0 - p1 * 2.0f + p2;
            // A quarter of the second difference is the largest distance between a quadratic and
            // its single chord.
            int n = SegmentsFor(dd.Length() * 0.25f, tolerance);
            Polyline& line = open();
            for (int i = 1; i <= n; ++i) {
                float t = static_cast<float>(i) / n, u = 1.0f - t;
                line.points.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
            }
            current = p2;
            pi += 2;
            break;
        }
        case Verb::Cubic: {
            Vec2 p0 = current, p1 = points_[pi], p2 = points_[pi + 1], p3 = points_[pi + 2];
            float d1 = (p0 - p1 * 2.0f + p2).Length(), d2 = (p1 - p2 * 2.0f + p3).Length();
            // For a cubic, three quarters of the larger second difference is an upper bound on
            // that distance.
            int n = SegmentsFor(std::max(d1, d2) * 0.75f, tolerance);
            Polyline& line = open();
            for (int i = 1; i <= n; ++i) {
                float t = static_cast<float>(i) / n, u = 1.0f - t;
                line.points.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                                      p3 * (t * t * t));
            }
            current = p3;
            pi += 3;
            break;
        }
        case Verb::Close:
            if (!lines.empty()) {
                // The closing edge is only flagged, not added as a point. The current point
                // returns to the start, where any further segment begins.
                lines.back().closed = true;
                current = lines.back().points.front();
            }
            break;
        }
    }
    return lines;
}

} // namespace platform::raster
