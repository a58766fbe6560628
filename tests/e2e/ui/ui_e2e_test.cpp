// The game scene with the real HUD and windows, run headless through the script driver (the game program,
// or the stage driver in a build without it) and checked on the state lines it prints.
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::kWinningTaps;
using testsupport::ProgramRun;

ProgramRun RunScript(const std::string& script, const std::string& size = "720x1280") {
    testsupport::TempFolder dir("cardelia-ui-e2e");
    // These runs are about the game's own screens: the ad network never fills, so no ad covers them.
    return testsupport::RunHeadless(UI_STAGE_DRIVER, dir.path(), script, "--seed 3 --ads fill=0 --size " + size);
}

// The winning rows dealt through the HUD's new-game menu.
std::string DealThroughHud() {
    return "state\ndeal \"" + testsupport::DealText(testsupport::kWinningSlots) +
           "\"\npress newgame\npress random-shuffle\nidle\n";
}

// All taps but the last wait for the board to settle; the win is then 1.5 s after the last one.
std::string PlayToTheLastCard() {
    std::string play;
    for (size_t i = 0; i < kWinningTaps.size(); ++i)
        play += "tap " + std::to_string(kWinningTaps[i]) + (i + 1 < kWinningTaps.size() ? "\nidle\n" : "\n");
    return play;
}

std::vector<std::string> Windows(const Json& state) { return state["windows"].get<std::vector<std::string>>(); }
std::vector<std::string> Sounds(const Json& state) { return state["sounds"].get<std::vector<std::string>>(); }

TEST(UiEndToEnd, AGameWonFromTheHudGoesThroughSplashDanceAndResultToTheNextDeal) {
    // Times after the last tap: completion 1.5 s, splash 4 s, dance 2.6 + 20 + 0.5 s, then 0.1 s.
    ProgramRun run = RunScript(DealThroughHud() + "state\n" + PlayToTheLastCard() +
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
    ProgramRun run = RunScript("set isCongratsScreenSet false\n" + DealThroughHud() + PlayToTheLastCard() +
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
    ProgramRun run = RunScript("state\npress newgame\nstate\npress newgame\nstate\n"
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
    ProgramRun run = RunScript("set isSoundSet false\n" + DealThroughHud() + "state\npress hint\npress undo\ntap " +
                               std::to_string(kWinningTaps[0]) + "\nidle\ntap " + std::to_string(kWinningTaps[1]) +
                               "\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_THAT(Sounds(run.states[1]), IsEmpty());
    EXPECT_THAT(Sounds(run.states[2]), IsEmpty());
    EXPECT_NE(run.states[2]["status"]["moves"], "Moves 0") << "the taps were played";
}

TEST(UiEndToEnd, TheBackKeyOnAnEmptyStackLeavesTheProgram) {
    ProgramRun run = RunScript("state\nkey Escape\nstate\n");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.states.size(), 1u) << "the script ended with the program";
}

TEST(UiEndToEnd, PressingAControlThatIsNotOnScreenIsAnError) {
    ProgramRun run = RunScript("state\npress bogus\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "script line 2: no control named bogus on screen\n");
}

TEST(UiEndToEnd, KeysDoNothingFromTheWinUntilTheResultWindowDecides) {
    // The splash closes 5.5 s after the last card; the dance runs until 28.6 s with no window up.
    ProgramRun run = RunScript(DealThroughHud() + PlayToTheLastCard() +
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
    ProgramRun run = RunScript("state\npress newgame\nstate\nkey Escape\nframes 2\nstate\nkey Escape\nstate\n");
    EXPECT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u) << "the first back press closed the menu and left the game running";
    EXPECT_TRUE(run.states[1]["newGameMenu"].get<bool>());
    EXPECT_FALSE(run.states[2]["newGameMenu"].get<bool>());
}

TEST(UiEndToEnd, ADialogCancelledWhileItSlidesInLeavesTheWindowUnderItAndTheBackKeyInStep) {
    // The back key cancels the dialog a tenth of a second into its slide-in.
    ProgramRun run = RunScript("state\npress stats\nframes 30\npress Reset\nframes 6\nkey Escape\nframes 60\nstate\n"
                               "key Escape\nframes 60\nstate\nkey Escape\nstate\n");
    EXPECT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u) << "the last back press, with nothing open, leaves the program";
    EXPECT_THAT(Windows(run.states[1]), ElementsAre("StatsPref"));
    EXPECT_THAT(Windows(run.states[2]), IsEmpty());
}

} // namespace
