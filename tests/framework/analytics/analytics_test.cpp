/*
 * Checks how tracking calls and bus messages turn into events, by running the analytics manager in
 * a small world and reading two ends: the attribution service's recent events and a recording
 * controller on the same node. A test calls Launch, triggers something, runs frames where the work
 * waits for one, then compares names and parameters. Reading the attribution events empties them,
 * so a check sees what came since the last read. Preferences and the event log live in a temporary
 * folder that outlasts a launch, which lets a test play several launches in a row.
 */
#include "framework/analytics/analytics_manager.h"
#include "framework/startup/gdpr_manager.h"
#include "framework/startup/logo_scene_manager.h"
#include "platform/attribution.h"
#include "platform/clock.h"
#include "platform/consent.h"
#include "platform/log.h"
#include "platform/world.h"
#include "storage/player_prefs.h"
#include "tests/platform/core/fixture.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace framework {
namespace {

using platform::AttributionService;
using platform::Json;
using platform::World;
using Prefs = Quorvel::PlayerPrefs;

// Writes down every call it gets, in the base controller's names.
class RecordingController : public BaseAnalyticsController {
public:
    std::vector<std::string> calls;
    AnalyticsProviders provider() const override { return AnalyticsProviders::Firebase; }
    const char* ClassName() const override { return "RecordingController"; }
    void TrackEvent(const std::string& name, const ValueMap*) override { calls.push_back(name); }
    void Init() override { _initialized = true; }
};

// Sets up process-wide services before a test and resets the bus, clock, region and attribution
// folder afterwards, since these outlive the fixture.
class AnalyticsTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Prefs::Open({.folder = folder.path()});
        AttributionService::Open(folder.path());
        platform::ConsentPackage::Open({});
        // Tests that say nothing about consent run in this region and still expect attribution
        // events; the consent test switches to Eu itself.
        platform::ConsentPackage::SetRegion(platform::ConsentRegion::Other);
        MessageManager::main().Clear();
    }
    void TearDown() override {
        WorldTest::TearDown();
        MessageManager::main().Clear();
        platform::ConsentPackage::SetRegion(std::nullopt);
        platform::Clock::SetToday(std::nullopt);
        AttributionService::Open({});
    }
    static OrvikSettings Record() {
        OrvikSettings s;
        s.LoadAnalyticsModule = true;
        s.analyticsProviders = {AnalyticsProviders::Singular, AnalyticsProviders::Firebase};
        s.analyticsSettings = AnalyticsSettings{};
        s.analyticsSettings->homeScreen = true;
        s.analyticsSettings->rate = true;
        s.analyticsSettings->coinsAdded = true;
        // With this setting a completed level 5 is reported and level 6 is not.
        s.analyticsSettings->levelsToTrack = {5, 5};
        return s;
    }
    // One launch: the manager under a start-up controller, started, with a recording controller beside it.
    AnalyticsManager& Launch(OrvikSettings record = Record(), bool debugBuild = false) {
        // Drops the world of an earlier launch but keeps preferences and date, so a second Launch
        // in a test acts as a restart. Manager references from before are stale from here on.
        World::Reset();
        MessageManager::main().Clear();
        LogoSceneManager& controller = BuildStartupScene(World::Get(), record);
        platform::Node& node = controller.node().AddChild("Managers").AddChild("AnalyticsManager");
        AnalyticsManager& manager = node.Add<AnalyticsManager>();
        manager.debugBuild = debugBuild;
        recorder = &node.Add<RecordingController>();
        // The manager starts within these frames. Whatever it sends by itself then is thrown away
        // below, so tests see just their own events.
        Frames(2);
        AttributionService::TakeRecent();
        return manager;
    }
    // Returns the names in sending order and empties the list; a bare call serves to discard
    // leftovers.
    std::vector<std::string> SentNames() {
        std::vector<std::string> names;
        for (const Json& e : AttributionService::TakeRecent()) names.push_back(e["name"]);
        return names;
    }
    storage_test::TempFolder folder;
    RecordingController* recorder = nullptr;
};

TEST_F(AnalyticsTest, InterstitialMilestonesComeAtTheListedCountsOnly) {
    AnalyticsManager& manager = Launch();
    struct Case {
        int count;
        bool reported;
    };
    // A report needs an exact hit: 100 reports while 99 and 101 stay silent, and 400 shows that
    // not every hundred counts.
    const Case cases[] = {{99, false}, {100, true}, {101, false}, {200, true}, {300, true}, {301, false}, {400, false}};
    for (const Case& c : cases) {
        // Stored one short of the wanted count, because the tracked interstitial adds one: 99
        // becomes 100 and gives Ads_Interstitial_100.
        Prefs::SetInt("Analyticas_Zentu_Interstitials", c.count - 1);
        SentNames();
        recorder->calls.clear();
        AnalyticsManager::TrackInterstitial();
        // The call raises a flag; the count goes up in the next frame.
        Frames(1);
        EXPECT_EQ(Prefs::GetInt("Analyticas_Zentu_Interstitials"), c.count);
        std::vector<std::string> expected;
        if (c.reported) expected = {"Ads_Interstitial_" + std::to_string(c.count)};
        EXPECT_EQ(SentNames(), expected) << c.count;
        EXPECT_EQ(recorder->calls.size(), c.reported ? 1u : 0u) << c.count;
    }
    // The flag must be down again, or the following frames would count the same interstitial once
    // more.
    EXPECT_FALSE(manager.mustTrackInterstitial);
}

TEST_F(AnalyticsTest, ADebugBuildReportsTheUndividedMilestoneAtATenth) {
    Launch(Record(), true);
    // One more gives 10, a tenth of 100, and 2, which is 25 divided by ten with the remainder
    // dropped. The events still carry 100 and 25, so a debug run yields the same names after far
    // fewer ads.
    Prefs::SetInt("Analyticas_Zentu_Interstitials", 9);
    Prefs::SetInt("Analyticas_Zentu_Rewarded", 1);
    AnalyticsManager::TrackInterstitial();
    AnalyticsManager::TrackRewardedVideo();
    platform::LogCapture log;
    Frames(1);
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"Ads_Interstitial_100", "Ads_Rewarded_25"}));
    EXPECT_TRUE(log.Contains("Zentu: Interstitial Event 100"));
    EXPECT_TRUE(log.Contains("Zentu: Rewarded Event 25"));
}

TEST_F(AnalyticsTest, TheAdManagersBusMessagesCountThroughTheFlags) {
    Launch();
    Prefs::SetInt("Analyticas_Zentu_Rewarded", 24);
    MessageManager::main().PostNotification(message_ids::kTrackRewardedVideo);
    EXPECT_EQ(Prefs::GetInt("Analyticas_Zentu_Rewarded"), 24) << "counted on the next frame";
    Frames(1);
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Ads_Rewarded_25"});
}

TEST_F(AnalyticsTest, RetentionDaysAreSetOnTheFirstLaunchAndReportedOneALaunch) {
    // Fixed so the due dates can be worked out: 1 March plus 3, 7 and 28 days gives 4, 8 and 29
    // March.
    platform::Clock::SetToday(platform::Date{2024, 3, 1});
    AnalyticsManager& first = Launch();
    first.RunRetention();
    EXPECT_EQ(Prefs::GetString("RetentionDay3", ""), "2024-03-04");
    EXPECT_EQ(Prefs::GetString("RetentionDay7", ""), "2024-03-08");
    EXPECT_EQ(Prefs::GetString("RetentionDay28", ""), "2024-03-29");
    EXPECT_EQ(Prefs::GetInt("FirstStartRetention"), 1);
    EXPECT_TRUE(SentNames().empty());

    // By 9 March both day 3 and day 7 are due, yet a launch reports one, the earlier first. The
    // reported day's key is deleted, which is how the following launch gets on to day 7.
    platform::Clock::SetToday(platform::Date{2024, 3, 9});
    Launch().RunRetention();
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Retention_Day_3_"});
    EXPECT_FALSE(Prefs::HasKey("RetentionDay3"));
    Launch().RunRetention();
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Retention_Day_7_"});
    Launch().RunRetention();
    EXPECT_TRUE(SentNames().empty()) << "day 28 is not due yet";
}

TEST_F(AnalyticsTest, TheRetentionPassRunsTenSecondsAfterTheStart) {
    platform::Clock::SetToday(platform::Date{2024, 3, 1});
    Launch();
    // At 60 frames a second this is 9 seconds, short of the wait. The 70 frames after it bring the
    // total to 610, a little over 10 seconds.
    Frames(9 * 60);
    EXPECT_FALSE(Prefs::HasKey("RetentionDay3"));
    Frames(70);
    EXPECT_TRUE(Prefs::HasKey("RetentionDay3"));
}

TEST_F(AnalyticsTest, WithdrawnConsentRemovesTheAttributionControllerWithinFifteenSeconds) {
    // Region and consent are set before the launch, so the attribution controller is there at
    // first and its later absence can be put down to the withdrawal.
    platform::ConsentPackage::SetRegion(platform::ConsentRegion::Eu);
    platform::ConsentPackage::SetConsent(GDPRManager::ANALYTICS_CONSENT, platform::ConsentState::Yes);
    AnalyticsManager& manager = Launch();
    ASSERT_NE(manager.node().Get<SingularAnalyticsController>(), nullptr);
    EXPECT_FALSE(AttributionService::DataSharingLimited());
    platform::ConsentPackage::SetConsent(GDPRManager::ANALYTICS_CONSENT, platform::ConsentState::No);
    // 910 frames are ten more than 15 seconds at 60 a second, which leaves room for a check that
    // falls right at the end.
    Frames(15 * 60 + 10);
    EXPECT_EQ(manager.node().Get<SingularAnalyticsController>(), nullptr);
    AnalyticsManager::TrackRate("menu");
    EXPECT_TRUE(SentNames().empty());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"Rated"}) << "the other controller still hears it";
}

TEST_F(AnalyticsTest, TheAttributionControllersEventsFollowItsMapping) {
    Launch();
    struct Case {
        std::function<void()> track;
        Json expected; // name and params
    };
    const Case cases[] = {
        {[] { AnalyticsManager::TrackScreen("Main Menu"); },
         {{"name", "Show"}, {"params", {{"screenName", "Main Menu"}}}}},
        {[] { AnalyticsManager::TrackLevelProgression(5); },
         {{"name", "Level_Completed"}, {"params", {{"currentLevel", 5}}}}},
        {[] { AnalyticsManager::TrackObtainedCoins("daily", 30); },
         {{"name", "Coins_Added"}, {"params", {{"origin", "daily"}, {"coins", 30}}}}},
        {[] { AnalyticsManager::TrackRate("settings"); }, {{"name", "Rated"}, {"params", {{"origin", "settings"}}}}},
        {[] { AnalyticsManager::TrackShowRatePopup("settings"); },
         {{"name", "Rate_Popup"}, {"params", Json::object()}}},
        {[] { AnalyticsManager::TrackCrossPromo(AnalyticsManager::CrossPromoEvent::Shown, nullptr); },
         {{"name", "CrossPromo_Shown"}, {"params", Json::object()}}},
    };
    for (const Case& c : cases) {
        c.track();
        std::vector<Json> sent = AttributionService::TakeRecent();
        // A duplicate event would fail here, and the assertion also guards the reads of sent[0].
        ASSERT_EQ(sent.size(), 1u) << c.expected.dump();
        EXPECT_EQ(sent[0]["name"], c.expected["name"]);
        EXPECT_EQ(sent[0]["params"], c.expected["params"]);
    }
    // Switched off and unlisted kinds send nothing.
    AnalyticsManager::TrackLevelProgression(6);
    AnalyticsManager::TrackShare("mail");
    AnalyticsManager::TrackMovesAdded();
    EXPECT_TRUE(SentNames().empty());
}

TEST_F(AnalyticsTest, TheBaseNamesOfTheOtherControllers) {
    Launch();
    // Called on the recorder itself, past the manager and its settings. The base class folds the
    // argument into the name and passes it to TrackEvent, so Main Menu becomes Show_Main_Menu,
    // where the attribution controller sends Show with a screenName parameter.
    recorder->TrackScreen("Main Menu");
    recorder->TrackInvite(2, "Some Network");
    recorder->TrackInterstitial(100);
    recorder->TrackRewardedVideo(25);
    recorder->TrackShowRatePopup("x");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Show_Main_Menu", "Invitation_Some_Network",
                                                         "Interstitial_100", "Video_Reward_25", "Rate_Shown"}));
}

TEST_F(AnalyticsTest, AScreenMessageWithoutDataReportsTheDefaultScreen) {
    Launch();
    MessageManager::main().PostNotification(message_ids::kTrackScreen);
    std::vector<Json> sent = AttributionService::TakeRecent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"], (Json{{"screenName", "ScreenName"}}));
    platform::LogCapture log;
    // The text ten is not accepted as a coin amount. The event is still sent, with coins at 0, and
    // the log gets the complaint.
    MessageManager::main().PostNotification(message_ids::kTrackObtainedCoins, {},
                                            ValueMap{{"origin", "shop"}, {"coins", "ten"}});
    EXPECT_TRUE(log.Contains("AnalyticsManager.TrackObtainedCoins: Incorrect obtained coins format"));
    sent = AttributionService::TakeRecent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"]["coins"], 0);
}

TEST_F(AnalyticsTest, WithoutProvidersNothingIsSent) {
    OrvikSettings record = Record();
    record.analyticsProviders.clear();
    platform::LogCapture log;
    AnalyticsManager& manager = Launch(record);
    EXPECT_TRUE(log.Contains("No Analytics Providers selected on Settings file!"));
    EXPECT_EQ(manager.node().Get<SingularAnalyticsController>(), nullptr);
}

TEST_F(AnalyticsTest, TheEventLogSurvivesALineCutShortByACrash) {
    Launch();
    AnalyticsManager::TrackRate("first");
    {
        // Appends half a record with no line end. The block closes the stream, so the bytes are in
        // the file before the service opens it again.
        std::ofstream cut(folder.path() / AttributionService::kFileName, std::ios::app);
        cut << "{\"name\":\"Rated\",\"par";
    }
    AttributionService::Open(folder.path()); // the next run
    Launch();
    AnalyticsManager::TrackRate("second");
    std::vector<Json> lines = AttributionService::ReadLog(folder.path() / AttributionService::kFileName);
    // The half record is skipped and the second event has a line of its own; joined to the cut
    // text it would not parse, and a single record would be left.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["params"]["origin"], "first");
    EXPECT_EQ(lines[1]["params"]["origin"], "second");
    EXPECT_TRUE(lines[1]["time"].is_string());
}

} // namespace
} // namespace framework
