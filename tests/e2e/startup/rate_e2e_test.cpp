// When the game asks for a rating: launches and play time counted across runs of the real program, run
// headless through the script driver and checked on the `rate` member of the state lines it prints.
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using platform::Json;
namespace fs = std::filesystem;

// The data folder the runs of one test share, with their scripts. Removed at the end.
struct Folder : testsupport::TempFolder {
    Folder() : TempFolder("cardelia-rate-e2e") {}
};

struct GameRun : testsupport::ProgramRun {
    Json rate; // the `rate` member of the last state line
};

GameRun Game(const Folder& folder, const std::string& script, const std::string& env = "") {
    GameRun run{testsupport::RunHeadless(GAME_PROGRAM, folder.path(), script, "--seed 3 --size 720x1280", env), {}};
    for (const Json& state : run.states)
        if (state.contains("rate")) run.rate = state["rate"];
    return run;
}

// A copy of the content folder whose settings record has these rate settings changed.
std::string ContentWithRate(const Folder& folder, const Json& changes) {
    fs::path content = folder.path() / "content";
    fs::copy(fs::path(CARDELIA_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    std::ifstream in(content / "ZentuSettings.json");
    std::stringstream text;
    text << in.rdbuf();
    auto record = platform::ParseJson(text.str());
    EXPECT_TRUE(record.has_value());
    for (const auto& [key, value] : changes.items()) (*record)["rateSettings"][key] = value;
    std::ofstream(content / "ZentuSettings.json") << record->dump(2);
    return "CARDELIA_CONTENT_DIR=" + content.string();
}

TEST(RateEndToEnd, TheNinthLaunchDoesNotAskTheTenthStartsTheReviewFlow) {
    Folder folder;
    for (int launch = 1; launch <= 11; ++launch) {
        GameRun run = Game(folder, "state\n");
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_TRUE(run.rate.is_object()) << run.out;
        EXPECT_EQ(run.rate["launch"], launch);
        EXPECT_EQ(run.rate["reviewLaunches"], launch >= 10 ? 1 : 0) << "launch " << launch;
        EXPECT_EQ(run.rate["rated"], 0);
    }
}

TEST(RateEndToEnd, NinetyMinutesOfPlayAcrossRunsThenEveryTwenty) {
#ifndef NDEBUG
    GTEST_SKIP() << "a debug build of the game (the asan preset) asks on its debug trigger, not on these minutes";
#endif
    Folder folder;
    std::string env = ContentWithRate(folder, {{"useFirstTrigger", true}, {"useNumLaunches", false}});
    struct Run {
        int playedMinutes; // before the run quits
        int asks;          // at its launch
    } runs[] = {{60, 0}, {31, 0}, {19, 1}, {2, 0}, {0, 1}};
    int launch = 0;
    for (const Run& r : runs) {
        GameRun run = Game(folder, "state\nclock +" + std::to_string(r.playedMinutes * 60) + "\nstate\n", env);
        ++launch;
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_TRUE(run.rate.is_object()) << run.out;
        EXPECT_EQ(run.rate["reviewLaunches"], r.asks) << "launch " << launch;
    }
}

// The file of the store beside a given suffix, whichever the build's names are; empty when there is none.
fs::path FileEndingIn(const Folder& folder, const std::string& suffix) {
    for (const auto& entry : fs::directory_iterator(folder.path() / "data")) {
        const std::string name = entry.path().filename().string();
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return entry.path();
    }
    return {};
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RateEndToEnd, TheQuitNotesThePlayTimeForTheNextStartAndAPowerCutAfterItCostsOnlyThatRunsPlayTime) {
    Folder folder;
    // Each run: what it plays before it quits, and what happens to the folder after it.
    enum class After { Nothing, NoteCut, NoteEmptied };
    struct Run {
        int played; // seconds
        After after;
        double playedBefore; // what the run reads at its start
    } runs[] = {{600, After::Nothing, 0},
                {300, After::NoteCut, 600},
                {120, After::NoteEmptied, 600},
                {60, After::Nothing, 600},
                {0, After::Nothing, 660}};
    int launch = 0;
    for (const Run& r : runs) {
        ++launch;
        SCOPED_TRACE("launch " + std::to_string(launch));
        GameRun run = Game(folder, "idle\nstate\nclock +" + std::to_string(r.played) + "\n");
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_TRUE(run.rate.is_object()) << run.out;
        EXPECT_EQ(run.rate["launch"], launch) << "the launch count is flushed at the start, so a lost note keeps it";
        EXPECT_NEAR(run.rate["playTime"].get<double>(), r.playedBefore, 5.0);
        EXPECT_EQ(run.Mentions("quit note"), launch == 3 || launch == 4) << run.err;
        const fs::path note = FileEndingIn(folder, ".quit-note");
        ASSERT_FALSE(note.empty()) << "the quit left a note";
        const std::string text = ReadAll(note);
        if (r.after == After::NoteCut) std::ofstream(note, std::ios::binary) << text.substr(0, text.size() / 2);
        if (r.after == After::NoteEmptied) std::ofstream(note, std::ios::binary | std::ios::trunc);
    }
}

TEST(RateEndToEnd, BothSwitchesAskOnlyWhenBothTriggersHold) {
    // Launch 1 plays 100 minutes, so the time trigger holds at launch 2; a firing moves its mark on even
    // when the launches are still short, and launch 3 has played too little since.
    struct Case {
        int afterNumLaunches;
        int asked[3];
    } cases[] = {{2, {0, 1, 0}}, {3, {0, 0, 0}}, {1, {0, 1, 0}}};
    for (const Case& c : cases) {
        Folder folder;
        std::string env = ContentWithRate(
            folder, {{"useFirstTrigger", true}, {"useNumLaunches", true}, {"afterNumLaunches", c.afterNumLaunches}});
        for (int launch = 1; launch <= 3; ++launch) {
            GameRun run = Game(folder, launch == 1 ? "state\nclock +6000\nstate\n" : "state\n", env);
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(run.rate["reviewLaunches"], c.asked[launch - 1])
                << "after " << c.afterNumLaunches << " launches, launch " << launch;
        }
    }
}

TEST(RateEndToEnd, AFailedReviewStepIsLoggedAndNothingIsShown) {
    struct Case {
        const char* failure;
        int requests;
    } cases[] = {{"request:PLAY_STORE_NOT_FOUND", 0}, {"launch:INVALID_REQUEST", 1}};
    for (const Case& c : cases) {
        Folder folder;
        std::string env = ContentWithRate(folder, {{"afterNumLaunches", 1}});
        GameRun run = Game(folder, "state\n", env + " CARDELIA_REVIEW_FAILURE=" + c.failure);
        ASSERT_EQ(run.code, 0) << run.err;
        std::string name = std::string(c.failure).substr(std::string(c.failure).find(':') + 1);
        EXPECT_NE(run.err.find("Orvik:> RateManager Error " + name), std::string::npos) << run.err;
        EXPECT_EQ(run.rate["reviewRequests"], c.requests) << c.failure;
        EXPECT_EQ(run.rate["reviewLaunches"], 0) << c.failure;
    }
}

TEST(RateEndToEnd, TheReviewCommandRefusesWhatItDoesNotKnow) {
    Folder folder;
    GameRun run = Game(folder, "review fail sometimes X\nreview ok\nstate\n");
    EXPECT_NE(run.out.find("review: expected"), std::string::npos) << run.out;
}

} // namespace
