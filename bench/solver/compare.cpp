// The exact solver and the plain search side by side on the same seeded random deals, one configuration
// at a time: CPU time per deal (median, 99th percentile, worst) for each, their ratios, and every deal on which
// the two verdicts differ where both decided. Run it through bench/solver/compare, which pins it to a core.
//
//   solver_compare [--deals N] [--seed S] [--plain-limit NODES] [--solver-limit NODES] [--config NAME]
//
// Configurations: 1, 1-clear-all, 3, 3-clear-all (stock runs and completion); all four by default.
// Exit status 1 when a verdict differs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/solver/plain_search.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/deal_maker.h"
#include "engine/solver/exact_solver.h"

namespace {

using namespace SolitaireEngine::Pyramid;

struct Config {
    const char* name;
    int stockRuns;
    Completion completion;
};

constexpr Config kConfigs[] = {{"1", 1, Completion::Rows},
                               {"1-clear-all", 1, Completion::ClearAll},
                               {"3", 3, Completion::Rows},
                               {"3-clear-all", 3, Completion::ClearAll}};

struct Figures {
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

Figures Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double share) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * static_cast<double>(ms.size())))];
    };
    return {at(0.5), at(0.99), ms.back()};
}

// CPU time of this thread in milliseconds: the machine is shared, and time spent waiting for the core is
// neither search's.
double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    long long deals = 2000;
    unsigned long long seed = 2026;
    unsigned long long plainLimit = 50'000'000;
    unsigned long long solverLimit = 100'000'000;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const char* value = argv[i + 1];
        if (arg == "--deals") deals = std::atoll(value);
        else if (arg == "--seed") seed = std::strtoull(value, nullptr, 10);
        else if (arg == "--plain-limit") plainLimit = std::strtoull(value, nullptr, 10);
        else if (arg == "--solver-limit") solverLimit = std::strtoull(value, nullptr, 10);
        else if (arg == "--config") only = value;
        else {
            std::fprintf(stderr, "usage: solver_compare [--deals N] [--seed S] [--plain-limit NODES] "
                                 "[--solver-limit NODES] [--config 1|1-clear-all|3|3-clear-all]\n");
            return 2;
        }
    }
    if (deals < 1) deals = 1;
    std::vector<Layout> layouts;
    for (long long i = 0; i < deals; ++i)
        layouts.push_back(LayoutFromStartingCards(ShuffledDeck(CandidateSeed(seed, static_cast<std::uint64_t>(i)))));

    int differing = 0;
    ExactSolver solver;
    for (const Config& config : kConfigs) {
        if (!only.empty() && only != config.name) continue;
        std::vector<double> ours;
        std::vector<double> plain;
        int winnable = 0;
        int oursUnknown = 0;
        int plainUnknown = 0;
        double plainWorstDealOurs = 0;
        double plainWorst = -1;
        for (std::size_t d = 0; d < layouts.size(); ++d) {
            const SolveOptions options{.stockRuns = config.stockRuns,
                                       .completion = config.completion,
                                       .nodeLimit = solverLimit};
            double start = ThreadMs();
            const SolveResult mine = solver.Solve(layouts[d], options);
            ours.push_back(ThreadMs() - start);
            start = ThreadMs();
            const cardelia_bench::PlainResult theirs = cardelia_bench::PlainSolve(layouts[d], config.stockRuns,
                                                                                  config.completion, plainLimit);
            plain.push_back(ThreadMs() - start);
            if (plain.back() > plainWorst) {
                plainWorst = plain.back();
                plainWorstDealOurs = ours.back();
            }
            winnable += mine.verdict == Verdict::Winnable;
            oursUnknown += mine.verdict == Verdict::Unknown;
            plainUnknown += theirs.verdict == Verdict::Unknown;
            if (mine.verdict != Verdict::Unknown && theirs.verdict != Verdict::Unknown &&
                mine.verdict != theirs.verdict) {
                ++differing;
                std::printf("DIFFER config=%s deal=%zu solver=%s plain=%s\n", config.name, d, VerdictName(mine.verdict),
                            VerdictName(theirs.verdict));
            }
        }
        const Figures a = Summarise(ours);
        const Figures b = Summarise(plain);
        std::printf("config=%-11s deals=%zu winnable=%d solver_unknown=%d plain_unknown=%d\n", config.name,
                    layouts.size(), winnable, oursUnknown, plainUnknown);
        std::printf("  solver ms: median %.4f  p99 %.3f  worst %.3f\n", a.median, a.p99, a.worst);
        std::printf("  plain  ms: median %.4f  p99 %.3f  worst %.3f%s\n", b.median, b.p99, b.worst,
                    plainUnknown ? "  (gave up on some: its figures are lower bounds)" : "");
        std::printf("  ratio plain/solver: median %.1fx  p99 %.1fx  worst %.1fx  on plain's worst deal %.1fx\n",
                    b.median / a.median, b.p99 / a.p99, b.worst / a.worst, plainWorst / plainWorstDealOurs);
        std::fflush(stdout);
    }
    return differing == 0 ? 0 : 1;
}
