// cardelia-dealgen: makes the shipped deal lists, every deal proven winnable by the exact solver as the
// board deals it in random mode, under one stock run in clear-all mode (so it wins whatever the player
// picks), with its winning line as the solution text.
//
//   cardelia-dealgen [--one-card N] [--three-cards N] [--out DIR] [--jobs J] [--seed S] [--node-limit N]
//
// Candidates are numbered and each one's shuffle comes from the seed and its number alone; the list keeps
// the first N kept candidates in number order, so any number of jobs writes the same file. Ctrl-C stops
// cleanly: the file then holds the deals done so far, each with its solution line.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/solution_asset.h"
#include "engine/solver/deal_maker.h"

namespace {

using namespace SolitaireEngine::Pyramid;

std::atomic<bool> stopRequested{false};

// A run that keeps not one deal from this many candidates never will (a node limit too small to prove
// any deal): it stops with an error instead of trying forever.
constexpr std::uint64_t kGiveUpCandidates = 20'000;

void OnInterrupt(int) {
    stopRequested = true;
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

struct Arguments {
    long long oneCard = 0;
    long long threeCards = 0;
    std::filesystem::path out = ".";
    int jobs = 1;
    std::uint64_t seed = 1;
    std::uint64_t nodeLimit = 200'000;
};

const char* kUsage = "usage: cardelia-dealgen [--one-card N] [--three-cards N] [--out DIR] [--jobs J] [--seed S] "
                     "[--node-limit N]\n";

bool ParseNumber(const char* text, long long& value) {
    try {
        std::size_t used = 0;
        value = std::stoll(text, &used);
        return used == std::string(text).size();
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<Arguments> ParseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long long value = 0;
        const bool hasNumber = i + 1 < argc && ParseNumber(argv[i + 1], value);
        if (arg == "--out" && i + 1 < argc) {
            arguments.out = argv[++i];
        } else if (arg == "--one-card" && hasNumber && value >= 0) {
            arguments.oneCard = value;
            ++i;
        } else if (arg == "--three-cards" && hasNumber && value >= 0) {
            arguments.threeCards = value;
            ++i;
        } else if (arg == "--jobs" && hasNumber && value >= 1) {
            arguments.jobs = static_cast<int>(std::min(value, 256LL));
            ++i;
        } else if (arg == "--seed" && hasNumber && value >= 0) {
            arguments.seed = static_cast<std::uint64_t>(value);
            ++i;
        } else if (arg == "--node-limit" && hasNumber && value >= 1) {
            arguments.nodeLimit = static_cast<std::uint64_t>(value);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (arguments.oneCard == 0 && arguments.threeCards == 0) return std::nullopt;
    return arguments;
}

std::string Clock(double seconds) {
    const long long total = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

// One list: workers solve numbered candidates; the main thread writes the kept ones in number order.
class ListRun {
public:
    ListRun(const Arguments& arguments, std::uint64_t runSeed, long long wanted)
        : arguments_(arguments), runSeed_(runSeed), wanted_(wanted) {
        requirements_.solve.nodeLimit = arguments.nodeLimit;
    }

    // Returns the number of deals written; false in `complete` when stopped early or the file failed.
    long long Run(const std::filesystem::path& path, bool& complete) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "cardelia-dealgen: can't write " << path.string() << "\n";
            complete = false;
            return 0;
        }
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int j = 0; j < arguments_.jobs; ++j) workers.emplace_back([this] { Work(); });

        const bool terminal = isatty(STDERR_FILENO) != 0;
        long long written = 0;
        std::uint64_t nextIndex = 0;
        while (written < wanted_) {
            {
                std::unique_lock lock(mutex_);
                ready_.wait_for(lock, std::chrono::milliseconds(100));
                // Write every finished candidate that is next in number order.
                for (auto it = done_.find(nextIndex); it != done_.end() && written < wanted_;
                     it = done_.find(nextIndex)) {
                    if (it->second) {
                        const SolitaireEngine::DealTexts texts{DealText(it->second->startingCards),
                                                               SolutionText(it->second->line), "", -1};
                        file << SolitaireEngine::SolutionAsset::Write({texts});
                        ++written;
                    }
                    done_.erase(it);
                    ++nextIndex;
                }
            }
            file.flush();
            if (!file) break;
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (terminal) Progress(path.filename().string(), written, nextIndex, elapsed);
            if (stopRequested) break;
            if (written == 0 && nextIndex >= kGiveUpCandidates) {
                if (terminal) std::cerr << "\n";
                std::cerr << "cardelia-dealgen: no deal proven winnable in the first " << kGiveUpCandidates
                          << " candidates; giving up (raise --node-limit)\n";
                break;
            }
        }
        finished_ = true;
        for (std::thread& worker : workers) worker.join();
        file.close();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (terminal) std::cerr << "\n";
        complete = written == wanted_ && file.good();
        std::fprintf(stderr, "%s: %lld deals from %llu candidates (%.2f%% kept) in %.1f s, %.1f deals/s%s\n",
                     path.filename().string().c_str(), written, static_cast<unsigned long long>(nextIndex),
                     nextIndex ? 100.0 * static_cast<double>(written) / static_cast<double>(nextIndex) : 0.0, elapsed,
                     elapsed > 0 ? static_cast<double>(written) / elapsed : 0.0, complete ? "" : " (stopped early)");
        return written;
    }

private:
    void Work() {
        ExactSolver solver;
        while (!finished_ && !stopRequested) {
            const std::uint64_t index = next_++;
            CandidateOutcome outcome = TryCandidate(solver, runSeed_, index, requirements_);
            std::unique_lock lock(mutex_);
            done_.emplace(index, std::move(outcome.deal));
            ready_.notify_one();
            // Far ahead of the writer (one slow candidate holds it up): wait rather than pile up results.
            while (!finished_ && !stopRequested && done_.size() > 4096) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                lock.lock();
            }
        }
    }

    void Progress(const std::string& name, long long written, std::uint64_t tried, double elapsed) const {
        constexpr int kWidth = 30;
        const double share = static_cast<double>(written) / static_cast<double>(wanted_);
        const int filled = static_cast<int>(share * kWidth);
        const double rate = elapsed > 0 ? static_cast<double>(written) / elapsed : 0;
        const double left = rate > 0 ? static_cast<double>(wanted_ - written) / rate : 0;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(kWidth, '.');
        std::fprintf(stderr, "\r%s [%s] %lld/%lld deals  %.1f deals/s  %llu tried  left %s ", name.c_str(), bar.c_str(),
                     written, wanted_, rate, static_cast<unsigned long long>(tried),
                     rate > 0 ? Clock(left).c_str() : "-:--:--");
        std::fflush(stderr);
    }

    const Arguments& arguments_;
    std::uint64_t runSeed_;
    long long wanted_;
    DealRequirements requirements_;
    std::atomic<std::uint64_t> next_{0};
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::map<std::uint64_t, std::optional<SolvableDeal>> done_;
};

} // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> parsed = ParseArguments(argc, argv);
    if (!parsed) {
        std::cerr << kUsage;
        return 2;
    }
    const Arguments& arguments = *parsed;
    std::error_code error;
    std::filesystem::create_directories(arguments.out, error);
    std::signal(SIGINT, OnInterrupt);

    // The two lists are separate runs of the same generator, each with a seed of its own.
    struct List {
        const char* fileName;
        long long count;
        std::uint64_t tag;
    };
    const List lists[] = {{"OneCardData.txt", arguments.oneCard, 1}, {"ThreeCardsData.txt", arguments.threeCards, 3}};
    for (const List& list : lists) {
        if (list.count == 0 || stopRequested) continue;
        ListRun run(arguments, CandidateSeed(arguments.seed, list.tag), list.count);
        bool complete = false;
        run.Run(arguments.out / list.fileName, complete);
        if (!complete) return stopRequested ? 130 : 1;
    }
    return 0;
}
