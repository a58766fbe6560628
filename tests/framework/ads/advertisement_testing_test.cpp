/*
 * Tests the debug tools around the ad manager: the test panel, an object that exists only in debug
 * builds, and the button that appears while a rewarded video is ready. MakePanel builds a manager
 * with the panel attached, and the tests then press keys or call the panel's test methods and read
 * its log. The debug flag has to be set before the objects start, because the release build
 * removes them at that point.
 */
#include "framework/ads/advertisement_testing.h"
#include "platform/input.h"
#include "tests/framework/ads/ads_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace framework::testing {
namespace {

using ::testing::HasSubstr;

class DebugToolsTest : public AdsTest {
protected:
    // Builds the manager below a "Managers(Clone)" parent, the place where Reset is expected to
    // put its replacement. The settings are assigned before the first frame runs. After two frames
    // the panel is looked up by name, and the result is null when the build has none.
    AdvertisementTesting* MakePanel(bool debug) {
        AdvertisementManager::SetDebugBuildForTests(debug);
        platform::Node& managers = platform::World::Get().CreateRoot("Managers(Clone)");
        platform::Node& ads = managers.AddChild("Advertisement");
        auto& manager = ads.Add<AdvertisementManager>();
        AdSettings settings = PausingSettings();
        settings.useTimeBetweenInterstitials = false;
        manager.settings = settings;
        AddAdvertisementTesting(ads);
        Frames(2);
        platform::Node* root = platform::World::Get().FindByName("AdvertisementTesting");
        return root ? root->Get<AdvertisementTesting>() : nullptr;
    }
};

TEST_F(DebugToolsTest, AReleaseBuildHasNoTestPanel) {
    EXPECT_EQ(MakePanel(false), nullptr);
    // A null from MakePanel could also mean a node without the component, so the node itself is
    // checked as well.
    EXPECT_EQ(platform::World::Get().FindByName("AdvertisementTesting"), nullptr);
}

// The component removes the whole node it sits on when the build is not a debug one; in a debug
// build the same node survives the same two frames.
TEST_F(DebugToolsTest, ADebugOnlyObjectGoesAtStartInAReleaseBuild) {
    for (bool debug : {false, true}) {
        AdvertisementManager::SetDebugBuildForTests(debug);
        platform::Node& node = platform::World::Get().CreateRoot(debug ? "KeptInDebug" : "GoneInRelease");
        node.Add<AdvertisementTestAction>();
        Frames(2);
        EXPECT_EQ(platform::World::Get().FindByName(debug ? "KeptInDebug" : "GoneInRelease") != nullptr, debug);
    }
}

// A queued key takes effect in the next frame. F9 switches the child "Panel" and not the node with
// the component, which goes on listening while the panel is hidden. The log holds just its opening
// entry, so toggling writes nothing, and an entry begins with its line break.
TEST_F(DebugToolsTest, F9ShowsAndHidesThePanelOfADebugBuild) {
    AdvertisementTesting* panel = MakePanel(true);
    ASSERT_NE(panel, nullptr);
    platform::Node* body = panel->node().Find("Panel");
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->activeSelf());
    platform::Input::QueueKey("F9");
    Frames(1);
    EXPECT_TRUE(body->activeSelf());
    platform::Input::QueueKey("F9");
    Frames(1);
    EXPECT_FALSE(body->activeSelf());
    EXPECT_EQ(panel->LogText(), std::string("\n") + testing_messages::kLogStarted);
}

// The fake has no rewarded video, so the manager simulates one: the log gets Rewarded and then
// Closed, and the adapter's list has no "rewarded" entry. The interstitial's result is logged once
// the adapter sends it, which is why Skipped is sent before the next button is used.
TEST_F(DebugToolsTest, TheTestButtonsDriveTheManagerAndLogWhatCameBack) {
    AdvertisementTesting* panel = MakePanel(true);
    ASSERT_NE(panel, nullptr);
    FakeAdapter adapter(0);
    adapter.rewarded = false; // the debug build simulates a completed video
    AdvertisementManager::Instance()->RegisterAdManager(&adapter);
    panel->TestInterstitial();
    ASSERT_TRUE(adapter.lastInterstitial);
    adapter.lastInterstitial(AdResult::Skipped);
    panel->TestRewarded();
    panel->TestShowBanner();
    panel->TestHideBanner();
    panel->TestMediation();
    const std::string& log = panel->LogText();
    EXPECT_THAT(log, HasSubstr("\nAdvertisementTesting TestInterstitial\nAdvertisementTesting InterstitialCallback "
                               "Result : Skipped\n"));
    EXPECT_THAT(log, HasSubstr("\nAdvertisementTesting TestRewarded\nAdvertisementTesting ShowRewardedVideo Result : "
                               "Rewarded // type : virtual_currency // amount : 1\nAdvertisementTesting "
                               "ShowRewardedVideo Result : Closed // type : virtual_currency // amount : 1\n"));
    EXPECT_THAT(log, HasSubstr("\nAdvertisementTesting TestShowBanner\nAdvertisementTesting TestHideBanner"));
    EXPECT_THAT(adapter.calls, ::testing::ElementsAre("kind:Any", "banner:bottom", "hide", "test"));
    panel->ClearLog();
    EXPECT_EQ(panel->LogText(), "");
}

TEST_F(DebugToolsTest, ResetMakesAFreshManagerUnderTheManagersObject) {
    AdvertisementTesting* panel = MakePanel(true);
    ASSERT_NE(panel, nullptr);
    AdvertisementManager* before = AdvertisementManager::Instance();
    ASSERT_NE(before, nullptr);
    // The old manager's object is gone. (Its address says nothing: the new one may be made in the same memory.)
    platform::NodeRef old = before->node().Ref();
    // Reset replaces the manager, so the reference in "before" must not be used from here on; the
    // weak node reference tells whether the old object is gone.
    panel->Reset();
    Frames(1);
    AdvertisementManager* after = AdvertisementManager::Instance();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(old.expired()) << "the old manager is still there";
    EXPECT_FALSE(after->node().IsDestroyed());
    EXPECT_EQ(after->node().name, "Advertisement");
    EXPECT_EQ(after->node().parent()->name, "Managers(Clone)");
    EXPECT_THAT(panel->LogText(), HasSubstr(testing_messages::kReset));
}

// The button looks at readiness at intervals, not in each frame. At 60 frames a second the change
// goes unnoticed after 6 frames (0.1 s) and has been seen after 14 (about 0.23 s). The check must
// keep running while the button's own node is inactive, or it could not show itself again.
TEST_F(DebugToolsTest, AnAdButtonShowsExactlyWhileARewardedVideoIsReady) {
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter adapter(0, false);
    manager.RegisterAdManager(&adapter);
    platform::Node& button = platform::World::Get().CreateRoot("Watch");
    button.Add<AdButton>();
    Frames(1);
    EXPECT_FALSE(button.activeSelf());
    adapter.rewarded = true;
    Frames(6); // a tenth of a second: not looked at again yet
    EXPECT_FALSE(button.activeSelf());
    Frames(8);
    EXPECT_TRUE(button.activeSelf());
    adapter.rewarded = false;
    Frames(13);
    EXPECT_FALSE(button.activeSelf());
}

} // namespace
} // namespace framework::testing
