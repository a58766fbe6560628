/*
 * Tests when the rate manager asks for a store rating and what each way of asking leaves behind.
 * Launch starts a new world whose manager runs for one frame; the launch count and play time carry
 * over between launches through the preferences. Play advances the clock and asks through the
 * static TryToShowRate, comparing the answer with the number of review flows StoreReview counted.
 * The dialog fixture adds a dialog template and an old device level, so the same request opens
 * that dialog in place of the store's flow.
 */
#include "framework/notifications/rate_manager.h"
#include "framework/services/message_manager.h"
#include "framework/startup/logo_scene_manager.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/store_review.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "storage/player_prefs.h"
#include "tests/platform/core/fixture.h"
#include "tests/storage/temp_folder.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace framework {
namespace {

using platform::StoreReview;
using platform::World;
using Prefs = Quorvel::PlayerPrefs;

class RateTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Prefs::Open({.folder = folder.path()});
        StoreReview::Reset();
        platform::Application::SetUrlOpening(platform::UrlOpening::Record);
        platform::Application::ClearOpenedUrls();
        MessageManager::main().Clear();
        platform::Log::SetRecording(true);
        platform::Log::TakeRecorded();
    }
    void TearDown() override {
        WorldTest::TearDown();
        platform::Log::SetRecording(false);
        MessageManager::main().Clear();
        StoreReview::Reset();
        // Static, so a level set by one test would reach the next one.
        RateManager::androidApiLevel = 0;
        platform::Templates::Clear();
    }
    // One launch of the program: the last one's managers go (the quit saves), the new ones start.
    RateManager& Launch(RateSettings rate = RateSettings{}) {
        World::Reset();
        OrvikSettings record;
        record.LoadRateManager = true;
        record.rateSettings = rate;
        LogoSceneManager& controller = BuildStartupScene(World::Get(), record);
        platform::Node& managers = controller.node().AddChild("Managers");
        RateManager& manager = managers.AddChild("RateManager").Add<RateManager>();
        manager.debugBuild = false;
        Frames(1);
        // The reference holds until the next Launch, which resets the world the manager lives in.
        return manager;
    }
    // Each step: minutes of play added, whether the prompt is expected, and the step's name for failures.
    struct Step {
        double minutes;
        bool asks;
        const char* what;
    };
    void Play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            platform::Clock::Advance(step.minutes * 60.0);
            int before = StoreReview::Launches();
            bool asked = RateManager::TryToShowRate(nullptr);
            EXPECT_EQ(asked, step.asks) << step.what;
            EXPECT_EQ(StoreReview::Launches() - before, step.asks ? 1 : 0) << step.what;
        }
    }
    // Play time alone decides, and with the start-up prompt off a launch asks nothing, which
    // leaves the asking to the test.
    static RateSettings TimeOnly() {
        RateSettings rate;
        rate.useFirstTrigger = true;
        rate.useNumLaunches = false;
        rate.launchAtStartup = false;
        return rate;
    }
    storage_test::TempFolder folder;
};

TEST_F(RateTest, WithTheDefaultsEveryLaunchFromTheTenthStartsTheReviewFlow) {
    for (int launch = 1; launch <= 12; ++launch) {
        int before = StoreReview::Launches();
        RateManager& manager = Launch();
        EXPECT_EQ(manager.numAppLaunch, launch);
        EXPECT_EQ(Prefs::GetInt("ORVIK_numAppLaunch"), launch);
        // Launches 10, 11 and 12 start one flow each and launch 9 none: the default limit of ten
        // counts as reached at ten and stays reached.
        EXPECT_EQ(StoreReview::Launches() - before, launch >= 10 ? 1 : 0) << "launch " << launch;
    }
    EXPECT_EQ(Prefs::GetInt("RateManager::rated", 0), 0) << "the review flow does not count as rated";
}

TEST_F(RateTest, TheLaunchIsCountedAndLogged) {
    Prefs::SetInt("ORVIK_numAppLaunch", 8);
    Launch();
    auto lines = platform::Log::TakeRecorded();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[info] Orvik.RateManager App Launch : 9"), lines.end());
    EXPECT_EQ(StoreReview::Launches(), 0) << "ninth launch";
}

TEST_F(RateTest, TheTimeTriggerFiresAtNinetyMinutesOfPlayAcrossLaunchesThenEveryTwenty) {
    Launch(TimeOnly());
    Play({{60, false, "an hour into the first run"}});
    Launch(TimeOnly()); // the hour is kept across the quit
    // 60 minutes are 3600 s; the second of tolerance leaves room for the frames that were run.
    EXPECT_NEAR(Prefs::GetFloat("RateManager::gameTime"), 3600.0f, 1.0f);
    // Play time adds up across launches: 60 + 29 = 89 is short, + 1.01 = 90.01 asks and moves the
    // mark to about 110.01. Then 109.01 is short, 110.02 asks, and 130.03 asks again.
    Play({{29, false, "89 minutes in all"},
          {1.01, true, "90 minutes"},
          {0, false, "asked again at once"},
          {19, false, "19 minutes later"},
          {1.01, true, "20 minutes later"},
          {20.01, true, "another 20 minutes"}});
    Launch(TimeOnly());
    // The last prompt came at about 130.03 minutes, so the stored mark is near 150.03: 149.93 is
    // short and 150.13 is past it.
    Play({{0, false, "the next mark is kept across the quit"},
          {19.9, false, "short of 20 minutes after the last prompt"},
          {0.2, true, "20 minutes after the last prompt"}});
}

TEST_F(RateTest, AfterALongRunTheNextMarkCountsFromThePlayTimeReached) {
    Launch(TimeOnly());
    // 180 minutes pass the first mark at 90 and several steps of 20 after it. The prompt at the
    // next start must move the mark to about 200: a mark of only 110 would ask again at 185, while
    // 200.1 is past the new one.
    platform::Clock::Advance(3 * 3600.0); // three hours without a prompt asked for
    // The later launches ask on their own at start-up, so no call to TryToShowRate is needed.
    RateSettings atStart = TimeOnly();
    atStart.launchAtStartup = true;
    Launch(atStart);
    EXPECT_EQ(StoreReview::Launches(), 1) << "the trigger fires once after three hours";
    platform::Clock::Advance(5 * 60.0);
    Launch(atStart);
    EXPECT_EQ(StoreReview::Launches(), 1) << "five minutes later is not the next 20 minutes of play";
    platform::Clock::Advance(15.1 * 60.0);
    Launch(atStart);
    EXPECT_EQ(StoreReview::Launches(), 2);
}

TEST_F(RateTest, TheSwitchesCombineTheTriggers) {
    // With both switches on, both triggers must hold; with one on, that one decides alone; with
    // none on, nothing is asked. Against the limits of 90 minutes and ten launches, 95 minutes and
    // launch 10 hold, while 30 minutes and launch 9 do not.
    struct Case {
        bool time, launches;
        int launch;
        float playedMinutes;
        bool asks;
    } cases[] = {
        {true, true, 3, 30, false},                                  // neither holds
        {true, true, 10, 30, false},                                 // launches only
        {true, true, 3, 95, false},                                  // time only
        {true, true, 10, 95, true},                                  // both
        {true, false, 3, 95, true},                                  // time alone decides
        {true, false, 10, 30, false}, {false, true, 10, 0, true},    // launches alone decide
        {false, true, 9, 95, false},  {false, false, 10, 95, false}, // no switch, no prompt
    };
    for (const Case& c : cases) {
        RateManager manager;
        manager.debugBuild = false;
        manager.settings.useFirstTrigger = c.time;
        manager.settings.useNumLaunches = c.launches;
        manager.numAppLaunch = c.launch;
        // Both times are in seconds: 95 minutes are 5700 against a mark of 5400, 30 minutes are
        // 1800.
        manager._gameTime = c.playedMinutes * 60.0f;
        manager._showTime = 90 * 60.0f;
        EXPECT_EQ(manager.Decide(0), c.asks)
            << c.time << c.launches << " launch " << c.launch << ", " << c.playedMinutes << " min";
    }
}

TEST_F(RateTest, ARatedGameIsNotAskedAgainOutsideDebugBuilds) {
    Prefs::SetInt("RateManager::rated", 1);
    for (bool debug : {false, true}) {
        RateManager manager;
        manager.debugBuild = debug;
        manager.numAppLaunch = 20;
        // 20 launches satisfy the default trigger, so the rated flag alone makes the difference. A
        // debug build passes over the flag, hence the expected answer is the debug value itself.
        EXPECT_EQ(manager.Decide(0), debug) << "debug " << debug;
    }
}

TEST_F(RateTest, ReviewErrorsAreLoggedAndEndTheAttempt) {
    // The counts tell how far the attempt got: a failed request counts neither, a failed launch
    // comes after one request that worked.
    struct Case {
        StoreReview::Step step;
        const char* error;
        int requests, launches;
    } cases[] = {{StoreReview::Step::Request, "PLAY_STORE_NOT_FOUND", 0, 0},
                 {StoreReview::Step::Launch, "INVALID_REQUEST", 1, 0}};
    for (const Case& c : cases) {
        StoreReview::Reset();
        StoreReview::SetFailure(c.step, c.error);
        Prefs::SetInt("ORVIK_numAppLaunch", 20);
        platform::Log::TakeRecorded();
        RateManager& manager = Launch();
        auto lines = platform::Log::TakeRecorded();
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("[error] Orvik:> RateManager Error ") + c.error),
                  lines.end())
            << c.error;
        EXPECT_EQ(StoreReview::Requests(), c.requests) << c.error;
        EXPECT_EQ(StoreReview::Launches(), c.launches) << c.error;
        EXPECT_FALSE(manager.reviewInfo.has_value());
        EXPECT_EQ(Prefs::GetInt("RateManager::rated", 0), 0);
    }
}

TEST_F(RateTest, TheRateActionOpensTheConfiguredStore) {
    struct Case {
        bool amazon;
        const char* url;
    } cases[] = {{false, "market://details?id=com.example.game"}, {true, "amzn://apps/android?p=com.example.game"}};
    for (const Case& c : cases) {
        // Otherwise the flag stored by the first case would already be 1 and the check on it would
        // prove nothing for the second.
        Prefs::DeleteAll();
        platform::Application::ClearOpenedUrls();
        RateSettings rate;
        rate.isAmazonStore = c.amazon;
        rate.launchAtStartup = false;
        (c.amazon ? rate.rateAmazonURL : rate.rateGooglePlayURL) = c.url;
        Launch(rate);
        int rates = 0;
        // Drops the observer of the previous case, which refers to a counter that ended with its
        // round.
        MessageManager::main().Clear();
        MessageManager::main().AddObserver("AnalyticsManager.TrackRate",
                                           MessageObserver(this, "rate", [&rates](const Message&) { ++rates; }));
        // Empty until the callback runs, so an answer that never came differs from a false one.
        std::optional<bool> answer;
        RateManager::ButtonRateAction([&answer](bool rated) { answer = rated; });
        EXPECT_EQ(platform::Application::OpenedUrls(), std::vector<std::string>{c.url});
        EXPECT_EQ(Prefs::GetInt("RateManager::rated", 0), 1);
        EXPECT_EQ(rates, 1);
        EXPECT_EQ(answer, std::optional<bool>(true));
    }
}

// The own dialog of an old Amazon device: an icon and two buttons, one of them tagged to rate.
class RateDialogTest : public RateTest {
protected:
    void SetUp() override {
        RateTest::SetUp();
        platform::Templates::Register("RateDialog", [](platform::Node& root) {
            root.AddChild("GameIcon").Add<platform::Image2D>();
            platform::Node& rate = root.AddChild("Rate");
            rate.tag = "RATE";
            rate.Add<ui::Button>();
            root.AddChild("Later").Add<ui::Button>();
        });
        // An old device level together with the Amazon setting selects the own dialog; at 21 the
        // store's flow runs instead.
        RateManager::androidApiLevel = 19;
        // The launch in the test becomes the tenth, which meets the default launch limit.
        Prefs::SetInt("ORVIK_numAppLaunch", 9);
        // Registered after the base set-up, because that clears the bus.
        MessageManager::main().AddObserver("AnalyticsManager.TrackShowRatePopup",
                                           MessageObserver(this, "shown", [this](const Message&) { ++shown; }));
    }
    RateSettings Amazon() {
        RateSettings rate;
        rate.isAmazonStore = true;
        rate.rateDialog = "RateDialog";
        rate.launchAtStartup = false;
        rate.rateAmazonURL = "amzn://apps/android?p=com.example.game";
        return rate;
    }
    // The manager holds the dialog weakly, so this is null when there is no manager or the dialog
    // has been closed. The pointer returned does not keep the node alive.
    platform::Node* Dialog() const {
        auto open = RateManager::Instance ? RateManager::Instance->dialog.lock() : nullptr;
        return open.get();
    }
    int shown = 0;
};

TEST_F(RateDialogTest, TheButtonsCloseTheDialogAndOnlyTheRateButtonRates) {
    struct Case {
        const char* button;
        bool rates;
    } cases[] = {{"Later", false}, {"Rate", true}};
    for (const Case& c : cases) {
        Prefs::DeleteKey("RateManager::rated");
        platform::Application::ClearOpenedUrls();
        Launch(Amazon());
        shown = 0;
        std::vector<bool> answers;
        ASSERT_TRUE(RateManager::TryToShowRate([&answers](bool rated) { answers.push_back(rated); }));
        platform::Node* dialog = Dialog();
        ASSERT_NE(dialog, nullptr) << c.button;
        EXPECT_EQ(StoreReview::Requests(), 0) << "the own dialog, not the store's flow";
        EXPECT_EQ(shown, 1);
        EXPECT_NE(dialog->GetInParent<LogoSceneManager>(), nullptr) << "under the start-up controller";
        platform::Node* icon = dialog->FindDescendant("GameIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->Get<platform::Image2D>()->preserveAspect);
        EXPECT_FALSE(icon->activeSelf()) << "no icon is set";
        // Calls the handler directly. The dialog closes within it, so the pointers taken above
        // must not be used after this line.
        dialog->FindDescendant(c.button)->Get<ui::Button>()->onClick();
        EXPECT_EQ(Dialog(), nullptr) << c.button;
        // One false in both rounds: the answer does not tell the buttons apart here, the stored
        // flag and the opened address do.
        EXPECT_EQ(answers, std::vector<bool>{false}) << c.button;
        EXPECT_EQ(Prefs::GetInt("RateManager::rated", 0), c.rates ? 1 : 0) << c.button;
        EXPECT_EQ(platform::Application::OpenedUrls().size(), c.rates ? 1u : 0u) << c.button;
        RateManager::androidApiLevel = 19;
        Prefs::SetInt("ORVIK_numAppLaunch", 9);
    }
}

TEST_F(RateDialogTest, NewerDevicesUseTheStoresFlowEvenOnAmazon) {
    RateManager::androidApiLevel = 21;
    Launch(Amazon());
    EXPECT_TRUE(RateManager::TryToShowRate(nullptr));
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(StoreReview::Launches(), 1);
}

TEST_F(RateTest, SwitchedOffTheManagerNeverAsks) {
    World::Reset();
    OrvikSettings record; // LoadRateManager off
    LogoSceneManager& controller = BuildStartupScene(World::Get(), record);
    RateManager& manager = controller.node().AddChild("Managers").AddChild("RateManager").Add<RateManager>();
    manager.debugBuild = false;
    // Far past the default limit and written before the first frame, so only the switch can hold
    // the prompt back.
    Prefs::SetInt("ORVIK_numAppLaunch", 30);
    Frames(1);
    EXPECT_FALSE(RateManager::TryToShowRate(nullptr));
    EXPECT_EQ(Prefs::GetInt("ORVIK_numAppLaunch"), 30) << "a switched-off manager counts no launch";
}

} // namespace
} // namespace framework
