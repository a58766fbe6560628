/*
 * Exercises single cards outside a real board: each test builds cards or bare roots under one
 * canvas, starts something on them, steps the world with Frames and reads the node state left
 * behind. A frame counts as 1/60 s, so the frame counts are worked out from the animation times.
 * Input is queued first and takes effect in the next frame. The game settings are shared by the
 * whole process, which is why they are reset on both sides of each card test. The glow test at the
 * end stands apart and samples painted pixels without a world.
 */
#include "board/card_faces.h"
#include "board/card_item.h"

#include "board/card_items_builder.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/world.h"
#include "storage/game_settings.h"
#include "tests/platform/core/fixture.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using platform::Node;
using platform::Vec2;

class CardItemTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        storage::GameSettings::Reset();
        canvas = &MakeCanvas();
        tmpl = MakeCardTemplate({100, 140}, {}, {});
    }
    void TearDown() override {
        storage::GameSettings::Reset();
        WorldTest::TearDown();
    }
    // Splits a running id into the last two arguments of initCard, thirteen ids to a group. Id 5
    // gives (5-1)/13 = 0 and (5-1)%13+1 = 5; id 13 gives 0 and 13; id 14 starts the next group
    // with 1 and 1. Ids begin at 1.
    CardItem& NewCard(Node& parent, int id, bool open) {
        CardItem& card = tmpl(parent);
        card.initCard(id, open, (id - 1) / 13, (id - 1) % 13 + 1);
        return card;
    }
    // A root is a bare CardItem on a sized node, not made from the template, so it has no back
    // image. isRootCard is set before initCard so that the card is already a root while it is
    // being initialised.
    CardItem& NewRoot(const char* name) {
        Node& n = canvas->AddChild(name);
        n.rect.sizeDelta = {100, 140};
        CardItem& root = n.Add<CardItem>();
        root.isRootCard = true;
        root.initCard(-105, false, -1, -1);
        return root;
    }
    // Ties the cards together in three places: the node tree, the child link of the lower card and
    // the parent link of the upper one. The dimming test depends on all of them telling the same
    // story.
    static void Lay(CardItem& card, CardItem& on) {
        card.node().SetParent(&on.node());
        on.setChildCard(&card);
        card.parentCard = &on;
    }
    Node* canvas = nullptr;
    CardTemplate tmpl;
};

TEST_F(CardItemTest, TwoShakesATenthApartEndTogetherWhereTheCardWas) {
    CardItem& card = NewCard(*canvas, 5, true);
    card.node().rect.anchoredPosition = {40, -20};
    CardShakerAnim* shaker = card.node().Get<CardShakerAnim>();
    ASSERT_NE(shaker, nullptr);
    shaker->Shake();
    Frames(6); // 0.1 s
    EXPECT_TRUE(shaker->shake);
    // This comes at 0.1 s. If it restarted the clock, the shake would run to 0.25 s and the check
    // at the tenth frame would still find it on.
    shaker->Shake();
    Frames(3); // 0.15 s from the first: it ends once its time is exceeded, in the next frame
    EXPECT_TRUE(shaker->shake);
    Frames(1);
    EXPECT_FALSE(shaker->shake) << "the second shake does not extend the first";
    EXPECT_EQ(card.node().rect.anchoredPosition, (Vec2{40, -20}));
}

TEST_F(CardItemTest, ATurnOverChangesTheFaceAtItsMidpointAndLastsTwoOverItsSpeed) {
    CardItem& card = NewCard(*canvas, 5, false);
    // At speed 8 each half takes 1/8 s = 0.125 s, which falls between frame 7 (0.117 s) and frame
    // 8 (0.133 s). The whole turn takes 0.25 s, or 15 frames, and the 16 run here go one past it.
    card.openCardAnim(true, 8.0f);
    Frames(7); // 0.117 s: still narrowing the back
    EXPECT_FALSE(card.isOppened);
    EXPECT_LT(card.backImage->rect.scale.x, 0.2f);
    Frames(1); // 0.133 s: past the midpoint
    EXPECT_TRUE(card.isOppened);
    EXPECT_TRUE(card.faceImage->activeSelf());
    EXPECT_FALSE(card.backImage->activeSelf());
    Frames(8); // just past 0.25 s
    EXPECT_FALSE(card.turn);
    EXPECT_FLOAT_EQ(card.faceImage->rect.scale.x, 1.0f);
}

TEST_F(CardItemTest, AFaceUpCardTurnedFaceUpStillNarrowsAndWidens) {
    CardItem& card = NewCard(*canvas, 5, true);
    card.openCardAnim(true, 8.0f);
    // Four frames are 0.067 s, about halfway through the narrowing half, so a card that skipped
    // the animation because it is already open would still be at full width.
    Frames(4);
    EXPECT_LT(card.faceImage->rect.scale.x, 0.8f);
    Frames(20);
    EXPECT_TRUE(card.isOppened);
    EXPECT_FLOAT_EQ(card.faceImage->rect.scale.x, 1.0f);
}

TEST_F(CardItemTest, CoveredCardsAreDimmedUntilBothCoveringSlotsAreEmpty) {
    // Dimming happens only with this switch off; with it on, the covered card would stay at 1.0
    // and the first check would fail.
    storage::GameSettings::Instance().isHighLightMode = false;
    CardItem& slot = NewRoot("Slot");
    CardItem& left = NewRoot("Left");
    CardItem& right = NewRoot("Right");
    slot.isHighLight = true;
    // The two blocking slots are what covers the card. It counts as free only when neither holds a
    // card, so the test empties them one at a time.
    slot.blockCardA = &left;
    slot.blockCardB = &right;
    CardItem& covered = NewCard(slot.node(), 5, true);
    Lay(covered, slot);
    CardItem& a = NewCard(left.node(), 8, true);
    Lay(a, left);
    CardItem& b = NewCard(right.node(), 9, true);
    Lay(b, right);
    Frames(1);
    EXPECT_FLOAT_EQ(covered.faceImage->image()->color.r, 0.7f);
    EXPECT_FALSE(covered.CanClick());
    left.setChildCard(nullptr);
    Frames(1);
    EXPECT_FLOAT_EQ(covered.faceImage->image()->color.r, 0.7f) << "one covering card still dims it";
    b.Drop = true; // flying off: it no longer lies on its slot once the slot lets go of it
    right.setChildCard(nullptr);
    Frames(1);
    EXPECT_FLOAT_EQ(covered.faceImage->image()->color.r, 1.0f);
    EXPECT_TRUE(covered.CanClick());
}

TEST_F(CardItemTest, WithTheHighlightSwitchOnNothingIsDimmed) {
    storage::GameSettings::Instance().isHighLightMode = true;
    CardItem& card = NewCard(*canvas, 5, true);
    // Asks for the dimmed look directly, with no covering cards involved, so the switch alone
    // decides the colour.
    card.VisibleCard(false);
    EXPECT_FLOAT_EQ(card.faceImage->image()->color.r, 1.0f);
}

// Counts presses and taps separately, since one gesture should give one of each. Drags are
// ignored.
class RecordingBoard : public ICardItemActions {
public:
    void pressByCard(CardItem*) override { ++presses; }
    void clickByCard(CardItem*) override { ++clicks; }
    void startDragCard(CardItem*) override {}
    void dragCard(Vec2) override {}
    void endDragCard(CardItem*) override {}
    int presses = 0, clicks = 0;
};

TEST_F(CardItemTest, APressLiftedElsewhereIsStillATapButAFlyingCardIgnoresPresses) {
    RecordingBoard board;
    CardItem& card = NewCard(*canvas, 5, true);
    card.attachListener(&board);
    // The pointer queue takes screen coordinates, so the card's world position is converted first.
    Vec2 centre = card.node().SceneToScreen(card.node().WorldPosition());
    platform::Input::QueuePointerDown(centre);
    Frames(1);
    // No move is queued between press and release, so the gesture never becomes a drag although it
    // ends far from the card.
    platform::Input::QueuePointerUp({centre.x + 300, centre.y + 200});
    Frames(1);
    EXPECT_EQ(board.presses, 1);
    EXPECT_EQ(board.clicks, 1);
    card.Drop = true;
    platform::Input::QueuePointerDown(centre);
    Frames(1);
    platform::Input::QueuePointerUp(centre);
    Frames(1);
    EXPECT_EQ(board.presses, 1);
    EXPECT_EQ(board.clicks, 1);
}

TEST_F(CardItemTest, ARootHasNoBackToRefresh) {
    CardItem& root = NewRoot("Root");
    // Written out by hand because the message is checked as well as the type. FAIL leaves the test
    // if nothing is thrown.
    try {
        root.UpdateCardBack();
        FAIL() << "no error";
    } catch (const platform::GameError& error) {
        EXPECT_STREQ(error.what(), "Root card hasn't back image");
    }
}

TEST_F(CardItemTest, TheBuilderNeedsATemplateAndAParent) {
    CardItemsBuilder noTemplate(nullptr, canvas);
    CardItemsBuilder noParent(tmpl, nullptr);
    // The inner catch checks the message and throws again, so that the outer check still sees the
    // exception and its type.
    EXPECT_THROW(
        {
            try {
                noTemplate.BuildNewCardItem(1, true, 0, 1);
            } catch (const platform::GameError& e) {
                EXPECT_STREQ(e.what(), "Can't create card instance from null");
                throw;
            }
        },
        platform::GameError);
    EXPECT_THROW(
        {
            try {
                noParent.BuildNewCardItem(1, true, 0, 1);
            } catch (const platform::GameError& e) {
                EXPECT_STREQ(e.what(), "Can't set new parent to card");
                throw;
            }
        },
        platform::GameError);
    CardItem* built = CardItemsBuilder(tmpl, canvas).BuildNewCardItem(12, false, 0, 12);
    EXPECT_EQ(built->node().name, "Card id: 12");
    EXPECT_FALSE(built->isOppened);
}

} // namespace
} // namespace board

namespace board {
namespace {

// Reads the alpha channel, index 3, at points placed relative to the size. Two sizes are painted,
// so a ring drawn for one fixed size would miss the outline or run into the label at the other.
TEST(DrawButtonGlow, RingsTheButtonAndLeavesItsLabelClear) {
    platform::SpritePtr halo = CardFaces::Halo("test/halo", 0xffd54a, 0.4f, 0.22f);
    for (auto [w, h] : {std::pair{152, 92}, std::pair{300, 180}}) {
        platform::Image image = halo->paint(w, h);
        // Where the label sits, across the middle: nothing of the glow.
        for (float fx : {0.3f, 0.5f, 0.7f}) EXPECT_EQ(image.At(static_cast<int>(w * fx), h / 2)[3], 0) << w;
        // Along the outline: bright.
        EXPECT_GT(image.At(w / 2, 1)[3], 180) << w;
        EXPECT_GT(image.At(2, h / 2)[3], 180) << w;
        EXPECT_GT(image.At(w / 2, h - 2)[3], 180) << w;
    }
}

} // namespace
} // namespace board
