/*
 * Tests the path from a card to its pixels. DescribeFace turns a face set, a suit and a zero-based
 * rank into a description of what to draw, FindArt turns names into pictures that paint at a
 * requested size, and PaintCardFace produces the finished face for a card id from 1 to 52. The
 * early tests compare descriptions and picture names on sets built by MakeGroup; the later ones
 * sample painted pixels. ArtChoice holds shared hooks for the player's picks, so the test that
 * sets them has to clear them again.
 */
#include "board/art/art_library.h"
#include "board/art/card_face.h"
#include "board/art/suits.h"
#include "platform/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace board::art {
namespace {

using platform::Color;
using platform::SpritePtr;

// A face set made in the test, with pictures from the library so every slot is distinguishable by name.
CardFaceGroup MakeGroup(bool pictures) {
    // courtArt and colorSuit stay empty: a test that paints court art fills in courtArt itself,
    // and rank colours come from colorRed and colorBlack until colorSuit is set.
    CardFaceGroup g;
    g.nameGroup = "Test";
    g.blankCard = FindArt("card/blank/classic");
    for (int s = 0; s < 4; ++s) g.suitLarge.push_back(FindArt("suit/classic/" + std::to_string(s)));
    // All sixteen numbers differ, so an inset taken from the wrong suit or the wrong side shows
    // up.
    g.offsetSuitLarge = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    g.offsetTopBottomSuitLarge = {{11, 12}, {13, 14}, {15, 16}, {17, 18}};
    g.useImageTextNumber = pictures;
    for (int r = 0; r < 13 && pictures; ++r) {
        g.numbersBlack.push_back(FindArt("rank/bold/black/" + std::to_string(r)));
        g.numbersRed.push_back(FindArt("rank/bold/red/" + std::to_string(r)));
    }
    g.colorRed = Color::Rgb(0xcc0000);
    g.colorBlack = Color::Rgb(0x111111);
    g.cardsRankHasIcon = {10, 11, 12};
    return g;
}

// Gives a missing picture a name too, so a null shows as a failed comparison instead of a crash.
std::string NameOf(const SpritePtr& s) { return s ? s->name : "(none)"; }

TEST(DescribeFace, CourtRanksShowTheirArtAndHideTheBigSuit) {
    CardFaceGroup g = MakeGroup(false);
    // Ranks count from 0, so 11 is the Queen and 9 the 10. The court index is the rank less 10,
    // giving 0 to 2 for Jack to King, and -1 stands for no court picture.
    struct Case {
        int suit, rank;
        int court;
        bool suitMain;
        const char* text;
    } cases[] = {
        {kSpades, 11, 1, false, "Q"},  {kHearts, 10, 0, false, "J"}, {kClubs, 12, 2, false, "K"},
        {kDiamonds, 0, -1, true, "A"}, {kSpades, 9, -1, true, "10"}, {kHearts, 6, -1, true, "7"},
    };
    for (const auto& c : cases) {
        auto f = DescribeFace(g, c.suit, c.rank);
        ASSERT_TRUE(f) << c.rank;
        EXPECT_EQ(f->courtIndex, c.court) << c.rank;
        EXPECT_EQ(f->showSuitMain, c.suitMain) << c.rank;
        EXPECT_TRUE(f->showRankText);
        EXPECT_FALSE(f->showRankPicture);
        EXPECT_EQ(f->rankText, c.text);
        EXPECT_EQ(NameOf(f->suitPicture), "suit/classic/" + std::to_string(c.suit));
        // Suits run diamonds, hearts, clubs, spades from 0 to 3, so the red ones are those below
        // 2.
        EXPECT_EQ(f->rankColor, c.suit < 2 ? g.colorRed : g.colorBlack);
    }
}

TEST(DescribeFace, RankPicturesReplaceTheTextForSetsThatUseThem) {
    CardFaceGroup g = MakeGroup(true);
    auto sevenOfClubs = DescribeFace(g, kClubs, 6);
    ASSERT_TRUE(sevenOfClubs);
    EXPECT_TRUE(sevenOfClubs->showRankPicture);
    EXPECT_FALSE(sevenOfClubs->showRankText);
    EXPECT_EQ(NameOf(sevenOfClubs->rankPicture), "rank/bold/black/6");
    auto aceOfHearts = DescribeFace(g, kHearts, 0);
    EXPECT_EQ(NameOf(aceOfHearts->rankPicture), "rank/bold/red/0");
}

TEST(DescribeFace, InsetsComeFromTheSuitsPairs) {
    CardFaceGroup g = MakeGroup(false);
    // Clubs are suit 2, so the insets are the third pairs: {5, 6} for left and right, {15, 16} for
    // top and bottom.
    auto f = DescribeFace(g, kClubs, 3);
    EXPECT_FLOAT_EQ(f->insetLeft, 5);
    EXPECT_FLOAT_EQ(f->insetRight, 6);
    EXPECT_FLOAT_EQ(f->insetTop, 15);
    EXPECT_FLOAT_EQ(f->insetBottom, 16);
}

TEST(DescribeFace, CourtTintFollowsTheSuitColourWhenTheSetAsks) {
    CardFaceGroup g = MakeGroup(false);
    EXPECT_FALSE(DescribeFace(g, kHearts, 12)->tintCourt);
    g.useIconColor = true;
    EXPECT_EQ(DescribeFace(g, kHearts, 12)->courtColor, g.colorRed);
    EXPECT_EQ(DescribeFace(g, kSpades, 12)->courtColor, g.colorBlack);
}

TEST(DescribeFace, FourColourSetsColourTheRankPerSuit) {
    CardFaceGroup g = MakeGroup(false);
    g.colorSuit = {Color::Rgb(0x0000ff), Color::Rgb(0xff0000), Color::Rgb(0x00ff00), Color::Rgb(0x000000)};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(DescribeFace(g, s, 4)->rankColor, g.colorSuit[s]);
}

TEST(DescribeFace, RootsAndBadInputsDrawNothingAndListedLowRanksKeepTheirSuit) {
    CardFaceGroup g = MakeGroup(false);
    EXPECT_FALSE(DescribeFace(g, kSpades, -1));
    EXPECT_FALSE(DescribeFace(g, -1, 3));
    EXPECT_FALSE(DescribeFace(g, kSpades, 13));
    // A set that lists the Ace for court art has no object for it: the big suit stays.
    g.cardsRankHasIcon = {0};
    auto ace = DescribeFace(g, kSpades, 0);
    EXPECT_EQ(ace->courtIndex, -1);
    EXPECT_TRUE(ace->showSuitMain);
}

TEST(ChosenArt, AnIndexOutsideTheRecordFallsBackToTheFirst) {
    ImageSettings s;
    s.cardFaceGroups = {MakeGroup(false), MakeGroup(true)};
    s.cardbackHiResolurion = {FindArt("back/lattice"), FindArt("back/waves")};
    platform::LogCapture log;
    // Compares addresses: the result points into the record's own list, so it is usable no longer
    // than that list stays in place.
    EXPECT_EQ(ChosenFaceSet(s, 1), &s.cardFaceGroups[1]);
    EXPECT_EQ(ChosenFaceSet(s, 5), &s.cardFaceGroups[0]);
    EXPECT_EQ(ChosenFaceSet(s, -1), &s.cardFaceGroups[0]);
    EXPECT_TRUE(log.Contains("Face set 5 is not in the image settings; using 0"));
    EXPECT_EQ(NameOf(ChosenPicture(s.cardbackHiResolurion, 9)), "back/lattice");
    EXPECT_EQ(ChosenPicture({}, 0), nullptr);
    EXPECT_EQ(ChosenFaceSet(ImageSettings{}, 0), nullptr);
}

TEST(ChosenArt, SelectedPicturesFollowThePlayersPicks) {
    ImageSettings s;
    s.cardbackHiResolurion = {FindArt("back/lattice"), FindArt("back/waves")};
    s.background = {FindArt("table/green/landscape"), FindArt("table/blue/landscape")};
    s.backgroundPortrait = {FindArt("table/green/portrait"), FindArt("table/blue/portrait")};
    // These hooks are shared state that outlives the test. The checks before the reset are
    // non-fatal, so a failed one still reaches the lines that clear them.
    ArtChoice::cardBack = [] { return 1; };
    ArtChoice::background = [] { return 1; };
    EXPECT_EQ(NameOf(SelectedCardBack(s)), "back/waves");
    EXPECT_EQ(NameOf(SelectedBackground(false, s)), "table/blue/landscape");
    EXPECT_EQ(NameOf(SelectedBackground(true, s)), "table/blue/portrait");
    ArtChoice::cardBack = nullptr;
    ArtChoice::background = nullptr;
    // Without a hook the pick counts as 0, which gives the first back.
    EXPECT_EQ(NameOf(SelectedCardBack(s)), "back/lattice");
}

TEST(SuitsAndIds, CardIdsMapToSuitAndRank) {
    // Ids run from 1 to 52 in blocks of 13 per suit: id 27 gives (27 - 1) / 13 = 2 and (27 - 1) %
    // 13 + 1 = 1. Ranks here count from 1, unlike those DescribeFace takes, and an id out of range
    // gives -1 for both.
    struct Case {
        int id, suit, rank;
    } cases[] = {{1, 0, 1},   {13, 0, 13}, {14, 1, 1},   {27, 2, 1},
                 {52, 3, 13}, {0, -1, -1}, {53, -1, -1}, {-100, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(SuitOfCard(c.id), c.suit) << c.id;
        EXPECT_EQ(RankOfCard(c.id), c.rank) << c.id;
    }
    EXPECT_TRUE(SuitPath(4, {0, 0, 10, 10}).Empty());
}

TEST(ArtLibrary, NamesResolveToPaintersAndUnknownNamesToNothing) {
    for (const char* name : {"card/blank/four", "suit/bold/3", "court/portrait/K", "court/emblem/J", "rank/four/red/12",
                             "back/stars", "table/walnut/portrait", "icon/faces/2", "medal/none", "button/orange",
                             "digit/plus", "digit/0", "title", "badge/locked"}) {
        SpritePtr sprite = FindArt(name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_EQ(sprite->name, name);
    }
    // Matching is exact: a number past the range, a leading zero, an Ace among the courts, an
    // unknown style, and a part missing or one too many are all rejected.
    for (const char* name :
         {"", "suit/classic/4", "suit/classic/01", "court/portrait/A", "rank/bold/red/13", "back/plaid", "table/green",
          "table/green/sideways", "medal/platinum", "digit/-", "title/x", "card/blank"})
        EXPECT_FALSE(FindArt(name)) << name;
}

// Fraction of the pixels in a box whose colour is close to the given one.
float Share(const platform::Image& image, int x0, int y0, int x1, int y1, uint32_t rgb) {
    // A pixel counts when red, green and blue are each within 40 of the colour and alpha is above
    // 200, so see-through pixels are left out. The right and lower edges are exclusive, and an
    // empty box gives 0.
    Color c = Color::Rgb(rgb);
    int hits = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) {
            const uint8_t* p = image.At(x, y);
            if (std::abs(p[0] - c.r * 255) < 40 && std::abs(p[1] - c.g * 255) < 40 && std::abs(p[2] - c.b * 255) < 40 &&
                p[3] > 200)
                ++hits;
        }
    return total ? static_cast<float>(hits) / total : 0.0f;
}

TEST(ArtLibrary, TheSpentRecycleBadgeIsAPadlockOnAGreyDisc) {
    SpritePtr badge = FindArt("badge/locked");
    ASSERT_TRUE(badge);
    platform::Image image = badge->paint(100, 100); // one pixel per design unit
    EXPECT_GT(Share(image, 30, 48, 42, 76, 0xffffff), 0.9f) << "the lock's body, beside the keyhole";
    EXPECT_GT(Share(image, 48, 54, 52, 62, 0x5c5c5c), 0.9f) << "the keyhole";
    EXPECT_GT(Share(image, 10, 40, 16, 48, 0x707070), 0.9f) << "the disc round the lock";
    EXPECT_EQ(image.At(1, 1)[3], 0) << "the corners stay clear";
}

TEST(PaintedFaces, SuitsAndCourtArtLandWhereTheLayoutPutsThem) {
    ImageSettings s;
    CardFaceGroup g = MakeGroup(false);
    g.courtArt = {FindArt("court/portrait/J"), FindArt("court/portrait/Q"), FindArt("court/portrait/K")};
    s.cardFaceGroups = {g};
    // 200 x 280 pixels: face units are pixels. The big suit area is 40..180 x 92..252 less the insets.
    auto aceOfHearts = PaintCardFace(s, 0, 14, 200, 280);
    // The insets for hearts are 3, 4, 13 and 14, so the suit area is 43..176 x 105..238 with its
    // centre near (110, 172), inside the sampled box.
    EXPECT_GT(Share(aceOfHearts, 100, 160, 120, 180, 0xc62828), 0.9f); // middle of the big heart
    EXPECT_GT(Share(aceOfHearts, 5, 260, 25, 275, 0xf5f4ef), 0.5f);    // plain card in a corner
    // Spades start after 39 cards, so 39 + 12 = 51 is their twelfth card, the Queen.
    auto queenOfSpades = PaintCardFace(s, 0, 39 + 12, 200, 280);
    EXPECT_LT(Share(queenOfSpades, 100, 160, 120, 180, 0x1b1b1f), 0.2f); // no big spade
    EXPECT_GT(Share(queenOfSpades, 64, 14, 190, 266, 0xd4a233) + Share(queenOfSpades, 64, 14, 190, 266, 0x2f55a4),
              0.05f);
    EXPECT_TRUE(PaintCardFace(s, 0, 0, 200, 280).Empty());
    EXPECT_TRUE(PaintCardFace(s, 0, 53, 200, 280).Empty());
}

TEST(PaintedFaces, PaintingIsDeterministic) {
    ImageSettings s;
    s.cardFaceGroups = {MakeGroup(true)};
    // Two separate paints have to agree byte for byte, here at a size that is no whole fraction of
    // the 200 x 280 face.
    EXPECT_EQ(PaintCardFace(s, 0, 7, 73, 102).rgba, PaintCardFace(s, 0, 7, 73, 102).rgba);
    EXPECT_EQ(FindArt("back/sunburst")->paint(61, 85).rgba, FindArt("back/sunburst")->paint(61, 85).rgba);
    EXPECT_EQ(FindArt("table/slate/landscape")->paint(160, 100).rgba,
              FindArt("table/slate/landscape")->paint(160, 100).rgba);
}

TEST(PaintedFaces, PicturesFillTheSizeAskedEvenWhenTiny) {
    for (const char* name :
         {"card/blank/classic", "back/waves", "court/emblem/Q", "medal/gold", "digit/7", "button/blue", "title"}) {
        // The sizes differ in proportion, so a picture has to take the requested width and height
        // as given and not keep a shape of its own.
        for (auto [w, h] : {std::pair{1, 1}, {3, 5}, {37, 52}}) {
            auto image = FindArt(name)->paint(w, h);
            EXPECT_EQ(image.width, w) << name;
            EXPECT_EQ(image.height, h) << name;
        }
    }
}

} // namespace
} // namespace board::art
