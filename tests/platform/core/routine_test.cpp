/*
 * Checks how coroutine routines are started, resumed, stopped and ended by errors. The routines
 * write to a journal or a counter that the test owns, often with the frame number, and the tests
 * step the world and compare. A routine runs up to its first wait inside StartRoutine and is
 * resumed from then on by the world's Step and EndOfFrame. The counters and journals are passed as
 * pointers, so they have to outlive the routines that write to them.
 */
#include "tests/platform/core/fixture.h"

#include "platform/error.h"
#include "platform/log.h"
#include "platform/routine.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace platform::testing {
namespace {

// Has no behaviour of its own; it gives routines something to belong to, so that they can be
// counted and stopped by owner.
struct Owner : Behaviour {};

// Coroutines take their parameters by value and are free functions, never capturing lambdas.
Routine WaitThenMark(double seconds, std::vector<std::string>* journal, std::string mark) {
    // Counts game time: at time scale 0.5 a wait of 1 s takes 120 frames of 1/60 s.
    co_await Wait(seconds);
    journal->push_back(mark + "@" + std::to_string(Time::frameCount));
}

Routine RealtimeThenMark(double seconds, std::vector<std::string>* journal) {
    co_await WaitRealtime(seconds);
    journal->push_back("real@" + std::to_string(Time::frameCount));
}

Routine FramesAndEnd(std::vector<std::string>* journal) {
    journal->push_back("start@" + std::to_string(Time::frameCount));
    // Resumes inside the next Step, while the wait for the end of frame below resumes in
    // EndOfFrame of that same frame, so both marks carry the same number.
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
    // The child's first step runs right here, before the parent gives up control, and the parent
    // goes on once the child has finished.
    co_await Child(journal);
    journal->push_back("parent-end");
}

// Counts one step at the start and one in the next frame, then raises, so the counter stops at 2.
Routine Throws(int* steps) {
    ++*steps;
    co_await NextFrame();
    ++*steps;
    Raise("Cant execute command already executed");
    ++*steps; // never reached
}

// A child that raises, after `waitsBefore` frames; the routines awaiting it mark what they get to.
Routine RaisingChild(int waitsBefore, std::vector<std::string>* journal) {
    journal->push_back("child-start");
    // With waitsBefore 0 the loop never suspends and the child raises in its first step, while
    // StartRoutine is still running.
    for (int i = 0; i < waitsBefore; ++i) co_await NextFrame();
    Raise("Can't find card with id 12");
    journal->push_back("child-after-raise");
}

Routine AwaitsRaisingChild(int waitsBefore, std::vector<std::string>* journal) {
    journal->push_back("parent-start");
    co_await RaisingChild(waitsBefore, journal);
    journal->push_back("parent-after-child");
}

// Adds a second level of awaiting, so the error has to pass through two suspended routines.
Routine AwaitsTheAwaiting(int waitsBefore, std::vector<std::string>* journal) {
    journal->push_back("grandparent-start");
    co_await AwaitsRaisingChild(waitsBefore, journal);
    journal->push_back("grandparent-after-child");
}

// Ticks once when started and once per frame after that, so n frames give n + 1 ticks. It ends
// only when it is stopped.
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
    // One frame short of a real second, so that a wait ending early would show.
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
    // The 120 paused frames added nothing to the wait, so the full 0.5 s, 30 frames, is still to
    // come.
    Frames(30);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(RoutineTest, FirstStepRunsAtOnceThenNextFrameAndEndOfFrame) {
    std::vector<std::string> journal;
    Frames(1);
    StartRoutine(nullptr, FramesAndEnd(&journal));
    EXPECT_THAT(journal, ::testing::ElementsAre("start@1"));
    // Step and EndOfFrame are called one by one instead of through Frames, to look at the journal
    // between them.
    World::Get().Step(1.0f / 60.0f);
    EXPECT_THAT(journal, ::testing::ElementsAre("start@1", "next@2"));
    World::Get().EndOfFrame();
    EXPECT_THAT(journal, ::testing::ElementsAre("start@1", "next@2", "end@2"));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    std::vector<std::string> journal;
    StartRoutine(nullptr, Parent(&journal));
    EXPECT_THAT(journal, ::testing::ElementsAre("parent-start", "child-start"));
    // The child's 0.1 s is 6 frames; the seventh is a margin for rounding.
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
    // One tick at the start and three frames before the stop; the other owner's routine has ticked
    // through all six frames, 1 + 6 = 7.
    EXPECT_EQ(ticksA, 4);
    EXPECT_EQ(ticksB, 7);
    EXPECT_EQ(RunningRoutines(&ownerB), 1u);
    // No explicit stop here: the routine has to end because its owner goes with the node.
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
    // The routine started beside the failing one loses no frame: 1 + 3 ticks.
    EXPECT_EQ(ticks, 4);
    StopRoutine(other);
    EXPECT_FALSE(IsRoutineRunning(other));
}

TEST_F(RoutineTest, AnErrorInAnAwaitedRoutineEndsTheRoutinesAwaitingItAndIsLoggedOnce) {
    struct Case {
        const char* name;
        int waitsBefore; // frames the child waits before it raises
        bool nested;     // awaited through a second level
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"raised in the child's first step", 0, false, {"parent-start", "child-start"}},
        {"raised after the child waited", 2, false, {"parent-start", "child-start"}},
        {"raised two levels down", 1, true, {"grandparent-start", "parent-start", "child-start"}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count below sees the messages of this case alone.
        LogCapture log;
        std::vector<std::string> journal;
        int ticks = 0;
        Owner& owner = World::Get().CreateRoot("owner").Add<Owner>();
        // Shares its owner with the failing routine, which shows that an error ends the chain of
        // awaiting routines and not everything the owner runs.
        RoutineId other = StartRoutine(&owner, Forever(&ticks));
        StartRoutine(&owner, c.nested ? AwaitsTheAwaiting(c.waitsBefore, &journal)
                                      : AwaitsRaisingChild(c.waitsBefore, &journal));
        // Four frames are more than the longest wait of two, so each case has raised by now.
        Frames(4);
        EXPECT_EQ(journal, c.expected) << c.name << ": nothing after the raise runs, in the child or above it";
        EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                                [](const std::string& line) {
                                    return line.find("Can't find card with id 12") != std::string::npos;
                                }),
                  1)
            << c.name;
        EXPECT_EQ(RunningRoutines(&owner), 1u) << c.name << ": only the other routine is left";
        EXPECT_TRUE(IsRoutineRunning(other)) << c.name;
        EXPECT_EQ(ticks, 5) << c.name << ": the other routine kept its pace";
        // The endless routine writes to this pass's ticks, so it has to end before the variable
        // goes out of scope, and before Reset takes the owner away.
        StopAllRoutines(&owner);
        World::Reset();
    }
}

} // namespace
} // namespace platform::testing
