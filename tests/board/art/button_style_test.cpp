// The interface's buttons share one style; only the main action's skin stands out.
#include "board/art/art_library.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace board::art {
namespace {

double Difference(const platform::Image& a, const platform::Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(a.rgba[i] - b.rgba[i]);
    return sum / a.rgba.size();
}

TEST(ButtonStyle, TheBlueAndGreenSkinsAreOneCalmStyleAndOrangeIsTheAccent) {
    for (auto [w, h] : {std::pair{250, 96}, std::pair{192, 108}, std::pair{520, 120}}) {
        platform::Image blue = FindArt("button/blue")->paint(w, h), green = FindArt("button/green")->paint(w, h),
                        orange = FindArt("button/orange")->paint(w, h);
        EXPECT_EQ(blue.rgba, green.rgba) << w;
        EXPECT_GT(Difference(blue, orange), 30.0) << w;
        // Lightly raised, not a pill: the corner is rounded off but the middle of the left edge is filled.
        EXPECT_EQ(blue.At(0, 0)[3], 0) << w;
        EXPECT_GT(blue.At(2, h / 2)[3], 200) << w;
        // Calm: the face is one tone from top to bottom, no gloss band.
        const uint8_t* upper = blue.At(w / 2, h / 4);
        const uint8_t* lower = blue.At(w / 2, h * 3 / 5);
        EXPECT_LT(std::abs(upper[0] - lower[0]) + std::abs(upper[1] - lower[1]) + std::abs(upper[2] - lower[2]), 24)
            << w;
    }
}

} // namespace
} // namespace board::art
