// The settings window and the review prompt in the game program, run headless through the script driver;
// settings changed through the window are found again by the next start of the program.
#include "platform/image.h"
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A data folder kept across runs of the program, removed at the end of the test. The ad network fills
// nothing, so no advertisement comes between a press and what it does.
class Program {
public:
    using Run = testsupport::ProgramRun;
    // Each call is a new start of the program on the same data folder, so settings and the count
    // of starts carry over from one call to the next. The date is fixed by default so that results
    // don't depend on the day the test runs; a test that needs time to pass gives a later one.
    Run Start(const std::string& script, const std::string& today = "2024-03-15") {
        return testsupport::RunHeadless(UI_STAGE_DRIVER, dir_.path(), script,
                                        "--ads fill=0 --seed 5 --size 720x1280 --today " + today);
    }
    std::filesystem::path Shot(const std::string& name) const { return dir_ / name; }

private:
    testsupport::TempFolder dir_{"cardelia-settings-e2e"};
};

// The names come in stacking order, with the window opened last at the end, so a dialog follows
// the window it covers.
std::vector<std::string> Windows(const Json& state) { return state["windows"].get<std::vector<std::string>>(); }

TEST(SettingsEndToEnd, SettingsChangedThroughTheWindowSurviveARestart) {
    Program game;
    // Each picker is opened, given an entry and left with back before the next is touched. The
    // stock runs come last because that choice opens a dialog, and Ok there closes both windows
    // and deals anew. The four states are: window open, simple settings changed, dialog asking,
    // new game dealt.
    Program::Run first = game.Start("press options\nwait 1\nstate\n"
                                    "press clearAll\npress congrats\npress orientation.portrait\n"
                                    "press pickBack\npress entry.3\npress back\n"
                                    "press pickBackground\npress entry.1\npress back\nwait 1\nstate\n"
                                    "press stockRuns.5\nwait 1\nstate\npress Ok\nwait 1\nstate\n");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(first.states.size(), 4u) << first.err;
    const Json& opened = first.states[0];
    EXPECT_THAT(Windows(opened), ElementsAre("SettingsPref"));
    // The starting values are checked so that the later ones prove a change. Clear-all goes from
    // off to on and congrats from on to off, which covers both directions.
    EXPECT_EQ(opened["switches"]["clearAll"], false);
    EXPECT_EQ(opened["switches"]["congrats"], true);
    EXPECT_EQ(opened["settings"]["isClearAllMode"], false);

    const Json& changed = first.states[1];
    EXPECT_EQ(changed["switches"]["clearAll"], true);
    EXPECT_EQ(changed["switches"]["congrats"], false);
    EXPECT_EQ(changed["settings"]["isClearAllMode"], true);
    EXPECT_EQ(changed["settings"]["isCongratsScreenSet"], false);
    EXPECT_EQ(changed["settings"]["visualCardBacksSet"], 3);
    EXPECT_EQ(changed["settings"]["visualPlayBackgroundSet"], 1);
    EXPECT_EQ(changed["settings"]["orientationType"], 1);

    const Json& asked = first.states[2];
    EXPECT_THAT(Windows(asked), ElementsAre("SettingsPref", "DialogPref"));
    EXPECT_EQ(asked["settings"]["stockRuns"], 5) << "pending while the dialog asks";
    const Json& dealt = first.states[3];
    EXPECT_THAT(Windows(dealt), IsEmpty());
    EXPECT_EQ(dealt["switches"], Json::object()) << "no knobs once the window is closed";
    EXPECT_NE(dealt["slots"], opened["slots"]) << "Ok dealt a new game";

    // No control is pressed in this run, so the values can come only from what the first run
    // stored, including the stock runs confirmed with Ok.
    Program::Run second = game.Start("state\n");
    ASSERT_EQ(second.code, 0) << second.err;
    ASSERT_EQ(second.states.size(), 1u);
    const Json& again = second.states[0]["settings"];
    EXPECT_EQ(again["isClearAllMode"], true);
    EXPECT_EQ(again["isCongratsScreenSet"], false);
    EXPECT_EQ(again["visualCardBacksSet"], 3);
    EXPECT_EQ(again["visualPlayBackgroundSet"], 1);
    EXPECT_EQ(again["orientationType"], 1);
    EXPECT_EQ(again["stockRuns"], 5);
}

TEST(SettingsEndToEnd, OnlyThePressedSwitchChangesOnScreen) {
    Program game;
    std::string before = game.Shot("before.png").string(), after = game.Shot("after.png").string();
    Program::Run run = game.Start("press options\nwait 1\nscreenshot " + before +
                                  "\npress clearAll\nwait 1\nscreenshot " + after + "\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    auto a = platform::LoadPng(before), b = platform::LoadPng(after);
    ASSERT_TRUE(a && b);
    // The column limits below are fixed pixel numbers that hold for this size only.
    ASSERT_EQ(a->width, 720);
    ASSERT_EQ(a->height, 1280);
    // The running clock in the status strip at the top changes too; below it only the switch may. The board's
    // base rows show beside the window (x 120..600 here) and may answer the new rule, so only the window's
    // columns are compared.
    int minX = a->width, minY = a->height, maxX = -1, maxY = -1;
    // Starting a tenth of the way down, at row 128, leaves out the status strip with its clock.
    for (int y = a->height / 10; y < a->height; ++y)
        for (int x = 125; x < 595; ++x)
            if (!std::equal(a->At(x, y), a->At(x, y) + 4, b->At(x, y))) {
                // The box grows to enclose every pixel that differs in any of its four bytes.
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // With no differing pixel maxX would still be -1 and the width below -1 - 720 = -721, which
    // would pass the upper limit. This check has to come first.
    ASSERT_GE(maxX, 0) << "the switch moved";
    EXPECT_LT(maxX - minX, 140) << "only the switch changed";
    EXPECT_LT(maxY - minY, 80) << "only the switch changed";
    EXPECT_GT(minX, 720 / 2) << "the switch sits at the right of its row";
}

TEST(SettingsEndToEnd, TheReviewPromptFromTheThirdStartAndNotAfterNoThanks) {
    Program game;
    Program::Run early = game.Start("wait 1\nstate\n");
    ASSERT_EQ(early.code, 0) << early.err;
    EXPECT_THAT(Windows(early.states[0]), IsEmpty()) << "first start";
    // The run before, this run and the one start added by the launches command make three, the
    // count at which the prompt appears.
    Program::Run third = game.Start("launches 1\nwait 1\nstate\npress \"No, thanks\"\nwait 1\nstate\n");
    ASSERT_EQ(third.code, 0) << third.err;
    ASSERT_EQ(third.states.size(), 2u);
    EXPECT_THAT(Windows(third.states[0]), ElementsAre("DialogPref")) << "the program's own start was the third";
    EXPECT_THAT(Windows(third.states[1]), IsEmpty());
    // Three more starts and a date ten days later test that neither the count nor the passing of
    // time brings the prompt back.
    Program::Run later = game.Start("launches 3\nwait 1\nstate\n", "2024-03-25");
    ASSERT_EQ(later.code, 0) << later.err;
    EXPECT_THAT(Windows(later.states[0]), IsEmpty()) << "never again after No, thanks";
}

TEST(SettingsEndToEnd, LaunchesTakesAWholeCount) {
    Program game;
    // The count is left out, not a number, zero, and a fraction. Each has to end the program with
    // exit code 2 and an error that names the script line and the command.
    for (const char* bad : {"launches\n", "launches x\n", "launches 0\n", "launches 2.5\n"}) {
        Program::Run run = game.Start(bad);
        EXPECT_EQ(run.code, 2) << bad;
        EXPECT_NE(run.err.find("script line 1: launches"), std::string::npos) << run.err;
    }
}

} // namespace
