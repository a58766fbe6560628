// The game program run headless through the script driver, one command at a time: Show solution, Finish for
// me and the hint that keeps the game winnable, each checked against the exact solver's own answer for the
// position on the state line.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/deal_maker.h"
#include "engine/solver/exact_solver.h"
#include "engine/solver/table_check.h"
#include "platform/json.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;
using namespace SolitaireEngine::Pyramid;

// One run of the game reading its script from a pipe, so each command can follow from the last state.
class Game {
public:
    explicit Game(const std::string& options = "") {
        // A game that ended early must fail the test with its errors, not end it on a closed pipe.
        signal(SIGPIPE, SIG_IGN);
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("cardelia-solution-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec ") + STAGE_DRIVER +
                                    " --headless --seed 5 " + (options.empty() ? "--ads fill=0" : options) +
                                    " --data-dir " + (dir_ / "data").string() + " --script - 2>" +
                                    (dir_ / "err.txt").string();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~Game() {
        if (to_) {
            std::fputs("quit\n", to_);
            std::fclose(to_);
        }
        if (from_) std::fclose(from_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        fs::remove_all(dir_);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Send(const std::string& lines) {
        ASSERT_NE(to_, nullptr);
        std::fputs((lines + "\n").c_str(), to_);
        std::fflush(to_);
    }
    // Sends the commands, then "state", and answers the state line (null when the game ended first).
    Json State(const std::string& lines = "") {
        if (!lines.empty()) Send(lines);
        Send("state");
        std::string line;
        char buffer[65536];
        while (from_ && std::fgets(buffer, sizeof buffer, from_)) {
            line += buffer;
            if (line.back() != '\n') continue;
            line.pop_back();
            if (auto json = platform::ParseJson(line); json && json->is_object()) return *json;
            line.clear();
        }
        ADD_FAILURE() << "the game ended before its state: " << Errors();
        return nullptr;
    }
    std::string Errors() const {
        std::string text;
        if (FILE* file = std::fopen((dir_ / "err.txt").c_str(), "r")) {
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, file)) text += buffer;
            std::fclose(file);
        }
        return text;
    }

private:
    fs::path dir_;
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

LaidCard Card(int id) { return {id, SolitaireEngine::RankOfCardId(id), SolitaireEngine::SuitOfCardId(id)}; }

// The position a state line shows, in the solver's terms (its stock is listed bottom first there).
Layout LayoutOfState(const Json& state) {
    Layout layout;
    for (const Json& slot : state["slots"]) {
        const int at = SlotIndex(slot["row"].get<int>(), slot["col"].get<int>());
        if (slot["id"].is_null()) layout.emptySlots |= 1u << at;
        else layout.pyramid[at] = Card(slot["id"].get<int>());
    }
    for (const Json& id : state["stock"]) layout.stock.insert(layout.stock.begin(), Card(id.get<int>()));
    for (const Json& id : state["waste"]) layout.waste.push_back(Card(id.get<int>()));
    layout.recyclesLeft = state["stockRunsLeft"].get<int>();
    return layout;
}

int PyramidCards(const Layout& layout) { return kSlotCount - __builtin_popcount(layout.emptySlots); }

// A step as the player makes it: each card of a pair tapped, a King tapped, a draw (or recycle) on the button.
std::string Commands(const Step& step) {
    switch (step.kind) {
    case StepKind::Pair: return "tap " + std::to_string(step.first) + "\ntap " + std::to_string(step.second) + "\nidle";
    case StepKind::King: return "tap " + std::to_string(step.first) + "\nidle";
    case StepKind::Draw:
    case StepKind::Recycle: break;
    }
    return "draw\nidle";
}

// Every move the position allows, as steps.
std::vector<Step> Moves(const Layout& layout) {
    std::vector<int> playable;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (!(layout.emptySlots & (1u << slot)) && (SlotCoverMask(slot) & ~layout.emptySlots) == 0)
            playable.push_back(layout.pyramid[slot].id);
    if (!layout.stock.empty()) playable.push_back(layout.stock.front().id);
    if (!layout.waste.empty()) playable.push_back(layout.waste.back().id);
    std::vector<Step> candidates = {{.kind = StepKind::Draw}, {.kind = StepKind::Recycle}};
    for (size_t i = 0; i < playable.size(); ++i) {
        candidates.push_back({.kind = StepKind::King, .first = playable[i], .second = playable[i]});
        for (size_t j = i + 1; j < playable.size(); ++j)
            candidates.push_back({.kind = StepKind::Pair, .first = playable[i], .second = playable[j]});
    }
    std::vector<Step> moves;
    for (const Step& step : candidates)
        if (AfterStep(layout, step)) moves.push_back(step);
    return moves;
}

// The settings and the deal of a run: a shuffle of the seed, dealt as it lies (random mode), taps without the
// automatic partner search (so a tap plays exactly the card named). A new deal from the menu takes the
// player's own clear-all mode, the one kept beside a daily challenge's.
std::string DealScript(std::uint64_t seed, int stockRuns, bool clearAll) {
    return "set isSoundSet false\nset isAutoTapMoveSet false\nset stockRuns " + std::to_string(stockRuns) +
           "\nset isPrevClearAllMode " + (clearAll ? "true" : "false") + "\ndeal \"" + DealText(ShuffledDeck(seed)) +
           "\"\npress newgame\npress random-shuffle\nidle";
}

// The same deal dealt without the menu (which asks for an interstitial first), for a run whose ads load: no
// retry then waits in the background, so each "idle" ends as soon as the table rests.
std::string QuickDealScript(std::uint64_t seed, int stockRuns, bool clearAll) {
    return "set isSoundSet false\nset isAutoTapMoveSet false\nset stockRuns " + std::to_string(stockRuns) +
           "\nset isClearAllMode " + (clearAll ? "true" : "false") + "\ndeal \"" + DealText(ShuffledDeck(seed)) +
           "\"\nnewgame random\nidle";
}
constexpr const char* kAdsThatLoad = "--ads fill=1";

SolveOptions Rules(int stockRuns, bool clearAll) {
    return {.stockRuns = stockRuns, .completion = clearAll ? Completion::ClearAll : Completion::Rows};
}

// Show solution on shuffles of both answers: a deal the solver wins from its start is laid out again and its
// line played to an empty pyramid, which is not a win and leaves the statistics as they were; a deal it
// refutes gets the dialog and the game on the table goes on untouched.
TEST(ShowSolution, PlaysTheDealsLineToAnEmptyPyramidOrSaysThereIsNone) {
    bool sawLine = false, sawNone = false;
    // From seed 1: seed 0's shuffle takes the solver two million positions to refute under three passes.
    for (std::uint64_t seed = 1; seed < 40 && !(sawLine && sawNone); ++seed) {
        const bool clearAll = seed % 2 == 1; // clear-all under one run is mostly lost, the rows under three won
        const int runs = clearAll ? 1 : 3;
        // One game of each answer: the deal as the board lays it out in random mode, asked before it runs.
        const Verdict expected = Solve(LayoutFromStartingCards(ShuffledDeck(seed)), Rules(runs, clearAll)).verdict;
        if ((expected == Verdict::Winnable && sawLine) || (expected != Verdict::Winnable && sawNone)) continue;
        Game game;
        const Json dealt = game.State(DealScript(seed, runs, clearAll));
        ASSERT_FALSE(dealt.is_null()) << game.Errors();
        const SolveResult solved = Solve(LayoutOfState(dealt), Rules(runs, clearAll));
        ASSERT_NE(solved.verdict, Verdict::Unknown);
        // One draw first, so the game is under way and counted before its solution is asked for.
        const Json before = game.State("draw\nidle");
        const Json asked = game.State("press newgame\npress solution\npress Ok\nframes 2");
        ASSERT_FALSE(asked.is_null()) << game.Errors();
        // The dialog waits for the one that asked to have slid away.
        const Json after = game.State("awaitplayback\nwait 1");
        ASSERT_FALSE(after.is_null()) << game.Errors();
        if (solved.verdict == Verdict::Winnable) {
            sawLine = true;
            // Under way from the press on (a refuted deal may have its answer within those frames).
            EXPECT_EQ(asked["solutionPlaying"], true) << "seed " << seed;
            EXPECT_EQ(PyramidCards(LayoutOfState(after)), 0) << "seed " << seed;
            EXPECT_EQ(after["complete"], true);
            // The solver's own line, step for step: one move each, from the deal laid out again.
            EXPECT_EQ(after["moves"].get<std::size_t>(), solved.line.size()) << "seed " << seed;
            const Json later = game.State("wait 4");
            EXPECT_EQ(later["won"], false) << "seed " << seed;
            EXPECT_EQ(later["windows"], Json::array());
            EXPECT_EQ(later["solutionPlaying"], false);
            EXPECT_EQ(later["stats"], before["stats"]) << "seed " << seed;
        } else {
            sawNone = true;
            EXPECT_EQ(after["windows"], Json::array({"DialogPref"})) << "seed " << seed;
            EXPECT_TRUE(SameTable(LayoutOfState(after), LayoutOfState(before))) << "seed " << seed;
            EXPECT_EQ(after["undo"], before["undo"]) << "the game was not laid out again";
            const Json closed = game.State("press Ok\nwait 1\ndraw\nidle");
            EXPECT_EQ(closed["windows"], Json::array());
            EXPECT_EQ(closed["waste"].size(), before["waste"].size() + 1) << "the game goes on";
        }
    }
    EXPECT_TRUE(sawLine);
    EXPECT_TRUE(sawNone);
}

// A tap stops the shown solution where it is; the position is the player's again: nothing more is played by
// itself, and the player's own taps, draws and undo from there work as in any game.
TEST(ShowSolution, ATapStopsItAndThePositionStaysPlayable) {
    Game game;
    const Json dealt = game.State(DealScript(2, 3, false));
    ASSERT_FALSE(dealt.is_null()) << game.Errors();
    ASSERT_EQ(Solve(LayoutOfState(dealt), Rules(3, false)).verdict, Verdict::Winnable);
    const Json before = game.State("press newgame\npress solution\npress Ok");
    Json playing = before;
    for (int i = 0; i < 60 && playing["moves"].get<int>() < 6; ++i) playing = game.State("wait 1");
    ASSERT_GE(playing["moves"].get<int>(), 6) << "the solution plays";
    const Json stopped = game.State("tapxy 640 300\nidle");
    EXPECT_EQ(stopped["solutionPlaying"], false);
    const Json still = game.State("wait 3");
    EXPECT_TRUE(SameTable(LayoutOfState(still), LayoutOfState(stopped))) << "nothing more is played";
    EXPECT_EQ(still["moves"], stopped["moves"]);
    const SolveResult rest = Solve(LayoutOfState(still), Rules(3, false));
    ASSERT_EQ(rest.verdict, Verdict::Winnable) << "stopped on the winning line";
    ASSERT_GE(rest.line.size(), 3u);
    // The player's own taps and draws along the line from there each do what they do in any game.
    Layout expected = LayoutOfState(still);
    Json last = still;
    for (size_t i = 0; i < 3; ++i) {
        expected = *AfterStep(expected, rest.line[i]);
        last = game.State(Commands(rest.line[i]));
        ASSERT_FALSE(last.is_null());
        EXPECT_TRUE(SameTable(LayoutOfState(last), expected)) << "step " << i;
    }
    EXPECT_EQ(last["moves"].get<std::size_t>(), still["moves"].get<std::size_t>() + 3);
    const Json undone = game.State("undo\nidle");
    EXPECT_EQ(undone["undo"].get<int>(), last["undo"].get<int>() - 1) << "undo goes on too";
    EXPECT_EQ(undone["won"], false);
}

// Nothing left to choose from the stock: the stock and the waste down to one card, or the stock empty with no
// recycle left.
bool Forced(const Layout& layout) {
    return layout.stock.size() + layout.waste.size() < 2 || (layout.stock.empty() && layout.recyclesLeft == 0);
}

// A shuffle the solver wins under the rules, and how many steps of its line lead to the first position where
// the rest is forced with cards still on the pyramid.
struct ForcedEnd {
    std::uint64_t seed = 0;
    SolveResult solved;
    size_t played = 0;
    Layout at;
};

std::optional<ForcedEnd> FindForcedEnd(const SolveOptions& rules) {
    // From seed 1: seed 0's shuffle takes the solver two million positions to refute in clear-all mode.
    for (std::uint64_t seed = 1; seed < 40; ++seed) {
        // The deal as the board lays it out in random mode.
        Layout deal = LayoutFromStartingCards(ShuffledDeck(seed));
        ForcedEnd end{.seed = seed, .solved = Solve(deal, rules)};
        if (end.solved.verdict != Verdict::Winnable) continue;
        end.at = deal;
        end.at.recyclesLeft = rules.stockRuns - 1; // as the board counts them
        while (end.played < end.solved.line.size() && (!Forced(end.at) || PyramidCards(end.at) == 0))
            end.at = *AfterStep(end.at, end.solved.line[end.played++]);
        if (end.played > 0 && end.played < end.solved.line.size()) return end;
    }
    return std::nullopt;
}

// Plays the line up to the forced end by the player's own taps, each at once after the last has come to rest:
// nothing finishes by itself before it. Answers the state there.
Json PlayToForcedEnd(Game& game, const ForcedEnd& end, const std::string& setup) {
    const Json dealt = game.State(setup);
    EXPECT_FALSE(dealt.is_null()) << game.Errors();
    Json state = dealt;
    for (size_t i = 0; i < end.played; ++i) {
        state = game.State(Commands(end.solved.line[i]));
        EXPECT_EQ(state["finish"]["playing"], false) << "seed " << end.seed << " step " << i;
        EXPECT_EQ(state["moves"].get<size_t>(), i + 1) << "seed " << end.seed << " step " << i;
    }
    EXPECT_TRUE(SameTable(LayoutOfState(state), end.at)) << "seed " << end.seed;
    return state;
}

// Finish for me where the solver proves the game won and the rest is forced: the control shows, its line is
// played and the game is won as usual, with the time bonus on the score and the win in the statistics.
TEST(FinishForMe, WinsWithTheTimeBonusAndTheStatistics) {
    const SolveOptions rules = Rules(1, false);
    const std::optional<ForcedEnd> end = FindForcedEnd(rules);
    ASSERT_TRUE(end) << "no deal among the seeds tried has a forced end";
    // Ads that load (no retry waiting in the background keeps each "idle" long), and a deal without the menu,
    // which would ask for an interstitial first.
    Game game(kAdsThatLoad);
    const Json dealt = game.State(QuickDealScript(end->seed, 1, false) + "\nawaitwinnable");
    ASSERT_FALSE(dealt.is_null()) << game.Errors();
    ASSERT_EQ(dealt["winnable"], true);
    EXPECT_EQ(dealt["finish"]["offered"], false) << "not at the start: the stock is still to be played";
    PlayToForcedEnd(game, *end, "");
    const Json start = game.State("awaitwinnable");
    ASSERT_EQ(start["winnable"], true);
    ASSERT_EQ(start["finish"]["offered"], true);
    const SolveResult solved = Solve(LayoutOfState(start), rules);
    ASSERT_EQ(solved.verdict, Verdict::Winnable);
    const Json played = game.State("press finish\nawaitplayback");
    ASSERT_FALSE(played.is_null()) << game.Errors();
    EXPECT_EQ(PyramidCards(LayoutOfState(played)), 0);
    EXPECT_EQ(played["moves"].get<std::size_t>(), start["moves"].get<std::size_t>() + solved.line.size());
    ASSERT_EQ(played["won"], false) << "the completion waits its 1.5 s";
    const Json won = game.State("wait 3");
    EXPECT_EQ(won["won"], true);
    const int seconds = won["time"].get<int>();
    ASSERT_GT(seconds, 0);
    // The bonus is 10000 divided by the play time; the whole seconds shown are that time rounded down.
    const int bonus = won["score"].get<int>() - played["score"].get<int>();
    EXPECT_LE(bonus, 10000 / seconds);
    EXPECT_GE(bonus, 10000 / (seconds + 1));
    const Json& stats = won["stats"];
    EXPECT_EQ(stats["gamesWon"][0], start["stats"]["gamesWon"][0].get<int>() + 1);
    EXPECT_EQ(stats["gamesPlayed"], start["stats"]["gamesPlayed"]) << "counted once, when it started";
    EXPECT_EQ(stats["highScore"][0], won["score"]);
    EXPECT_EQ(stats["shortestTime"][0], seconds);
    EXPECT_EQ(stats["moves"][0], won["moves"]);
}

// Left alone for a moment at a forced end the solver proves, the game finishes by itself.
TEST(FinishForMe, AForcedEndFinishesByItself) {
    const SolveOptions rules = Rules(3, true);
    const std::optional<ForcedEnd> end = FindForcedEnd(rules);
    ASSERT_TRUE(end) << "no deal among the seeds tried has a forced end";
    // With ads that load, no retry keeps waiting in the background: the pause counts once all has settled.
    Game game(kAdsThatLoad);
    const Json dealt = game.State(QuickDealScript(end->seed, 3, true));
    ASSERT_FALSE(dealt.is_null()) << game.Errors();
    PlayToForcedEnd(game, *end, "");
    const Json won = game.State("awaitwinnable\nwait 3\nawaitplayback\nwait 3");
    ASSERT_FALSE(won.is_null()) << game.Errors();
    EXPECT_EQ(won["won"], true) << "seed " << end->seed;
    EXPECT_EQ(PyramidCards(LayoutOfState(won)), 0);
    EXPECT_GT(won["moves"].get<size_t>(), end->played) << "the finish played the rest";
    EXPECT_EQ(won["stats"]["gamesWon"][1], dealt["stats"]["gamesWon"][1].get<int>() + 1);
}

// With the lost-position notice switched off, a lost position shows neither the notice nor its way back, and a
// hint there is the usual one; switched on (the default), both say the game is lost.
TEST(LostCheck, TheSwitchTurnsTheNoticeOff) {
    const SolveOptions rules = Rules(1, false);
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        // A deal won at the start and lost once the whole stock is drawn without a pair.
        Layout at = LayoutFromStartingCards(ShuffledDeck(seed));
        at.recyclesLeft = 0;
        if (Solve(at, rules).verdict != Verdict::Winnable) continue;
        for (int i = 0; i < 24; ++i) at = *AfterStep(at, {.kind = StepKind::Draw});
        if (Solve(at, rules).verdict != Verdict::Unwinnable) continue;
        for (const bool check : {true, false}) {
            Game game(kAdsThatLoad);
            std::string script = QuickDealScript(seed, 1, false) + "\nset isLostCheckSet " + (check ? "true" : "false");
            for (int i = 0; i < 24; ++i) script += "\ndraw\nidle";
            const Json lost = game.State(script + "\nawaitwinnable");
            ASSERT_EQ(lost["winnable"], false) << "seed " << seed;
            ASSERT_TRUE(SameTable(LayoutOfState(lost), at));
            const Json hinted = game.State("press hint\nframes 2");
            EXPECT_EQ(hinted["hintNotice"] == "No way to win from here", check) << "check " << check;
            // The way back is a control of the notice: pressed where it shows, refused where it does not.
            const Json after = game.State("try press undoToWinnable\nawaitwinnable");
            EXPECT_EQ(after["undo"].get<int>() < lost["undo"].get<int>(), check) << "check " << check;
        }
        return;
    }
    FAIL() << "no deal among the seeds tried is won at the start and lost with the stock drawn";
}

// The hint that keeps the game winnable, at positions along random winnable play: the move it points at (a
// pair, a King, or the stock for a draw or recycle) always leads to a position the solver still wins.
TEST(WinnableHint, NeverLeadsFromAWinnablePositionToALostOne) {
    std::mt19937_64 random(11);
    int checked = 0, deals = 0;
    const SolveOptions rules = Rules(1, false);
    for (std::uint64_t seed = 0; seed < 40 && deals < 2; ++seed) {
        // Deals won under one pass, where a careless move loses the game most easily.
        if (Solve(LayoutFromStartingCards(ShuffledDeck(seed)), rules).verdict != Verdict::Winnable) continue;
        ++deals;
        Game game(kAdsThatLoad);
        Json state = game.State(QuickDealScript(seed, 1, false) + "\nset isWinnableHintSet true");
        ASSERT_FALSE(state.is_null()) << game.Errors();
        ASSERT_EQ(Solve(LayoutOfState(state), rules).verdict, Verdict::Winnable) << "seed " << seed;
        for (int position = 0; position < 4; ++position) {
            const Layout here = LayoutOfState(state);
            const Json hinted = game.State("hint\nawaitplayback");
            ASSERT_TRUE(hinted["hint"].is_array()) << "seed " << seed << " position " << position;
            const int from = hinted["hint"][0].get<int>(), to = hinted["hint"][1].get<int>();
            Step step{.kind = StepKind::Pair, .first = from, .second = to};
            if (from < 0) step.kind = here.stock.empty() ? StepKind::Recycle : StepKind::Draw;
            else if (from == to) step.kind = StepKind::King;
            const std::optional<Layout> next = AfterStep(here, step);
            ASSERT_TRUE(next) << "the hint is a legal move; seed " << seed << " position " << position;
            EXPECT_EQ(Solve(*next, rules).verdict, Verdict::Winnable) << "seed " << seed << " position " << position;
            ++checked;
            // On along a random move that keeps the game winnable, so the next hint is asked somewhere else.
            std::vector<Step> keep;
            for (const Step& move : Moves(here))
                if (Solve(*AfterStep(here, move), rules).verdict == Verdict::Winnable) keep.push_back(move);
            ASSERT_FALSE(keep.empty());
            state = game.State(Commands(keep[std::uniform_int_distribution<size_t>(0, keep.size() - 1)(random)]));
            if (PyramidCards(LayoutOfState(state)) == 0) break;
        }
    }
    EXPECT_EQ(deals, 2);
    EXPECT_GE(checked, 6);
}

} // namespace
