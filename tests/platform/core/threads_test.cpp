/*
 * Tests the parallel loop and the count of usable cores. The loop's callback runs on several
 * threads at once, so it gathers its findings in atomics and in sets behind a mutex, and the
 * checks run on the calling thread once ParallelFor has returned. The core count is tested by
 * changing which cores the calling thread may use, which must be undone afterwards.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <sched.h>
#include <set>
#include <thread>

namespace platform {
namespace {

TEST(ParallelFor, EveryItemIsDoneOnceInPiecesOfTheSizeAsked) {
    struct Case {
        int count, piece;
        unsigned threads;
    } cases[] = {
        {0, 16, 4},    {1, 16, 4},      {7, 1, 3},   {16, 16, 8}, {17, 16, 8},
        {1000, 16, 3}, {1000, 5000, 8}, {999, 7, 1}, {50, 0, 2}, // a piece of nothing is taken as one item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items, pieces of " + std::to_string(c.piece) + ", " +
                     std::to_string(c.threads) + " threads");
        auto done = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(c.count) + 1);
        std::atomic<int> wrongPieces{0};
        std::mutex mutex;
        std::set<std::thread::id> threads;
        ParallelFor(
            c.count, c.piece,
            [&](int begin, int end) {
                int piece = std::max(1, c.piece);
                // Pieces start at multiples of the piece size and only the last may be shorter: 17
                // items in pieces of 16 give 0 to 16 and 16 to 17. An empty piece is wrong too.
                if (begin % piece != 0 || end - begin > piece || end <= begin) ++wrongPieces;
                for (int i = begin; i < end; ++i) ++done[i];
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            },
            c.threads);
        int wrong = 0;
        for (int i = 0; i < c.count; ++i) wrong += done[i] != 1;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(wrongPieces, 0);
        // An upper bound only, as a quick thread may finish all the pieces before another gets
        // one.
        EXPECT_LE(threads.size(), std::max(1u, c.threads));
    }
}

TEST(ParallelFor, TheCallingThreadTakesPartAndOthersHelp) {
    // Each piece waits until a second thread has started one, which only helpers can give.
    std::atomic<int> started{0};
    std::set<std::thread::id> seen;
    std::mutex mutex;
    ParallelFor(
        2, 1,
        [&](int, int) {
            ++started;
            {
                std::lock_guard lock(mutex);
                seen.insert(std::this_thread::get_id());
            }
            // Waits about two seconds at least before giving up, so a missing helper makes the
            // test fail instead of hang.
            for (int spins = 0; started < 2 && spins < 2000; ++spins)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        2);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u);
}

TEST(UsableCores, CountsTheCoresTheProgramMayRunOnNotTheMachines) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // Core 0 may not be among those allowed, so the first allowed one is looked up.
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0); // as under `taskset -c N`
    unsigned pinned = UsableCores();
    // Restored before the checks, so that a failure can't leave later tests on one core. The
    // second count also shows that the answer follows the change.
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(pinned, 1u);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&before)));
}

} // namespace
} // namespace platform
