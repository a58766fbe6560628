// The game program run headless through the script driver: the background check of whether the position on
// the table can still be won, as the state line's "winnable" and the log's notice.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/solver/deal_maker.h"
#include "engine/solver/exact_solver.h"
#include "platform/json.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;
using namespace SolitaireEngine::Pyramid;

using StageRun = testsupport::ProgramRun;

StageRun RunStage(const std::string& script, const std::string& options = "--seed 1") {
    const testsupport::TempFolder dir("cardelia-winnable");
    return testsupport::RunHeadless(STAGE_DRIVER, dir.path(), script, options);
}

// The position a state line shows, in the solver's terms (its stock is listed bottom first there).
Layout LayoutOfState(const Json& state) {
    Layout layout;
    const auto card = [](int id) {
        return LaidCard{id, SolitaireEngine::RankOfCardId(id), SolitaireEngine::SuitOfCardId(id)};
    };
    for (const Json& slot : state["slots"]) {
        const int at = SlotIndex(slot["row"].get<int>(), slot["col"].get<int>());
        if (slot["id"].is_null()) layout.emptySlots |= 1u << at;
        else layout.pyramid[at] = card(slot["id"].get<int>());
    }
    for (const Json& id : state["stock"]) layout.stock.insert(layout.stock.begin(), card(id.get<int>()));
    for (const Json& id : state["waste"]) layout.waste.push_back(card(id.get<int>()));
    layout.recyclesLeft = state["stockRunsLeft"].get<int>();
    return layout;
}

// The check runs on a thread of its own in real time while the script's frames are simulated:
// awaitwinnable runs frames until it has answered.
const std::string kAwait = "awaitwinnable\nstate\n";

bool Logged(const StageRun& run, const std::string& text) {
    for (const std::string& line : run.lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Shuffled deals under one stock run: the answer for the dealt position and for the position after three
// draws is the solver's for what the state line shows, and a refuted position is announced in the log.
TEST(WinnableCheck, AnswersForThePositionOnTheTableAndAnnouncesALostOne) {
    bool sawWin = false;
    bool sawLoss = false;
    for (std::uint64_t seed = 0; seed < 8 && !(sawWin && sawLoss); ++seed) {
        const std::string deal = DealText(ShuffledDeck(seed));
        std::string script = "set stockRuns 1\ndeal \"" + deal + "\"\nnewgame random\nidle\n" + kAwait + "log\n";
        script += "draw\nidle\ndraw\nidle\ndraw\nidle\n" + kAwait + "log\n";
        const StageRun run = RunStage(script);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 2u);
        bool lost = false;
        for (const Json& answered : run.states) {
            ASSERT_FALSE(answered["winnable"].is_null()) << "no answer, seed " << seed;
            const Verdict verdict = Solve(LayoutOfState(answered), {.completion = Completion::Rows}).verdict;
            ASSERT_NE(verdict, Verdict::Unknown);
            EXPECT_EQ(answered["winnable"].get<bool>(), verdict == Verdict::Winnable) << "seed " << seed;
            sawWin |= verdict == Verdict::Winnable;
            sawLoss |= verdict == Verdict::Unwinnable;
            lost |= verdict == Verdict::Unwinnable;
        }
        EXPECT_EQ(Logged(run, "No way to win from here"), lost) << "seed " << seed;
    }
    EXPECT_TRUE(sawWin);
    EXPECT_TRUE(sawLoss);
}

// The HUD's hint in a refuted position says so instead of pointing at a pair; in a winnable one it shows the
// pair as ever. The answer each deal should get is the solver's own.
TEST(WinnableCheck, AHintInALostPositionSaysSo) {
    bool sawWin = false;
    bool sawLoss = false;
    for (std::uint64_t seed = 1; seed < 8 && !(sawWin && sawLoss); ++seed) {
        const std::string deal = DealText(ShuffledDeck(seed));
        const StageRun run = RunStage("set stockRuns 1\nset isSoundSet false\ndeal \"" + deal +
                                          "\"\npress newgame\npress random-shuffle\nidle\n" + kAwait +
                                          "press hint\nstate\n",
                                      "--seed 3 --ads fill=0 --size 720x1280");
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 2u);
        const Verdict verdict = Solve(LayoutOfState(run.states[0]), {.completion = Completion::Rows}).verdict;
        ASSERT_NE(verdict, Verdict::Unknown);
        const Json& notice = run.states[1]["hintNotice"];
        if (verdict == Verdict::Unwinnable) {
            sawLoss = true;
            EXPECT_EQ(notice, "No way to win from here") << "seed " << seed;
        } else {
            sawWin = true;
            EXPECT_NE(notice, "No way to win from here") << "seed " << seed;
        }
    }
    EXPECT_TRUE(sawWin);
    EXPECT_TRUE(sawLoss);
}

// Drawing the whole stock of a winnable deal under one pass without a single pair loses it. The HUD then
// offers the way back, and it lands on the last position the solver proves winnable: one draw more is lost.
TEST(WinnableCheck, UndoToWinnableStopsAtTheLastWinnablePosition) {
    const SolveOptions rows{.completion = Completion::Rows};
    for (std::uint64_t seed = 1; seed < 12; ++seed) {
        const std::vector<LaidCard> deck = ShuffledDeck(seed);
        const std::string deal = DealText(deck);
        // Only deals that start winnable and are lost once the stock is drawn make the case.
        std::string script = "set stockRuns 1\nset isSoundSet false\ndeal \"" + deal +
                             "\"\npress newgame\npress random-shuffle\nidle\nstate\n";
        for (int i = 0; i < 24; ++i) script += "draw\nidle\n";
        script += kAwait + "press undoToWinnable\n" + kAwait;
        const StageRun run = RunStage(script, "--seed 3 --ads fill=0 --size 720x1280");
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 3u);
        const Layout start = LayoutOfState(run.states[0]);
        const Layout drawn = LayoutOfState(run.states[1]);
        if (Solve(start, rows).verdict != Verdict::Winnable || Solve(drawn, rows).verdict != Verdict::Unwinnable)
            continue;
        ASSERT_EQ(run.states[1]["winnable"], false);
        const Json& back = run.states[2];
        ASSERT_EQ(back["winnable"], true) << "seed " << seed;
        const Layout landed = LayoutOfState(back);
        EXPECT_EQ(Solve(landed, rows).verdict, Verdict::Winnable);
        const std::size_t draws = landed.waste.size();
        ASSERT_LT(draws, 24u);
        EXPECT_EQ(back["undo"].get<std::size_t>(), draws);
        // The same deal one draw further on: the waste of the drawn-out position cut one card longer.
        Layout further = drawn;
        further.waste.resize(draws + 1);
        further.stock.assign(drawn.waste.begin() + static_cast<long>(draws + 1), drawn.waste.end()); // top first
        EXPECT_EQ(Solve(further, rows).verdict, Verdict::Unwinnable) << "seed " << seed;
        return;
    }
    FAIL() << "no deal among the seeds tried is won at the start and lost with the stock drawn";
}

} // namespace
