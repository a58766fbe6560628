// cardelia-solve: proves deals winnable or not, exactly as the board deals them in random mode.
//
//   cardelia-solve [--stock-runs N] [--clear-all] [--node-limit N] [--jobs J] [--quiet] [FILE]
//   cardelia-solve ... --random N [--seed S]    N shuffled deals
//   cardelia-solve ... --winning N [--seed S]   N winning-deal arrangements of shuffled deals
//
// FILE holds deal texts, one per line, or a deal list (its solution lines are skipped), or position texts
// of games under way ("position pyramid=... stock=... waste=... recycles=N", see
// engine/solver/position_text.h; the recycles given there stand instead of --stock-runs); without FILE the
// lines come from standard input. One line per deal or position, then a summary line.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/deal_text.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/deal_maker.h"
#include "engine/solver/exact_solver.h"
#include "engine/solver/position_text.h"
#include "engine/solver/winning_arrangement.h"
#include "platform/error.h"

namespace {

using namespace SolitaireEngine::Pyramid;

struct Arguments {
    SolveOptions solve{.stockRuns = 1, .completion = Completion::Rows, .nodeLimit = 5'000'000};
    int jobs = 1;
    bool quiet = false;
    std::optional<std::string> file;
    long long random = 0;
    long long winning = 0;
    std::uint64_t seed = 1;
};

// Generated deals are all made before they are solved; beyond this many the run would only fill memory.
constexpr long long kMaxGenerated = 1'000'000;

const char* kUsage =
    "usage: cardelia-solve [--stock-runs N] [--clear-all] [--node-limit N] [--jobs J] [--quiet] [--fewest-passes]\n"
    "                      [--random N | --winning N] [--seed S] [FILE]\n"
    "       --random and --winning make at most 1000000 deals\n";

bool ParseNumber(const std::string& text, long long& value) {
    try {
        std::size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<Arguments> ParseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto number = [&](long long& value, long long minimum) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], value) || value < minimum) return false;
            ++i;
            return true;
        };
        long long value = 0;
        if (arg == "--stock-runs" && number(value, 1)) {
            arguments.solve.stockRuns = static_cast<int>(std::min(value, 1000LL));
        } else if (arg == "--clear-all") {
            arguments.solve.completion = Completion::ClearAll;
        } else if (arg == "--node-limit" && number(value, 1)) {
            arguments.solve.nodeLimit = static_cast<std::uint64_t>(value);
        } else if (arg == "--jobs" && number(value, 1)) {
            arguments.jobs = static_cast<int>(std::min(value, 256LL));
        } else if (arg == "--all-passes") {
            arguments.solve.passes = PassOrder::AllAtOnce;
        } else if (arg == "--fewest-passes") {
            arguments.solve.passes = PassOrder::FewestFirst;
        } else if (arg == "--quiet") {
            arguments.quiet = true;
        } else if (arg == "--random" && number(arguments.random, 1) && arguments.random <= kMaxGenerated) {
        } else if (arg == "--winning" && number(arguments.winning, 1) && arguments.winning <= kMaxGenerated) {
        } else if (arg == "--seed" && number(value, 0)) {
            arguments.seed = static_cast<std::uint64_t>(value);
        } else if (!arg.empty() && arg[0] != '-' && !arguments.file) {
            arguments.file = arg;
        } else {
            return std::nullopt;
        }
    }
    return arguments;
}

// One deal to solve: a layout, or the reason its text could not be read.
struct Task {
    int line = 0; // 1-based input line, 0 for generated deals
    std::optional<Layout> layout;
    std::string error;
};

struct Outcome {
    SolveResult result;
    double micros = 0;
};

std::vector<Outcome> SolveAll(const std::vector<Task>& tasks, const SolveOptions& options, int jobs) {
    std::vector<Outcome> outcomes(tasks.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        ExactSolver solver;
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            if (!tasks[i].layout) continue;
            const auto start = std::chrono::steady_clock::now();
            outcomes[i].result = solver.Solve(*tasks[i].layout, options);
            outcomes[i].micros =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j) threads.emplace_back(worker);
    worker();
    for (std::thread& thread : threads) thread.join();
    return outcomes;
}

// A solution line of a deal list: its records have three fields, a deal text's have four.
bool LooksLikeSolutionText(const std::string& text) {
    const std::string first = text.substr(0, text.find('*'));
    return std::count(first.begin(), first.end(), ':') == 2;
}

bool ReadTasks(std::istream& in, std::vector<Task>& tasks) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || LooksLikeSolutionText(line)) continue;
        Task task;
        task.line = number;
        try {
            if (line.rfind(kPositionTextPrefix, 0) == 0) task.layout = ParsePositionText(line);
            else task.layout = LayoutFromStartingCards(LaidCards(SolitaireEngine::CalendarParser::DeckParse(line)));
        } catch (const platform::GameError& error) {
            task.error = error.what();
        }
        tasks.push_back(std::move(task));
    }
    return !in.bad();
}

// Generated deals: shuffles, or winning-deal arrangements of shuffles, all from the one seed.
std::vector<Task> GenerateTasks(const Arguments& arguments) {
    std::vector<Task> tasks;
    const long long count = arguments.random > 0 ? arguments.random : arguments.winning;
    std::mt19937_64 random(arguments.seed);
    const RandomRange range = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low));
    };
    for (long long i = 0; i < count; ++i) {
        const std::vector<LaidCard> starting = ShuffledDeck(
            CandidateSeed(arguments.seed, static_cast<std::uint64_t>(i)));
        Task task;
        if (arguments.random > 0) {
            task.layout = LayoutFromStartingCards(starting);
        } else {
            const std::vector<LaidCard> order = ArrangeWinningOrder(BoardOrderFromStartingCards(starting),
                                                                    arguments.solve.completion, range);
            task.layout = LayoutFromBoardOrder(order);
        }
        tasks.push_back(std::move(task));
    }
    return tasks;
}

// Wilson score interval at 95 %.
std::pair<double, double> Interval(long long wins, long long total) {
    if (total == 0) return {0, 0};
    const double z = 1.959964;
    const double n = static_cast<double>(total);
    const double p = static_cast<double>(wins) / n;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    return {centre - half, centre + half};
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> parsed = ParseArguments(argc, argv);
    if (!parsed) {
        std::cerr << kUsage;
        return 2;
    }
    const Arguments& arguments = *parsed;

    std::vector<Task> tasks;
    if (arguments.random > 0 || arguments.winning > 0) {
        tasks = GenerateTasks(arguments);
    } else if (arguments.file) {
        std::ifstream in(*arguments.file, std::ios::binary);
        if (!in || !ReadTasks(in, tasks)) {
            std::cerr << "cardelia-solve: can't read " << *arguments.file << "\n";
            return 2;
        }
    } else if (!ReadTasks(std::cin, tasks)) {
        std::cerr << "cardelia-solve: can't read standard input\n";
        return 2;
    }

    const std::vector<Outcome> outcomes = SolveAll(tasks, arguments.solve, arguments.jobs);
    long long counts[3] = {0, 0, 0};
    long long errors = 0;
    std::vector<double> times;
    std::ostringstream out;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (!tasks[i].layout) {
            ++errors;
            out << "line " << tasks[i].line << ": " << tasks[i].error << "\n";
            continue;
        }
        const SolveResult& result = outcomes[i].result;
        ++counts[static_cast<int>(result.verdict)];
        times.push_back(outcomes[i].micros);
        if (arguments.quiet) continue;
        out << VerdictName(result.verdict);
        if (result.verdict == Verdict::Winnable) out << " moves=" << result.line.size();
        out << " nodes=" << result.nodes << " us=" << std::llround(outcomes[i].micros) << "\n";
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    const double maximum = times.empty() ? 0 : times.back();
    const long long solved = static_cast<long long>(times.size());
    out << "deals=" << tasks.size() << " winnable=" << counts[0] << " unwinnable=" << counts[1]
        << " unknown=" << counts[2] << " errors=" << errors << " median_us=" << std::llround(median)
        << " max_us=" << std::llround(maximum) << "\n";
    if (arguments.random > 0 || arguments.winning > 0) {
        // The unknown ones are counted as not proven: the share is a lower bound when there are any.
        const auto [low, high] = Interval(counts[0], solved);
        char text[160];
        std::snprintf(text, sizeof text, "winnable_share=%.4f interval95=[%.4f, %.4f]\n",
                      solved ? static_cast<double>(counts[0]) / static_cast<double>(solved) : 0.0, low, high);
        out << text;
    }
    std::cout << out.str();
    // Not one deal could be read (an empty input, or only errors): nothing was solved, which is a failure.
    if (solved == 0) {
        std::cerr << "cardelia-solve: no deal could be read\n";
        return 1;
    }
    return 0;
}
