// Pixel checks of the large-index and four-colour face sets as the game ships them: each card repeats its
// index at the lower end, turned round as on printed cards, inside the card and clear of the centre picture.
#include "board/art/card_face.h"
#include "board/art/image_settings.h"
#include "board/art/suits.h"
#include "platform/content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace board::art {
namespace {

using platform::Image;

constexpr int kW = 140, kH = 196; // seven pixels for ten face units, as on a small phone

const ImageSettings& Shipped() {
    static const ImageSettings settings = ImageSettings::Parse(platform::Content::LoadJson(ImageSettings::kResource));
    return settings;
}

// The shipped record with one face set changed by `edit`, the others as shipped.
ImageSettings Edited(int set, void (*edit)(CardFaceGroup&)) {
    ImageSettings copy = Shipped();
    edit(copy.cardFaceGroups.at(set));
    return copy;
}

// Pixels where two pictures of one size clearly differ.
std::vector<char> Differs(const Image& a, const Image& b) {
    std::vector<char> out(static_cast<size_t>(a.width) * a.height, 0);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) + std::abs(p[3] - q[3]);
            out[static_cast<size_t>(y) * a.width + x] = d > 48;
        }
    return out;
}

// True when a marked pixel lies within `reach` pixels of (x, y).
bool Near(const std::vector<char>& marks, int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < kW && ny < kH && marks[static_cast<size_t>(ny) * kW + nx]) return true;
        }
    return false;
}

struct SetCase {
    int set;
    const char* name;
};

class LowerIndexTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(LowerIndexTest, EveryCardRepeatsItsIndexTurnedAtTheLowerEndInsideTheCardAndClearOfTheMiddle) {
    const int set = GetParam().set;
    ASSERT_GT(static_cast<int>(Shipped().cardFaceGroups.size()), set);
    const ImageSettings withoutLow = Edited(set, [](CardFaceGroup& g) { g.bottomIndex = false; });
    // The same face with the lower index's boxes as its upper index: that index, not yet turned.
    const ImageSettings lowOnTop = Edited(set, [](CardFaceGroup& g) {
        g.bottomIndex = false;
        g.layout.rank = g.layout.LowRank();
        g.layout.suit = g.layout.LowSuit();
    });
    const CardFaceGroup& group = Shipped().cardFaceGroups[set];
    ASSERT_TRUE(group.blankCard);
    Image blank = group.blankCard->paint(kW, kH);
    // The big suit is one picture for the Ace to 10, so the widest rank and the Ace stand for them; and every
    // court, whose picture is another shape. Round and leafy suits both.
    const std::vector<std::pair<int, int>> cards{{kHearts, 1},  {kHearts, 10}, {kHearts, 11},   {kHearts, 12},
                                                 {kHearts, 13}, {kClubs, 1},   {kClubs, 10},    {kClubs, 13},
                                                 {kSpades, 12}, {kSpades, 7},  {kDiamonds, 11}, {kDiamonds, 4}};
    for (auto [suit, rank] : cards) {
        SCOPED_TRACE("suit " + std::to_string(suit) + " rank " + std::to_string(rank));
        int id = suit * 13 + rank;
        Image whole = PaintCardFace(Shipped(), set, id, kW, kH);
        Image indexOnly = PaintCardFace(Shipped(), set, id, kW, kH, FaceParts::IndexOnly);
        Image upperOnly = PaintCardFace(withoutLow, set, id, kW, kH, FaceParts::IndexOnly);
        std::vector<char> low = Differs(indexOnly, upperOnly);
        std::vector<char> middle = Differs(whole, indexOnly);
        std::vector<char> upper = Differs(upperOnly, blank);
        std::vector<char> lowUnturned = Differs(PaintCardFace(lowOnTop, set, id, kW, kH, FaceParts::IndexOnly), blank);
        int lowPixels = 0, matching = 0, unturned = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                unturned += lowUnturned[static_cast<size_t>(y) * kW + x];
                if (!low[static_cast<size_t>(y) * kW + x]) continue;
                ++lowPixels;
                // In the lower right corner, well inside the card's rounded outline.
                ASSERT_GT(y, kH * 2 / 3) << x << "," << y;
                ASSERT_GT(x, kW / 2) << x << "," << y;
                ASSERT_TRUE(x + 2 < kW && y + 2 < kH) << x << "," << y;
                for (auto [dx, dy] : {std::pair{2, 2}, {-2, 2}, {2, -2}, {-2, -2}})
                    ASSERT_EQ(blank.At(x + dx, y + dy)[3], 255) << x << "," << y;
                // Clear of the centre picture and of the upper index by two pixels.
                ASSERT_FALSE(Near(middle, x, y, 2)) << x << "," << y;
                ASSERT_FALSE(Near(upper, x, y, 2)) << x << "," << y;
                // Turned half round: where the unturned index has ink at the mirrored point.
                matching += Near(lowUnturned, kW - 1 - x, kH - 1 - y, 1);
            }
        EXPECT_GT(lowPixels, 40) << "a legible rank and suit";
        EXPECT_GT(matching, lowPixels * 95 / 100);
        EXPECT_LT(std::abs(unturned - lowPixels), lowPixels / 10 + 4) << "the whole index, nothing more";
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, LowerIndexTest, ::testing::Values(SetCase{1, "LargeIndex"}, SetCase{2, "FourColours"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace board::art
