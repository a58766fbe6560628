#pragma once

#include "platform/image.h"
#include "platform/math.h"
#include "platform/raster/paint.h"
#include "platform/raster/path.h"

#include <vector>

namespace platform::raster {

enum class FillRule { NonZero, EvenOdd };
enum class LineJoin { Round, Bevel };
enum class LineCap { Butt, Round };

struct StrokeStyle {
    float width = 1.0f; // in path units (scaled by the transform)
    LineJoin join = LineJoin::Round;
    LineCap cap = LineCap::Round;
};

// Draws anti-aliased vector shapes into an Image. Every pixel gets the exact fraction of its area that the
// shape covers horizontally, sampled on 16 sub-rows vertically, so edges stay smooth at any size. Drawing is
// plain source-over compositing onto the picture's straight-alpha pixels; the same calls always give the
// same bytes.
class Canvas {
public:
    explicit Canvas(Image& target) : image_(target) {}

    Image& image() { return image_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

    // Every later drawing is mapped through this transform (path units -> picture pixels).
    void SetTransform(const Affine& transform) { transform_ = transform; }
    const Affine& transform() const { return transform_; }

    void Clear(Color color);
    void Fill(const Path& path, const Paint& paint, FillRule rule = FillRule::NonZero);
    void Stroke(const Path& path, const StrokeStyle& style, const Paint& paint);
    // A blurred copy of the shape's coverage in one colour, moved by `offset` pixels: a soft drop shadow.
    // `blur` is the radius in pixels.
    void FillShadow(const Path& path, Color color, float blur, Vec2 offset = {});

    // Limits all later drawing to the inside of the path (intersected with an earlier clip).
    void ClipTo(const Path& path, FillRule rule = FillRule::NonZero);
    void ResetClip() { clip_.clear(); }

    // Draws a picture with its top-left corner at pixel (x, y) (no scaling), with an overall opacity.
    void DrawImage(const Image& source, int x, int y, float opacity = 1.0f);
    // Uses the alpha of `mask` as coverage for `paint` (for glyphs rendered elsewhere).
    void FillMask(const Image& mask, int x, int y, const Paint& paint);

    // Blends one colour onto one pixel with the given coverage (0 to 1), respecting the clip.
    void BlendPixel(int x, int y, Color color, float coverage);

private:
    Image& image_;
    Affine transform_{};
    std::vector<float> clip_; // per-pixel coverage of the clip; empty when there is none
};

// The coverage of a path on a grid of `width` x `height` pixels (row by row, 0 to 1), for masks and tests.
std::vector<float> Coverage(const Path& path, int width, int height, FillRule rule = FillRule::NonZero,
                            const Affine& transform = {});

// The outline of a stroke, as a fill-able path (non-zero rule).
Path StrokeOutline(const Path& path, const StrokeStyle& style, const Affine& transform = {});

// Box blur of a picture's colours, three passes (about a Gaussian of the given radius in pixels); colours
// are weighted by alpha so transparent pixels do not darken the edges.
void Blur(Image& image, float radius);

} // namespace platform::raster
