// The exact solver over 10,000 seeded shuffled deals as the board deals them in random mode, for one and
// three stock runs, normal and clear-all (time per deal: median, 99th percentile and maximum, and positions
// searched per second), the deal generator's rate on one core, and the cost of proving a winning-deal
// arrangement before a deal starts. Run it pinned to one core: taskset -c N solver_bench.
// CARDELIA_SOLVER_DEALS=N solves only the first N deals (a quick look; the figures are for 10,000), and
// CARDELIA_SOLVER_DEAL=N only deal N (to profile one hard deal). CARDELIA_SOLVER_PER_DEAL=1 also prints one
// line per deal to the standard error: the configuration, the deal, its CPU microseconds, positions and verdict.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "engine/solver/board_layout.h"
#include "engine/solver/deal_maker.h"
#include "engine/solver/exact_solver.h"
#include "engine/solver/winning_arrangement.h"

namespace {

using namespace SolitaireEngine::Pyramid;

constexpr int kDeals = 10'000;

int DealCount() {
    const char* text = std::getenv("CARDELIA_SOLVER_DEALS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? std::min(count, kDeals) : kDeals;
}

const std::vector<Layout>& Deals() {
    static const std::vector<Layout> deals = [] {
        std::vector<Layout> layouts;
        if (const char* one = std::getenv("CARDELIA_SOLVER_DEAL")) {
            const auto i = static_cast<std::uint64_t>(std::atoll(one));
            layouts.push_back(LayoutFromStartingCards(ShuffledDeck(CandidateSeed(2026, i))));
            return layouts;
        }
        for (int i = 0; i < DealCount(); ++i)
            layouts.push_back(
                LayoutFromStartingCards(ShuffledDeck(CandidateSeed(2026, static_cast<std::uint64_t>(i)))));
        return layouts;
    }();
    return deals;
}

// CPU time of this thread in microseconds: the machine is shared, and time spent waiting for the core is not
// the solver's.
double ThreadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double Percentile(std::vector<double>& values, double share) {
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1,
                                    static_cast<std::size_t>(share * static_cast<double>(values.size())));
    return values[at];
}

// One pass over all the deals; the per-deal figures are counters (microseconds of CPU time).
void SolveDeals(benchmark::State& state, SolveOptions options) {
    const std::vector<Layout>& deals = Deals();
    const bool perDeal = std::getenv("CARDELIA_SOLVER_PER_DEAL") != nullptr;
    const char* one = std::getenv("CARDELIA_SOLVER_DEAL");
    const long long firstDeal = one ? std::atoll(one) : 0;
    ExactSolver solver;
    for (auto _ : state) {
        std::vector<double> micros;
        micros.reserve(deals.size());
        std::uint64_t nodes = 0;
        int winnable = 0;
        int unknown = 0;
        double total = 0;
        double worst = -1;
        std::size_t worstDeal = 0;
        for (const Layout& layout : deals) {
            const double start = ThreadMicros();
            const SolveResult result = solver.Solve(layout, options);
            const double us = ThreadMicros() - start;
            if (us > worst) {
                worst = us;
                worstDeal = micros.size();
            }
            if (perDeal)
                std::fprintf(stderr, "%d%s %lld %.1f %llu %s\n", options.stockRuns,
                             options.completion == Completion::ClearAll ? "c" : "",
                             firstDeal + static_cast<long long>(micros.size()), us,
                             static_cast<unsigned long long>(result.nodes), VerdictName(result.verdict));
            micros.push_back(us);
            total += us;
            nodes += result.nodes;
            winnable += result.verdict == Verdict::Winnable;
            unknown += result.verdict == Verdict::Unknown;
        }
        state.counters["median_us"] = Percentile(micros, 0.5);
        state.counters["p99_us"] = Percentile(micros, 0.99);
        state.counters["max_us"] = micros.back();
        state.counters["nodes_per_s"] = static_cast<double>(nodes) / (total / 1e6);
        // All positions searched: a change that should only make each position cheaper keeps this figure.
        state.counters["nodes"] = static_cast<double>(nodes);
        // Which deal took longest (its seed is CandidateSeed(2026, worst_deal)), to look at it on its own.
        state.counters["worst_deal"] = static_cast<double>(worstDeal);
        state.counters["winnable_share"] = static_cast<double>(winnable) / static_cast<double>(deals.size());
        state.counters["unknown"] = unknown;
    }
}

// The node limit is far above what any of these deals needs, so the figures are for proofs, not give-ups
// (the "unknown" counter says if one did give up).
void BM_SolveRandomDeals_OneRun(benchmark::State& state) {
    SolveDeals(state, {.stockRuns = 1, .completion = Completion::Rows, .nodeLimit = 100'000'000});
}
void BM_SolveRandomDeals_OneRunClearAll(benchmark::State& state) {
    SolveDeals(state, {.stockRuns = 1, .completion = Completion::ClearAll, .nodeLimit = 100'000'000});
}
void BM_SolveRandomDeals_ThreeRuns(benchmark::State& state) {
    SolveDeals(state, {.stockRuns = 3, .completion = Completion::Rows, .nodeLimit = 100'000'000});
}
void BM_SolveRandomDeals_ThreeRunsClearAll(benchmark::State& state) {
    SolveDeals(state, {.stockRuns = 3, .completion = Completion::ClearAll, .nodeLimit = 100'000'000});
}
BENCHMARK(BM_SolveRandomDeals_OneRun)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolveRandomDeals_OneRunClearAll)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolveRandomDeals_ThreeRuns)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolveRandomDeals_ThreeRunsClearAll)->Iterations(1)->Unit(benchmark::kSecond);

// Kept deals per second of the generator on one core, with its default requirements and node limit.
void BM_GeneratorOneCore(benchmark::State& state) {
    ExactSolver solver;
    DealRequirements requirements;
    requirements.solve.nodeLimit = 200'000;
    std::uint64_t index = 0;
    std::int64_t kept = 0;
    for (auto _ : state) {
        while (!TryCandidate(solver, 7, index++, requirements).deal) {
        }
        ++kept;
    }
    state.counters["deals_per_s"] = benchmark::Counter(static_cast<double>(kept), benchmark::Counter::kIsRate);
    state.counters["candidates_per_deal"] = static_cast<double>(index) / static_cast<double>(kept);
}
BENCHMARK(BM_GeneratorOneCore)->Iterations(200)->Unit(benchmark::kMillisecond);

// A winning deal: construction and proof, repeated until proven, as the board does before it deals.
void WinningDeal(benchmark::State& state, WinningSearch search) {
    std::mt19937 random(5);
    const RandomRange range = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high - 1)(random);
    };
    std::uint64_t seed = 0;
    std::int64_t attempts = 0;
    std::int64_t proven = 0;
    std::vector<double> micros;
    for (auto _ : state) {
        const auto cards = BoardOrderFromStartingCards(ShuffledDeck(seed++));
        const auto start = std::chrono::steady_clock::now();
        const WinningOrder order = ArrangeWinnableOrder(cards, search, range);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        attempts += order.attempts;
        proven += order.proven;
    }
    state.counters["attempts_per_deal"] = static_cast<double>(attempts) / static_cast<double>(micros.size());
    state.counters["proven_share"] = static_cast<double>(proven) / static_cast<double>(micros.size());
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["max_us"] = micros.back();
}
void BM_WinningDeal_OneRun(benchmark::State& state) { WinningDeal(state, {.stockRuns = 1}); }
void BM_WinningDeal_OneRunClearAll(benchmark::State& state) {
    WinningDeal(state, {.stockRuns = 1, .completion = Completion::ClearAll});
}
void BM_WinningDeal_ThreeRuns(benchmark::State& state) { WinningDeal(state, {.stockRuns = 3}); }
BENCHMARK(BM_WinningDeal_OneRun)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WinningDeal_OneRunClearAll)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WinningDeal_ThreeRuns)->Iterations(500)->Unit(benchmark::kMillisecond);

} // namespace
