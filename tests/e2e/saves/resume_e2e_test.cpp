// The game in progress kept across runs, through the game program: a game left with its history comes back
// whole at the next start, undo goes on from there, a won game is not resumed, the game counts as played
// once, and a saved game that cannot be used is dropped with its reason and a fresh deal.
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Json;
namespace fs = std::filesystem;
using testsupport::ProgramRun;
using testsupport::TempFolder;

// One run in the folder's data folder, which the next run of the same folder finds again.
ProgramRun RunGame(const TempFolder& folder, const std::string& script, const std::string& args = "--seed 4") {
    return testsupport::RunHeadless(SAVES_DRIVER, folder.path(), script, args);
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Taps(size_t from, size_t to) {
    std::string script;
    for (size_t i = from; i < to; ++i) script += "tap " + std::to_string(testsupport::kWinningTaps[i]) + "\nidle\n";
    return script;
}

// What a state line says of the game itself; the rest (the clock, the sounds of this run, the background
// solver's answer, the services' counters) belongs to one run.
Json GameOf(Json state) {
    for (const char* member : {"time", "status", "sounds", "notifications", "rate", "winnable", "analytics", "ads"})
        state.erase(member);
    // The Finish offer follows the background check as "winnable" does.
    if (state.contains("finish")) state["finish"].erase("offered");
    return state;
}

Json Piles(const Json& state) {
    return {
        {"slots", state["slots"]}, {"stock", state["stock"]}, {"waste", state["waste"]}, {"removed", state["removed"]}};
}

int StatsColumn(const ProgramRun& run, const char* counter) {
    for (const Json& line : run.states)
        if (line.contains("prefs")) {
            auto stats = platform::ParseJson(line["prefs"]["StatsGame"].get<std::string>());
            auto values = stats ? platform::ParseJson((*stats)[counter].get<std::string>()) : std::nullopt;
            return values ? (*values)["private_ad"][0].get<int>() : -1;
        }
    return -1;
}

// The first move of the board in a saved command tree (the card on its way to the waste, for a draw).
Json* FirstMove(Json& tree) {
    if (!tree.is_object()) return nullptr;
    if (tree["k"] == "move") return &tree;
    for (const char* half : {"a", "b"})
        if (tree.contains(half))
            if (Json* move = FirstMove(tree[half])) return move;
    return nullptr;
}

std::vector<Json> GameStates(const ProgramRun& run) {
    std::vector<Json> states;
    for (const Json& line : run.states)
        if (line.contains("slots")) states.push_back(line);
    return states;
}

TEST(ResumeEndToEnd, AGameLeftHalfWayComesBackWholeUndoGoesOnAndItCountsAsPlayedOnce) {
    TempFolder folder("cardelia-resume");
    const std::string deal = testsupport::DealText(testsupport::kWinningSlots);
    // A removal undone and made again (it pays nothing the second time), draws, a row cleared.
    ProgramRun first = RunGame(folder, "deal \"" + deal + "\"\nnewgame random\nidle\n" + Taps(0, 2) + "draw\nidle\n" +
                                           Taps(2, 3) + "undo\nidle\n" + Taps(2, 3) + "draw\nidle\nstate\n" +
                                           Taps(3, 4) + "state\nprefs\nquit\n");
    ASSERT_EQ(first.code, 0) << first.err;
    std::vector<Json> played = GameStates(first);
    ASSERT_EQ(played.size(), 2u);
    const Json& beforeLast = played[0];
    const Json& left = played[1];
    ASSERT_GT(left["undo"].get<int>(), 3);
    ASSERT_GT(left["score"].get<int>(), 0);
    EXPECT_EQ(StatsColumn(first, "gamesPlayedData"), 1);

    ProgramRun second = RunGame(folder, "state\nundo\nidle\nstate\n" + Taps(3, 16) + "wait 4\nstate\nprefs\nquit\n",
                                "--seed 99");
    ASSERT_EQ(second.code, 0) << second.err;
    std::vector<Json> resumed = GameStates(second);
    ASSERT_EQ(resumed.size(), 3u);
    EXPECT_EQ(GameOf(resumed[0]), GameOf(left)) << "another seed, yet the same game: nothing was dealt";
    EXPECT_GE(resumed[0]["time"].get<int>(), left["time"].get<int>()) << "the clock goes on from where it was";
    EXPECT_EQ(resumed[0]["status"]["score"], left["status"]["score"]);
    EXPECT_EQ(resumed[0]["status"]["moves"], left["status"]["moves"]);

    const Json& undone = resumed[1];
    EXPECT_EQ(Piles(undone), Piles(beforeLast)) << "the undo after the restart takes back the last move before it";
    EXPECT_EQ(undone["undo"].get<int>(), left["undo"].get<int>() - 1);
    EXPECT_EQ(undone["moves"].get<int>(), left["moves"].get<int>() + 1);
    EXPECT_EQ(undone["score"], left["score"]) << "an undo takes no points back, after a restart neither";
    EXPECT_EQ(undone["indexClearRow"], beforeLast["indexClearRow"]);

    const Json& won = resumed[2];
    EXPECT_TRUE(won["won"].get<bool>()) << second.err;
    EXPECT_EQ(StatsColumn(second, "gamesPlayedData"), 1) << "the resumed game is the same game played";
    EXPECT_EQ(StatsColumn(second, "gamesWonData"), 1);

    // A won game is over: the next start deals.
    ProgramRun third = RunGame(folder, "state\nprefs\nquit\n");
    ASSERT_EQ(third.code, 0) << third.err;
    std::vector<Json> fresh = GameStates(third);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0]["moves"], 0);
    EXPECT_EQ(fresh[0]["undo"], 0);
    EXPECT_FALSE(fresh[0]["won"].get<bool>());
    EXPECT_NE(fresh[0]["slots"], won["slots"]);
    EXPECT_EQ(StatsColumn(third, "gamesPlayedData"), 1) << "a deal nobody has touched is not a game played";
}

// Leaving the game for the menu, or a daily game for the calendar, starts the undo history again with the
// game going on behind: the saved game still lays out the whole position at the next start, and undo there
// goes back no further than it could before.
TEST(ResumeEndToEnd, AGameWhoseUndoHistoryWasStartedAgainComesBackWhole) {
    const std::string menu = "press menu\nidle\nkey Escape\nidle\n";
    const std::string calendar = "press menu\nidle\npress close\nidle\n";
    struct Case {
        const char* what;
        std::string beforeLast; // ends on a table whose history holds one action, played after a restart of it
        std::string leaveAndLast;
    };
    const Case cases[] = {
        {"the menu",
         "deal \"" + testsupport::DealText(testsupport::kWinningSlots) + "\"\nnewgame random\nidle\n" + Taps(0, 2) +
             menu + "draw\nidle\n",
         menu + Taps(2, 3)},
        {"the calendar, from a daily game",
         "press daily\nidle\npress play\nframes 2\ntry ads close\nidle\ndraw\nidle\n", calendar + "draw\nidle\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder("cardelia-resume-restarted");
        ProgramRun first = RunGame(folder, c.beforeLast + "state\n" + c.leaveAndLast + "state\nquit\n");
        ASSERT_EQ(first.code, 0) << first.err;
        std::vector<Json> played = GameStates(first);
        ASSERT_EQ(played.size(), 2u);
        const Json& beforeLast = played[0];
        const Json& left = played[1];
        ASSERT_EQ(beforeLast["undo"], 1) << "the history was started again before the last action but one";
        ASSERT_EQ(left["undo"], 1);
        ASSERT_NE(Piles(left), Piles(beforeLast));

        ProgramRun second = RunGame(folder, "state\nundo\nidle\nstate\nundo\nidle\nstate\nquit\n", "--seed 99");
        ASSERT_EQ(second.code, 0) << second.err;
        EXPECT_FALSE(second.Mentions("Saved game dropped")) << second.err;
        std::vector<Json> resumed = GameStates(second);
        ASSERT_EQ(resumed.size(), 3u);
        EXPECT_EQ(Piles(resumed[0]), Piles(left)) << "the position comes back whole, what was played before too";
        EXPECT_EQ(resumed[0]["undo"], left["undo"]);
        EXPECT_EQ(resumed[0]["score"], left["score"]);
        EXPECT_EQ(Piles(resumed[1]), Piles(beforeLast)) << "the one action on the history is undone";
        EXPECT_EQ(Piles(resumed[2]), Piles(beforeLast)) << "the actions before the restart of the history stay played";
        EXPECT_EQ(resumed[2]["undo"], 0);
    }
}

TEST(ResumeEndToEnd, ADamagedOrForeignSaveIsDroppedWithItsReasonAndTheGameDealsAfresh) {
    TempFolder source("cardelia-resume-source");
    ASSERT_EQ(RunGame(source, "draw\nidle\ndraw\nidle\nquit\n").code, 0);
    const std::string sound = Read(source / "data/game.json");
    auto soundJson = platform::ParseJson(sound);
    ASSERT_TRUE(soundJson) << sound;
    ASSERT_EQ((*soundJson)["history"].size(), 2u);

    struct Case {
        const char* what;
        std::function<std::string()> text;
        const char* reason;
    };
    const Case cases[] = {
        {"random bytes", [] { return std::string("\x8f\x01{{\"ver", 7) + std::string(300, '\xee'); }, "not JSON"},
        {"cut in half", [&] { return sound.substr(0, sound.size() / 2); }, "not JSON"},
        {"an older format",
         [&] {
             Json old = *soundJson;
             old["version"] = 0;
             return platform::WriteJson(old);
         },
         "saved by another version of the game (format 0, this build reads 1)"},
        {"a move that does not fit the table",
         [&] {
             Json bad = *soundJson;
             Json* draw = FirstMove(bad["history"][0]);
             EXPECT_NE(draw, nullptr);
             if (draw) (*draw)["to"] = (*draw)["id"];
             return platform::WriteJson(bad);
         },
         "its moves do not play on its deal: a move of card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder("cardelia-resume-damaged");
        fs::create_directories(folder / "data");
        const std::string damaged = c.text();
        std::ofstream(folder / "data/game.json", std::ios::binary) << damaged;
        ProgramRun run = RunGame(folder, "state\nlog\nquit\n");
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(run.Mentions("Saved game dropped, dealing a new game: "));
        EXPECT_TRUE(run.Mentions(c.reason)) << run.out;
        std::vector<Json> states = GameStates(run);
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0]["moves"], 0);
        EXPECT_EQ(states[0]["undo"], 0);
        int filled = 0;
        for (const Json& slot : states[0]["slots"]) filled += slot["id"].is_null() ? 0 : 1;
        EXPECT_EQ(filled, 28) << "a fresh deal on every slot";
        EXPECT_EQ(states[0]["stock"].size(), 24u);
        EXPECT_TRUE(states[0]["removed"].empty());
        // The damaged text is kept beside the file, and the file holds the new deal.
        int copies = 0;
        for (const auto& entry : fs::directory_iterator(folder / "data"))
            if (entry.path().filename().string().rfind("game.json.damaged-", 0) == 0) {
                ++copies;
                EXPECT_EQ(Read(entry.path()), damaged);
            }
        EXPECT_EQ(copies, 1);
        auto now = platform::ParseJson(Read(folder / "data/game.json"));
        ASSERT_TRUE(now);
        EXPECT_EQ((*now)["version"], 1);
        EXPECT_EQ((*now)["moves"], 0);
    }
}

// A folder where the file should be: the game is played all the same; the write that fails is said once per
// action, not at every frame.
TEST(ResumeEndToEnd, AFolderInPlaceOfTheSaveIsLeftAloneAndEachFailedWriteIsSaidOnce) {
    TempFolder folder("cardelia-resume-folder");
    fs::create_directories(folder / "data/game.json");
    ProgramRun run = RunGame(folder, "draw\nidle\nwait 2\ndraw\nidle\nwait 2\nlog\nstate\nquit\n");
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<Json> states = GameStates(run);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["moves"], 2);
    EXPECT_TRUE(run.Mentions("a folder, not a file; left alone"));
    int failedWrites = 0;
    for (const std::string& line : run.lines)
        if (line.find("Can't write") != std::string::npos) ++failedWrites;
    EXPECT_GE(failedWrites, 2) << "each action tries to write";
    EXPECT_LE(failedWrites, 4) << "the deal and two draws, not every frame of the four seconds";
    EXPECT_TRUE(fs::is_directory(folder / "data/game.json"));
}

} // namespace
