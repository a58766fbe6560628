/*
 * Checks that a card face and the table background show the right pictures, texts and colours for
 * the chosen art. The fixture builds a face from two small groups, one with text ranks and one
 * with picture ranks, and answers the ArtChoice hooks from its own fields. Tests change those
 * fields, call SetCard or run a frame, then inspect the resulting nodes. Ranks passed to SetCard
 * count from 0, so the ace is 0 and the king 12.
 */
#include "board/art/art_library.h"
#include "board/art/back_ground.h"
#include "board/art/card_face.h"
#include "board/art/card_image.h"
#include "platform/world.h"

#include <gtest/gtest.h>

namespace board::art {
namespace {

using platform::Color;
using platform::Node;
using platform::World;

// The style selects the blank card and suit pictures, while pictures decides whether ranks are
// drawn as images or as text.
CardFaceGroup Group(const std::string& name, const std::string& style, bool pictures) {
    CardFaceGroup g;
    g.nameGroup = name;
    g.blankCard = FindArt("card/blank/" + style);
    for (int s = 0; s < 4; ++s) g.suitLarge.push_back(FindArt("suit/" + style + "/" + std::to_string(s)));
    // All four insets differ, so a mixed-up side would change the size or position checked in the
    // ace test.
    g.offsetSuitLarge = {{10, 20}, {10, 20}, {10, 20}, {10, 20}};
    g.offsetTopBottomSuitLarge = {{30, 40}, {30, 40}, {30, 40}, {30, 40}};
    g.font = "SansBold";
    g.useImageTextNumber = pictures;
    // Without pictures the loop ends at once and both rank lists stay empty.
    for (int r = 0; r < 13 && pictures; ++r) {
        g.numbersBlack.push_back(FindArt("rank/bold/black/" + std::to_string(r)));
        g.numbersRed.push_back(FindArt("rank/bold/red/" + std::to_string(r)));
    }
    g.colorRed = Color::Rgb(0xcc0000);
    g.colorBlack = Color::Rgb(0x111111);
    // Ranks 10 to 12 are jack, queen and king, in the order of courtArt, so the court index is the
    // rank minus 10.
    g.cardsRankHasIcon = {10, 11, 12};
    for (const char* r : {"J", "Q", "K"}) g.courtArt.push_back(FindArt("court/portrait/" + std::string(r)));
    return g;
}

// Owns the settings and the choices; face and renderer point into the World and are invalid once
// it is reset.
class FaceRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        // The order matters: faceSet 0 selects the text group and 1 the picture group.
        settings.cardFaceGroups = {Group("Text", "classic", false), Group("Pictures", "bold", true)};
        for (const char* t : {"green", "blue"}) {
            settings.background.push_back(FindArt(std::string("table/") + t + "/landscape"));
            settings.backgroundPortrait.push_back(FindArt(std::string("table/") + t + "/portrait"));
        }
        // The hooks read the fields at call time, so a test switches art by assigning a field.
        // They capture this fixture, hence TearDown clears them before it is destroyed.
        ArtChoice::faceSet = [this] { return faceSet; };
        ArtChoice::background = [this] { return background; };
        ArtChoice::portrait = [this] { return portrait; };
        Node& card = World::Get().CreateRoot("Card");
        card.rect.sizeDelta = {200, 280};
        face = &card;
        renderer = &BuildCardFace(card, settings);
    }
    void TearDown() override {
        World::Reset();
        ArtChoice::faceSet = nullptr;
        ArtChoice::background = nullptr;
        ArtChoice::portrait = nullptr;
    }
    // Advances the world by a sixtieth of a second and ends the frame, which lets components start
    // and notice changed choices.
    void Frame() {
        World::Get().Step(1.0f / 60.0f);
        World::Get().EndOfFrame();
    }
    bool CourtShown(int group, int court) { return renderer->cardJQKs[group].cardsObject[court]->activeSelf(); }
    // Counts over every group, so a picture left showing in a set no longer chosen is caught too.
    int CourtsShown() {
        int n = 0;
        for (auto& g : renderer->cardJQKs)
            for (Node* o : g.cardsObject) n += o->activeSelf();
        return n;
    }

    ImageSettings settings;
    int faceSet = 0;
    int background = 0;
    bool portrait = false;
    Node* face = nullptr;
    CardImage* renderer = nullptr;
};

TEST_F(FaceRendererTest, AQueenShowsHerCourtArtOfTheChosenSetAndNoBigSuit) {
    renderer->SetCard(3, 11);
    EXPECT_TRUE(CourtShown(0, 1));
    EXPECT_EQ(CourtsShown(), 1);
    EXPECT_FALSE(renderer->suitMain->node().activeSelf());
    EXPECT_EQ(renderer->numberRank->text, "Q");
    EXPECT_EQ(renderer->numberRank->color, Color::Rgb(0x111111));
    faceSet = 1;
    // Rank 12 is court 2. The total of one shown afterwards proves that the queen of the first set
    // was hidden.
    renderer->SetCard(1, 12);
    EXPECT_TRUE(CourtShown(1, 2));
    EXPECT_EQ(CourtsShown(), 1);
}

TEST_F(FaceRendererTest, AnAceShowsTheBigSuitWithItsInsetsAndTheLetterA) {
    // Drawing a queen first makes the ace clear away a court picture and bring the big suit back.
    renderer->SetCard(3, 11);
    renderer->SetCard(1, 0);
    EXPECT_EQ(CourtsShown(), 0);
    ASSERT_TRUE(renderer->suitMain->node().activeSelf());
    EXPECT_EQ(renderer->suitMain->sprite->name, "suit/classic/1");
    EXPECT_EQ(renderer->iconSuit->sprite->name, "suit/classic/1");
    EXPECT_EQ(renderer->blankCard->sprite->name, "card/blank/classic");
    EXPECT_TRUE(renderer->numberRank->node().activeSelf());
    EXPECT_FALSE(renderer->suitName->node().activeSelf());
    EXPECT_EQ(renderer->numberRank->text, "A");
    EXPECT_EQ(renderer->numberRank->color, Color::Rgb(0xcc0000));
    // Left 10, right 20, top 30, bottom 40 inside the area (the face is 200 x 280 units, one unit each).
    const auto& r = renderer->suitMain->node().rect;
    // The size shrinks by the sums of opposite insets, 10 + 20 = 30 and 30 + 40 = 70. The centre
    // moves by half their differences: (10 - 20) / 2 = -5 across and (40 - 30) / 2 = 5 up.
    EXPECT_EQ(r.sizeDelta, (platform::Vec2{-30, -70}));
    EXPECT_EQ(r.anchoredPosition, (platform::Vec2{-5, 5}));
}

TEST_F(FaceRendererTest, ASetWithRankPicturesShowsTheBlackSevenPictureAndNoText) {
    faceSet = 1;
    renderer->SetCard(2, 6);
    EXPECT_FALSE(renderer->numberRank->node().activeSelf());
    ASSERT_TRUE(renderer->suitName->node().activeSelf());
    EXPECT_EQ(renderer->suitName->sprite->name, "rank/bold/black/6");
    // A white tint leaves the picture's own colours unchanged; the group's text colour is not
    // applied to it.
    EXPECT_EQ(renderer->suitName->color, (Color{1, 1, 1, 1}));
}

// Rank -1 must leave the earlier drawing alone, so the text is still "5" from rank 4.
TEST_F(FaceRendererTest, ARootKeepsItsFaceUntouched) {
    renderer->SetCard(0, 4);
    auto before = renderer->suitMain->sprite;
    renderer->SetCard(3, -1);
    EXPECT_EQ(renderer->suitMain->sprite, before);
    EXPECT_EQ(renderer->numberRank->text, "5");
}

TEST_F(FaceRendererTest, StartDrawsTheOwnCardUnlessItIsAPreview) {
    // The card's own rank counts from 1, unlike SetCard's: 13 gives the king, court index 2. It
    // has to be set before the first frame, when the start drawing happens.
    renderer->ownCard = [] { return std::pair{2, 13}; };
    Frame();
    EXPECT_EQ(renderer->numberRank->text, "K");
    EXPECT_TRUE(CourtShown(0, 2));

    Node& preview = World::Get().CreateRoot("Preview");
    CardImage& other = BuildCardFace(preview, settings);
    // With this flag the start drawing is skipped although a card is supplied, so the rank text
    // stays empty.
    other.prevCardItem = true;
    other.ownCard = [] { return std::pair{2, 13}; };
    Frame();
    EXPECT_EQ(other.numberRank->text, "");
}

// The face's own image is fully transparent yet takes touches, while the visible blank card lets
// them through.
TEST_F(FaceRendererTest, TheBlankFaceIsTheFirstChildPictureAndTheFaceItselfOnlyTakesTouches) {
    renderer->SetCard(0, 3);
    ASSERT_FALSE(face->children().empty());
    EXPECT_EQ(face->children().front()->image(), renderer->blankCard);
    EXPECT_EQ(face->image()->color.a, 0.0f);
    EXPECT_TRUE(face->image()->raycastTarget);
    EXPECT_FALSE(renderer->blankCard->raycastTarget);
}

// The tint must reach all six pictures, hidden ones included, though just the queen of the first
// group is showing.
TEST_F(FaceRendererTest, DimmingTintsEveryCourtPictureOfEveryGroup) {
    renderer->SetCard(3, 11);
    renderer->VisibleJQK(Color{0.7f, 0.7f, 0.7f, 1});
    for (auto& g : renderer->cardJQKs)
        for (Node* o : g.cardsObject) EXPECT_EQ(o->Get<platform::Image2D>()->color, (Color{0.7f, 0.7f, 0.7f, 1}));
}

TEST_F(FaceRendererTest, AStoredFaceSetBeyondTheRecordDrawsWithTheFirst) {
    // There are two groups, so 7 is out of range and group 0 is used; rank 10 then shows its jack.
    faceSet = 7;
    renderer->SetCard(0, 10);
    EXPECT_TRUE(CourtShown(0, 0));
    EXPECT_EQ(renderer->blankCard->sprite->name, "card/blank/classic");
}

TEST_F(FaceRendererTest, BackgroundShowsTheTitleOnlyWithTheFirstAndFollowsOrientation) {
    Node& bg = World::Get().CreateRoot("Background");
    Node& title = bg.AddChild("Title");
    BackGround& back = bg.Add<BackGround>();
    back.settings = &settings;
    back.titleInBackGround = title.Ref();
    Frame();
    EXPECT_TRUE(title.activeSelf());
    EXPECT_EQ(bg.image()->sprite->name, "table/green/landscape");
    back.SetBackGround(1);
    EXPECT_FALSE(title.activeSelf());
    EXPECT_EQ(bg.image()->sprite->name, "table/blue/landscape");
    // Turning the screen redraws with the chosen background in the portrait version.
    background = 1;
    portrait = true;
    Frame();
    EXPECT_TRUE(back.isVertical);
    EXPECT_EQ(bg.image()->sprite->name, "table/blue/portrait");
    // An index the record does not have falls back to the first background, title and all.
    back.SetBackGround(9);
    EXPECT_TRUE(title.activeSelf());
    EXPECT_EQ(bg.image()->sprite->name, "table/green/portrait");
}

// The instance pointer is static and outlives the node, so destroying the node has to clear it at
// once, without waiting for another frame.
TEST_F(FaceRendererTest, TheSingletonBackgroundIsTheInstanceUntilDestroyed) {
    Node& bg = World::Get().CreateRoot("Background");
    BackGround& back = bg.Add<BackGround>();
    back.settings = &settings;
    back.useSingleton = true;
    Frame();
    EXPECT_EQ(BackGround::instance, &back);
    platform::DestroyImmediate(bg);
    EXPECT_EQ(BackGround::instance, nullptr);
}

} // namespace
} // namespace board::art
