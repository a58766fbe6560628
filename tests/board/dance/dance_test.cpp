/*
 * Tests the card dance from the bottom up: first the arithmetic of closed tracks, then a manager
 * stepped by hand through rise, laps and fly-out, and the initer that picks the next figure and
 * reports the end. Dance time moves by explicit FixedUpdate calls, so a test reaches a phase by
 * counting steps of 0.02 s. The figure counter lives in the shared game settings, which the
 * fixture resets before and after each test. Two smaller groups cover a single card's flight and
 * the salute effect.
 */
#include "board/dance/dance_initer.h"
#include "board/dance/dance_manager.h"
#include "board/dance/dancer_data.h"
#include "board/dance/salute_animator.h"

#include "platform/error.h"
#include "storage/game_settings.h"
#include "tests/platform/core/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace board {
namespace {

using platform::Vec2;

constexpr float kStep = 0.02f; // the fixed time step, seconds

// One track round the unit square, with a perimeter of 4. The corners are fractions of the dance
// area, and the first point is not repeated at the end because the track closes itself.
DancerData Square(int cards, float lap) {
    DancerData d;
    d.Add({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, cards, lap);
    return d;
}

void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST(DancerDataTest, PointsAndPivotsWalkTheClosedTrack) {
    DancerData d = Square(4, 4);
    ASSERT_TRUE(d.Init());
    EXPECT_FLOAT_EQ(d.trackLength[0], 4.0f);
    ExpectNear(d.PointAt(0, 0.0f), {0, 0});
    // A position is a fraction of the track's length: 0.125 of 4 is 0.5 along the first edge, and
    // 0.875 is 3.5, half way along the edge from (0, 1) back to (0, 0).
    ExpectNear(d.PointAt(0, 0.125f), {0.5f, 0});
    ExpectNear(d.PointAt(0, 0.5f), {1, 1});
    ExpectNear(d.PointAt(0, 0.875f), {0, 0.5f}); // on the closing edge
    // Four cards sit a quarter of the track apart, so index 0 is the card furthest ahead, at 3/4
    // or (0, 1), and the last index is the one at f itself.
    std::vector<Vec2> pivots = d.Pivots(0, 0.0f);
    ASSERT_EQ(pivots.size(), 4u);
    // f, f + 1/4, ... listed in reverse.
    ExpectNear(pivots[0], {0, 1});
    ExpectNear(pivots[3], {0, 0});
    ExpectNear(d.Pivots(0, 0.9f)[3], d.PointAt(0, 0.9f));
    ExpectNear(d.Pivots(0, 0.9f)[2], d.PointAt(0, 0.15f)); // wrapped past 1
}

TEST(DancerDataTest, AFigureNeedsLengthCardsAndLapTimeOnEveryTrack) {
    struct Case {
        DancerData figure;
        bool valid;
    };
    // A single point makes a track of length zero, and the empty figure has no track at all; Init
    // must refuse both.
    DancerData point;
    point.Add({{0.5f, 0.5f}}, 13, 4);
    DancerData empty;
    Case cases[] = {
        {Square(13, 4), true}, {Square(0, 4), false}, {Square(13, 0), false}, {point, false}, {empty, false}};
    for (Case& c : cases) EXPECT_EQ(c.figure.Init(), c.valid);
}

class DanceTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        storage::GameSettings::Reset();
        platform::Node& canvas = MakeCanvas();
        platform::Node& area = canvas.AddChild("DancePlace");
        area.rect.sizeDelta = {600, 400};
        slot = &canvas.AddChild("Removed");
        slot->rect.anchoredPosition = {250, -150}; // the area's lower right, in canvas units
        manager = &area.Add<DanceManager>();
        manager->dancePlace = &area;
        manager->Seed(7);
        initer = &area.Add<DanceIniter>();
        initer->manager = manager;
    }
    void TearDown() override {
        storage::GameSettings::Reset();
        WorldTest::TearDown();
    }
    // Drives the manager directly instead of through frames: 50 steps make one second of dance.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) manager->FixedUpdate(kStep);
    }
    Vec2 Pos(int card) const { return manager->cardObj[card]->rect.anchoredPosition; }

    platform::Node* slot = nullptr;
    DanceManager* manager = nullptr;
    DanceIniter* initer = nullptr;
};

TEST_F(DanceTest, FiguresCycleThroughAllThirtyOneAndEveryOneUsesAllCards) {
    std::vector<int> counters;
    for (int i = 0; i < 33; ++i) {
        // The counter is read before each call. 33 calls run two past the cycle, so the values
        // must be 0 to 30 and then 0 and 1.
        counters.push_back(storage::GameSettings::Instance().danceCurrentCounter);
        DancerData figure = DanceIniter::GetNextDanceTrack();
        if (i < 31) {
            EXPECT_TRUE(figure.Init()) << "figure " << i;
            EXPECT_EQ(figure.TotalCards(), 52) << "figure " << i;
        }
    }
    std::vector<int> expected;
    for (int i = 0; i < 31; ++i) expected.push_back(i);
    expected.push_back(0);
    expected.push_back(1);
    EXPECT_EQ(counters, expected);
    EXPECT_FALSE(DanceIniter::FigureFor(31).Init());
}

TEST_F(DanceTest, ACounterOutsideTheCycleStartsItAgainInsteadOfOverflowing) {
    // Both ends of the int range and the two values just outside 0 to 30 restart at figure 0,
    // which leaves the counter at 1. The lowest int is written as a subtraction because 2147483648
    // does not fit an int.
    for (int stored : {2147483647, 31, -1, -2147483647 - 1}) {
        storage::GameSettings::Instance().danceCurrentCounter = stored;
        DancerData figure = DanceIniter::GetNextDanceTrack();
        EXPECT_TRUE(figure.Init()) << stored;
        EXPECT_EQ(storage::GameSettings::Instance().danceCurrentCounter, 1) << stored;
    }
}

TEST_F(DanceTest, CardsRiseFromThePileThenTheSnakeGrowsOverTheFirstLap) {
    manager->Init(*slot, Square(13, 4));
    ASSERT_TRUE(manager->dancerData.Init());
    // The slot is 250 right of and 150 below the centre of a 600 x 400 area: 300 + 250 = 550 and
    // 200 - 150 = 50.
    Vec2 start = Pos(0);
    ExpectNear(start, {550, 50}); // the slot, from the area's bottom-left corner
    manager->Run({});
    // 129 steps are 2.58 s, just short of the 2.6 s rise.
    Steps(129);
    EXPECT_TRUE(manager->isWakingDeck);
    // The step that passes 2.6 s ends the rise and runs the first lap step.
    Steps(2);
    EXPECT_FALSE(manager->isWakingDeck);
    EXPECT_TRUE(manager->isCircleAnimate);
    ExpectNear(Pos(12), {0, 0}); // every rising card has reached the track's first point
    ExpectNear(Pos(13), start);  // not on the track: it stays on the pile
    // The head of the snake is out, the rest wait at the start.
    Vec2 head = manager->dancerData.Pivots(0, manager->dancerData.currentTime[0] / 4)[0];
    ExpectNear(Pos(0), {head.x * 600, head.y * 400});
    ExpectNear(Pos(1), {0, 0});
    Steps(200); // a whole lap
    // After the lap the snake has its full length, so cards 0 to 12 each sit on their own pivot,
    // scaled from fractions to the 600 x 400 area.
    std::vector<Vec2> pivots = manager->dancerData.Pivots(0, manager->dancerData.currentTime[0] / 4);
    for (int i = 0; i < 13; ++i) ExpectNear(Pos(i), {pivots[i].x * 600, pivots[i].y * 400});
}

TEST_F(DanceTest, ATapDuringTheLapsEndsTheDanceWithinHalfASecond) {
    int ended = 0;
    int tapsHandled = 0;
    bool triggerUp = false;
    std::function<void()> tap;
    initer->showTrigger = [&](std::function<void()> onTap) {
        triggerUp = true;
        tap = std::move(onTap);
    };
    initer->hideTriggers = [&] {
        triggerUp = false;
        ++tapsHandled;
    };
    initer->ShowDance(*slot, [&] { ++ended; });
    EXPECT_TRUE(triggerUp);
    EXPECT_TRUE(manager->isAnimate);
    // 6 s in, well past the rise, so the tap falls into the laps.
    Steps(300);
    ASSERT_TRUE(manager->isCircleAnimate);
    tap();
    // The end is reported at the tap, before the cards have flown out, and the finished fly-out
    // must not report it a second time.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(triggerUp);
    EXPECT_TRUE(manager->isOutsideFlying);
    Steps(25); // 0.5 s
    EXPECT_FALSE(manager->isAnimate);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(manager->cardObj[0]->activeSelf());
}

TEST_F(DanceTest, WithoutATapTheDanceEndsAfterRiseLapsAndFlyOut) {
    int ended = 0;
    initer->ShowDance(*slot, [&] { ++ended; });
    // 2.6 s of rise and 20 s of laps. Two more steps cross into the fly-out, and 26 steps (0.52 s)
    // outlast it.
    Steps(130 + 1000);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(manager->isCircleAnimate);
    Steps(2);
    EXPECT_TRUE(manager->isOutsideFlying);
    Steps(26);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(manager->isAnimate);
}

TEST_F(DanceTest, FlyOutTargetsLieOutsideTheAreaOnTheCardsSide) {
    Vec2 area = manager->AreaSize();
    // One start in each quarter, then the middle: (300, 200) is not past the half and counts as
    // left and lower, (301, 201) as right and upper.
    const Vec2 froms[] = {{10, 10}, {590, 10}, {10, 390}, {590, 390}, {300, 200}, {301, 201}};
    for (Vec2 from : froms)
        for (int i = 0; i < 200; ++i) {
            Vec2 p = manager->OutsideTarget(from);
            EXPECT_FALSE(p.x > 0 && p.x < area.x && p.y > 0 && p.y < area.y);
            if (from.x > area.x / 2) EXPECT_TRUE(p.x >= 0 && p.x <= 2 * area.x);
            else EXPECT_TRUE(p.x >= -area.x && p.x <= area.x);
            if (from.y > area.y / 2) EXPECT_TRUE(p.y >= 0 && p.y <= 2 * area.y);
            else EXPECT_TRUE(p.y >= -area.y && p.y <= area.y);
        }
}

TEST_F(DanceTest, AnInvalidFigureStartsNothing) {
    // Raising the total to 41 keeps counter 40 from being wrapped back to 0, so the initer really
    // asks for a figure that does not exist.
    storage::GameSettings::Instance().danceCurrentCounter = 40;
    storage::GameSettings::Instance().danceTotalCounter = 41;
    EXPECT_FALSE(initer->Show(*slot, {}));
    EXPECT_FALSE(manager->isAnimate);
}

TEST(DancerCardTest, ARiseStepOfACardThatIsNotRisingIsAnError) {
    DancerCard card;
    try {
        card.NextStep(kStep);
        FAIL();
    } catch (const platform::GameError& error) {
        EXPECT_STREQ(error.what(), "Flying mode is not activated.");
    }
    card.StartFlying({0, 0}, {6, 0}, 0.6f);
    // 0.3 s of a 0.6 s flight covers 3 of the 6 units, and the next call ends exactly on the
    // target.
    ExpectNear(card.NextStep(0.3f), {3, 0});
    ExpectNear(card.NextStep(0.6f), {6, 0});
}

class SaluteTest : public platform::testing::WorldTest {};

TEST_F(SaluteTest, GrowsForASixthOfASecondAndFadesForAnother) {
    platform::Node& card = MakeCanvas().AddChild("Card");
    auto& salute = card.Add<SaluteAnimator>();
    platform::Node& burst = card.AddChild("Burst");
    salute.animRT.push_back(&burst);
    salute.animImage.push_back(&burst.Add<platform::Image2D>());
    salute.cardHolder = &card;
    try {
        salute.Show(4);
        FAIL();
    } catch (const platform::GameError& error) {
        EXPECT_STREQ(error.what(), "Suit index is out of range");
    }
    salute.Show(2);
    EXPECT_EQ(burst.rect.scale.x, 0.0f);
    // At 60 frames a second a sixth of a second is 10 frames, so 5 frames give half the scale and
    // the last 10 cover the fade.
    Frames(5);
    EXPECT_NEAR(burst.rect.scale.x, 0.5f, 0.01f);
    Frames(5);
    EXPECT_EQ(burst.rect.scale.x, 1.0f);
    Frames(10);
    EXPECT_FALSE(burst.activeSelf());
    EXPECT_FALSE(salute.IsShowing());
}

} // namespace
} // namespace board
