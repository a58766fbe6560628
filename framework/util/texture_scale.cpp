/*
 * Builds the resized picture in a separate image and then moves it over the original. The target
 * rows are cut into bands, each handled by one thread that writes only its own rows and just reads
 * the shared source, so no lock is needed. The original may be replaced only after the workers
 * have been joined.
 */
#include "framework/util/texture_scale.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace framework {
namespace {

struct Job {
    const platform::Image* source;
    platform::Image* target;
    float ratioX;
    float ratioY;
    bool bilinear;
};

// Rounds before clamping, so 254.6 becomes 255 and a value below 0 becomes 0 instead of wrapping.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

void ScaleRows(const Job& job, int start, int end) {
    const platform::Image& src = *job.source;
    platform::Image& dst = *job.target;
    for (int y = start; y < end; ++y) {
        if (!job.bilinear) {
            // Takes the source row at or before the scaled position; going from 4 rows to 2 the
            // ratio is 2 and rows 0 and 2 are used. The min guards against float rounding past the
            // last row.
            int sy = std::min(src.height - 1, static_cast<int>(job.ratioY * static_cast<float>(y)));
            for (int x = 0; x < dst.width; ++x) {
                int sx = std::min(src.width - 1, static_cast<int>(job.ratioX * static_cast<float>(x)));
                std::copy_n(src.At(sx, sy), 4, dst.At(x, y));
            }
            continue;
        }
        float fy = static_cast<float>(y) * job.ratioY;
        int y1 = std::min(src.height - 1, static_cast<int>(std::floor(fy)));
        int y2 = std::min(src.height - 1, y1 + 1); // a one-pixel-high source blends a row with itself
        float yLerp = fy - static_cast<float>(y1);
        for (int x = 0; x < dst.width; ++x) {
            float fx = static_cast<float>(x) * job.ratioX;
            int x1 = std::min(src.width - 1, static_cast<int>(std::floor(fx)));
            int x2 = std::min(src.width - 1, x1 + 1);
            float xLerp = fx - static_cast<float>(x1);
            const uint8_t* a = src.At(x1, y1);
            const uint8_t* b = src.At(x2, y1);
            const uint8_t* c = src.At(x1, y2);
            const uint8_t* d = src.At(x2, y2);
            uint8_t* out = dst.At(x, y);
            // Byte differences are computed as int, so a falling gradient gives a negative step:
            // 200 and 100 at xLerp 0.5 give 150.
            for (int k = 0; k < 4; ++k) {
                // Unclamped linear blends, as the colour maths of the engine does them.
                float top = a[k] + (b[k] - a[k]) * xLerp;
                float bottom = c[k] + (d[k] - c[k]) * xLerp;
                out[k] = ToByte(top + (bottom - top) * yLerp);
            }
        }
    }
}

bool Scale(platform::Image& texture, int newWidth, int newHeight, bool bilinear) {
    if (texture.Empty() || newWidth < 1 || newHeight < 1) return false;
    platform::Image result(newWidth, newHeight);
    // Bilinear steps span width - 1 because each sample also needs its right neighbour: from 4 to
    // 2 columns the step is 1.5, so column 1 blends source columns 1 and 2 equally.
    Job job{.source = &texture,
            .target = &result,
            .ratioX = bilinear ? static_cast<float>(texture.width - 1) / static_cast<float>(newWidth)
                               : static_cast<float>(texture.width) / static_cast<float>(newWidth),
            .ratioY = bilinear ? static_cast<float>(texture.height - 1) / static_cast<float>(newHeight)
                               : static_cast<float>(texture.height) / static_cast<float>(newHeight),
            .bilinear = bilinear};
    // hardware_concurrency may return 0, hence the lower bound; the upper one keeps each band at
    // least one row high.
    int cores = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, newHeight);
    int slice = newHeight / cores;
    std::vector<std::thread> workers;
    // Every band but the last on its own thread, the last on this one.
    for (int i = 0; i < cores - 1; ++i) workers.emplace_back(ScaleRows, std::cref(job), slice * i, slice * (i + 1));
    // The last band also takes the remainder: 10 rows on 4 cores make bands of 2, 2, 2 and 4.
    ScaleRows(job, slice * (cores - 1), newHeight);
    // The workers hold pointers to texture and result through job, so all must finish before
    // either is moved or goes out of scope.
    for (auto& worker : workers) worker.join();
    texture = std::move(result);
    return true;
}

} // namespace

bool TextureScale::Point(platform::Image& texture, int newWidth, int newHeight) {
    return Scale(texture, newWidth, newHeight, false);
}

bool TextureScale::Bilinear(platform::Image& texture, int newWidth, int newHeight) {
    return Scale(texture, newWidth, newHeight, true);
}

} // namespace framework
