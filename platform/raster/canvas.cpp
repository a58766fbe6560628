#include "platform/raster/canvas.h"

#include <algorithm>
#include <cmath>

namespace platform::raster {

namespace {

// Sub-rows sampled per pixel row. Horizontal coverage is exact, so 16 rows give edges as smooth as 256
// samples a pixel for near-vertical edges and 16 levels for near-horizontal ones.
constexpr int kSubRows = 16;
constexpr float kTolerance = 0.05f; // pixels between a curve and its straight-line approximation
// A row's runs of touched pixels are sorted out one by one only where the row is this many pixels wider than
// it has spans: sorting costs more than walking a few empty pixels.
constexpr int kRunsWorthSorting = 32;

struct Edge {
    float x0, y0, x1, y1; // y0 < y1
    float dxdy;
    int dir; // +1 downwards in the path, -1 upwards
};

std::vector<Edge> BuildEdges(const Path& path, const Affine& transform) {
    std::vector<Edge> edges;
    for (const auto& line : path.Transformed(transform).Flatten(kTolerance)) {
        const auto& pts = line.points;
        size_t n = pts.size();
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i) {
            Vec2 p = pts[i], q = pts[(i + 1) % n]; // filling always closes the outline
            if (p.y == q.y || !std::isfinite(p.x + p.y + q.x + q.y)) continue;
            int dir = q.y > p.y ? 1 : -1;
            if (dir < 0) std::swap(p, q);
            edges.push_back({p.x, p.y, q.x, q.y, (q.x - p.x) / (q.y - p.y), dir});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        if (a.y0 != b.y0) return a.y0 < b.y0;
        return a.x0 < b.x0;
    });
    return edges;
}

// Scan-converts the edges; calls row(y, xBegin, xEnd, coverage) for every run of pixels of a row the shape
// touches, with coverage[x] for x in [xBegin, xEnd). A row may give several runs (the two sides of an outline,
// the strokes of a glyph); pixels between them are not touched and get no call.
template <typename RowFn>
void Rasterize(const std::vector<Edge>& edges, FillRule rule, int width, int height, RowFn&& row) {
    if (edges.empty() || width <= 0 || height <= 0) return;
    float minY = edges.front().y0, maxY = edges.front().y1;
    for (const auto& e : edges) maxY = std::max(maxY, e.y1);
    int yBegin = std::max(0, static_cast<int>(std::floor(minY)));
    int yEnd = std::min(height, static_cast<int>(std::ceil(maxY)));

    std::vector<float> cover(width + 2, 0.0f), diff(width + 2, 0.0f), out(width + 1, 0.0f);
    std::vector<const Edge*> active;
    struct Crossing {
        float x;
        int dir;
    };
    std::vector<Crossing> crossings;
    // Pixel runs [first, second) the spans of this row touched, merged where they meet.
    std::vector<std::pair<int, int>> runs;
    size_t next = 0;
    const float weight = 1.0f / kSubRows;
    const float w = static_cast<float>(width);

    for (int y = yBegin; y < yEnd; ++y) {
        while (next < edges.size() && edges[next].y0 < y + 1) active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= y; }),
                     active.end());
        if (active.empty()) continue;
        runs.clear();
        int touchedBegin = width, touchedEnd = 0;
        auto addSpan = [&](float a, float b) {
            a = std::clamp(a, 0.0f, w);
            b = std::clamp(b, 0.0f, w);
            if (b <= a) return;
            int ia = static_cast<int>(a), ib = static_cast<int>(b);
            runs.emplace_back(ia, std::min(ib + 1, width));
            touchedBegin = std::min(touchedBegin, ia);
            touchedEnd = std::max(touchedEnd, runs.back().second);
            if (ia == ib) {
                cover[ia] += (b - a) * weight;
                return;
            }
            cover[ia] += (ia + 1 - a) * weight;
            diff[ia + 1] += weight;
            diff[ib] -= weight;
            cover[ib] += (b - ib) * weight;
        };
        for (int s = 0; s < kSubRows; ++s) {
            float sy = y + (s + 0.5f) * weight;
            crossings.clear();
            for (const Edge* e : active)
                if (e->y0 <= sy && sy < e->y1) crossings.push_back({e->x0 + (sy - e->y0) * e->dxdy, e->dir});
            if (crossings.size() < 2) continue;
            std::sort(crossings.begin(), crossings.end(),
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].dir;
                bool inside = rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
                if (inside) addSpan(crossings[i].x, crossings[i + 1].x);
            }
        }
        if (runs.empty()) continue;
        if (touchedEnd - touchedBegin > kRunsWorthSorting * static_cast<int>(runs.size())) {
            // A wide row with gaps (the two sides of a large outline): only the runs themselves.
            std::sort(runs.begin(), runs.end());
            size_t merged = 0;
            for (size_t i = 1; i < runs.size(); ++i) {
                if (runs[i].first <= runs[merged].second)
                    runs[merged].second = std::max(runs[merged].second, runs[i].second);
                else runs[++merged] = runs[i];
            }
            runs.resize(merged + 1);
        } else {
            runs.assign(1, {touchedBegin, touchedEnd});
        }
        for (auto [begin, end] : runs) {
            // Every span adds to `diff` and takes away again inside its own run (in sixteenths, exactly), so
            // the running sum is back at zero where a run starts.
            float run = 0.0f;
            for (int x = begin; x < end; ++x) {
                run += diff[x];
                out[x] = std::clamp(cover[x] + run, 0.0f, 1.0f);
                cover[x] = 0.0f;
                diff[x] = 0.0f;
            }
        }
        // Pieces left beyond the last run (the closing entry of a span at the right edge) are cleared too.
        cover[touchedEnd] = diff[touchedEnd] = 0.0f;
        cover[touchedEnd + 1] = diff[touchedEnd + 1] = 0.0f;
        for (auto [begin, end] : runs)
            if (begin < end) row(y, begin, end, out.data());
    }
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

float SignedArea(const std::vector<Vec2>& pts) {
    float area = 0.0f;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

void AddOriented(Path& out, std::vector<Vec2> pts) {
    float area = SignedArea(pts);
    if (std::fabs(area) < 1e-6f) return;
    if (area < 0) std::reverse(pts.begin(), pts.end());
    out.AddPolygon(pts);
}

// Three passes of a running-sum box blur along rows and columns of a float grid (outside counts as 0).
void BoxBlurGrid(std::vector<float>& grid, int width, int height, int radius) {
    if (radius <= 0 || width <= 0 || height <= 0) return;
    std::vector<float> line(std::max(width, height)), result(std::max(width, height));
    const float scale = 1.0f / (2 * radius + 1);
    auto blurLine = [&](int n) {
        float sum = 0.0f;
        for (int i = 0; i <= std::min(radius, n - 1); ++i) sum += line[i];
        for (int i = 0; i < n; ++i) {
            result[i] = sum * scale;
            int add = i + radius + 1, sub = i - radius;
            if (add < n) sum += line[add];
            if (sub >= 0) sum -= line[sub];
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            std::copy_n(&grid[static_cast<size_t>(y) * width], width, line.begin());
            blurLine(width);
            std::copy_n(result.begin(), width, &grid[static_cast<size_t>(y) * width]);
        }
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) line[y] = grid[static_cast<size_t>(y) * width + x];
            blurLine(height);
            for (int y = 0; y < height; ++y) grid[static_cast<size_t>(y) * width + x] = result[y];
        }
    }
}

int BoxRadius(float blur) { return std::max(1, static_cast<int>(std::lround(blur * 0.5f))); }

} // namespace

void Canvas::Clear(Color color) {
    uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (size_t i = 0; i + 3 < image_.rgba.size(); i += 4) std::copy_n(px, 4, &image_.rgba[i]);
}

namespace {

// Source-over of colour c at strength sa (above 0) onto one straight-alpha pixel.
inline void BlendOnto(uint8_t* d, Color c, float sa) {
    constexpr float kByte = 1.0f / 255.0f;
    // The common cases need no division: an opaque source, an empty or an opaque destination.
    if (sa >= 1.0f || d[3] == 0) {
        d[0] = ToByte(c.r);
        d[1] = ToByte(c.g);
        d[2] = ToByte(c.b);
        d[3] = ToByte(sa);
        return;
    }
    if (d[3] == 255) {
        float keep = 1.0f - sa;
        d[0] = ToByte(c.r * sa + d[0] * kByte * keep);
        d[1] = ToByte(c.g * sa + d[1] * kByte * keep);
        d[2] = ToByte(c.b * sa + d[2] * kByte * keep);
        return;
    }
    float da = d[3] * kByte;
    float keep = da * (1.0f - sa);
    float oa = sa + keep;
    float inv = 1.0f / oa;
    d[0] = ToByte((c.r * sa + d[0] * kByte * keep) * inv);
    d[1] = ToByte((c.g * sa + d[1] * kByte * keep) * inv);
    d[2] = ToByte((c.b * sa + d[2] * kByte * keep) * inv);
    d[3] = ToByte(oa);
}

// Fills the shape the edges outline with the paint, blended onto the picture through the clip (none when
// empty); the paint's coordinates go through `transform`.
void PaintEdges(Image& image, const std::vector<float>& clip, const Affine& transform, const std::vector<Edge>& edges,
                FillRule rule, const Paint& paint) {
    Affine inverse = transform.Inverse();
    bool solid = paint.kind == Paint::Kind::Solid;
    Color flat = paint.At({});
    const float* clipData = clip.empty() ? nullptr : clip.data();
    const size_t width = static_cast<size_t>(image.width);
    // The rows and runs the rasteriser gives lie inside the picture, so no pixel needs a bounds check.
    Rasterize(edges, rule, image.width, image.height, [&](int y, int x0, int x1, const float* cov) {
        uint8_t* row = image.At(0, y);
        const float* clipRow = clipData ? clipData + static_cast<size_t>(y) * width : nullptr;
        for (int x = x0; x < x1; ++x) {
            float coverage = cov[x];
            if (coverage <= 0.0f) continue;
            Color c = solid ? flat : paint.At(inverse.Apply({x + 0.5f, y + 0.5f}));
            if (clipRow) coverage *= clipRow[x];
            float sa = c.a * coverage;
            if (sa <= 0.0f) continue;
            BlendOnto(row + static_cast<size_t>(x) * 4, c, sa);
        }
    });
}

} // namespace

void Canvas::BlendPixel(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    if (!clip_.empty()) coverage *= clip_[static_cast<size_t>(y) * image_.width + x];
    float sa = c.a * coverage;
    if (sa <= 0.0f) return;
    BlendOnto(image_.At(x, y), c, sa);
}

void Canvas::Fill(const Path& path, const Paint& paint, FillRule rule) {
    auto edges = BuildEdges(path, transform_);
    PaintEdges(image_, clip_, transform_, edges, rule, paint);
}

Path StrokeOutline(const Path& path, const StrokeStyle& style, const Affine& transform) {
    Path out;
    // The width scales with the transform (by the square root of its area factor).
    float scale = std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
    float hw = style.width * scale * 0.5f;
    if (hw <= 0.0f) return out;
    for (const auto& line : path.Transformed(transform).Flatten(kTolerance)) {
        std::vector<Vec2> pts;
        for (Vec2 p : line.points)
            if (pts.empty() || Vec2::Distance(pts.back(), p) > 1e-4f) pts.push_back(p);
        bool closed = line.closed && pts.size() > 2;
        if (closed && Vec2::Distance(pts.front(), pts.back()) <= 1e-4f) pts.pop_back();
        if (pts.size() == 1) {
            if (style.cap == LineCap::Round) out.AddCircle(pts[0], hw);
            continue;
        }
        size_t segments = closed ? pts.size() : pts.size() - 1;
        auto normal = [&](size_t i) {
            Vec2 d = pts[(i + 1) % pts.size()] - pts[i];
            float len = d.Length();
            return Vec2{-d.y / len * hw, d.x / len * hw};
        };
        for (size_t i = 0; i < segments; ++i) {
            Vec2 p = pts[i], q = pts[(i + 1) % pts.size()], n = normal(i);
            AddOriented(out, {p + n, q + n, q - n, p - n});
        }
        // Joins fill the wedge between two segments; a round join only where the turn is sharp enough to show.
        size_t firstJoin = closed ? 0 : 1, lastJoin = closed ? pts.size() : pts.size() - 1;
        for (size_t i = firstJoin; i < lastJoin; ++i) {
            size_t prev = (i + segments - 1) % segments;
            Vec2 v = pts[i], n1 = normal(prev), n2 = normal(i % segments);
            float cosTurn = (n1.x * n2.x + n1.y * n2.y) / (hw * hw);
            if (style.join == LineJoin::Round && cosTurn < 0.94f) {
                out.AddCircle(v, hw);
            } else {
                AddOriented(out, {v, v + n1, v + n2});
                AddOriented(out, {v, v - n1, v - n2});
            }
        }
        if (!closed && style.cap == LineCap::Round) {
            out.AddCircle(pts.front(), hw);
            out.AddCircle(pts.back(), hw);
        }
    }
    return out;
}

void Canvas::Stroke(const Path& path, const StrokeStyle& style, const Paint& paint) {
    Path outline = StrokeOutline(path, style, transform_);
    // The outline is in pixels already; the paint's geometry still follows the drawing transform.
    auto edges = BuildEdges(outline, Affine{});
    PaintEdges(image_, clip_, transform_, edges, FillRule::NonZero, paint);
}

std::vector<float> Coverage(const Path& path, int width, int height, FillRule rule, const Affine& transform) {
    std::vector<float> grid(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0.0f);
    Rasterize(BuildEdges(path, transform), rule, width, height, [&](int y, int x0, int x1, const float* cov) {
        std::copy(cov + x0, cov + x1, &grid[static_cast<size_t>(y) * width + x0]);
    });
    return grid;
}

void Canvas::FillShadow(const Path& path, Color color, float blur, Vec2 offset) {
    Affine moved = Affine::Translate(offset) * transform_;
    Box bounds = path.Transformed(moved).Bounds();
    int radius = BoxRadius(blur);
    int margin = radius * 3 + 2;
    int x0 = std::max(0, static_cast<int>(std::floor(bounds.x)) - margin);
    int y0 = std::max(0, static_cast<int>(std::floor(bounds.y)) - margin);
    int x1 = std::min(image_.width, static_cast<int>(std::ceil(bounds.Right())) + margin);
    int y1 = std::min(image_.height, static_cast<int>(std::ceil(bounds.Bottom())) + margin);
    if (x1 <= x0 || y1 <= y0) return;
    int w = x1 - x0, h = y1 - y0;
    auto grid = Coverage(path, w, h, FillRule::NonZero, Affine::Translate({-float(x0), -float(y0)}) * moved);
    BoxBlurGrid(grid, w, h, radius);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float c = grid[static_cast<size_t>(y) * w + x];
            if (c > 0.0005f) BlendPixel(x0 + x, y0 + y, color, c);
        }
}

void Canvas::ClipTo(const Path& path, FillRule rule) {
    auto grid = Coverage(path, image_.width, image_.height, rule, transform_);
    if (clip_.empty()) {
        clip_ = std::move(grid);
        return;
    }
    for (size_t i = 0; i < clip_.size(); ++i) clip_[i] *= grid[i];
}

void Canvas::DrawImage(const Image& source, int x, int y, float opacity) {
    for (int sy = 0; sy < source.height; ++sy)
        for (int sx = 0; sx < source.width; ++sx) {
            const uint8_t* s = source.At(sx, sy);
            if (s[3] == 0) continue;
            BlendPixel(x + sx, y + sy, {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f}, opacity);
        }
}

void Canvas::FillMask(const Image& mask, int x, int y, const Paint& paint) {
    Affine inverse = transform_.Inverse();
    bool solid = paint.kind == Paint::Kind::Solid;
    Color flat = paint.At({});
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx) {
            uint8_t a = mask.At(mx, my)[3];
            if (a == 0) continue;
            int px = x + mx, py = y + my;
            BlendPixel(px, py, solid ? flat : paint.At(inverse.Apply({px + 0.5f, py + 0.5f})), a / 255.0f);
        }
}

void Blur(Image& image, float radius) {
    int w = image.width, h = image.height;
    if (image.Empty()) return;
    size_t n = static_cast<size_t>(w) * h;
    std::vector<float> ch[4];
    for (auto& c : ch) c.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float a = image.rgba[i * 4 + 3] / 255.0f;
        for (int k = 0; k < 3; ++k) ch[k][i] = image.rgba[i * 4 + k] / 255.0f * a;
        ch[3][i] = a;
    }
    int r = BoxRadius(radius);
    for (auto& c : ch) BoxBlurGrid(c, w, h, r);
    for (size_t i = 0; i < n; ++i) {
        float a = ch[3][i];
        for (int k = 0; k < 3; ++k) image.rgba[i * 4 + k] = a > 0.0f ? ToByte(ch[k][i] / a) : 0;
        image.rgba[i * 4 + 3] = ToByte(a);
    }
}

} // namespace platform::raster
