// The program's start: logo, consent prompt, managers and the game, run headless through the script driver
// and checked on the lines it prints and the screenshots it writes.
#include "platform/image.h"
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Json;
namespace fs = std::filesystem;

// A folder for one test: the data folder the runs share, scripts and screenshots. Removed at the end.
struct Folder : testsupport::TempFolder {
    Folder() : TempFolder("cardelia-startup-e2e") {}
};

using GameRun = testsupport::ProgramRun;

// Every run gets the same seed and window size, so deals and screenshots can be compared between
// runs. Runs given the same folder also share the data the program stored there, which is how a
// test starts the program a second time. The args go after the fixed options, and env is a
// NAME=value setting for the started program.
GameRun Game(const Folder& folder, const std::string& script, const std::string& args = "",
             const std::string& env = "") {
    return testsupport::RunHeadless(GAME_PROGRAM, folder.path(), script, "--seed 3 --size 720x1280 " + args, env);
}

// The answer codes as the tests below establish them: 0 is not yet answered, 1 refused and 2
// granted. The result is compared with the whole consent member, so an extra or missing key fails
// the test as well as a wrong value.
Json Consent(int ads, int analytics, int terms) { return {{"ads", ads}, {"analytics", analytics}, {"terms", terms}}; }

// How much of the picture differs from another by more than a little, 0 to 1.
double Difference(const platform::Image& a, const platform::Image& b) {
    // Pictures of different size count as wholly different. This also lets the loop use one offset
    // for both buffers.
    if (a.width != b.width || a.height != b.height) return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        // The limit applies to the sum over red, green and blue, and alpha is ignored. A pixel off
        // by 10 in each channel sums to 30 and still counts as equal, while 11, 10 and 10 makes 31
        // and counts as different.
        if (d > 30) ++differing;
    }
    return static_cast<double>(differing) / (a.rgba.size() / 4);
}

// The opening shared by the tests that answer the prompt. It leaves two state lines, at 1 s and
// 3.2 s, and ends at 3.7 s with the prompt still open, so the states of whatever a test appends
// start at index 2.
const char* kFirstRun = "wait 1\nbootstate\nscreenshot SHOTS/logo.png\n"
                        "wait 2.2\nbootstate\n" // 3.2 s: the prompt is up
                        "wait 0.5\nscreenshot SHOTS/terms.png\n";

std::string WithShots(std::string script, const Folder& folder) {
    // Each pass searches from the start again and ends when no SHOTS is left, so the folder's own
    // path must not contain that word.
    for (size_t at; (at = script.find("SHOTS")) != std::string::npos;) script.replace(at, 5, folder.path().string());
    return script;
}

TEST(StartupEndToEnd, AFreshFolderShowsLogoThenTheTermsAndOnceAnsweredGoesStraightOn) {
    Folder folder;
    GameRun first = Game(
        folder,
        WithShots(std::string(kFirstRun) + "log\npress Accept\nbootstate\nwait 1.1\nbootstate\nstate\nlog\n", folder),
        "--intro");
    ASSERT_EQ(first.code, 0) << first.err;
    // Two states come from the shared opening and three from the commands after it. The count is
    // asserted first because the lines below index up to 4.
    ASSERT_EQ(first.states.size(), 5u);
    EXPECT_EQ(first.states[0]["boot"]["step"], "logo");
    EXPECT_EQ(first.states[0]["dialog"], "");
    EXPECT_EQ(first.states[1]["boot"]["step"], "consent");
    EXPECT_EQ(first.states[1]["dialog"], "TermsDialog");
    EXPECT_EQ(first.states[1]["boot"]["consent"], Consent(0, 0, 0));
    // Accepting does not jump to the game: the state right after the press is still at the
    // managers, and the game is reached within the next 1.1 s.
    EXPECT_EQ(first.states[2]["boot"]["step"], "managers");
    EXPECT_EQ(first.states[2]["boot"]["consent"], Consent(2, 2, 2)) << "accepting grants both";
    EXPECT_EQ(first.states[3]["boot"]["step"], "game");
    EXPECT_EQ(first.states[4]["boot"]["step"], "game") << "the state line carries the boot member";
    EXPECT_TRUE(first.states[4].contains("slots")) << "the game is dealt";
    EXPECT_TRUE(first.Printed("[info] LoadGDPR"));
    EXPECT_TRUE(first.Printed("[info] MessageManager:Posting Notification [AnalyticsManager.TrackBase]"));

    auto logo = platform::LoadPng(folder.path() / "logo.png");
    auto terms = platform::LoadPng(folder.path() / "terms.png");
    ASSERT_TRUE(logo && terms);
    // At 720x1280 there are 921600 pixels, so more than 276480 of them have to change.
    EXPECT_GT(Difference(*logo, *terms), 0.3) << "the terms dialog covers much of the logo";

    // The same folder is used again, so the stored answer is found. At 3.2 s, where the first run
    // showed the prompt, this one is already at the managers, and a second later it is in the
    // game.
    GameRun second = Game(folder, "wait 3.2\nbootstate\nwait 1\nbootstate\n", "--intro");
    ASSERT_EQ(second.code, 0) << second.err;
    ASSERT_EQ(second.states.size(), 2u);
    EXPECT_EQ(second.states[0]["boot"]["step"], "managers") << "no prompt once answered";
    EXPECT_EQ(second.states[0]["dialog"], "");
    EXPECT_EQ(second.states[1]["boot"]["step"], "game");
    EXPECT_EQ(second.states[1]["boot"]["consent"], Consent(2, 2, 2));
}

// The two links are pressed before Decline, so the test also needs the prompt to stay open after a
// link is followed.
TEST(StartupEndToEnd, DecliningTheTermsRefusesBothConsentsAndTheLinksOpen) {
    Folder folder;
    GameRun run = Game(folder,
                       WithShots(std::string(kFirstRun) + "press \"Terms of Service\"\npress \"Privacy Policy\"\n"
                                                          "press Decline\nbootstate\n",
                                 folder),
                       "--intro");
    ASSERT_EQ(run.code, 0) << run.err;
    const Json& after = run.states.back();
    EXPECT_EQ(after["boot"]["consent"], Consent(1, 1, 1));
    // The links are listed in the order they were pressed, terms first and privacy policy second.
    ASSERT_EQ(after["links"].size(), 2u);
    EXPECT_EQ(after["links"][0], "https://legal.cardelia.example/GDPR/terms_conditions.php?appName=Cardelia%20Pyramid");
    EXPECT_EQ(after["links"][1], "https://legal.cardelia.example/GDPR/private_policy.php?appName=Cardelia%20Pyramid");
}

TEST(StartupEndToEnd, OutsideTheConsentRegionThereIsNoPrompt) {
    Folder folder;
    GameRun run = Game(folder, "wait 3.2\nbootstate\n", "--intro --consent-region other");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    EXPECT_EQ(run.states[0]["boot"]["step"], "managers");
    // Skipping the prompt leaves the answers at 0. It must not be recorded as either a grant or a
    // refusal.
    EXPECT_EQ(run.states[0]["boot"]["consent"], Consent(0, 0, 0));
}

// Three runs share one folder: one with nothing stored, one that answers the prompt with --intro,
// and one without --intro that has to pick up that answer.
TEST(StartupEndToEnd, AScriptRunSkipsTheStartUpAndKeepsTheStoredAnswers) {
    Folder folder;
    // The whole start-up is over before the script's first command.
    GameRun fresh = Game(folder, "bootstate\nstate\n");
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    ASSERT_EQ(fresh.states.size(), 2u);
    EXPECT_EQ(fresh.states[0]["boot"]["step"], "game");
    EXPECT_EQ(fresh.states[0]["dialog"], "");
    EXPECT_EQ(fresh.states[1]["boot"]["consent"], Consent(0, 0, 0));
    // Zeros in the state line could also come from a stored file of zeros, so the file itself must
    // be absent.
    EXPECT_FALSE(fs::exists(folder.path() / "data" / "consent.json")) << "nothing is answered for the player";

    // 3.7 s is the moment at which the shared opening ends, when the prompt is known to be up.
    GameRun answered = Game(folder, "wait 3.7\npress Decline\n", "--intro");
    ASSERT_EQ(answered.code, 0) << answered.err;
    GameRun later = Game(folder, "bootstate\n");
    ASSERT_EQ(later.code, 0) << later.err;
    EXPECT_EQ(later.states[0]["boot"]["consent"], Consent(1, 1, 1));
}

TEST(StartupEndToEnd, TheConsentSettingsDialogStoresTheAdsToggle) {
    Folder folder;
    GameRun run = Game(folder,
                       WithShots("consentsettings\nwait 0.5\nbootstate\nscreenshot SHOTS/settings.png\n"
                                 "press \"Ads Personalization\"\npress \"Open Analytics Dashboard\"\n"
                                 "press \"AppLovin Privacy Policy\"\npress Close\nbootstate\nlog\n",
                                 folder),
                       "--consent-region eu");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_GE(run.states.size(), 2u);
    EXPECT_EQ(run.states[0]["dialog"], "ConsentDialog");
    EXPECT_EQ(run.states[1]["dialog"], "");
    EXPECT_EQ(run.states[1]["boot"]["consent"]["ads"], 1) << "switched off";
    // The ads toggle writes its own answer only; analytics stays unanswered.
    EXPECT_EQ(run.states[1]["boot"]["consent"]["analytics"], 0);
    // Of the two buttons pressed, only the privacy policy adds a link. The dashboard button shows
    // up as a log line instead.
    EXPECT_EQ(run.states[1]["links"], Json::array({"https://www.applovin.com/privacy/"}));
    EXPECT_TRUE(run.Printed("[info] Analytics dashboard requested"));
    EXPECT_TRUE(fs::exists(folder.path() / "settings.png"));
}

// A copy of the content folder with the settings record changed (or left out).
fs::path ContentWith(const Folder& folder, const std::string* record) {
    // The program is pointed at a copy, so the content in the source tree stays untouched. The
    // copy has no overwrite option and fails on files that already exist, so call this once per
    // folder.
    fs::path content = folder.path() / "content";
    fs::copy(fs::path(CARDELIA_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    fs::remove(content / "ZentuSettings.json");
    // A null record leaves the file missing. The stream is a temporary that closes at the end of
    // this statement, so the text is on disk before the program starts.
    if (record) std::ofstream(content / "ZentuSettings.json") << *record;
    return content;
}

TEST(StartupEndToEnd, WithoutAReadableSettingsRecordNothingRunsAndTheExitCodeIsMinusOne) {
    struct Case {
        const char* name;
        std::optional<std::string> record;
        // Null when the general "not found" message is all that is expected. Otherwise the text
        // may stand anywhere in the error output, not only on its first line.
        const char* firstLine;
    };
    const Case cases[] = {
        {"missing", std::nullopt, nullptr},
        {"wrong type", R"({"sceneToLoad": "Stage", "animationTime": "three"})",
         "[error] ZentuSettings: cannot read animationTime"},
        {"broken", R"({"sceneToLoad": )", "[error] Asset is not valid JSON: ZentuSettings"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, since the content copy needs an empty place and the
        // prefs.json check must not see an earlier case's data.
        Folder folder;
        const std::string* record = c.record ? &*c.record : nullptr;
        fs::path content = ContentWith(folder, record);
        GameRun run = Game(folder, "state\n", "", "CARDELIA_CONTENT_DIR=" + content.string());
        // An exit status keeps only the low eight bits, so -1 arrives as 255.
        EXPECT_EQ(run.code, 255) << c.name << ": " << run.err;
        EXPECT_TRUE(run.lines.empty()) << c.name;
        EXPECT_NE(run.err.find("[error] Zentu Settings not found!"), std::string::npos) << c.name << ": " << run.err;
        if (c.firstLine) {
            EXPECT_NE(run.err.find(c.firstLine), std::string::npos) << c.name << ": " << run.err;
        }
        // The program has to stop before it writes any preferences, not merely before the script
        // runs.
        EXPECT_FALSE(fs::exists(folder.path() / "data" / "prefs.json")) << c.name;
    }
}

TEST(StartupEndToEnd, TheDeploymentKeysAreNeverLogged) {
    Folder folder;
    std::ifstream file(fs::path(CARDELIA_SOURCE_DIR) / "content" / "ZentuSettings.json");
    std::stringstream text;
    text << file.rdbuf();
    Json record = Json::parse(text.str());
    std::vector<std::string> secrets = {record["AppLovinSettings"]["AppLovin_SDK_KEY"],
                                        record["analyticsSettings"]["SingularAPIKey"],
                                        record["analyticsSettings"]["SingularAPISecret"]};
    GameRun run = Game(folder, "wait 3.5\npress Accept\nwait 2\nstate\nlog\n", "--intro");
    ASSERT_EQ(run.code, 0) << run.err;
    // Without output the searches below would pass while checking nothing.
    ASSERT_GT(run.lines.size(), 3u);
    for (const std::string& secret : secrets) {
        // A short value could turn up in a line by chance, so each key must be long enough for a
        // match to mean something.
        ASSERT_GE(secret.size(), 18u);
        for (const std::string& line : run.lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(run.err.find(secret), std::string::npos);
    }
}

TEST(StartupEndToEnd, AToastSlidesInAtTheBottomAndLeaves) {
    Folder folder;
    GameRun run = Game(folder, WithShots("idle\ntoast \"Welcome back!\"\nwait 0.5\nscreenshot SHOTS/toast.png\n"
                                         "wait 4\nscreenshot SHOTS/after.png\n",
                                         folder));
    ASSERT_EQ(run.code, 0) << run.err;
    auto shown = platform::LoadPng(folder.path() / "toast.png");
    auto gone = platform::LoadPng(folder.path() / "after.png");
    ASSERT_TRUE(shown && gone);
    // Only the bottom strip changes.
    platform::Image top = *shown, topAfter = *gone;
    // Cutting the buffer's end keeps the upper three quarters, because rows are stored from the
    // top down. For 720x1280 that is 960 rows, or 2764800 bytes.
    top.rgba.resize(static_cast<size_t>(top.width) * (top.height * 3 / 4) * 4);
    topAfter.rgba.resize(top.rgba.size());
    // The heights change only after both buffers are cut, since the size above is worked out from
    // the full height.
    top.height = topAfter.height = top.height * 3 / 4;
    EXPECT_LT(Difference(top, topAfter), 0.01);
    // The upper part must stay the same while the whole picture changes by over one percent, which
    // places the toast in the bottom quarter.
    EXPECT_GT(Difference(*shown, *gone), 0.01);
}

TEST(StartupEndToEnd, EveryLaunchPlansTheThreeComeBackRemindersInTheServicesFile) {
    Folder folder;
    GameRun run = Game(folder, "state\n");
    ASSERT_EQ(run.code, 0) << run.err;
    const Json& plan = run.states.at(0)["notifications"];
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0]["id"], "1days");
    EXPECT_EQ(plan[1]["id"], "3days");
    EXPECT_EQ(plan[2]["id"], "7days");
    std::ifstream file(folder.path() / "data" / "notifications.json");
    std::stringstream text;
    text << file.rdbuf();
    Json kept = Json::parse(text.str());
    ASSERT_EQ(kept["notifications"].size(), 3u) << "a second launch replaces the plan, it does not add to it";
    // The state line and the file must agree on the due time, so the plan shown is the plan
    // stored.
    EXPECT_EQ(kept["notifications"][0]["due"], plan[0]["due"]);
    EXPECT_EQ(kept["channels"][0]["id"], "comeback_channel_id");
    GameRun again = Game(folder, "state\n");
    ASSERT_EQ(again.code, 0) << again.err;
    // Adding to the stored plan would give six here.
    EXPECT_EQ(again.states.at(0)["notifications"].size(), 3u);
}

TEST(StartupEndToEnd, ARetentionDayReachesTheAttributionLogOnTheLaunchItFallsDue) {
    Folder folder;
    GameRun first = Game(folder, "wait 11\nstate\n", "--today 2024-03-01");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_TRUE(first.states.at(0)["analytics"].empty()) << "the first launch only sets the days";
    // Eight days after the first launch, exactly one event is due, the one for day 3.
    GameRun later = Game(folder, "wait 11\nstate\n", "--today 2024-03-09");
    ASSERT_EQ(later.code, 0) << later.err;
    const Json& sent = later.states.at(0)["analytics"];
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["name"], "Retention_Day_3_");
    std::ifstream file(folder.path() / "data" / "analytics.jsonl");
    std::vector<Json> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(Json::parse(line));
    // The log is read after both launches, so a single line also shows that the first launch wrote
    // no event.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Retention_Day_3_");
    EXPECT_EQ(lines[0]["params"], Json::object());
    EXPECT_TRUE(lines[0]["time"].is_string());
}

} // namespace
