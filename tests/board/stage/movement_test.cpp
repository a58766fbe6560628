/*
 * Covers the smoothing function on its own and then the manager that uses it to fly nodes to a
 * target. A flight is started with Move, advances with the world's frames, and ends by placing the
 * card exactly on its goal and running its finish callback. The tests pin down when that callback
 * runs: once on landing or on a forced landing, and not at all for a refused second move or a
 * destroyed card.
 */
#include "board/smooth_movement_manager.h"

#include "platform/world.h"
#include "tests/platform/core/fixture.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using platform::Node;
using platform::Vec2;

class MovementTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Node& canvas = MakeCanvas();
        from = &canvas.AddChild("From");
        to = &canvas.AddChild("To");
        to->rect.anchoredPosition = {300, 120};
        card = &from->AddChild("Card");
        Node& managerNode = canvas.AddChild("Mover");
        mover = &managerNode.Add<SmoothMovementManager>();
        // Nine equal times make the pace the same whichever preset is chosen. The table is filled
        // before SetMovingSpeed, which picks its smoothing time from it.
        mover->SetSpeeds({0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
        mover->SetMovingSpeed(Speed::Move);
    }
    Node* from = nullptr;
    Node* to = nullptr;
    Node* card = nullptr;
    SmoothMovementManager* mover = nullptr;
};

TEST(SmoothDamp, ApproachesTheGoalWithoutPassingIt) {
    Vec2 position{0, 0}, velocity{};
    const Vec2 goal{100, -40};
    float last = Vec2::Distance(position, goal);
    for (int i = 0; i < 120; ++i) {
        // The velocity is passed by reference and carried from step to step; starting it afresh
        // each time would lose the smooth speeding up and slowing down.
        position = SmoothDamp(position, goal, velocity, 0.1f, 1.0f / 60.0f);
        float d = Vec2::Distance(position, goal);
        EXPECT_LE(d, last + 1e-4f) << "step " << i;
        // The goal lies at positive x and negative y, so passing it would mean a larger x or a
        // smaller y. The small margin allows for float rounding.
        EXPECT_LE(position.x, goal.x + 1e-4f);
        EXPECT_GE(position.y, goal.y - 1e-4f);
        last = d;
    }
    EXPECT_LT(last, 0.01f);
}

TEST(SmoothDamp, TheSmoothingTimeSetsThePace) {
    // Counts steps until within 5 units of a goal 500 away, that is 1 % of the way left. A result
    // of 1000 means it did not arrive.
    auto framesToArrive = [](float smoothTime) {
        Vec2 position{0, 0}, velocity{};
        for (int i = 1; i < 1000; ++i) {
            position = SmoothDamp(position, {500, 0}, velocity, smoothTime, 1.0f / 60.0f);
            if (Vec2::Distance(position, {500, 0}) < 5.0f) return i;
        }
        return 1000;
    };
    EXPECT_LT(framesToArrive(0.05f), framesToArrive(0.1f));
    EXPECT_LT(framesToArrive(0.1f), framesToArrive(0.3f));
    EXPECT_LE(framesToArrive(0.07f), 30) << "a move of the board lands within half a second";
}

TEST_F(MovementTest, AFlightEndsExactlyOnItsGoalInTheFrameItComesWithinTheArrivalDistance) {
    int finished = 0;
    mover->Move(7, *card, *to, {0, 0}, [&] { ++finished; });
    const Vec2 goal = SmoothMovementManager::GoalOf(*to, {0, 0});
    float before = Vec2::Distance(card->WorldPosition(), goal);
    int frames = 0;
    while (mover->isMoving() && frames < 200) {
        // Keeps the distance as it was before the latest frame. After the loop it is the gap
        // before the landing frame, which must still be at least distMove, or the flight should
        // have ended a frame earlier. The limit of 200 stops the loop if it never lands.
        before = Vec2::Distance(card->WorldPosition(), goal);
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(card->WorldPosition(), goal);
    EXPECT_GT(frames, 3);
    EXPECT_GE(before, mover->distMove) << "it did not stop early";
}

TEST_F(MovementTest, ASecondMoveOfACardInFlightIsDroppedWithItsFinish) {
    int first = 0, second = 0;
    mover->Move(7, *card, *to, {0, 0}, [&] { ++first; });
    // Same id and same card while the first flight is still on: the card keeps its first goal, and
    // the second callback is lost rather than postponed.
    mover->Move(7, *card, *from, {0, 0}, [&] { ++second; });
    Frames(120);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(card->WorldPosition(), SmoothMovementManager::GoalOf(*to, {0, 0}));
}

TEST_F(MovementTest, LandingAllFlightsRunsEachFinishOnce) {
    int finished = 0;
    mover->Move(1, *card, *to, {0, 0}, [&] { ++finished; });
    Frames(1);
    // Lands the flight at once, callback included, without waiting for a frame. The frames that
    // follow show that it is not finished a second time.
    mover->ClearAllMoves();
    EXPECT_FALSE(mover->isMoving());
    EXPECT_EQ(finished, 1);
    Frames(5);
    EXPECT_EQ(finished, 1);
}

TEST_F(MovementTest, AFlightWhoseCardIsDestroyedIsDroppedSilently) {
    int finished = 0;
    mover->Move(1, *card, *to, {0, 0}, [&] { ++finished; });
    platform::Destroy(*card);
    Frames(3);
    EXPECT_FALSE(mover->isMoving());
    EXPECT_EQ(finished, 0);
}

TEST_F(MovementTest, SpeedPresetsPickTheirSmoothingTime) {
    // Each time equals its place in the list, so the result shows which entry was picked: Undo
    // takes the fourth, Solution3x the ninth.
    mover->SetSpeeds({1, 2, 3, 4, 5, 6, 7, 8, 9});
    mover->SetMovingSpeed(Speed::Undo);
    EXPECT_FLOAT_EQ(mover->smoothTimeMove, 4.0f);
    mover->SetMovingSpeed(Speed::Solution3x);
    EXPECT_FLOAT_EQ(mover->smoothTimeMove, 9.0f);
    // The unknown number is still stored as the current type; only the smoothing time stays at the
    // 9 chosen before.
    mover->SetMovingSpeed(12);
    EXPECT_EQ(static_cast<int>(mover->currentSpeedType), 12);
    EXPECT_FLOAT_EQ(mover->smoothTimeMove, 9.0f) << "an unknown preset keeps the smoothing time";
}

} // namespace
} // namespace board
