// cardelia-soak: plays random games through the game program run headless with its script on a pipe, one
// command at a time, and checks the table after every action. The game runs as a separate process so that a
// sanitizer report, a crash or a hang in it is seen as what it is, and the game under test is exactly the
// program a player runs (built with any preset); the soak itself uses the exact solver to play some games to
// a win along its line.
//
//   cardelia-soak --game PATH [--games N] [--actions N] [--seed S] [--bound SECONDS] [--out DIR] [--quiet]
//                 [--must-press NAME,NAME...]
//
// Cards are tapped by id, other controls mostly where the game says a tap reaches them (`controls`), and
// commands that the screen may turn down are sent with `try`, so a session runs on until the soak ends it
// with `quit` (or the game leaves by itself). At the end it lists the controls seen but never pressed;
// --must-press names controls (by node name) the run fails without having pressed.
//
// A finding prints the seed, the session and the action index, shrinks the session's actions to a short
// script that still shows a finding, writes it with the data folder the session started from, and exits 1.
#include "engine/solver/exact_solver.h"
#include "platform/json.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Json;
using Clock = std::chrono::steady_clock;

constexpr int RankOf(int id) { return (id - 1) % 13 + 1; }
constexpr int SuitOf(int id) { return (id - 1) / 13; }

struct Options {
    std::string game;
    long games = 100;
    long actions = 10000;
    unsigned long seed = 1;
    double bound = 20.0; // seconds of wall time a command and its state may take
    fs::path out;
    bool quiet = false;
    std::vector<std::string> mustPress; // node names of controls the run must have pressed by where they are
};

// One step of a session: script lines and what the checks may expect after them.
struct Action {
    std::string lines;
    bool rest = false;            // ends with `idle`: the table is at rest
    bool keepsScore = false;      // the score may not drop over this action
    bool checkDealt = false;      // every step has been undone: the table must be the dealt layout
    bool expectWon = false;       // a winning line has been played
    std::optional<bool> standard; // sets standard scoring for the games dealt from now on
};

struct Finding {
    size_t index = 0;
    std::string message;
};

// Messages of commands a script may legitimately be refused (the soak aims at what is on screen, and the
// screen can change under it); the program exits 2 and the soak starts a new session.
bool IsRefusal(const std::string& errors) {
    static const char* const kRefusals[] = {"has no visible point",
                                            "the draw button is covered",
                                            "no control named",
                                            "no ad on screen",
                                            "the ad's close control did not appear",
                                            "no panel is shown",
                                            "on the board"};
    // The refusal is the last line (warnings of the run may come before it).
    size_t last = errors.find_last_not_of('\n');
    size_t start = last == std::string::npos ? 0 : errors.rfind('\n', last);
    std::string line = errors.substr(start == std::string::npos ? 0 : start + 1);
    if (line.rfind("script line ", 0) != 0) return false;
    if (errors.find("ERROR") != std::string::npos || errors.find("runtime error") != std::string::npos) return false;
    for (const char* refusal : kRefusals)
        if (line.find(refusal) != std::string::npos) return true;
    return false;
}

// The game program with its script on a pipe.
class Game {
public:
    Game(const Options& options, const fs::path& data, unsigned long seed, const std::string& size)
        : bound_(options.bound), errPath_(data.parent_path() / (data.filename().string() + "-err.txt")) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            FILE* err = std::fopen(errPath_.c_str(), "w");
            if (err) dup2(fileno(err), 2);
            close(toChild[1]);
            close(fromChild[0]);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string seedText = std::to_string(seed);
            execl(options.game.c_str(), options.game.c_str(), "--headless", "--seed", seedText.c_str(), "--size",
                  size.c_str(), "--data-dir", data.c_str(), "--script", "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~Game() {
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Sends the lines, then `log` and `state`; the log lines and the state, or why none came.
    struct Answer {
        std::vector<std::string> log;
        Json controls = Json::array(); // what a tap reaches now: names and centres
        int turnedDown = 0;            // commands of the action the game turned down (`try`)
        Json state;
        std::string failure; // empty when the state came
        bool refused = false;
    };
    // Asking for the controls costs the game a walk over its scene, so only the actions before a press do.
    Answer Ask(const std::string& lines, bool withControls) {
        Answer answer;
        std::string text = lines + "\nlog\n" + (withControls ? "controls\n" : "") + "state\n";
        if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            Ended(answer);
            return answer;
        }
        auto deadline = Clock::now() +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bound_));
        for (;;) {
            size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                if (!line.empty() && line[0] == '{') {
                    auto state = platform::ParseJson(line);
                    if (!state) {
                        answer.failure = "a state line that is not JSON: " + line.substr(0, 200);
                        return answer;
                    }
                    answer.state = *state;
                    return answer;
                }
                if (line.rfind("controls ", 0) == 0) {
                    auto controls = platform::ParseJson(line.substr(9));
                    if (!controls || !controls->is_array()) {
                        answer.failure = "a controls line that is not a JSON list: " + line.substr(0, 200);
                        return answer;
                    }
                    answer.controls = *controls;
                    continue;
                }
                if (line.rfind("refused: ", 0) == 0) {
                    ++answer.turnedDown;
                    continue;
                }
                answer.log.push_back(line);
                continue;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                answer.failure = "no state within " + std::to_string(bound_) + " s";
                return answer;
            }
            pollfd fd{out_, POLLIN, 0};
            int ready = poll(&fd, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) continue;
            char chunk[1 << 16];
            ssize_t got = ::read(out_, chunk, sizeof chunk);
            if (got <= 0) {
                Ended(answer);
                return answer;
            }
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // Ends the game with `quit` (saving as a player's exit does); the finding, if it did not end cleanly.
    std::optional<std::string> Quit() {
        Answer answer;
        const std::string text = "quit\n";
        if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            Ended(answer);
            return answer.refused ? std::nullopt : std::optional<std::string>(answer.failure);
        }
        auto deadline = Clock::now() +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bound_));
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return "the game did not end within " + std::to_string(bound_) + " s of quit";
            pollfd fd{out_, POLLIN, 0};
            int ready = poll(&fd, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) continue;
            char chunk[1 << 16];
            if (::read(out_, chunk, sizeof chunk) > 0) continue;
            Ended(answer);
            if (answer.refused && answer.failure == "the game quit") return std::nullopt;
            return answer.failure.empty() ? "the game did not quit cleanly" : answer.failure;
        }
    }

private:
    void Ended(Answer& answer) {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        std::ifstream file(errPath_);
        std::string errors((std::istreambuf_iterator<char>(file)), {});
        bool quit = WIFEXITED(status) && WEXITSTATUS(status) == 0 && errors.find("ERROR") == std::string::npos &&
                    errors.find("runtime error") == std::string::npos;
        if (quit || (WIFEXITED(status) && WEXITSTATUS(status) == 2 && IsRefusal(errors))) {
            answer.refused = true;
            answer.failure = quit ? "the game quit" : errors;
            return;
        }
        std::ostringstream why;
        if (WIFSIGNALED(status)) why << "the game died of signal " << WTERMSIG(status);
        else why << "the game exited with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (!errors.empty())
            why << "; its standard error:\n" << errors.substr(errors.size() > 6000 ? errors.size() - 6000 : 0);
        answer.failure = why.str();
    }

    double bound_;
    fs::path errPath_;
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

std::vector<int> Ints(const Json& list) {
    std::vector<int> ids;
    if (list.is_array())
        for (const Json& id : list) ids.push_back(id.get<int>());
    return ids;
}

// The dealt layout the checks compare against: the pyramid by slot, the stock.
struct Dealt {
    std::vector<Json> slots;
    std::vector<int> stock;
    bool operator==(const Dealt&) const = default;
};

std::optional<Dealt> DealtLayoutOf(const Json& state) {
    if (state.value("undo", -1) != 0 || !state["waste"].empty() || !state["removed"].empty()) return std::nullopt;
    if (state["stock"].size() != 24) return std::nullopt;
    Dealt dealt;
    for (const Json& slot : state["slots"]) {
        if (slot["id"].is_null()) return std::nullopt;
        dealt.slots.push_back(slot["id"]);
    }
    dealt.stock = Ints(state["stock"]);
    return dealt;
}

// The checks over one session: what an action's state must satisfy, given what came before.
class Checker {
public:
    std::optional<std::string> Check(const Action& action, const Game::Answer& answer) {
        for (const std::string& line : answer.log)
            if (line.rfind("[error]", 0) == 0) return "an error was logged: " + line;
        const Json& state = answer.state;
        if (auto bad = Cards(state)) return bad;
        if (auto bad = Covering(state, action.rest)) return bad;
        int score = state.value("score", 0);
        if (standard_ == true && score < 0) return "the score is " + std::to_string(score) + " under standard scoring";
        // A new deal (asked just before, laid out during this action) starts its score again.
        if (standard_ == true && action.keepsScore && lastScore_ && score < *lastScore_ && !Dealing(state) &&
            !FreshTable(state))
            return "the score dropped from " + std::to_string(*lastScore_) + " to " + std::to_string(score) +
                   " over: " + action.lines;
        lastScore_ = score;
        if (action.standard) nextStandard_ = *action.standard;
        // Opening the menu starts the undo history again, as a win does, and so does leaving a daily game for
        // the calendar (the calendar opened by the Daily button keeps it, but the two look alike from here);
        // elsewhere losing it is a fault. Either starts the history again the moment it opens, even with cards
        // in flight that join the new history when they land: no undo goes back to the deal from there.
        for (const Json& window : state["windows"])
            if (window == "MenuPref" || window == "CalendarPref") dealt_.reset();
        // (A card in flight is counted in the history when it lands; only a table at rest tells for sure.)
        if (dealt_ && !action.checkDealt && state.value("undo", -1) == 0 && !FreshTable(state) && !Dealing(state)) {
            if (!state["windows"].empty() || state.value("won", false)) dealt_.reset();
            else if (action.rest && state["moving"].empty()) return "the undo history was lost over: " + action.lines;
        }
        if (auto dealt = DealtLayoutOf(state)) {
            if (action.checkDealt && dealt_ && !(*dealt == *dealt_))
                return "undoing every step did not return the dealt layout";
            if (!action.checkDealt) {
                dealt_ = dealt;
                standard_ = nextStandard_;
            }
        } else if (action.checkDealt && dealt_ && state.value("undo", -1) == 0 && !Dealing(state)) {
            return "every step is undone but the table is not a dealt layout: stock " +
                   platform::WriteJson(state["stock"]) + ", waste " + platform::WriteJson(state["waste"]) +
                   ", removed " + platform::WriteJson(state["removed"]);
        }
        if (action.expectWon && !state.value("won", false)) return "the solver's winning line did not win the game";
        return std::nullopt;
    }

    // The game left at the end of a session goes on in the next one (the saved game is laid out again with
    // its undo history): what the checks knew of it stays true.
    void Continue(const Checker& before) {
        standard_ = before.standard_;
        nextStandard_ = before.nextStandard_;
        lastScore_ = before.lastScore_;
        dealt_ = before.dealt_;
    }

    // The table as the saved game keeps it: the piles, the undo history's length and the score.
    static Json Table(const Json& state) {
        Json slots = Json::array();
        for (const Json& slot : state["slots"]) slots.push_back({slot["row"], slot["col"], slot["id"]});
        std::sort(slots.begin(), slots.end());
        return {{"slots", slots},          {"stock", state["stock"]},
                {"waste", state["waste"]}, {"removed", state["removed"]},
                {"undo", state["undo"]},   {"score", state["score"]}};
    }

private:
    // Between two deals the board holds no card at all, then every card in the stock until they are laid
    // out; a deal can wait there behind an ad.
    static bool Dealing(const Json& state) {
        for (const Json& slot : state["slots"])
            if (!slot["id"].is_null()) return false;
        return state["waste"].empty() && state["removed"].empty() &&
               (state["stock"].empty() || state["stock"].size() == 52);
    }

    // A game with nothing done yet (dealt, or still being laid out): its score is the one it starts with.
    static bool FreshTable(const Json& state) {
        return state.value("undo", -1) == 0 && state["waste"].empty() && state["removed"].empty();
    }

    static std::optional<std::string> Cards(const Json& state) {
        std::vector<int> seen(53, 0);
        auto count = [&seen](int id, const char* pile) -> std::optional<std::string> {
            if (id < 1 || id > 52) return std::string("card id ") + std::to_string(id) + " on the " + pile;
            ++seen[static_cast<size_t>(id)];
            return std::nullopt;
        };
        for (const Json& slot : state["slots"])
            if (!slot["id"].is_null())
                if (auto bad = count(slot["id"].get<int>(), "pyramid")) return bad;
        for (const char* pile : {"stock", "waste", "removed"})
            for (int id : Ints(state[pile]))
                if (auto bad = count(id, pile)) return bad;
        // Between two deals the board has let go of the old cards and not yet made the new ones: a table
        // with no card at all. Any other table holds all 52.
        if (std::count(seen.begin(), seen.end(), 0) == 53) return std::nullopt;
        for (int id = 1; id <= 52; ++id)
            if (seen[static_cast<size_t>(id)] != 1)
                return "card " + std::to_string(id) + " is in " + std::to_string(seen[static_cast<size_t>(id)]) +
                       " piles";
        return std::nullopt;
    }

    // A pyramid card is free exactly when no card of the row below covers it; a covered card is never free,
    // and at rest every uncovered one is.
    static std::optional<std::string> Covering(const Json& state, bool rest) {
        std::map<std::pair<int, int>, const Json*> byPlace;
        for (const Json& slot : state["slots"]) byPlace[{slot["row"].get<int>(), slot["col"].get<int>()}] = &slot;
        for (const auto& [place, slot] : byPlace) {
            if ((*slot)["id"].is_null()) continue;
            auto [row, col] = place;
            bool covered = false;
            for (int below : {col, col + 1}) {
                auto it = byPlace.find({row + 1, below});
                if (it != byPlace.end() && !(*it->second)["id"].is_null()) covered = true;
            }
            bool free = (*slot)["free"].get<bool>();
            if (free && covered)
                return "card " + std::to_string((*slot)["id"].get<int>()) + " at row " + std::to_string(row) +
                       " is free but covered";
            if (rest && !free && !covered)
                return "card " + std::to_string((*slot)["id"].get<int>()) + " at row " + std::to_string(row) +
                       " is uncovered but not free at rest";
        }
        return std::nullopt;
    }

    // Unknown until the soak deals a game with its own settings (the data folder may hold other ones).
    std::optional<bool> standard_;
    std::optional<bool> nextStandard_;
    std::optional<int> lastScore_;
    std::optional<Dealt> dealt_;
};

// One process of the game on a data folder, fed actions one by one.
class Session {
public:
    Session(const Options& options, const fs::path& data, unsigned long seed, std::string size)
        : game_(options, data, seed, size) {}

    // The finding this action shows, if any; `refused` when the game turned a command down and ended.
    std::optional<std::string> Step(const Action& action, bool& refused, Json& state, bool withControls = false) {
        Game::Answer answer = game_.Ask(action.lines, withControls);
        refused = answer.refused;
        if (refused) {
            refusal_ = answer.failure;
            return std::nullopt;
        }
        if (!answer.failure.empty()) return answer.failure;
        state = answer.state;
        controls_ = answer.controls;
        turnedDown_ += answer.turnedDown;
        return checker_.Check(action, answer);
    }

    std::optional<std::string> Quit() { return game_.Quit(); }
    Checker& Checks() { return checker_; }
    const std::string& LastRefusal() const { return refusal_; }
    const Json& Controls() const { return controls_; }
    long TurnedDown() const { return turnedDown_; }

private:
    Game game_;
    Checker checker_;
    std::string refusal_;
    Json controls_ = Json::array();
    long turnedDown_ = 0;
};

const char* const kSizes[] = {"1280x800", "720x1280", "1024x768", "800x1280", "1920x1080", "640x480"};

// The first finding of a list of actions run from the data folder `start` (copied), or none.
std::optional<Finding> Replay(const Options& options, const fs::path& start, const fs::path& scratch,
                              unsigned long seed, const std::string& size, const std::vector<Action>& actions) {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    fs::create_directories(scratch);
    if (fs::exists(start)) fs::copy(start, scratch, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Session session(options, scratch, seed, size);
    for (size_t i = 0; i < actions.size(); ++i) {
        bool refused = false;
        Json state;
        if (auto finding = session.Step(actions[i], refused, state)) return Finding{i, *finding};
        if (refused) return std::nullopt;
    }
    return std::nullopt;
}

// The kind of a finding: its message up to the first figure or colon, so a shorter script has to show the
// same fault, not just any.
std::string KindOf(const std::string& message) { return message.substr(0, message.find_first_of(":0123456789")); }

// Removes chunks of actions as long as a finding of the same kind remains (within a time budget); the short
// list.
std::vector<Action> Shrink(const Options& options, const fs::path& start, const fs::path& scratch, unsigned long seed,
                           const std::string& size, std::vector<Action> actions, size_t failing,
                           const std::string& kind) {
    actions.resize(std::min(actions.size(), failing + 1));
    auto until = Clock::now() + std::chrono::minutes(3);
    size_t parts = 2;
    while (actions.size() > 1 && Clock::now() < until) {
        size_t chunk = std::max<size_t>(1, actions.size() / parts);
        bool removed = false;
        for (size_t from = 0; from < actions.size() && Clock::now() < until; from += chunk) {
            std::vector<Action> candidate(actions.begin(), actions.begin() + static_cast<long>(from));
            candidate.insert(candidate.end(),
                             actions.begin() + static_cast<long>(std::min(actions.size(), from + chunk)),
                             actions.end());
            if (candidate.empty()) continue;
            if (auto finding = Replay(options, start, scratch, seed, size, candidate);
                finding && KindOf(finding->message) == kind) {
                candidate.resize(finding->index + 1);
                actions = candidate;
                removed = true;
                break;
            }
        }
        if (removed) {
            parts = std::max<size_t>(2, parts - 1);
        } else {
            if (chunk == 1) break;
            parts = std::min(actions.size(), parts * 2);
        }
    }
    return actions;
}

// Picks the session's next actions from the state on the table.
class Player {
public:
    explicit Player(std::mt19937_64& random) : random_(random) {}

    int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // The settings of the next deal and the deal itself.
    std::vector<Action> NewGame(bool toWin) {
        std::vector<Action> actions;
        bool standard = Chance(0.75);
        stockRuns_ = 1 + Pick(3);
        clearAll_ = Chance(0.5);
        std::string lines = "set isStandardSet " + std::string(standard ? "true" : "false") +
                            "\nset isComulativeVegasSet " + (standard ? "false" : (Chance(0.5) ? "true" : "false")) +
                            "\nset isOneCardSet " + (Chance(0.5) ? "true" : "false") + "\nset stockRuns " +
                            std::to_string(stockRuns_) + "\nset isClearAllMode " + (clearAll_ ? "true" : "false") +
                            "\nset isAutoTapMoveSet " + (toWin || Chance(0.4) ? "false" : "true") +
                            "\nset isCongratsScreenSet " + (Chance(0.5) ? "true" : "false");
        actions.push_back({.lines = lines, .standard = standard});
        actions.push_back({.lines = std::string("newgame ") + (toWin || Chance(0.5) ? "winning" : "random") + "\nidle",
                           .rest = true});
        return actions;
    }

    // Plays the position to a win along the solver's line; empty when it has none.
    std::vector<Action> WinningLine(const Json& state) {
        using namespace SolitaireEngine::Pyramid;
        auto laid = [](int id) { return LaidCard{id, RankOf(id), SuitOf(id)}; };
        Layout layout;
        for (const Json& slot : state["slots"]) {
            int s = SlotIndex(slot["row"].get<int>(), slot["col"].get<int>());
            if (slot["id"].is_null()) layout.emptySlots |= 1u << s;
            else layout.pyramid[static_cast<size_t>(s)] = laid(slot["id"].get<int>());
        }
        std::vector<int> stock = Ints(state["stock"]); // bottom to top
        for (auto it = stock.rbegin(); it != stock.rend(); ++it) layout.stock.push_back(laid(*it));
        for (int id : Ints(state["waste"])) layout.waste.push_back(laid(id));
        SolveResult solved = Solve(layout, {.stockRuns = stockRuns_,
                                            .completion = clearAll_ ? Completion::ClearAll : Completion::Rows,
                                            .nodeLimit = 2'000'000});
        std::vector<Action> actions;
        if (solved.verdict != Verdict::Winnable) return actions;
        for (const Step& step : solved.line) {
            switch (step.kind) {
            case StepKind::Pair:
                actions.push_back(
                    {.lines = "tap " + std::to_string(step.first) + "\nidle", .rest = true, .keepsScore = true});
                actions.push_back(
                    {.lines = "tap " + std::to_string(step.second) + "\nidle", .rest = true, .keepsScore = true});
                break;
            case StepKind::King:
                actions.push_back(
                    {.lines = "tap " + std::to_string(step.first) + "\nidle", .rest = true, .keepsScore = true});
                break;
            default: actions.push_back({.lines = "draw\nidle", .rest = true, .keepsScore = true}); break;
            }
        }
        actions.push_back({.lines = "wait 6", .expectWon = true});
        return actions;
    }

    // Undoes every step (closing what covers the table first); the check that the dealt layout is back.
    std::vector<Action> UndoAll(const Json& state) {
        std::vector<Action> actions;
        int steps = state.value("undo", 0);
        // First the table at rest, seen on its own: a deal laid out since the last state is recorded there.
        actions.push_back({.lines = "idle", .rest = true});
        std::string lines = "idle";
        for (int i = 0; i < steps + 2; ++i) lines += "\nundo\nidle";
        actions.push_back({.lines = lines, .rest = true, .checkDealt = true});
        return actions;
    }

    // One random action for the state on the table and the controls a tap reaches now.
    Action Random(const Json& state, const Json& controls, int width, int height) {
        const Json& windows = state["windows"];
        bool adShown = state.contains("ads") && state["ads"].is_object() &&
                       !state["ads"].value("onScreen", Json()).is_null();
        bool covered = adShown || !windows.empty() || state.contains("calendar");
        int kind = nextKind_;
        nextKind_ = Pick(100);
        if (adShown && kind < 15) return {.lines = "try ads close"};
        // A free card of the pyramid, the waste's top or the stock's (under a window: turned down, or a tap
        // the window takes).
        if (kind < 30 && (!covered || Chance(0.1))) {
            std::vector<int> ids;
            for (const Json& slot : state["slots"])
                if (!slot["id"].is_null() && slot["free"].get<bool>()) ids.push_back(slot["id"].get<int>());
            for (const char* pile : {"waste", "stock"})
                if (!state[pile].empty()) ids.push_back(state[pile].back().get<int>());
            if (!ids.empty()) {
                std::string lines = "try tap " +
                                    std::to_string(ids[static_cast<size_t>(Pick(static_cast<int>(ids.size())))]);
                return {.lines = lines + Wait(), .keepsScore = true};
            }
        }
        if (kind < 38)
            return {.lines = "tapxy " + std::to_string(Pick(width)) + " " + std::to_string(Pick(height)) + Wait()};
        if (kind < 48 && (!covered || Chance(0.1))) return {.lines = "try draw" + Wait(), .keepsScore = true};
        if (kind < 54) return {.lines = "undo" + Wait()};
        if (kind < 57) {
            std::string lines = "undo";
            for (int i = Pick(8); i > 0; --i) lines += "\nundo";
            return {.lines = lines};
        }
        if (kind < 61) return {.lines = "hint" + Wait()};
        if (kind < 63) return {.lines = "restart" + Wait()};
        if (kind < 64) return {.lines = std::string("newgame ") + (Chance(0.5) ? "random" : "winning") + Wait()};
        if (kind < 72) {
            static const char* const kKeys[] = {"Space", "D", "U", "H", "N", "R", "Backspace", "Return", "A", "F9"};
            // Escape with nothing open leaves the game; it closes windows only.
            if (covered && Chance(0.5)) return {.lines = "key Escape" + Wait()};
            return {.lines = std::string("key ") + kKeys[Pick(static_cast<int>(std::size(kKeys)))] + Wait()};
        }
        if (kind < kPressTo) return {.lines = Press(state, controls) + Wait()};
        if (kind < 90) return {.lines = Wait(true)};
        if (kind < 92) {
            const char* size = kSizes[Pick(static_cast<int>(std::size(kSizes)))];
            return {.lines = std::string("resize ") + size + Wait()};
        }
        if (kind < 96) {
            static const char* const kFlags[] = {"isHandSet",   "isAutoTapMoveSet", "isSoundSet",    "isHighLightMode",
                                                 "isEffectSet", "isAutoHintSet",    "isMoveTimeSet", "isScoreSet"};
            if (Chance(0.25)) return {.lines = "set orientationType " + std::to_string(Pick(3))};
            return {.lines = std::string("set ") + kFlags[Pick(static_cast<int>(std::size(kFlags)))] +
                             (Chance(0.5) ? " true" : " false")};
        }
        return {.lines = "idle", .rest = true};
    }

private:
    // No wait at all, a frame or two, or a fraction of a second: races are the point.
    std::string Wait(bool alone = false) {
        std::string wait;
        switch (Pick(alone ? 2 : 5)) {
        case 0: wait = "frames " + std::to_string(1 + Pick(4)); break;
        case 1: wait = "wait " + std::to_string(Pick(150) / 100.0).substr(0, 4); break;
        default: return "";
        }
        return alone ? wait : "\n" + wait;
    }

    // A control on screen. Mostly one the game lists as reachable by a tap (whatever window, menu or HUD
    // shows it), tapped at its centre; otherwise one of the names `press` knows, which may be turned down.
    std::string Press(const Json& state, const Json& controls) {
        std::vector<const Json*> buttons;
        for (const Json& control : controls)
            if (!IsCard(control)) buttons.push_back(&control);
        if (!buttons.empty() && Chance(0.7)) {
            // Half the time one not pressed yet, so every control gets its turn early.
            std::vector<const Json*> fresh;
            for (const Json* control : buttons)
                if (!pressed_.count(NameOf(*control))) fresh.push_back(control);
            const std::vector<const Json*>& from = !fresh.empty() && Chance(0.5) ? fresh : buttons;
            const Json& control = *from[static_cast<size_t>(Pick(static_cast<int>(from.size())))];
            std::string name = NameOf(control);
            pressed_.insert(name);
            pressedNodes_.insert(control.value("name", ""));
            return "# press " + name + "\ntapxy " + std::to_string(control["x"].get<long>()) + " " +
                   std::to_string(control["y"].get<long>());
        }
        if (state.contains("calendar")) {
            static const char* const kCalendar[] = {"play", "prev", "next", "collection", "menu", "close"};
            if (Chance(0.4)) return "try press cell " + std::to_string(Pick(42));
            return std::string("try press ") + kCalendar[Pick(static_cast<int>(std::size(kCalendar)))];
        }
        if (!state["windows"].empty() && Chance(0.5)) {
            static const char* const kWindow[] = {"Back", "Reset", "Continue", "Ok", "Cancel", "Close", "Yes", "No"};
            return std::string("try press ") + kWindow[Pick(static_cast<int>(std::size(kWindow)))];
        }
        if (state.value("newGameMenu", false) && Chance(0.6)) {
            static const char* const kMenu[] = {"random-shuffle", "winning-deal", "restart-game", "stats"};
            return std::string("try press ") + kMenu[Pick(static_cast<int>(std::size(kMenu)))];
        }
        static const char* const kHud[] = {"newgame", "hint", "undo", "stats", "daily", "settings", "menu"};
        return std::string("try press ") + kHud[Pick(static_cast<int>(std::size(kHud)))];
    }

public:
    // Cards are tapped by id; the rest of the controls by where they are.
    static bool IsCard(const Json& control) {
        const std::string name = control.value("name", "");
        return name.rfind("Card", 0) == 0 || name.rfind("card", 0) == 0;
    }
    static std::string NameOf(const Json& control) {
        std::string name = control.value("name", "");
        if (control.contains("caption")) {
            // One line of a script comment: the caption's first line, not too long.
            std::string caption = control["caption"].get<std::string>();
            caption = caption.substr(0, std::min(caption.find_first_of("\r\n"), size_t{40}));
            name += " \"" + caption + "\"";
        }
        for (char& c : name)
            if (c == '\n' || c == '\r') c = ' ';
        return name;
    }
    // Every control the sessions saw on screen, and those of them that were pressed.
    void Saw(const Json& controls) {
        for (const Json& control : controls)
            if (!IsCard(control)) seen_.insert(NameOf(control));
    }
    const std::set<std::string>& Seen() const { return seen_; }
    // Whether the next random action may be a press by where the controls are (its kind is rolled ahead).
    bool WantsControls() const { return nextKind_ >= kPressFrom && nextKind_ < kPressTo; }
    const std::set<std::string>& Pressed() const { return pressed_; }
    bool PressedNode(const std::string& name) const { return pressedNodes_.count(name) > 0; }

private:
    static constexpr int kPressFrom = 72, kPressTo = 85; // the kinds of Random that press a control
    int nextKind_ = 0;
    std::set<std::string> pressedNodes_;
    std::set<std::string> seen_;
    std::set<std::string> pressed_;
    std::mt19937_64& random_;
    int stockRuns_ = 1;
    bool clearAll_ = false;
};

std::pair<int, int> SizeOf(const std::string& size) {
    size_t x = size.find('x');
    return {std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1))};
}

void WriteFinding(const Options& options, const fs::path& start, unsigned long seed, const std::string& size,
                  const std::vector<Action>& actions, const std::string& message) {
    fs::path dir = options.out / "finding";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir / "data");
    if (fs::exists(start))
        fs::copy(start, dir / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream script(dir / "replay.txt");
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) script << "# " << line << "\n";
    script << "# cardelia --headless --seed " << seed << " --size " << size << " --data-dir " << (dir / "data").string()
           << " --script " << (dir / "replay.txt").string() << "\n";
    for (const Action& action : actions) script << action.lines << "\nstate\n";
    std::cout << "replay: " << (dir / "replay.txt").string() << " (" << actions.size() << " actions)\n";
}

// The whole session up to the finding, beside the shrunk replay.
void WriteSession(const Options& options, const std::vector<Action>& actions) {
    std::ofstream script(options.out / "finding" / "session.txt");
    for (const Action& action : actions) script << action.lines << "\nstate\n";
}

int Usage() {
    std::cerr << "usage: cardelia-soak --game PATH [--games N] [--actions N] [--seed S] [--bound SECONDS] [--out DIR] "
                 "[--quiet] [--must-press NAME,NAME...]\n";
    return 2;
}

int Run(const Options& options) {
    std::mt19937_64 random(options.seed);
    Player player(random);
    fs::path data = options.out / "data";
    fs::path start = options.out / "session-start";
    std::error_code ignored;
    fs::remove_all(data, ignored);
    fs::create_directories(data);
    long games = 0, actions = 0, sessions = 0, refusals = 0, wins = 0, turnedDown = 0, resumed = 0;
    auto began = Clock::now();
    // The table at rest when the last session quit, and what its checks knew: the next start must lay it
    // out again as it was.
    std::optional<Json> leftBehind;
    std::optional<Checker> leftChecks;
    while (games < options.games && actions < options.actions) {
        // A new session: the game started on the data folder the previous one left.
        ++sessions;
        fs::remove_all(start, ignored);
        fs::copy(data, start, fs::copy_options::recursive);
        unsigned long seed = options.seed * 1000003UL + static_cast<unsigned long>(sessions);
        std::string size = kSizes[player.Pick(static_cast<int>(std::size(kSizes)))];
        auto [width, height] = SizeOf(size);
        Session session(options, data, seed, size);
        std::optional<Json> expectTable = std::move(leftBehind);
        std::optional<Checker> expectChecks = std::move(leftChecks);
        leftBehind.reset();
        leftChecks.reset();
        std::vector<Action> done;
        std::vector<Action> queue{{.lines = "idle", .rest = true}};
        Json state;
        bool refused = false;
        enum class Phase { Deal, Play, Close, Undo } phase = Phase::Deal;
        bool toWin = false, lineQueued = false;
        int left = 0;
        // A session runs a few hundred to a few thousand actions, then the game is left as a player leaves
        // it (`quit`, which saves) and the next session starts it again on what it saved.
        long sessionLeft = 200 + player.Pick(2800);
        bool ended = false;
        while (games < options.games && actions < options.actions) {
            if (queue.empty() && sessionLeft <= 0 && phase == Phase::Deal) {
                ended = true;
                bool adShown = state.contains("ads") && state["ads"].is_object() &&
                               !state["ads"].value("onScreen", Json()).is_null();
                leftBehind.reset();
                leftChecks.reset();
                if (!done.empty() && done.back().rest && state["windows"].empty() && !adShown &&
                    !state.contains("calendar") && !state.value("won", false) && state["moving"].empty()) {
                    leftBehind = Checker::Table(state);
                    leftChecks = session.Checks();
                }
                if (auto finding = session.Quit()) {
                    std::cout << "finding: seed " << options.seed << ", session " << sessions
                              << ", at its end: " << *finding << "\n";
                    std::vector<Action> all = done;
                    all.push_back({.lines = "quit"});
                    WriteFinding(options, start, seed, size, all, *finding);
                    return 1;
                }
                break;
            }
            if (queue.empty()) {
                bool adShown = state.contains("ads") && state["ads"].is_object() &&
                               !state["ads"].value("onScreen", Json()).is_null();
                switch (phase) {
                case Phase::Deal:
                    toWin = games % 5 == 4;
                    lineQueued = false;
                    left = 10 + player.Pick(140);
                    queue = player.NewGame(toWin);
                    phase = Phase::Play;
                    ++games;
                    break;
                case Phase::Play:
                    if (toWin && !lineQueued) {
                        // The line is solved on the table as it is once nothing covers it.
                        if (adShown) queue.push_back({.lines = "ads close\nidle", .rest = true});
                        else if (!state["windows"].empty())
                            queue.push_back({.lines = "key Escape\nidle", .rest = true});
                        else {
                            queue = player.WinningLine(state);
                            lineQueued = true;
                            if (!queue.empty()) ++wins;
                        }
                    } else if (!toWin && left > 0) {
                        --left;
                        queue.push_back(player.Random(state, session.Controls(), width, height));
                    } else {
                        phase = Phase::Close;
                    }
                    break;
                case Phase::Close:
                    // Escape closes the top window (with none open it would leave the game).
                    queue.push_back({.lines = std::string(adShown ? "ads close\n" : "") +
                                              (state["windows"].empty() ? "" : "key Escape\n") + "idle",
                                     .rest = true});
                    phase = Phase::Undo;
                    break;
                case Phase::Undo:
                    // Every step undone brings back the dealt layout (when nothing covers the table).
                    if (state["windows"].empty() && !adShown && !state.value("won", false) &&
                        !state.contains("calendar"))
                        queue = player.UndoAll(state);
                    phase = Phase::Deal;
                    break;
                }
                continue;
            }
            Action action = queue.front();
            queue.erase(queue.begin());
            done.push_back(action);
            ++actions;
            --sessionLeft;
            std::optional<std::string> finding = session.Step(action, refused, state, player.WantsControls());
            player.Saw(session.Controls());
            if (!finding && !refused && done.size() == 1 && expectTable) {
                // The first state of a session started on a game left at rest.
                if (Checker::Table(state) != *expectTable)
                    finding = "the game laid out again at start is not the one left: " +
                              platform::WriteJson(Checker::Table(state)) + " after " +
                              platform::WriteJson(*expectTable);
                else if (player.Chance(0.5)) {
                    // Half the time the resumed game is played on, its checks going on from the last session.
                    session.Checks().Continue(*expectChecks);
                    ++resumed;
                    toWin = false;
                    left = 10 + player.Pick(100);
                    phase = Phase::Play;
                }
            }
            if (refused) {
                ++refusals;
                if (!options.quiet)
                    std::cout << "refused, new session: " << session.LastRefusal().substr(0, 160) << "\n";
                done.pop_back();
                break;
            }
            if (finding) {
                std::cout << "finding: seed " << options.seed << ", session " << sessions << ", action "
                          << done.size() - 1 << ": " << *finding << "\n";
                std::cout.flush();
                std::vector<Action> shortest = Shrink(options, start, options.out / "shrink", seed, size, done,
                                                      done.size() - 1, KindOf(*finding));
                std::optional<Finding> again = Replay(options, start, options.out / "shrink", seed, size, shortest);
                if (again && KindOf(again->message) != KindOf(*finding)) again.reset();
                WriteFinding(options, start, seed, size, again ? shortest : done, again ? again->message : *finding);
                WriteSession(options, done);
                if (!again) std::cout << "(the shrunk script did not show it again; the whole session is kept)\n";
                return 1;
            }
            if (!options.quiet && actions % 1000 == 0)
                std::cout << "soak: " << games << " games, " << actions << " actions\n" << std::flush;
        }
        turnedDown += session.TurnedDown();
        if (!refused && !ended && !(games < options.games && actions < options.actions)) break;
    }
    fs::remove_all(options.out / "shrink", ignored);
    double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::cout << "soak: seed " << options.seed << ", " << games << " games, " << actions << " actions, " << wins
              << " played along the solver's line, " << sessions << " sessions (" << refusals
              << " ended by a refused command or a quit), " << resumed << " saved games played on, " << turnedDown
              << " commands turned down, " << seconds << " s, 0 findings\n";
    std::vector<std::string> never;
    for (const std::string& name : player.Seen())
        if (!player.Pressed().count(name)) never.push_back(name);
    std::cout << "soak: " << player.Pressed().size() << " controls pressed by where they are, of "
              << player.Seen().size() << " seen on screen";
    if (!never.empty()) {
        std::cout << "; never pressed:";
        for (const std::string& name : never) std::cout << " [" << name << "]";
    }
    std::cout << "\n";
    std::vector<std::string> missed;
    for (const std::string& name : options.mustPress)
        if (!player.PressedNode(name)) missed.push_back(name);
    if (!missed.empty()) {
        std::cout << "finding: these controls were never pressed:";
        for (const std::string& name : missed) std::cout << " " << name;
        std::cout << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    options.out = fs::temp_directory_path() / ("cardelia-soak-" + std::to_string(::getpid()));
    bool keepOut = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(arg);
            return argv[++i];
        };
        try {
            if (arg == "--game") options.game = value();
            else if (arg == "--games") options.games = std::stol(value());
            else if (arg == "--actions") options.actions = std::stol(value());
            else if (arg == "--seed") options.seed = std::stoul(value());
            else if (arg == "--bound") options.bound = std::stod(value());
            else if (arg == "--out") options.out = value(), keepOut = true;
            else if (arg == "--quiet") options.quiet = true;
            else if (arg == "--must-press") {
                std::istringstream names(value());
                for (std::string name; std::getline(names, name, ',');)
                    if (!name.empty()) options.mustPress.push_back(name);
            } else return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
    }
    if (options.game.empty() || options.games < 1 || options.actions < 1 || options.bound <= 0) return Usage();
    int code = Run(options);
    if (code == 0 && !keepOut) {
        std::error_code ignored;
        fs::remove_all(options.out, ignored);
    }
    if (code != 0) std::cout << "the data folder and the replay are kept under " << options.out.string() << "\n";
    return code;
}
