// The table pictures as the game shows them: a gentle vignette towards the corners, the middle untouched.
#include "board/art/art_library.h"
#include "board/art/painters_local.h"

#include <gtest/gtest.h>

#include <string>

namespace board::art {
namespace {

// Mean brightness (0 to 255) of a w x h patch at (x, y).
double Brightness(const Image& image, int x, int y, int w, int h) {
    double sum = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            const uint8_t* p = image.At(xx, yy);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    return sum / (w * h);
}

struct Shape {
    int w, h;
};

TEST(TableVignette, TheCornersDarkenGentlyAndTheMiddleIsLeftAsItIs) {
    for (const char* theme : {"green", "blue", "burgundy", "walnut", "slate"})
        for (Shape shape : {Shape{160, 100}, Shape{210, 90}, Shape{100, 178}, Shape{90, 210}}) {
            bool portrait = shape.h > shape.w;
            SCOPED_TRACE(std::string(theme) + " " + std::to_string(shape.w) + "x" + std::to_string(shape.h));
            platform::SpritePtr shipped = FindArt(std::string("table/") + theme +
                                                  (portrait ? "/portrait" : "/landscape"));
            ASSERT_TRUE(shipped && shipped->paint);
            Image shown = shipped->paint(shape.w, shape.h);
            Image plain = PaintTable(theme, portrait, shape.w, shape.h, TableFinish::Plain);
            ASSERT_EQ(shown.width, shape.w);
            ASSERT_EQ(shown.height, shape.h);
            // The middle, where the cards lie: the very same pixels.
            int differing = 0;
            for (int y = shape.h * 3 / 10; y < shape.h * 7 / 10; ++y)
                for (int x = shape.w * 3 / 10; x < shape.w * 7 / 10; ++x)
                    for (int c = 0; c < 4; ++c) differing += shown.At(x, y)[c] != plain.At(x, y)[c];
            EXPECT_EQ(differing, 0);
            // Each corner: clearly darker, but a gentle shade, not a black frame.
            const int patch = 3;
            for (auto [x, y] :
                 {std::pair{0, 0}, {shape.w - patch, 0}, {0, shape.h - patch}, {shape.w - patch, shape.h - patch}}) {
                double ratio = Brightness(shown, x, y, patch, patch) / Brightness(plain, x, y, patch, patch);
                EXPECT_LT(ratio, 0.85) << x << "," << y;
                EXPECT_GT(ratio, 0.65) << x << "," << y;
            }
            // The middle of each side is darkened less than the corners.
            double corner = Brightness(shown, 0, 0, patch, patch) / Brightness(plain, 0, 0, patch, patch);
            for (auto [x, y] : {std::pair{shape.w / 2, 0},
                                {0, shape.h / 2},
                                {shape.w - patch, shape.h / 2},
                                {shape.w / 2, shape.h - patch}}) {
                double ratio = Brightness(shown, x, y, patch, patch) / Brightness(plain, x, y, patch, patch);
                EXPECT_GT(ratio, corner + 0.05) << x << "," << y;
                EXPECT_LE(ratio, 1.0) << x << "," << y;
            }
        }
}

} // namespace
} // namespace board::art
