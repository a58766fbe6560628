/*
 * Checks which thread runs an action given to the dispatcher, and when. On the main thread an
 * action runs at once; from a worker it goes into one shared queue that Update empties in order,
 * and Invoke makes the worker wait for that while InvokeAsync does not. The queue belongs to no
 * single dispatcher, so a later one runs what was queued while none was live.
 */
#include "framework/services/dispatcher.h"

#include "platform/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using framework::Dispatcher;

TEST(DispatcherTest, MainThreadRunsAtOnceWorkersWaitForTheNextFrameInOrder) {
    Dispatcher dispatcher;
    ASSERT_TRUE(dispatcher.IsLive());
    std::vector<int> order;
    Dispatcher::InvokeAsync([&] { order.push_back(0); });
    EXPECT_EQ(order, std::vector<int>{0});

    std::thread worker([&] {
        EXPECT_FALSE(Dispatcher::isMainThread());
        // i is copied because the action runs after the loop has ended.
        for (int i = 1; i <= 3; ++i) Dispatcher::InvokeAsync([&order, i] { order.push_back(i); });
    });
    worker.join();
    EXPECT_EQ(order, std::vector<int>{0});
    EXPECT_EQ(Dispatcher::QueuedCount(), 3u);
    dispatcher.Update();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(DispatcherTest, InvokeFromAWorkerBlocksUntilTheFrameRanIt) {
    Dispatcher dispatcher;
    std::atomic<bool> ran{false}, returned{false};
    std::thread worker([&] {
        Dispatcher::Invoke([&] {
            EXPECT_TRUE(Dispatcher::isMainThread());
            ran = true;
        });
        returned = true;
    });
    while (Dispatcher::QueuedCount() == 0) std::this_thread::yield();
    // The filled queue shows that the worker has reached Invoke; nothing has run its action yet,
    // so it must still be waiting. Joining before Update would hang both threads.
    EXPECT_FALSE(returned);
    dispatcher.Update();
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(returned);
}

TEST(DispatcherTest, ASecondDispatcherStaysInertAndAFailingActionIsLogged) {
    Dispatcher first;
    Dispatcher second;
    EXPECT_FALSE(second.IsLive());
    EXPECT_EQ(Dispatcher::Instance(), &first);
    std::vector<int> order;
    std::thread([&] {
        Dispatcher::InvokeAsync([] { throw std::runtime_error("bad"); });
        Dispatcher::InvokeAsync([&] { order.push_back(1); });
    }).join();
    platform::LogCapture log;
    second.Update(); // inert: does nothing
    EXPECT_EQ(Dispatcher::QueuedCount(), 2u);
    // The first action throws; that is logged and the one queued behind it still runs.
    Dispatcher::RunQueued();
    EXPECT_TRUE(log.Contains(std::string(framework::dispatcher_messages::kActionFailed) + "bad"));
    EXPECT_EQ(order, std::vector<int>{1});
}

TEST(DispatcherTest, ManyWorkersQueueSafely) {
    Dispatcher dispatcher;
    std::atomic<int> total{0};
    std::vector<std::thread> workers;
    // 4 * 500 = 2000 actions, queued while the main thread is already running them. The last
    // Update shows that none was left over or run twice.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) Dispatcher::InvokeAsync([&] { ++total; });
        });
    while (total < 2000) dispatcher.Update();
    for (auto& t : workers) t.join();
    dispatcher.Update();
    EXPECT_EQ(total, 2000);
}

TEST(DispatcherTest, ActionsQueuedAfterTheDispatcherIsGoneStayQueued) {
    { Dispatcher gone; }
    EXPECT_EQ(Dispatcher::Instance(), nullptr);
    std::thread([] { Dispatcher::InvokeAsync([] {}); }).join();
    EXPECT_EQ(Dispatcher::QueuedCount(), 1u);
    Dispatcher next;
    next.Update();
    EXPECT_EQ(Dispatcher::QueuedCount(), 0u);
}

} // namespace
