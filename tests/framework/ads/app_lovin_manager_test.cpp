/*
 * Runs the real AppLovin adapter and the placeholder adapters under a manager, against the
 * platform's simulated ad network. Start creates the manager and lets the adapters register,
 * Seconds advances frames, and a frame hook passes their time on to the network, so loading,
 * countdowns and retries happen at known moments. Results come back through the manager's
 * callbacks, and revenue records through a static sink. The network's settings and the static
 * hooks are shared state, so a test sets them before Start when they matter to starting or to the
 * first load.
 */
#include "framework/ads/adapters.h"
#include "framework/ads/app_lovin_manager.h"
#include "platform/error.h"
#include "platform/input.h"
#include "tests/framework/ads/ads_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace framework::testing {
namespace {

using platform::AdFailMode;
using platform::AdFormat;
using platform::AdNetwork;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The manager with the networks of the settings on its object, and the ad network driven every frame.
class AdapterTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The network is driven by unscaled time because a shown ad sets the time scale to zero.
        // With scaled time its countdown would stand still and the ad could not be closed.
        platform::World::Get().AddFrameHook([] { AdNetwork::Update(platform::Time::unscaledDeltaTime); });
        // The latency of 0.5 seconds is why tests wait 0.6 before they expect a loaded ad. The
        // close control comes after 1 second for an interstitial, and the reward after 2 seconds
        // of video.
        AdNetwork::Configure(
            {.fillRate = 1.0, .latencySeconds = 0.5, .interstitialSeconds = 1.0, .rewardedSeconds = 2.0});
        AppLovinManager::revenueSink = [this](const AdRevenueRecord& record) { revenue.push_back(record); };
        AppLovinManager::hasAdsConsent = nullptr;
    }
    void TearDown() override {
        // The sink is static and captures this fixture, so it is cleared before the fixture goes;
        // a later revenue event would otherwise write into a destroyed vector.
        AppLovinManager::revenueSink = nullptr;
        AppLovinManager::hasAdsConsent = nullptr;
        AdsTest::TearDown();
    }

    // Takes the settings by value and overwrites the provider list, the time limit switch and the
    // three unit IDs, so whatever a caller sets in those fields is lost. Other fields, such as the
    // banner position, are kept.
    AdvertisementManager& Start(std::vector<AdvertisementProviders> providers,
                                AdSettings settings = PausingSettings()) {
        settings.advertisementProviders = std::move(providers);
        settings.useTimeBetweenInterstitials = false;
        settings.appLovinSettings.AndroidInterstitialAdUnitId = "inter";
        settings.appLovinSettings.AndroidRewardedAdUnitId = "reward";
        settings.appLovinSettings.AndroidBannerAdUnitId = "banner";
        AdvertisementManager& manager = MakeManager(settings);
        Frames(3); // the adapters start, the network answers that it started
        return manager;
    }
    // Frames run at 60 a second, so 0.6 becomes 36. Rounding keeps a product that lands just under
    // a whole number from losing a frame.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }
    // The close control is null until the countdown is over, so calling this too early fails the
    // test. The assertion leaves this helper only; the calling test goes on.
    void TapClose() {
        platform::Node* close = AdNetwork::CloseControl();
        ASSERT_NE(close, nullptr);
        AdNetwork::CloseByPlayer();
    }

    std::vector<AdRevenueRecord> revenue;
};

// The delay is two to the power of the attempt, counted from 1: attempt 6 gives 64 seconds, and 7
// and 8 stay there because of the cap.
TEST(RetryDelay, DoublesFromTwoSecondsUpToSixtyFour) {
    std::vector<double> delays;
    for (int attempt = 1; attempt <= 8; ++attempt) delays.push_back(AppLovinManager::RetryDelaySeconds(attempt));
    EXPECT_THAT(delays, ElementsAre(2, 4, 8, 16, 32, 64, 64, 64));
}

// The provider list decides both which adapters exist and their order in the manager, so UnityAds
// is first although it is only a placeholder.
TEST_F(AdapterTest, TheListedNetworksRegisterInListOrderAndAnUnlistedOneStaysOut) {
    AdvertisementManager& manager = Start(
        {AdvertisementProviders::UnityAds, AdvertisementProviders::AppLovin, AdvertisementProviders::Chartboost});
    ASSERT_EQ(manager._adManagers.size(), 3u);
    EXPECT_NE(dynamic_cast<UnityAdsManager*>(manager._adManagers[0]), nullptr);
    EXPECT_NE(dynamic_cast<AppLovinManager*>(manager._adManagers[1]), nullptr);
    EXPECT_NE(dynamic_cast<ChartboostManager*>(manager._adManagers[2]), nullptr);

    // An adapter placed on the object by hand for a network the settings do not list switches itself off.
    auto& stray = manager.node().Add<VungleManager>();
    Frames(1);
    EXPECT_FALSE(stray.enabled);
    EXPECT_FALSE(stray.Registered());
    EXPECT_EQ(manager._adManagers.size(), 3u);
    EXPECT_EQ(manager.fallbackManager, nullptr);
}

// Walks the enum from 0 to AdColony, so a provider added after that value needs the loop bound
// moved. AppLovin is left out because its adapter is a working one. The placeholders register and
// answer not ready, and asking one for a consent window throws.
TEST_F(AdapterTest, EveryProviderValueHasItsAdapterAndNoPlaceholderEverHasAnAd) {
    std::vector<AdvertisementProviders> all;
    for (int p = 0; p <= static_cast<int>(AdvertisementProviders::AdColony); ++p)
        if (static_cast<AdvertisementProviders>(p) != AdvertisementProviders::AppLovin)
            all.push_back(static_cast<AdvertisementProviders>(p));
    AdvertisementManager& manager = Start(all);
    ASSERT_EQ(manager._adManagers.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        auto* adapter = dynamic_cast<AdapterBase*>(manager._adManagers[i]);
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->Provider(), all[i]);
        EXPECT_FALSE(adapter->isInterstitialReady()) << ProviderName(all[i]);
        EXPECT_FALSE(adapter->IsRewardedVideoReady()) << ProviderName(all[i]);
        EXPECT_THROW(adapter->ShowConsentWindow(), platform::GameError) << ProviderName(all[i]);
    }
    EXPECT_FALSE(AdvertisementManager::IsInterstitialReady());
    // Only the Unity placeholder claims a banner: the request is "shown" and nothing appears.
    EXPECT_TRUE(AdvertisementManager::ShowBanner());
    Frames(2);
    EXPECT_FALSE(AdNetwork::BannerVisible());
}

// The adapter is called directly, past the manager, which would not pick one that is not ready.
// Both callbacks have run by the time the calls return, with no frame in between.
TEST_F(AdapterTest, TheAdMobPlaceholderReportsFailedAtOnceSoTheGameIsNotHeld) {
    AdvertisementManager& manager = Start({AdvertisementProviders::AdMob});
    auto* admob = dynamic_cast<AdmobManager*>(manager._adManagers.at(0));
    ASSERT_NE(admob, nullptr);
    std::vector<AdResult> heard;
    admob->ShowInterstitialByKind(InterstitialKind::Any, [&](AdResult r) { heard.push_back(r); });
    admob->ShowRewardedVideo([&](AdResult r, std::string, double) { heard.push_back(r); });
    EXPECT_THAT(heard, ElementsAre(AdResult::Failed, AdResult::Failed));
}

// The loop relies on Any being the last kind. Kinds 0, 1 and Any share the zone "EndLevel", so a
// zone name cannot be turned back into a single kind.
TEST_F(AdapterTest, TheZoneNamesOfThePlacementKinds) {
    std::vector<std::string> names;
    for (int k = 0; k <= static_cast<int>(InterstitialKind::Any); ++k)
        names.push_back(ZoneName(static_cast<InterstitialKind>(k)));
    EXPECT_THAT(names, ElementsAre("EndLevel", "EndLevel", "Pause", "Winner", "Loser", "StartLevel", "NewGame",
                                   "MainMenu", "LevelUP", "EndLevel"));
}

TEST_F(AdapterTest, TheNetworkStartsWithTheConsentAnswerAndTheDoNotSellFlag) {
    // The answer is read while the network starts, so the hook has to be in place before Start.
    AppLovinManager::hasAdsConsent = [] { return true; };
    Start({AdvertisementProviders::AppLovin});
    EXPECT_TRUE(AdNetwork::IsInitialized());
    EXPECT_TRUE(AdNetwork::HasUserConsent());
    EXPECT_FALSE(AdNetwork::IsAgeRestrictedUser());
    EXPECT_TRUE(AdNetwork::DoNotSell());
}

// SetUp leaves the hook null. That must count as no consent, and it must not keep the network from
// starting.
TEST_F(AdapterTest, WithoutAConsentAnswerTheNetworkHearsNo) {
    Start({AdvertisementProviders::AppLovin});
    EXPECT_TRUE(AdNetwork::IsInitialized());
    EXPECT_FALSE(AdNetwork::HasUserConsent());
}

// Follows one ad through its life: loaded after 0.5 seconds, shown, closable after 1 second,
// closed, loaded again. The network reports in later frames, so Shown is not there yet when
// ShowInterstitial returns. The player's close arrives as Skipped, which ends the pause.
TEST_F(AdapterTest, AnInterstitialIsShownUntilThePlayerClosesItAndGameTimeStopsMeanwhile) {
    Start({AdvertisementProviders::AppLovin});
    Seconds(0.6);
    ASSERT_TRUE(AdvertisementManager::IsInterstitialReady());
    std::vector<AdResult> heard;
    ASSERT_TRUE(AdvertisementManager::ShowInterstitial(
        0, [&](AdResult r) { heard.push_back(r); }, InterstitialKind::Any));
    EXPECT_EQ(AdNetwork::OnScreen(), AdFormat::Interstitial);
    double gameTime = platform::Time::time;
    Frames(2);
    EXPECT_THAT(heard, ElementsAre(AdResult::Shown));
    EXPECT_EQ(AdNetwork::CloseControl(), nullptr) << "the close control waits for the countdown";
    Seconds(1.0);
    // An exact comparison of doubles holds here because nothing is added to game time while the
    // scale is zero.
    EXPECT_EQ(platform::Time::time, gameTime) << "game time stands still while the ad is up";
    TapClose();
    Frames(1);
    EXPECT_THAT(heard, ElementsAre(AdResult::Shown, AdResult::Skipped));
    EXPECT_FALSE(AdNetwork::OnScreen());
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    Frames(2);
    EXPECT_GT(platform::Time::time, gameTime);
    // One display gives one revenue record, whatever number of results the caller heard.
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0].adPlatform, "AppLovin");
    EXPECT_EQ(revenue[0].currency, "USD");
    EXPECT_EQ(revenue[0].adUnitId, "inter");
    EXPECT_EQ(revenue[0].placement, "") << "Any shows without a placement";
    // The used ad is replaced by a fresh one.
    Seconds(0.6);
    EXPECT_TRUE(AdvertisementManager::IsInterstitialReady());
}

// The placement can be read only from the revenue record, so the ad has to be shown for two frames
// first. The kind is given to the adapter itself, with a null callback, which it has to accept.
TEST_F(AdapterTest, AKindOtherThanAnyIsThePlacementName) {
    AdvertisementManager& manager = Start({AdvertisementProviders::AppLovin});
    Seconds(0.6);
    manager._adManagers.at(0)->ShowInterstitialByKind(InterstitialKind::WinZone, nullptr);
    Frames(2);
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0].placement, "WinZone");
}

// Unlike the interstitial, a rewarded video reports no Shown. After 1.0 second nothing has been
// heard; after 2.1 the 2 second video is through and Rewarded comes. The player's close then
// brings Skipped, so a caller must not take Skipped after Rewarded as a lost reward.
TEST_F(AdapterTest, AWatchedRewardedVideoReportsRewardedThenSkipped) {
    Start({AdvertisementProviders::AppLovin});
    Seconds(0.6);
    ASSERT_TRUE(AdvertisementManager::IsRewardedVideoReady());
    std::vector<AdResult> heard;
    ASSERT_TRUE(AdvertisementManager::ShowRewardedVideo([&](AdResult r, std::string, double) { heard.push_back(r); }));
    EXPECT_EQ(AdNetwork::OnScreen(), AdFormat::Rewarded);
    Seconds(1.0);
    EXPECT_THAT(heard, IsEmpty());
    Seconds(1.1);
    EXPECT_THAT(heard, ElementsAre(AdResult::Rewarded));
    EXPECT_EQ(platform::Time::timeScale, 0.0f) << "a reward alone does not end the ad";
    TapClose();
    Frames(1);
    EXPECT_THAT(heard, ElementsAre(AdResult::Rewarded, AdResult::Skipped));
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
}

class DisplayFailureTest : public AdapterTest, public ::testing::WithParamInterface<AdFormat> {};

// The request answers true because a loaded ad was handed over, and the failure arrives a frame
// later as Failed. That result must release the pause, since no close will follow. Two loads are
// counted: the one at the start and the one made right after the failure, without a back-off wait.
TEST_P(DisplayFailureTest, ADisplayFailureReportsFailedGivesTimeBackAndLoadsAgain) {
    Start({AdvertisementProviders::AppLovin});
    Seconds(0.6);
    // Set only after the ad has loaded; what fails is the display, not the load.
    AdNetwork::SetFailMode(AdFailMode::Display);
    std::vector<AdResult> heard;
    if (GetParam() == AdFormat::Interstitial)
        ASSERT_TRUE(AdvertisementManager::ShowInterstitial(
            0, [&](AdResult r) { heard.push_back(r); }, InterstitialKind::Any));
    else
        ASSERT_TRUE(
            AdvertisementManager::ShowRewardedVideo([&](AdResult r, std::string, double) { heard.push_back(r); }));
    EXPECT_FALSE(AdNetwork::OnScreen());
    Frames(1);
    EXPECT_THAT(heard, ElementsAre(AdResult::Failed));
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    EXPECT_FALSE(platform::AudioListener::Paused());
    size_t loads = AdNetwork::LoadTimes(GetParam()).size();
    EXPECT_EQ(loads, 2u) << "loaded again at once";
}

INSTANTIATE_TEST_SUITE_P(Formats, DisplayFailureTest, ::testing::Values(AdFormat::Interstitial, AdFormat::Rewarded),
                         [](const auto& info) { return std::string(platform::AdFormatName(info.param)); });

class LoadBackOffTest : public AdapterTest, public ::testing::WithParamInterface<AdFormat> {};

// With a latency of 0 a load fails as soon as it is made, so the gaps between loads are the
// back-off waits alone. The two runs of 15 and 17 seconds end at about 32, which leaves 2 seconds
// after the successful load at 30.
TEST_P(LoadBackOffTest, FailedLoadsWaitTwoFourAndEightSecondsAndASuccessStartsOverAtTwo) {
    AdNetwork::Configure({.fillRate = 1.0, .latencySeconds = 0.0, .failMode = AdFailMode::Load});
    AdSettings settings = PausingSettings();
    settings.enableBanner = false;
    Start({AdvertisementProviders::AppLovin}, settings);
    Seconds(15.0); // loads at 0, 2, 6, 14
    AdNetwork::SetFailMode(AdFailMode::None);
    Seconds(17.0); // the load at 30 succeeds
    ASSERT_TRUE(GetParam() == AdFormat::Interstitial ? AdvertisementManager::IsInterstitialReady()
                                                     : AdvertisementManager::IsRewardedVideoReady());
    // Use the ad, then fail the reload: the wait starts at 2 seconds again.
    AdNetwork::SetFailMode(AdFailMode::Display);
    if (GetParam() == AdFormat::Interstitial) AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any);
    else AdvertisementManager::ShowRewardedVideo(nullptr);
    // No frame may run between the request and this line. The display failure is handled in a
    // later frame, and the load it triggers must already meet the Load mode.
    AdNetwork::SetFailMode(AdFailMode::Load);
    Seconds(7.0);

    std::vector<double> times = AdNetwork::LoadTimes(GetParam());
    ASSERT_GE(times.size(), 7u);
    std::vector<long> gaps;
    // Load times fall on frames, so the gaps are rounded to whole seconds before they are
    // compared.
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(std::lround(times[i] - times[i - 1]));
    // Loads at 0, 2, 6, 14 fail and the one at 30 succeeds; the ad is used at 32, where the display failure
    // loads again at once; that load fails, and the next ones wait 2 and 4 seconds.
    EXPECT_THAT(gaps, ElementsAre(2, 4, 8, 16, 2, 2, 4)) << ::testing::PrintToString(times);
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadBackOffTest, ::testing::Values(AdFormat::Interstitial, AdFormat::Rewarded),
                         [](const auto& info) { return std::string(platform::AdFormatName(info.param)); });

// A fill rate of 0 means no load brings an ad. The request is refused, Failed is heard before the
// call returns, and no pause is left behind.
TEST_F(AdapterTest, ALoadFailureIsReportedToTheLastInterstitialCallerAndNeverBlocks) {
    AdNetwork::Configure({.fillRate = 0.0, .latencySeconds = 0.0});
    Start({AdvertisementProviders::AppLovin});
    std::vector<AdResult> heard;
    EXPECT_FALSE(AdvertisementManager::IsInterstitialReady());
    EXPECT_FALSE(AdvertisementManager::ShowInterstitial(
        0, [&](AdResult r) { heard.push_back(r); }, InterstitialKind::Any));
    EXPECT_THAT(heard, ElementsAre(AdResult::Failed));
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    EXPECT_FALSE(AdNetwork::OnScreen());
}

TEST_F(AdapterTest, TheBannerStripSitsEightyPixelsHighAtTheConfiguredEdge) {
    for (ui::BannerPosition position : {ui::BannerPosition::bottom, ui::BannerPosition::top}) {
        platform::Screen::Resize(720, 1280);
        AdSettings settings = PausingSettings();
        settings.bannerPosition = position;
        AdvertisementManager& manager = Start({AdvertisementProviders::AppLovin}, settings);
        EXPECT_TRUE(AdvertisementManager::ShowBanner());
        EXPECT_FALSE(AdNetwork::BannerVisible()) << "not before the banner has loaded";
        Seconds(0.6);
        ASSERT_TRUE(AdNetwork::BannerVisible());
        EXPECT_TRUE(ui::AdvertisementManager::IsBannerShown());
        platform::Node* strip = platform::World::Get().FindByName("Strip");
        ASSERT_NE(strip, nullptr);
        platform::Rect local = strip->LocalRect();
        // Two opposite corners are carried from the strip's own space to the screen. Which of them
        // ends up higher depends on the direction of the y axis, so min and max sort them out.
        platform::Vec2 a = strip->SceneToScreen(strip->WorldMatrix().Apply({local.x, local.y}));
        platform::Vec2 b = strip->SceneToScreen(
            strip->WorldMatrix().Apply({local.x + local.width, local.y + local.height}));
        float top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        EXPECT_NEAR(bottom - top, 80.0f, 1.0f);
        EXPECT_NEAR(std::abs(b.x - a.x), 720.0f, 1.0f);
        if (position == ui::BannerPosition::bottom) EXPECT_NEAR(bottom, 1280.0f, 1.0f);
        else EXPECT_NEAR(top, 0.0f, 1.0f);
        AdvertisementManager::HideBanner();
        Frames(2);
        EXPECT_FALSE(AdNetwork::BannerVisible());
        EXPECT_EQ(platform::World::Get().FindByName("Strip"), nullptr);
        // The second position needs a clean start in the same test: the old manager has to go so
        // the next one becomes the instance, and after the network's reset its fill rate and
        // latency are set again.
        platform::DestroyImmediate(manager.node());
        AdNetwork::Reset();
        AdNetwork::Configure({.fillRate = 1.0, .latencySeconds = 0.5});
    }
}

// Hit tests at three spread-out points must all end on the canvas of the ad network, so a tap
// beside the close control does not reach the game either.
TEST_F(AdapterTest, TheAdPanelTakesEveryTapSoTheGameUnderItGetsNone) {
    Start({AdvertisementProviders::AppLovin});
    Seconds(0.6);
    ASSERT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
    Frames(1);
    for (platform::Vec2 at : {platform::Vec2{10, 10}, platform::Vec2{400, 300}, platform::Vec2{790, 590}}) {
        platform::Node* hit = platform::Input::HitTest(at);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->RootCanvas()->node().name, "AdNetworkOverlay");
    }
}

TEST_F(AdapterTest, TheMediationTestOpensTheNetworksPanel) {
    Start({AdvertisementProviders::AppLovin});
    AdvertisementManager::ShowAdvertisementTest(0);
    EXPECT_TRUE(AdNetwork::MediationDebuggerShown());
}

// The ad belongs to the network and stays on the screen after the manager's node is destroyed,
// while game time is given back at once. The adapters sit on that same node, so their handlers
// must be gone before the close event comes. The wait of 1.1 seconds gets past the countdown so
// that the ad can be closed.
TEST_F(AdapterTest, AnAdClosedAfterItsManagerWentReachesNobodyAndLeavesTimeRunning) {
    AdvertisementManager& manager = Start({AdvertisementProviders::AppLovin});
    Seconds(0.6);
    ASSERT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
    platform::DestroyImmediate(manager.node());
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    Seconds(1.1);
    TapClose();
    Frames(2); // the network's close event has no handler left
    EXPECT_FALSE(AdNetwork::OnScreen());
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    EXPECT_EQ(AdvertisementManager::Instance(), nullptr);
}

} // namespace
} // namespace framework::testing
