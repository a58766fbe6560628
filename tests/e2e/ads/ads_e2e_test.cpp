// The game run headless through the script driver with the ad network stand-in, checked on the state lines
// it prints and the screenshots it writes.
#include "platform/image.h"
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Json;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// A temporary folder for one run, removed when the test ends.
struct Folder : testsupport::TempFolder {
    Folder() : TempFolder("cardelia-ads-e2e") {}
};

using DriverRun = testsupport::ProgramRun;

// Runs the game on a script with the given network settings (`--ads`); the state lines are parsed.
DriverRun RunScript(const Folder& folder, const std::string& script, const std::string& ads,
                    const std::string& size = "1280x800") {
    return testsupport::RunHeadless(ADS_STAGE_DRIVER, folder.path(), script,
                                    "--seed 3 --size " + size + (ads.empty() ? "" : " --ads " + ads));
}

const Json& Ads(const Json& state) { return state.at("ads"); }
std::string OnScreen(const Json& state) {
    return Ads(state)["onScreen"].is_null() ? "" : Ads(state)["onScreen"].get<std::string>();
}
int Shown(const Json& state) { return Ads(state)["interstitialShown"].get<int>(); }

// Mean brightness (0 to 255) of a rectangle of a screenshot.
double Brightness(const platform::Image& image, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = image.At(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    return count ? sum / count : 0;
}

// A game with a move made, so its clock runs.
const char* kStartedGame = "wait 1\ndraw\nwait 2\n";

TEST(AdsEndToEnd, AnInterstitialAtANewGamePressIsPacedByTheWallClock) {
    Folder folder;
    DriverRun run = RunScript(folder,
                              std::string(kStartedGame) +
                                  "press newgame\npress random-shuffle\nframes 2\nstate\n" // 0: the ad is up
                                  "ads close\nframes 3\nstate\n"                           // 1: closed
                                  // Each new deal is let settle (4 s of game time) before the menu is opened again;
                                  // only `clock` moves the wall clock that pacing reads.
                                  "wait 4\npress newgame\npress winning-deal\nframes 2\nstate\n" // 2: too soon
                                  "wait 4\nclock +39\npress newgame\npress random-shuffle\nframes 2\nstate\n" // 3: 39 s
                                  "wait 4\nclock +2\npress newgame\npress winning-deal\nframes 2\nstate\n",   // 4: 41 s
                              "fill=1,latency=0.5");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 5u);
    EXPECT_EQ(OnScreen(run.states[0]), "interstitial");
    EXPECT_TRUE(Ads(run.states[0])["paused"].get<bool>());
    EXPECT_EQ(Ads(run.states[0])["levels"], 1);
    EXPECT_EQ(OnScreen(run.states[1]), "");
    EXPECT_FALSE(Ads(run.states[1])["paused"].get<bool>());
    for (int i : {2, 3}) {
        EXPECT_EQ(OnScreen(run.states[i]), "") << i;
        EXPECT_EQ(Shown(run.states[i]), 1) << i;
        // A refusal for time does not count as a request.
        EXPECT_EQ(Ads(run.states[i])["levels"], 1) << i;
    }
    EXPECT_EQ(OnScreen(run.states[4]), "interstitial");
    EXPECT_EQ(Shown(run.states[4]), 2);
    EXPECT_EQ(Ads(run.states[4])["levels"], 2);
}

TEST(AdsEndToEnd, TheGameClockStandsStillWhileAnAdIsUpAndGoesOnAfterIt) {
    Folder folder;
    DriverRun run = RunScript(folder,
                              std::string(kStartedGame) +
                                  "press hint\npress hint\nframes 2\nstate\n" // 0: the second hint press brings the ad
                                  "wait 3\nstate\n"                           // 1: three seconds later
                                  "ads close\nframes 3\nwait 3\nstate\n",     // 2: after it
                              "fill=1,latency=0.5");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_EQ(OnScreen(run.states[0]), "interstitial");
    EXPECT_EQ(run.states[1]["time"], run.states[0]["time"]);
    EXPECT_EQ(run.states[1]["status"]["time"], run.states[0]["status"]["time"]);
    EXPECT_EQ(OnScreen(run.states[2]), "");
    EXPECT_GE(run.states[2]["time"].get<double>(), run.states[0]["time"].get<double>() + 2.0);
}

struct NoAdCase {
    const char* name;
    const char* ads;    // the run's network settings
    const char* before; // script lines before the new-game press
};

class NoAdTest : public ::testing::TestWithParam<NoAdCase> {};

TEST_P(NoAdTest, ANetworkThatDoesNotServeNeverHoldsTheGame) {
    Folder folder;
    DriverRun run = RunScript(folder,
                              std::string(kStartedGame) + GetParam().before +
                                  "press newgame\npress random-shuffle\nframes 3\nstate\nwait 3\nstate\n",
                              GetParam().ads);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    for (const Json& state : run.states) {
        EXPECT_EQ(OnScreen(state), "");
        EXPECT_FALSE(Ads(state)["paused"].get<bool>());
        EXPECT_EQ(Shown(state), 0);
    }
    // The new deal went on: a fresh game with its clock at rest until the first move.
    EXPECT_EQ(run.states[1]["moves"], 0);
    EXPECT_EQ(run.states[1]["slots"].size(), 28u);
    EXPECT_EQ(run.states[1]["mode"], "Random deal");
}

INSTANTIATE_TEST_SUITE_P(Failures, NoAdTest,
                         ::testing::Values(NoAdCase{"NoFill", "fill=0", ""},
                                           NoAdCase{"SlowLoad", "fill=1,latency=30", ""},
                                           NoAdCase{"LoadFailure", "fail=load,latency=0", ""},
                                           NoAdCase{"DisplayFailure", "fill=1,latency=0.2", "ads fail display\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdsEndToEnd, AnAdTheWallClockTurnsDownBehindAWindowLeavesTheGameRunning) {
    Folder folder;
    // Every window button asks for an ad; the second Back comes too soon after the first ad.
    DriverRun run = RunScript(
        folder,
        std::string(kStartedGame) +
            "press newgame\npress stats\npress Back\nframes 2\nstate\n"  // 0: the ad over the window
            "ads close\nframes 30\nstate\n"                              // 1: the window closed after it
            "press newgame\npress stats\npress Back\nframes 30\nstate\n" // 2: no ad, window closed
            "wait 3\nstate\n",                                           // 3: the clock runs
        "fill=1,latency=0.5");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    EXPECT_EQ(OnScreen(run.states[0]), "interstitial");
    EXPECT_EQ(run.states[1]["windows"].size(), 0u);
    EXPECT_EQ(Shown(run.states[2]), 1);
    EXPECT_EQ(run.states[2]["windows"].size(), 0u);
    EXPECT_GE(run.states[3]["time"].get<double>(), run.states[2]["time"].get<double>() + 2.0);
}

TEST(AdsEndToEnd, TheAdPanelCoversTheTableAndItsCloseControlAppearsAfterTheCountdown) {
    Folder folder;
    std::string early = (folder.path() / "early.png").string(), late = (folder.path() / "late.png").string(),
                after = (folder.path() / "after.png").string();
    DriverRun run = RunScript(folder,
                              std::string(kStartedGame) + "press newgame\npress random-shuffle\nframes 2\nscreenshot " +
                                  early + "\nwait 6\nscreenshot " + late + "\nads close\nframes 3\nscreenshot " +
                                  after + "\n",
                              "fill=1,latency=0.5");
    ASSERT_EQ(run.code, 0) << run.err;
    auto a = platform::LoadPng(early), b = platform::LoadPng(late), c = platform::LoadPng(after);
    ASSERT_TRUE(a && b && c);
    // The close control's corner: dark during the countdown, a light button after it.
    EXPECT_LT(Brightness(*a, 1140, 36, 1230, 80), 40.0);
    EXPECT_GT(Brightness(*b, 1140, 36, 1230, 80), 180.0);
    // The table's left margin: covered by the dark backdrop while the ad is up, the green table after it.
    EXPECT_LT(Brightness(*a, 20, 300, 60, 500), 25.0);
    EXPECT_GT(Brightness(*c, 20, 300, 60, 500), 40.0);
}

TEST(AdsEndToEnd, InPortraitAWindowButtonBringsTheBannerStripAtTheBottomEdge) {
    Folder folder;
    std::string shot = (folder.path() / "banner.png").string();
    DriverRun run = RunScript(folder,
                              std::string(kStartedGame) +
                                  "press newgame\npress stats\npress Back\nframes 2\nads close\n"
                                  "frames 30\nstate\nscreenshot " +
                                  shot +
                                  // The HUD's bottom controls moved above the strip: a tap
                                  // on the new-game control reaches it.
                                  "\nwait 4\npress newgame\nstate\n",
                              "fill=1,latency=0.5", "720x1280");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    EXPECT_TRUE(Ads(run.states[0])["banner"].get<bool>());
    EXPECT_TRUE(run.states[1]["newGameMenu"].get<bool>());
    auto image = platform::LoadPng(shot);
    ASSERT_TRUE(image);
    // The strip's black background fills the bottom 80 pixels (here right of its caption), where the table
    // was green.
    EXPECT_LT(Brightness(*image, 676, 1202, 716, 1278), 6.0);
    EXPECT_GT(Brightness(*image, 676, 1100, 716, 1180), 40.0);
    // Its picture sits at the left end of the strip.
    EXPECT_GT(Brightness(*image, 30, 1225, 100, 1260), 40.0);
}

TEST(AdsEndToEnd, InLandscapeTheBannerStaysAway) {
    Folder folder;
    DriverRun run = RunScript(folder,
                              std::string(kStartedGame) +
                                  "press newgame\npress stats\npress Back\nframes 2\nads close\n"
                                  "frames 30\nstate\n",
                              "fill=1,latency=0.5");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    EXPECT_FALSE(Ads(run.states[0])["banner"].get<bool>());
}

struct BadCommand {
    const char* line;
    const char* message;
};

class BadAdsCommandTest : public ::testing::TestWithParam<BadCommand> {};

TEST_P(BadAdsCommandTest, IsAScriptErrorNamingTheLine) {
    Folder folder;
    DriverRun run = RunScript(folder, std::string("state\n") + GetParam().line + "\nstate\n", "");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.states.size(), 1u);
    EXPECT_THAT(run.err, HasSubstr(std::string("script line 2: ") + GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Lines, BadAdsCommandTest,
                         ::testing::Values(BadCommand{"ads close", "no ad on screen"},
                                           BadCommand{"ads fill 1.5", "ads fill needs a rate from 0 to 1"},
                                           BadCommand{"ads fill lots", "ads fill needs a number"},
                                           BadCommand{"ads latency -1", "ads latency needs seconds"},
                                           BadCommand{"ads fail sometimes", "ads fail takes load, display or none"},
                                           BadCommand{"ads", "ads takes fill RATE"}));

TEST(AdsEndToEnd, AMalformedAdsOptionPrintsTheUsageAndExitsTwo) {
    for (const char* value : {"fill=2", "latency=soon", "fail=often", "colour=red", "fill"}) {
        Folder folder;
        DriverRun run = RunScript(folder, "state\n", value);
        EXPECT_EQ(run.code, 2) << value;
        EXPECT_THAT(run.err, HasSubstr("--ads")) << value;
        EXPECT_THAT(run.err, HasSubstr("usage: cardelia")) << value;
        EXPECT_TRUE(run.states.empty()) << value;
    }
}

} // namespace
