#include "tests/platform/core/fixture.h"

#include "platform/error.h"
#include "platform/log.h"
#include "platform/routine.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

struct Owner : Behaviour {};

// Coroutines take their parameters by value and are free functions, never capturing lambdas.
Routine WaitThenMark(double seconds, std::vector<std::string>* journal, std::string mark) {
    co_await Wait(seconds);
    journal->push_back(mark + "@" + std::to_string(Time::frameCount));
}

Routine RealtimeThenMark(double seconds, std::vector<std::string>* journal) {
    co_await WaitRealtime(seconds);
    journal->push_back("real@" + std::to_string(Time::frameCount));
}

Routine FramesAndEnd(std::vector<std::string>* journal) {
    journal->push_back("start@" + std::to_string(Time::frameCount));
    co_await NextFrame();
    journal->push_back("next@" + std::to_string(Time::frameCount));
    co_await EndOfFrame();
    journal->push_back("end@" + std::to_string(Time::frameCount));
}

Routine Child(std::vector<std::string>* journal) {
    journal->push_back("child-start");
    co_await Wait(0.1);
    journal->push_back("child-end");
}

Routine Parent(std::vector<std::string>* journal) {
    journal->push_back("parent-start");
    co_await Child(journal);
    journal->push_back("parent-end");
}

Routine Throws(int* steps) {
    ++*steps;
    co_await NextFrame();
    ++*steps;
    Raise("Cant execute command already executed");
    ++*steps; // never reached
}

Routine Forever(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

using RoutineTest = WorldTest;

TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScaleAndRealtimeWaitsDoNot) {
    std::vector<std::string> journal;
    Time::timeScale = 0.5f;
    StartRoutine(nullptr, WaitThenMark(1.0, &journal, "scaled"));
    StartRoutine(nullptr, RealtimeThenMark(1.0, &journal));
    Frames(59);
    EXPECT_TRUE(journal.empty());
    Frames(1); // 60 frames: one real second
    EXPECT_THAT(journal, ::testing::ElementsAre("real@60"));
    Frames(60); // two real seconds are one scaled second
    EXPECT_THAT(journal, ::testing::ElementsAre("real@60", "scaled@120"));

    journal.clear();
    Time::timeScale = 0.0f; // paused game time: a scaled wait never ends
    StartRoutine(nullptr, WaitThenMark(0.5, &journal, "paused"));
    Frames(120);
    EXPECT_TRUE(journal.empty());
    Time::timeScale = 1.0f;
    Frames(30);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(RoutineTest, FirstStepRunsAtOnceThenNextFrameAndEndOfFrame) {
    std::vector<std::string> journal;
    Frames(1);
    StartRoutine(nullptr, FramesAndEnd(&journal));
    EXPECT_THAT(journal, ::testing::ElementsAre("start@1"));
    World::Get().Step(1.0f / 60.0f);
    EXPECT_THAT(journal, ::testing::ElementsAre("start@1", "next@2"));
    World::Get().EndOfFrame();
    EXPECT_THAT(journal, ::testing::ElementsAre("start@1", "next@2", "end@2"));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    std::vector<std::string> journal;
    StartRoutine(nullptr, Parent(&journal));
    EXPECT_THAT(journal, ::testing::ElementsAre("parent-start", "child-start"));
    Frames(7);
    EXPECT_THAT(journal, ::testing::ElementsAre("parent-start", "child-start", "child-end", "parent-end"));
    EXPECT_EQ(RunningRoutines(), 0u);
}

TEST_F(RoutineTest, StopAllEndsOnlyThatOwnersRoutinesAndDestroyingTheOwnerEndsThem) {
    Node& a = World::Get().CreateRoot("a");
    Node& b = World::Get().CreateRoot("b");
    Owner& ownerA = a.Add<Owner>();
    Owner& ownerB = b.Add<Owner>();
    int ticksA = 0, ticksB = 0;
    StartRoutine(&ownerA, Forever(&ticksA));
    StartRoutine(&ownerB, Forever(&ticksB));
    Frames(3);
    StopAllRoutines(&ownerA);
    Frames(3);
    EXPECT_EQ(ticksA, 4);
    EXPECT_EQ(ticksB, 7);
    EXPECT_EQ(RunningRoutines(&ownerB), 1u);
    Destroy(b);
    Frames(2);
    EXPECT_EQ(ticksB, 7);
    EXPECT_EQ(RunningRoutines(), 0u);
}

TEST_F(RoutineTest, AnErrorEndsOnlyTheRoutineThatRaisedIt) {
    LogCapture log;
    int steps = 0, ticks = 0;
    StartRoutine(nullptr, Throws(&steps));
    RoutineId other = StartRoutine(nullptr, Forever(&ticks));
    Frames(3);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(log.Contains("Cant execute command already executed"));
    EXPECT_TRUE(IsRoutineRunning(other));
    EXPECT_EQ(ticks, 4);
    StopRoutine(other);
    EXPECT_FALSE(IsRoutineRunning(other));
}

} // namespace
} // namespace platform::testing
