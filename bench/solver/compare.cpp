// The exact solver and the plain search side by side on the same seeded random deals, one configuration
// at a time: CPU time per deal (median, 99th percentile, worst) for each, their ratios, and every deal on which
// the two verdicts differ where both decided. Each search goes over all the deals of a configuration in turn
// (the solver first), so neither is timed on caches the other has just used. Run it through
// bench/solver/compare, which pins it to a core (or runs ranges of deals on several cores and merges them).
//
//   solver_compare [--deals N] [--first F] [--seed S] [--plain-limit NODES] [--solver-limit NODES]
//                  [--config NAME] [--rows]
//   solver_compare --merge FILE...
//
// Configurations: 1, 1-clear-all, 3, 3-clear-all (stock runs and completion); all four by default.
// --first F starts at deal F (deals F to F + N - 1), so a long run can be split by range over several cores.
// --rows also prints one "row CONFIG DEAL SOLVER_MS PLAIN_MS SOLVER_VERDICT PLAIN_VERDICT" line per deal;
// --merge reads such lines from the files of several runs and prints the figures of all of them together.
// Exit status 1 when a verdict differs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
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

struct Row {
    double ours = 0;
    double plain = 0;
    Verdict mine = Verdict::Unknown;
    Verdict theirs = Verdict::Unknown;
};

Verdict VerdictFromName(const std::string& name) {
    if (name == VerdictName(Verdict::Winnable)) return Verdict::Winnable;
    if (name == VerdictName(Verdict::Unwinnable)) return Verdict::Unwinnable;
    return Verdict::Unknown;
}

// The figures of one configuration over its deals, rows in deal order; returns how many verdicts differ.
int Report(const char* name, const std::vector<Row>& rows) {
    std::vector<double> ours;
    std::vector<double> plain;
    int winnable = 0;
    int oursUnknown = 0;
    int plainUnknown = 0;
    int differing = 0;
    double plainWorstDealOurs = 0;
    double plainWorst = -1;
    for (const Row& row : rows) {
        ours.push_back(row.ours);
        plain.push_back(row.plain);
        if (row.plain > plainWorst) {
            plainWorst = row.plain;
            plainWorstDealOurs = row.ours;
        }
        winnable += row.mine == Verdict::Winnable;
        oursUnknown += row.mine == Verdict::Unknown;
        plainUnknown += row.theirs == Verdict::Unknown;
        differing += row.mine != Verdict::Unknown && row.theirs != Verdict::Unknown && row.mine != row.theirs;
    }
    if (rows.empty()) return 0;
    const Figures a = Summarise(ours);
    const Figures b = Summarise(plain);
    std::printf("config=%-11s deals=%zu winnable=%d solver_unknown=%d plain_unknown=%d differing=%d\n", name,
                rows.size(), winnable, oursUnknown, plainUnknown, differing);
    std::printf("  solver ms: median %.4f  p99 %.3f  worst %.3f\n", a.median, a.p99, a.worst);
    std::printf("  plain  ms: median %.4f  p99 %.3f  worst %.3f%s\n", b.median, b.p99, b.worst,
                plainUnknown ? "  (gave up on some: its figures are lower bounds)" : "");
    std::printf("  ratio plain/solver: median %.1fx  p99 %.1fx  worst %.1fx  on plain's worst deal %.1fx\n",
                b.median / a.median, b.p99 / a.p99, b.worst / a.worst, plainWorst / plainWorstDealOurs);
    std::fflush(stdout);
    return differing;
}

// Reads the row lines of several runs (other lines are skipped) and reports each configuration once.
int Merge(int count, char** files) {
    std::map<std::string, std::map<long long, Row>> byConfig;
    for (int i = 0; i < count; ++i) {
        std::ifstream in(files[i]);
        if (!in) {
            std::fprintf(stderr, "solver_compare: can't read %s\n", files[i]);
            return 2;
        }
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string tag;
            std::string config;
            long long deal = 0;
            Row row;
            std::string mine;
            std::string theirs;
            if (!(fields >> tag >> config >> deal >> row.ours >> row.plain >> mine >> theirs) || tag != "row") continue;
            row.mine = VerdictFromName(mine);
            row.theirs = VerdictFromName(theirs);
            byConfig[config][deal] = row;
        }
    }
    int differing = 0;
    for (const Config& config : kConfigs) {
        const auto found = byConfig.find(config.name);
        if (found == byConfig.end()) continue;
        std::vector<Row> rows;
        for (const auto& [deal, row] : found->second) rows.push_back(row);
        differing += Report(config.name, rows);
    }
    return differing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--merge") return Merge(argc - 2, argv + 2);
    long long deals = 2000;
    long long first = 0;
    bool rows = false;
    unsigned long long seed = 2026;
    unsigned long long plainLimit = 50'000'000;
    unsigned long long solverLimit = 100'000'000;
    std::string only;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--rows") {
            rows = true;
            --i;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--deals") deals = std::atoll(value);
        else if (arg == "--seed") seed = std::strtoull(value, nullptr, 10);
        else if (arg == "--plain-limit") plainLimit = std::strtoull(value, nullptr, 10);
        else if (arg == "--solver-limit") solverLimit = std::strtoull(value, nullptr, 10);
        else if (arg == "--first") first = std::atoll(value);
        else if (arg == "--config") only = value;
        else {
            std::fprintf(stderr, "usage: solver_compare [--deals N] [--first F] [--seed S] [--plain-limit NODES] "
                                 "[--solver-limit NODES] [--config 1|1-clear-all|3|3-clear-all] [--rows]\n"
                                 "       solver_compare --merge FILE...\n");
            return 2;
        }
    }
    if (deals < 1) deals = 1;
    if (first < 0) first = 0;
    std::vector<Layout> layouts;
    for (long long i = first; i < first + deals; ++i)
        layouts.push_back(LayoutFromStartingCards(ShuffledDeck(CandidateSeed(seed, static_cast<std::uint64_t>(i)))));

    int differing = 0;
    ExactSolver solver;
    for (const Config& config : kConfigs) {
        if (!only.empty() && only != config.name) continue;
        // First the solver over every deal, then the plain search over every deal: each is timed in its own
        // steady state. Taking turns deal by deal, the solver (a few microseconds at the median) would be timed
        // on the caches the plain search's table has just swept, which costs it two to three times its time.
        std::vector<Row> results(layouts.size());
        const SolveOptions options{.stockRuns = config.stockRuns,
                                   .completion = config.completion,
                                   .nodeLimit = solverLimit};
        for (std::size_t d = 0; d < layouts.size(); ++d) {
            const double start = ThreadMs();
            results[d].mine = solver.Solve(layouts[d], options).verdict;
            results[d].ours = ThreadMs() - start;
        }
        for (std::size_t d = 0; d < layouts.size(); ++d) {
            Row& row = results[d];
            const double start = ThreadMs();
            row.theirs = cardelia_bench::PlainSolve(layouts[d], config.stockRuns, config.completion, plainLimit).verdict;
            row.plain = ThreadMs() - start;
            const long long deal = first + static_cast<long long>(d);
            if (row.mine != Verdict::Unknown && row.theirs != Verdict::Unknown && row.mine != row.theirs)
                std::printf("DIFFER config=%s deal=%lld solver=%s plain=%s\n", config.name, deal, VerdictName(row.mine),
                            VerdictName(row.theirs));
            if (rows)
                std::printf("row %s %lld %.5f %.5f %s %s\n", config.name, deal, row.ours, row.plain,
                            VerdictName(row.mine), VerdictName(row.theirs));
            // Row by row, so that a long run stopped part-way keeps what it measured.
            if (rows) std::fflush(stdout);
        }
        differing += Report(config.name, results);
    }
    return differing == 0 ? 0 : 1;
}
