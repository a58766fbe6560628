/*
 * Checks how a Future moves from pending to a value or an error and when its callbacks run. The
 * fixture's Dispatcher stands for the frame loop: completion on the main thread calls back at
 * once, while completion on another thread is held until dispatcher.Update() runs. Tests that
 * start a worker therefore pump frames through RunUntil instead of sleeping for a fixed time.
 */
#include "framework/util/future.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using framework::Dispatcher;
using framework::Future;
using framework::FutureCallback;
using framework::FutureState;
using framework::IFuture;

class FutureTest : public ::testing::Test {
protected:
    // Runs frames until the predicate holds (or about two seconds pass).
    template <typename P> bool RunUntil(P done) {
        // The predicate is asked before each frame, so a condition that already holds skips the
        // loop and gets just the closing Update, which also delivers work queued after the last
        // pass.
        for (int i = 0; i < 2000 && !done(); ++i) {
            dispatcher.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        dispatcher.Update();
        return done();
    }
    Dispatcher dispatcher;
};

TEST_F(FutureTest, CallbacksRegisteredBeforeCompletionRunOnceInTheNextFrameStep) {
    Future<int> future;
    int successes = 0, completes = 0, errors = 0;
    FutureCallback<int> onSuccess([&](const IFuture<int>& f) { successes += f.value(); });
    future.OnSuccess(onSuccess).OnSuccess(onSuccess); // the same callback twice: kept once
    future.OnComplete([&](const IFuture<int>&) { ++completes; });
    future.OnError([&](const IFuture<int>&) { ++errors; });
    future.Assign(5); // on the main thread: the callbacks run at once
    EXPECT_EQ(future.state(), FutureState::Success);
    // The sum shows the duplicate was dropped: two kept copies would give 10.
    EXPECT_EQ(successes, 5);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(errors, 0);
    dispatcher.Update();
    EXPECT_EQ(successes, 5);
}

TEST_F(FutureTest, CallbacksRegisteredAfterCompletionStillRunOnce) {
    Future<std::string> future;
    future.Assign("done");
    int calls = 0;
    future.OnSuccess([&](const IFuture<std::string>& f) {
        EXPECT_EQ(f.value(), "done");
        ++calls;
    });
    // Adding 100 lets one counter check both handlers, since a wrongly run error callback would
    // make it 101.
    future.OnError([&](const IFuture<std::string>&) { calls += 100; });
    EXPECT_EQ(calls, 1);
}

TEST_F(FutureTest, FailStoresTheErrorAndOnlyPendingFuturesComplete) {
    Future<int> future;
    std::string seen;
    future.OnError([&](const IFuture<int>& f) {
        try {
            std::rethrow_exception(f.error());
        } catch (const std::exception& e) {
            seen = e.what();
        }
    });
    future.Fail(std::runtime_error("no network"));
    EXPECT_EQ(future.state(), FutureState::Error);
    EXPECT_EQ(seen, "no network");
    // A failed future can still be asked for its value and gives 0 here instead of throwing.
    EXPECT_EQ(future.value(), 0);
    try {
        future.Assign(1);
        FAIL();
    } catch (const platform::GameError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(framework::future_messages::kInvalidOperation) + "3");
    }
}

TEST_F(FutureTest, ProcessRunsOnAWorkerAndCallsBackOnTheMainThread) {
    Future<int> future;
    std::thread::id worker, callback;
    bool called = false;
    future.OnSuccess([&](const IFuture<int>& f) {
        callback = std::this_thread::get_id();
        EXPECT_EQ(f.value(), 42);
        called = true;
    });
    future.Process([&] {
        worker = std::this_thread::get_id();
        return 42;
    });
    // The first Process has already claimed the future, even though no frame has run yet.
    EXPECT_THROW(future.Process([] { return 1; }), platform::GameError);
    ASSERT_TRUE(RunUntil([&] { return called; }));
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(callback, std::this_thread::get_id());
}

TEST_F(FutureTest, AnExceptionInProcessFailsTheFuture) {
    Future<int> future;
    bool failed = false;
    future.OnError([&](const IFuture<int>&) { failed = true; });
    future.Process([]() -> int { throw std::runtime_error("worker broke"); });
    ASSERT_TRUE(RunUntil([&] { return failed; }));
    EXPECT_EQ(future.state(), FutureState::Error);
}

TEST_F(FutureTest, CompletionOnAWorkerWaitsForTheFrame) {
    Future<int> future;
    int calls = 0;
    future.OnComplete([&](const IFuture<int>&) { ++calls; });
    // The thread works on a copy of the future, so this passes only because copies share one
    // state. The join ends the assignment before calls is read, so the 0 below means the callback
    // is waiting, not that the thread is late.
    std::thread([future]() mutable { future.Assign(3); }).join();
    EXPECT_EQ(calls, 0);
    dispatcher.Update();
    EXPECT_EQ(calls, 1);
    future.OnSuccess([&](const IFuture<int>&) { ++calls; }); // finished: at once
    EXPECT_EQ(calls, 2);
}

} // namespace
