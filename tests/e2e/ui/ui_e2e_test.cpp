// The game scene with the real HUD and windows, run headless through the script driver (the game program,
// or the stage driver in a build without it) and checked on the state lines it prints.
#include "platform/json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

constexpr int D = 0, H = 1, C = 2, S = 3; // suits
constexpr int Id(int suit, int rank) { return suit * 13 + rank; }

struct DriverRun {
    int code = -1;
    std::vector<Json> states;
    std::string err;
};

DriverRun RunScript(const std::string& script, const std::string& size = "720x1280") {
    static int counter = 0;
    fs::path dir = fs::temp_directory_path() /
                   ("cardelia-ui-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    // These runs are about the game's own screens: the ad network never fills, so no ad covers them.
    std::string command = std::string(UI_STAGE_DRIVER) + " --headless --seed 3 --ads fill=0 --size " + size +
                          " --data-dir " + (dir / "data").string() + " --script " + (dir / "script.txt").string() +
                          " 2>" + (dir / "err.txt").string();
    DriverRun run;
    FILE* out = popen(command.c_str(), "r");
    std::string text;
    std::array<char, 65536> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), out)) text.append(buffer.data(), n);
    int status = pclose(out);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (auto json = platform::ParseJson(line)) run.states.push_back(*json);
    std::ifstream err(dir / "err.txt");
    std::stringstream e;
    e << err.rdbuf();
    run.err = e.str();
    fs::remove_all(dir);
    return run;
}

// Every row pairs up within itself, with a King on each odd row: won in 16 taps.
const std::vector<int> kWinSlots = {Id(S, 13), Id(S, 1),  Id(S, 12), Id(S, 2),  Id(S, 11), Id(S, 3),  Id(S, 10),
                                    Id(H, 1),  Id(H, 12), Id(H, 2),  Id(H, 11), Id(H, 3),  Id(H, 10), Id(H, 13),
                                    Id(S, 4),  Id(S, 9),  Id(S, 5),  Id(S, 8),  Id(H, 4),  Id(H, 9),  Id(H, 5),
                                    Id(H, 8),  Id(D, 13), Id(S, 6),  Id(S, 7),  Id(H, 6),  Id(H, 7),  Id(C, 13)};
const std::vector<int> kWinTaps = {Id(S, 13), Id(S, 1), Id(S, 2), Id(S, 3), Id(H, 1),  Id(H, 2), Id(H, 3), Id(H, 13),
                                   Id(S, 4),  Id(S, 5), Id(H, 4), Id(H, 5), Id(D, 13), Id(S, 6), Id(H, 6), Id(C, 13)};

// The deal text that lays these cards from the base row up, the rest in the stock, dealt through the HUD's
// new-game menu.
std::string DealThroughHud() {
    std::set<int> used(kWinSlots.begin(), kWinSlots.end());
    std::vector<int> rest;
    for (int id = 1; id <= 52; ++id)
        if (!used.count(id)) rest.push_back(id);
    std::vector<int> order(52);
    for (int k = 0; k < 24; ++k) order[k] = rest[k];
    for (int i = 0; i < 28; ++i) order[51 - i] = kWinSlots[i];
    std::string text;
    for (int k = 0; k < 52; ++k) {
        int id = order[k];
        text += (k ? "*" : "") + std::to_string(id) + ":" + std::to_string((id - 1) % 13 + 1) + ":" +
                std::to_string((id - 1) / 13) + ":1";
    }
    return "state\ndeal \"" + text + "\"\npress newgame\npress random-shuffle\nidle\n";
}

// All taps but the last wait for the board to settle; the win is then 1.5 s after the last one.
std::string PlayToTheLastCard() {
    std::string play;
    for (size_t i = 0; i < kWinTaps.size(); ++i)
        play += "tap " + std::to_string(kWinTaps[i]) + (i + 1 < kWinTaps.size() ? "\nidle\n" : "\n");
    return play;
}

std::vector<std::string> Windows(const Json& state) { return state["windows"].get<std::vector<std::string>>(); }
std::vector<std::string> Sounds(const Json& state) { return state["sounds"].get<std::vector<std::string>>(); }

TEST(UiEndToEnd, AGameWonFromTheHudGoesThroughSplashDanceAndResultToTheNextDeal) {
    // Times after the last tap: completion 1.5 s, splash 4 s, dance 2.6 + 20 + 0.5 s, then 0.1 s.
    DriverRun run = RunScript(DealThroughHud() + "state\n" + PlayToTheLastCard() +
                              "wait 1.6\nstate\n"  // 1.6: splash up
                              "wait 3.8\nstate\n"  // 5.4: splash still up
                              "wait 0.3\nstate\n"  // 5.7: the dance has started
                              "wait 22.9\nstate\n" // 28.6: still dancing
                              "wait 0.4\nstate\n"  // 29.0: the result
                              "press \"New Game\"\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 8u);
    const Json& dealt = run.states[1];
    EXPECT_EQ(dealt["mode"], "Random deal");
    EXPECT_EQ(dealt["status"]["moves"], "Moves 0");
    EXPECT_THAT(Windows(run.states[2]), ElementsAre("WinPref"));
    EXPECT_TRUE(run.states[2]["won"].get<bool>());
    EXPECT_EQ(run.states[2]["status"]["moves"], "Moves 16");
    EXPECT_EQ(run.states[2]["status"]["score"], "Score " + std::to_string(run.states[2]["score"].get<int>()));
    std::vector<std::string> atWin = Sounds(run.states[2]);
    EXPECT_EQ(std::count(atWin.begin(), atWin.end(), "win"), 1) << "one win sound";
    EXPECT_THAT(Windows(run.states[3]), ElementsAre("WinPref"));
    EXPECT_THAT(Windows(run.states[4]), IsEmpty());
    EXPECT_THAT(Sounds(run.states[4]), ElementsAre("claps"));
    EXPECT_THAT(Windows(run.states[5]), IsEmpty());
    EXPECT_THAT(Windows(run.states[6]), ElementsAre("ResultPref"));
    const Json& next = run.states[7];
    EXPECT_THAT(Windows(next), IsEmpty());
    EXPECT_FALSE(next["won"].get<bool>());
    EXPECT_EQ(next["mode"], "Winnable deal");
    EXPECT_EQ(next["status"], (Json{{"moves", "Moves 0"}, {"time", "Time 00:00"}, {"score", "Score 0"}}));
}

TEST(UiEndToEnd, WithoutTheCelebrationTheResultFollowsTheSplashAfterATenthOfASecond) {
    // The splash opens 1.5 s after the last card and the result 4.1 s after that, at 5.6 s.
    DriverRun run = RunScript("set isCongratsScreenSet false\n" + DealThroughHud() + PlayToTheLastCard() +
                              "wait 1.6\nstate\n"   // 1.6: splash up
                              "wait 3.85\nstate\n"  // 5.45: still the splash
                              "wait 0.3\nstate\n"); // 5.75: the result
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    EXPECT_THAT(Windows(run.states[1]), ElementsAre("WinPref"));
    EXPECT_THAT(Windows(run.states[2]), ElementsAre("WinPref"));
    EXPECT_THAT(Windows(run.states[3]), ElementsAre("ResultPref"));
    EXPECT_THAT(Sounds(run.states[3]), ::testing::Not(::testing::Contains("claps")));
}

TEST(UiEndToEnd, NewGameMenuToggleAndTheStatisticsResetThroughTheWindows) {
    DriverRun run = RunScript("state\npress newgame\nstate\npress newgame\nstate\n"
                              "press stats\nstate\npress Reset\nstate\npress Cancel\nframes 30\nstate\n"
                              "press Reset\npress Ok\nframes 30\nstate\npress Back\nframes 30\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 8u);
    EXPECT_TRUE(run.states[1]["newGameMenu"].get<bool>());
    EXPECT_FALSE(run.states[2]["newGameMenu"].get<bool>());
    EXPECT_THAT(Windows(run.states[3]), ElementsAre("StatsPref"));
    EXPECT_THAT(Windows(run.states[4]), ElementsAre("StatsPref", "DialogPref"));
    EXPECT_THAT(Windows(run.states[5]), ElementsAre("StatsPref"));
    EXPECT_THAT(Windows(run.states[6]), ElementsAre("StatsPref"));
    EXPECT_THAT(Windows(run.states[7]), IsEmpty());
}

TEST(UiEndToEnd, WithSoundOffTheControlsAndCardsPlayNothing) {
    DriverRun run = RunScript("set isSoundSet false\n" + DealThroughHud() + "state\npress hint\npress undo\ntap " +
                              std::to_string(kWinTaps[0]) + "\nidle\ntap " + std::to_string(kWinTaps[1]) +
                              "\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_THAT(Sounds(run.states[1]), IsEmpty());
    EXPECT_THAT(Sounds(run.states[2]), IsEmpty());
    EXPECT_NE(run.states[2]["status"]["moves"], "Moves 0") << "the taps were played";
}

TEST(UiEndToEnd, TheBackKeyOnAnEmptyStackLeavesTheProgram) {
    DriverRun run = RunScript("state\nkey Escape\nstate\n");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.states.size(), 1u) << "the script ended with the program";
}

TEST(UiEndToEnd, PressingAControlThatIsNotOnScreenIsAnError) {
    DriverRun run = RunScript("state\npress bogus\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "script line 2: no control named bogus on screen\n");
}

TEST(UiEndToEnd, KeysDoNothingFromTheWinUntilTheResultWindowDecides) {
    // The splash closes 5.5 s after the last card; the dance runs until 28.6 s with no window up.
    DriverRun run = RunScript(DealThroughHud() + PlayToTheLastCard() +
                              "wait 7\nkey N\nframes 2\nkey R\nframes 2\nkey Space\nkey U\nkey H\nkey Backspace\n"
                              "frames 30\nstate\nwait 22.5\nstate\npress \"New Game\"\nidle\nstate\n"
                              // The next game's HUD is on screen: its controls can be pressed.
                              "press hint\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    const Json& dancing = run.states[1];
    EXPECT_TRUE(dancing["won"].get<bool>()) << "no new deal in the middle of the celebration";
    EXPECT_EQ(dancing["status"]["moves"], "Moves 16");
    EXPECT_THAT(Windows(run.states[2]), ElementsAre("ResultPref"));
    const Json& next = run.states[3];
    EXPECT_FALSE(next["won"].get<bool>());
    EXPECT_EQ(next["status"]["moves"], "Moves 0");
}

TEST(UiEndToEnd, TheBackKeyFirstClosesTheNewGameMenu) {
    DriverRun run = RunScript("state\npress newgame\nstate\nkey Escape\nframes 2\nstate\nkey Escape\nstate\n");
    EXPECT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u) << "the first back press closed the menu and left the game running";
    EXPECT_TRUE(run.states[1]["newGameMenu"].get<bool>());
    EXPECT_FALSE(run.states[2]["newGameMenu"].get<bool>());
}

TEST(UiEndToEnd, ADialogCancelledWhileItSlidesInLeavesTheWindowUnderItAndTheBackKeyInStep) {
    // The back key cancels the dialog a tenth of a second into its slide-in.
    DriverRun run = RunScript("state\npress stats\nframes 30\npress Reset\nframes 6\nkey Escape\nframes 60\nstate\n"
                              "key Escape\nframes 60\nstate\nkey Escape\nstate\n");
    EXPECT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u) << "the last back press, with nothing open, leaves the program";
    EXPECT_THAT(Windows(run.states[1]), ElementsAre("StatsPref"));
    EXPECT_THAT(Windows(run.states[2]), IsEmpty());
}

} // namespace
