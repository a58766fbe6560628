/*
 * Finds how many cores the process may use and spreads a loop over threads that draw piece numbers
 * from one shared counter.
 */
#include "platform/threads.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace platform {

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(int count, int piece, const std::function<void(int begin, int end)>& body, unsigned threads) {
    if (count <= 0) return;
    piece = std::max(1, piece);
    // Rounds up: 10 items in pieces of 4 give 3 pieces, the last covering 8 to 10.
    int pieces = (count + piece - 1) / piece;
    threads = std::clamp(threads, 1u, static_cast<unsigned>(pieces));
    // Relaxed order is enough to hand out each number once; the joins make the helpers' results
    // visible to the caller.
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < pieces;)
            body(i * piece, std::min(count, (i + 1) * piece));
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
}

} // namespace platform
