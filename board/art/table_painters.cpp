#include "board/art/painters_local.h"

#include "platform/threads.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace board::art {

using platform::Vec2;
using namespace platform::raster;

namespace {

struct TableLook {
    Color center, edge;
    float grain; // strength of the fine felt grain
    float cloud; // strength of the large soft blotches
    uint32_t seed;
};

TableLook LookOf(const std::string& theme) {
    if (theme == "green") return {Hex(0x2F8F4E), Hex(0x0D4524), 0.05f, 0.06f, 11};
    if (theme == "blue") return {Hex(0x2F6FA8), Hex(0x0E2D52), 0.05f, 0.06f, 23};
    if (theme == "burgundy") return {Hex(0x9A2F3C), Hex(0x3E0C15), 0.05f, 0.06f, 37};
    if (theme == "walnut") return {Hex(0x8A5A34), Hex(0x3A2210), 0.03f, 0.0f, 41};
    return {Hex(0x3F5560), Hex(0x141E24), 0.045f, 0.07f, 53}; // slate
}

uint32_t Mix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// How much of the table's brightness the vignette keeps, from q, the squared distance from the middle
// measured in halves of the picture's sides and halved (1 at each corner): the shape follows the picture's
// own proportions, so a wide table darkens its ends no sooner than a tall one. Untouched out to half the
// way to a corner, then easing in to 1 - kVignetteDepth.
constexpr float kVignetteDepth = 0.24f;
float Vignette(float q) {
    // Without a branch, so that a row's pixels can be done several at once (inside, t is 0 and this is 1).
    float t = Clamp01((std::sqrt(q) - 0.5f) / 0.5f);
    return q <= 0.25f ? 1.0f : 1.0f - kVignetteDepth * Smooth(t);
}

// Coverage of a pixel by periodic lines across coordinate t (in texture units): lines `period` units apart,
// `width` units wide, anti-aliased at `unit` pixels per texture unit and faded out where they would be too
// dense to draw cleanly.
float Lines(float t, float period, float width, float unit) {
    float phase = t / period;
    float d = std::fabs(phase - std::floor(phase + 0.5f)) * period * unit;
    float cover = std::clamp(width * unit * 0.5f + 0.5f - d, 0.0f, 1.0f);
    return cover * std::clamp((period * unit - 3.0f) / 3.0f, 0.0f, 1.0f);
}

} // namespace

float Hash01(int x, int y, uint32_t seed) {
    uint32_t h = Mix32(static_cast<uint32_t>(x) * 0x9E3779B1U ^ Mix32(static_cast<uint32_t>(y) + seed * 0x85EBCA77U));
    return (h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float Noise(float x, float y, uint32_t seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = Smooth(x - ix), fy = Smooth(y - iy);
    float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
}

namespace {

// Where a column of pixels falls in one noise lattice: the cell and the eased position inside it. Every row
// of a picture shares these, so they are worked out once per column instead of once per pixel.
struct NoiseColumns {
    std::vector<int> cell;
    std::vector<float> eased;

    // For the lattice coordinate `scale(x)` of each column x.
    template <typename Scale> NoiseColumns(int w, Scale scale) : cell(static_cast<size_t>(w)), eased(cell.size()) {
        for (int x = 0; x < w; ++x) {
            float u = scale(x);
            cell[x] = static_cast<int>(std::floor(u));
            eased[x] = Smooth(u - cell[x]);
        }
    }
};

// Noise along one row of pixels: the four lattice values are looked up again only when x enters the next
// cell, which a large table's neighbouring pixels mostly do not. Gives exactly Noise(x, y, seed).
class NoiseRow {
public:
    NoiseRow(float y, uint32_t seed) : seed_(seed), iy_(static_cast<int>(std::floor(y))), fy_(Smooth(y - iy_)) {}
    // The noise at column x of `columns`.
    float At(const NoiseColumns& columns, int x) {
        int ix = columns.cell[x];
        if (ix != ix_ || !ready_) {
            ix_ = ix;
            ready_ = true;
            a_ = Hash01(ix, iy_, seed_);
            b_ = Hash01(ix + 1, iy_, seed_);
            c_ = Hash01(ix, iy_ + 1, seed_);
            d_ = Hash01(ix + 1, iy_ + 1, seed_);
        }
        float fx = columns.eased[x];
        return Lerp(Lerp(a_, b_, fx), Lerp(c_, d_, fx), fy_);
    }

private:
    uint32_t seed_;
    int iy_;
    float fy_;
    int ix_ = 0;
    bool ready_ = false;
    float a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

// Hash01 of whole cells along one row, looked up again only when x enters the next cell.
class HashRow {
public:
    HashRow(int y, uint32_t seed) : y_(y), seed_(seed) {}
    float At(int x) {
        if (x != x_ || !ready_) {
            x_ = x;
            ready_ = true;
            value_ = Hash01(x, y_, seed_);
        }
        return value_;
    }

private:
    int y_;
    uint32_t seed_;
    int x_ = 0;
    bool ready_ = false;
    float value_ = 0;
};

} // namespace

bool KnownTable(const std::string& t) {
    return t == "green" || t == "blue" || t == "burgundy" || t == "walnut" || t == "slate";
}

Image PaintTable(const std::string& theme, bool portrait, int w, int h, TableFinish finish) {
    Image image(w, h);
    if (image.Empty()) return image;
    TableLook look = LookOf(theme);
    // One texture unit is a thousandth of the longer side, so the cloth looks alike at every window size.
    float unit = std::max(w, h) / 1000.0f;
    float inv = 1.0f / std::max(unit, 0.25f);
    // The light falls where the pyramid lies: upper middle in portrait, a little above centre in landscape.
    Vec2 light{w * 0.5f, h * (portrait ? 0.38f : 0.42f)};
    Vec2 radii{std::max(w, h) * 0.75f, std::max(w, h) * (portrait ? 0.8f : 0.62f)};
    bool wood = theme == "walnut";
    // The cloth's woven motif, decided once rather than by comparing names at every pixel.
    enum class Motif { None, Twill, Diamonds, Grid };
    Motif motif = theme == "blue"       ? Motif::Twill
                  : theme == "burgundy" ? Motif::Diamonds
                  : theme == "slate"    ? Motif::Grid
                                        : Motif::None;
    // What depends on the column alone, shared by every row: the vignette's and the light's squared
    // distances across the picture, the position in texture units and the noise cells of the cloth.
    std::vector<float> vignetteAcross(static_cast<size_t>(std::max(w, 0))), lightAcross(vignetteAcross.size()),
        units(vignetteAcross.size());
    std::vector<int> grainCells(vignetteAcross.size());
    for (int x = 0; x < w; ++x) {
        float u = (x + 0.5f) / w * 2.0f - 1.0f;
        vignetteAcross[x] = u * u * 0.5f;
        float dx = (x + 0.5f - light.x) / radii.x;
        lightAcross[x] = dx * dx;
        units[x] = x * inv;
        grainCells[x] = static_cast<int>(units[x] * 1.7f);
    }
    NoiseColumns fibreColumns(w, [&](int x) { return units[x] / 3.0f; });
    NoiseColumns cloudColumns(w, [&](int x) { return units[x] / 140.0f; });
    // Rows are independent, so large tables are painted by several threads; every pixel still depends only
    // on its own position, which keeps the picture the same whatever the number of threads.
    auto paintRows = [&](int y0, int y1) {
        // A row is painted in three tight passes rather than one loop doing everything: the light's falloff,
        // the cloth's shading, then the colours with the vignette.
        std::vector<float> falloff(static_cast<size_t>(w)), shading(static_cast<size_t>(w));
        for (int y = y0; y < y1; ++y) {
            float v = (y + 0.5f) / h * 2.0f - 1.0f, down = v * v * 0.5f;
            float dy = (y + 0.5f - light.y) / radii.y, lightDown = dy * dy;
            float uy = y * inv;
            for (int x = 0; x < w; ++x) {
                float t = Clamp01(std::sqrt(lightAcross[x] + lightDown));
                falloff[x] = t * t * (3 - 2 * t);
            }
            if (wood) {
                for (int x = 0; x < w; ++x) {
                    // Planks along the longer side, with grain lines bent by noise.
                    float ux = units[x];
                    float along = portrait ? uy : ux, across = portrait ? ux : uy;
                    float plank = std::floor(across / 160.0f);
                    float warp = Noise(along / 90.0f, across / 40.0f + plank * 7, look.seed) * 6.0f;
                    float rings = std::sin((across + warp * 9.0f + plank * 37.0f) * 0.42f) * 0.5f + 0.5f;
                    float shade = 0.92f + 0.08f * rings +
                                  0.05f * (Hash01(static_cast<int>(plank), 0, look.seed) - 0.5f);
                    float seam = std::fabs(std::fmod(across, 160.0f));
                    if (seam < 1.6f) shade *= 0.72f + 0.17f * seam;
                    shading[x] = shade *
                                 (1.0f + look.grain * (Noise(along / 2.0f, across * 1.5f, look.seed + 3) - 0.5f));
                }
            } else {
                HashRow grainRow(static_cast<int>(uy * 1.7f), look.seed);
                NoiseRow fibreRow(uy / 3.0f, look.seed + 1), cloudRow(uy / 140.0f, look.seed + 2);
                for (int x = 0; x < w; ++x) {
                    float grain = grainRow.At(grainCells[x]) - 0.5f;
                    float fibre = fibreRow.At(fibreColumns, x) - 0.5f;
                    float cloud = cloudRow.At(cloudColumns, x) - 0.5f;
                    float shade = 1.0f + look.grain * (grain * 0.6f + fibre) + look.cloud * cloud;
                    // A faint woven motif tells the cloths apart beyond their colour.
                    float ux = units[x];
                    if (motif == Motif::Twill) {
                        shade *= 1.0f + 0.05f * Lines(ux + uy, 16.0f, 1.4f, unit) +
                                 0.03f * Lines(ux - uy, 16.0f, 0.8f, unit);
                    } else if (motif == Motif::Diamonds) {
                        float cx = ux / 64.0f - std::floor(ux / 64.0f) - 0.5f,
                              cy = uy / 64.0f - std::floor(uy / 64.0f) - 0.5f;
                        float diamond = (std::fabs(cx) + std::fabs(cy)) * 64.0f;
                        shade *= 1.0f + 0.09f * Lines(diamond - 22.0f, 1e6f, 1.6f, unit) +
                                 0.06f * Lines(diamond - 27.0f, 1e6f, 0.8f, unit) +
                                 0.08f * std::clamp((4.0f - diamond) * unit, 0.0f, 1.0f);
                    } else if (motif == Motif::Grid) {
                        shade *= 1.0f + 0.04f * Lines(ux, 7.0f, 1.0f, unit) + 0.04f * Lines(uy, 7.0f, 1.0f, unit);
                    }
                    shading[x] = shade;
                }
            }
            if (finish == TableFinish::Vignette)
                for (int x = 0; x < w; ++x) shading[x] *= Vignette(vignetteAcross[x] + down);
            uint8_t* d = image.At(0, y);
            for (int x = 0; x < w; ++x, d += 4) {
                float t = falloff[x], shade = shading[x];
                d[0] = static_cast<uint8_t>(std::clamp(Lerp(look.center.r, look.edge.r, t) * shade, 0.0f, 1.0f) * 255 +
                                            0.5f);
                d[1] = static_cast<uint8_t>(std::clamp(Lerp(look.center.g, look.edge.g, t) * shade, 0.0f, 1.0f) * 255 +
                                            0.5f);
                d[2] = static_cast<uint8_t>(std::clamp(Lerp(look.center.b, look.edge.b, t) * shade, 0.0f, 1.0f) * 255 +
                                            0.5f);
                d[3] = 255;
            }
        }
    };
    // A small table is not worth the threads; a large one is shared out 16 rows at a time.
    unsigned threads = static_cast<long>(w) * h < 200000 ? 1u : std::min(platform::UsableCores(), 8u);
    platform::ParallelFor(h, 16, paintRows, threads);
    // A faint inset line around the table, like the stitched edge of a card-table cloth.
    if (!wood) {
        Canvas canvas(image);
        float inset = 18 * unit;
        canvas.Stroke(Path().AddRoundedRect({inset, inset, w - 2 * inset, h - 2 * inset}, 24 * unit),
                      {.width = std::max(1.0f, 1.5f * unit)}, Paint::Solid(Hex(0xFFFFFF, 0.10f)));
    }
    return image;
}

} // namespace board::art
