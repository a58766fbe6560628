// Pixel checks of the classic face set as the game ships it: pips placed as on printed cards, twelve court
// figures, the index at both ends and the clean band of a covered card.
#include "board/art/card_face.h"
#include "board/art/image_settings.h"
#include "board/art/suits.h"
#include "platform/content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace board::art {
namespace {

using platform::Image;
using platform::SpritePtr;
using platform::raster::Box;

constexpr int kW = 400, kH = 560; // two pixels a face unit
constexpr float kScale = kW / kFaceWidth;

const ImageSettings& Shipped() {
    static const ImageSettings settings = ImageSettings::Parse(platform::Content::LoadJson(ImageSettings::kResource));
    return settings;
}
const FaceLayout& ClassicLayout() { return Shipped().cardFaceGroups.at(0).layout; }

int CardId(int suit, int rank) { return suit * 13 + rank; }

Image Face(int suit, int rank, FaceParts parts = FaceParts::Whole) {
    return PaintCardFace(Shipped(), 0, CardId(suit, rank), kW, kH, parts);
}

// A pixel in the colour of the suit (red suits: red; black suits: near black), clearly, not an edge blend.
bool Inked(const Image& image, int x, int y, int suit) {
    const uint8_t* p = image.At(x, y);
    if (p[3] < 200) return false; // outside the card's rounded corners
    if (suit == kDiamonds || suit == kHearts) return p[0] > 140 && p[1] < 130 && p[2] < 130;
    return p[0] + p[1] + p[2] < 3 * 130;
}

struct Blob {
    int minX, minY, maxX, maxY, pixels;
};

// The separate inked shapes inside a face box (4-connected).
std::vector<Blob> Blobs(const Image& image, Box box, int suit) {
    int x0 = static_cast<int>(box.x * kScale), y0 = static_cast<int>(box.y * kScale);
    int x1 = static_cast<int>(box.Right() * kScale), y1 = static_cast<int>(box.Bottom() * kScale);
    std::vector<char> seen(static_cast<size_t>(kW) * kH, 0);
    std::vector<Blob> blobs;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (seen[y * kW + x] || !Inked(image, x, y, suit)) continue;
            Blob b{x, y, x, y, 0};
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[y * kW + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                ++b.pixels;
                b.minX = std::min(b.minX, cx), b.maxX = std::max(b.maxX, cx);
                b.minY = std::min(b.minY, cy), b.maxY = std::max(b.maxY, cy);
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int nx = cx + dx, ny = cy + dy;
                    if (nx < x0 || ny < y0 || nx >= x1 || ny >= y1 || seen[ny * kW + nx]) continue;
                    if (!Inked(image, nx, ny, suit)) continue;
                    seen[ny * kW + nx] = 1;
                    stack.push_back({nx, ny});
                }
            }
            if (b.pixels > 20) blobs.push_back(b); // not a stray anti-aliased pixel
        }
    return blobs;
}

bool Overlaps(const Blob& b, Box box) {
    return b.maxX >= box.x * kScale && b.minX < box.Right() * kScale && b.maxY >= box.y * kScale &&
           b.minY < box.Bottom() * kScale;
}

class PipCountTest : public ::testing::TestWithParam<int> {};

TEST_P(PipCountTest, EachNumberCardCarriesItsRankInPipsInsideThePipAreaClearOfTheIndex) {
    const int rank = GetParam();
    const FaceLayout& layout = ClassicLayout();
    for (int suit = 0; suit < 4; ++suit) {
        Image face = Face(suit, rank);
        // Everything inked between the two index corners is a pip.
        Box middle{0, 0, kFaceWidth, kFaceHeight};
        std::vector<Blob> all = Blobs(face, middle, suit);
        std::vector<Blob> pips;
        for (const Blob& b : all)
            if (!Overlaps(b, layout.rank) && !Overlaps(b, layout.suit) && !Overlaps(b, TurnedBox(layout.rank)) &&
                !Overlaps(b, TurnedBox(layout.suit)))
                pips.push_back(b);
        EXPECT_EQ(static_cast<int>(pips.size()), rank) << "suit " << suit;
        for (const Blob& b : pips) {
            EXPECT_GE(b.minX, layout.pips.x * kScale - 1) << "suit " << suit;
            EXPECT_LE(b.maxX, layout.pips.Right() * kScale + 1) << "suit " << suit;
            EXPECT_GE(b.minY, layout.pips.y * kScale - 1) << "suit " << suit;
            EXPECT_LE(b.maxY, layout.pips.Bottom() * kScale + 1) << "suit " << suit;
        }
        // The index shapes are exactly the two corners: rank and suit at each end.
        EXPECT_EQ(all.size(), pips.size() + (rank == 10 ? 6u : 4u)) << "suit " << suit;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranks, PipCountTest, ::testing::Range(2, 11));

TEST(ClassicFaces, PipsBelowTheMiddleAreTurnedRound) {
    // A heart's point is at its bottom: in the upper row the lowest ink is at the middle of the pip, in the
    // lower row the highest.
    Image face = Face(kHearts, 2);
    std::vector<Blob> pips = Blobs(face, ClassicLayout().pips, kHearts);
    ASSERT_EQ(pips.size(), 2u);
    auto widthAt = [&](const Blob& b, int y) {
        int n = 0;
        for (int x = b.minX; x <= b.maxX; ++x) n += Inked(face, x, y, kHearts);
        return n;
    };
    const Blob& top = pips[0].minY < pips[1].minY ? pips[0] : pips[1];
    const Blob& low = pips[0].minY < pips[1].minY ? pips[1] : pips[0];
    EXPECT_LT(widthAt(top, top.maxY - 2), widthAt(top, top.minY + (top.maxY - top.minY) / 4));
    EXPECT_LT(widthAt(low, low.minY + 2), widthAt(low, low.maxY - (low.maxY - low.minY) / 4));
}

TEST(ClassicFaces, TheAceOfSpadesIsLargerThanTheOtherAces) {
    auto pipArea = [](int suit) {
        std::vector<Blob> blobs = Blobs(Face(suit, 1), ClassicLayout().pips, suit);
        int largest = 0;
        for (const Blob& b : blobs) largest = std::max(largest, (b.maxX - b.minX) * (b.maxY - b.minY));
        return largest;
    };
    int spades = pipArea(kSpades);
    for (int suit : {kDiamonds, kHearts, kClubs}) EXPECT_GT(spades, pipArea(suit) * 1.3) << "suit " << suit;
}

double MeanDifference(const Image& a, const Image& b, Box box) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(box.y * kScale); y < static_cast<int>(box.Bottom() * kScale); ++y)
        for (int x = static_cast<int>(box.x * kScale); x < static_cast<int>(box.Right() * kScale); ++x) {
            for (int c = 0; c < 3; ++c) sum += std::abs(a.At(x, y)[c] - b.At(x, y)[c]);
            ++n;
        }
    return n ? sum / (3.0 * n) : 0;
}

TEST(ClassicFaces, TwelveCourtFiguresEachUnlikeTheOthers) {
    Box court = ClassicLayout().court;
    std::vector<Image> figures;
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 11; rank <= 13; ++rank) figures.push_back(Face(suit, rank));
    for (size_t i = 0; i < figures.size(); ++i)
        for (size_t j = i + 1; j < figures.size(); ++j)
            EXPECT_GT(MeanDifference(figures[i], figures[j], court), 6.0)
                << "suit " << i / 3 << " court " << i % 3 << " against suit " << j / 3 << " court " << j % 3;
}

TEST(ClassicFaces, ACourtFigureIsMirroredAtTheMiddle) {
    Box court = ClassicLayout().court;
    Image face = Face(kClubs, 13);
    double sum = 0;
    int n = 0;
    int x0 = static_cast<int>(court.x * kScale) + 6, x1 = static_cast<int>(court.Right() * kScale) - 6;
    int y0 = static_cast<int>(court.y * kScale) + 6, mid = static_cast<int>((court.y + court.h / 2) * kScale) - 4;
    int cx = x0 + x1, cy = static_cast<int>((court.y * 2 + court.h) * kScale);
    for (int y = y0; y < mid; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = face.At(x, y);
            const uint8_t* q = face.At(cx - x - 1, cy - y - 1);
            for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
            ++n;
        }
    EXPECT_LT(sum / (3.0 * n), 6.0);
}

TEST(ClassicFaces, TheLowerCornerRepeatsTheIndexTurnedRound) {
    const FaceLayout& layout = ClassicLayout();
    Image face = Face(kHearts, 7);
    Box top{std::min(layout.rank.x, layout.suit.x), layout.rank.y, std::max(layout.rank.w, layout.suit.w),
            layout.suit.Bottom() - layout.rank.y};
    // The blank face shades from top to bottom, so the ink is compared, not the colours.
    int inked = 0, differing = 0;
    for (int y = static_cast<int>(top.y * kScale); y < static_cast<int>(top.Bottom() * kScale); ++y)
        for (int x = static_cast<int>(top.x * kScale); x < static_cast<int>(top.Right() * kScale); ++x) {
            bool here = Inked(face, x, y, kHearts), there = Inked(face, kW - 1 - x, kH - 1 - y, kHearts);
            inked += here;
            differing += here != there;
        }
    EXPECT_GT(inked, 200) << "the corner holds the index";
    EXPECT_LT(differing, inked / 20);
}

TEST(ClassicFaces, ACoveredFaceKeepsItsIndexAndShowsNothingOfItsMiddle) {
    const FaceLayout& layout = ClassicLayout();
    for (int rank : {1, 7, 10, 11, 13}) {
        Image whole = Face(kSpades, rank), covered = Face(kSpades, rank, FaceParts::IndexOnly);
        EXPECT_LT(MeanDifference(whole, covered, layout.rank), 0.5) << rank;
        EXPECT_LT(MeanDifference(whole, covered, layout.suit), 0.5) << rank;
        Box middle = rank > 10 ? layout.court : layout.pips;
        EXPECT_TRUE(Blobs(covered, middle, kSpades).empty()) << rank;
        EXPECT_GT(MeanDifference(whole, covered, middle), 3.0) << rank;
    }
}

} // namespace
} // namespace board::art

namespace board::art {
namespace {

TEST(CardShadow, FallsAroundTheCardAndNeverInsideIt) {
    for (const ShadowLook& look : {kRestingShadow, kLiftedShadow})
        for (float cardW : {96.0f, 192.0f, 48.0f}) {
            int w = static_cast<int>(std::lround(cardW * (1 + 2 * look.margin)));
            int h = static_cast<int>(std::lround(cardW * 1.4f + 2 * cardW * look.margin));
            SCOPED_TRACE("margin " + std::to_string(look.margin) + " card " + std::to_string(cardW));
            Image shadow = PaintCardShadow(w, h, look);
            Box card = CardBoxInShadow(w, h, look);
            EXPECT_NEAR(card.w, cardW, 1.0f);
            auto alpha = [&](float x, float y) { return shadow.At(static_cast<int>(x), static_cast<int>(y))[3]; };
            // Inside the card (clear of its rounded corners): nothing.
            for (float fy : {0.1f, 0.5f, 0.9f})
                for (float fx : {0.1f, 0.5f, 0.9f}) EXPECT_EQ(alpha(card.x + card.w * fx, card.y + card.h * fy), 0);
            // Just outside its lower edge and its sides: a visible shade, darker below than above.
            float below = alpha(card.Center().x, card.Bottom() + 1.5f), above = alpha(card.Center().x, card.y - 1.5f);
            EXPECT_GT(below, 40);
            EXPECT_GT(alpha(card.x - 1.5f, card.Center().y), 20);
            EXPECT_GT(alpha(card.Right() + 1.5f, card.Center().y), 20);
            EXPECT_GT(below, above);
            // Fading out towards the picture's edge.
            EXPECT_LT(alpha(card.Center().x, h - 1.0f), below);
            EXPECT_LT(alpha(card.Center().x, h - 1.0f), 24);
        }
}

TEST(CardShadow, ALiftedCardCastsADarkerShadowThatReachesFurther) {
    for (float cardW : {96.0f, 192.0f, 48.0f}) {
        SCOPED_TRACE("card " + std::to_string(cardW));
        auto paint = [&](const ShadowLook& look) {
            int w = static_cast<int>(std::lround(cardW * (1 + 2 * look.margin)));
            int h = static_cast<int>(std::lround(cardW * 1.4f + 2 * cardW * look.margin));
            return std::pair{PaintCardShadow(w, h, look), CardBoxInShadow(w, h, look)};
        };
        auto [resting, restingCard] = paint(kRestingShadow);
        auto [lifted, liftedCard] = paint(kLiftedShadow);
        // The shade at a distance below the card's lower edge and beside its right edge (0 beyond the picture).
        auto below = [](const Image& image, Box card, float d) {
            int x = static_cast<int>(card.Center().x), y = static_cast<int>(card.Bottom() + d);
            return y < image.height ? image.At(x, y)[3] : 0;
        };
        auto beside = [](const Image& image, Box card, float d) {
            int x = static_cast<int>(card.Right() + d), y = static_cast<int>(card.Center().y);
            return x < image.width ? image.At(x, y)[3] : 0;
        };
        int restingSum = 0, liftedSum = 0;
        for (float d = 1.5f; d < cardW * 0.2f; d += 1.0f) {
            EXPECT_GE(below(lifted, liftedCard, d) + 2, below(resting, restingCard, d)) << d;
            EXPECT_GE(beside(lifted, liftedCard, d) + 2, beside(resting, restingCard, d)) << d;
            restingSum += below(resting, restingCard, d) + beside(resting, restingCard, d);
            liftedSum += below(lifted, liftedCard, d) + beside(lifted, liftedCard, d);
        }
        EXPECT_GT(liftedSum, restingSum * 2);
        // An eighth of a card's width below its lower edge the resting shadow is gone and the lifted one shows.
        EXPECT_LT(below(resting, restingCard, cardW * 0.125f), 8);
        EXPECT_GT(below(lifted, liftedCard, cardW * 0.125f), 30);
    }
}

} // namespace
} // namespace board::art

namespace board::art {
namespace {

TEST(AppIcon, ARoundedTileWithClearCornersAtEverySize) {
    for (int size : {16, 32, 64, 256}) {
        Image icon = PaintAppIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        EXPECT_LT(icon.At(0, 0)[3], 24) << size; // at most the faint edge of the tile's shadow
        EXPECT_LT(icon.At(size - 1, 0)[3], 24) << size;
        EXPECT_EQ(icon.At(size / 2, size / 2)[3], 255) << size;
        // The cards are light on the dark green tile.
        const uint8_t* card = icon.At(size / 2, static_cast<int>(size * 0.7f));
        const uint8_t* table = icon.At(static_cast<int>(size * 0.12f), size / 2);
        EXPECT_GT(card[0] + card[1] + card[2], table[0] + table[1] + table[2] + 200) << size;
    }
}

// A new window size paints a few dozen faces at once on several threads, all on the same blank face.
TEST(CardFacesAtOnce, FacesPaintedTogetherOnThreadsAreTheFacesPaintedOneByOne) {
    struct Size {
        int w, h;
    };
    // Sizes a window may pass through, two of them differing by one pixel only; more sizes than are kept.
    const std::vector<Size> sizes = {{61, 85}, {61, 86}, {40, 56}, {52, 73}, {33, 46},
                                     {70, 98}, {45, 63}, {57, 80}, {61, 85}};
    const std::vector<int> cards = {1, 10, 45};
    std::vector<std::vector<Image>> alone;
    for (Size size : sizes) {
        alone.emplace_back();
        for (int id : cards) alone.back().push_back(PaintCardFace(Shipped(), 0, id, size.w, size.h));
    }
    // The blank face's edge rows show through at the top and bottom of every face of its size.
    SpritePtr blank = Shipped().cardFaceGroups.at(0).blankCard;
    for (size_t s = 0; s < sizes.size(); ++s) {
        Image expected = blank->paint(sizes[s].w, sizes[s].h);
        for (const Image& face : alone[s]) {
            ASSERT_EQ(face.width, sizes[s].w);
            ASSERT_EQ(face.height, sizes[s].h);
            for (int y : {0, 1, face.height - 2, face.height - 1})
                EXPECT_TRUE(std::equal(face.At(0, y), face.At(0, y) + face.width * 4, expected.At(0, y)))
                    << sizes[s].w << "x" << sizes[s].h << " row " << y;
        }
    }
    // All at once, each thread taking every size in its own order.
    const int threads = 3;
    std::vector<std::vector<std::vector<Image>>> together(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            together[t].resize(sizes.size());
            for (size_t k = 0; k < sizes.size(); ++k) {
                size_t s = (k + t) % sizes.size();
                for (int id : cards) together[t][s].push_back(PaintCardFace(Shipped(), 0, id, sizes[s].w, sizes[s].h));
            }
        });
    for (std::thread& worker : workers) worker.join();
    for (int t = 0; t < threads; ++t)
        for (size_t s = 0; s < sizes.size(); ++s)
            for (size_t c = 0; c < cards.size(); ++c)
                EXPECT_EQ(together[t][s][c].rgba, alone[s][c].rgba)
                    << "thread " << t << ", card " << cards[c] << " at " << sizes[s].w << "x" << sizes[s].h;
}

} // namespace
} // namespace board::art
