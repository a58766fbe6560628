/*
 * Checks the pacing, level rules, mediation, pausing and reporting of AdvertisementManager against
 * fake adapters. A typical test builds a manager from settings, registers FakeAdapter objects,
 * asks for an ad through the static calls, then hands a result back through the callback the
 * adapter kept. What the adapter was asked, what the caller heard, and what the clock, audio
 * listener, message bus and stored counter show are then compared. PausingSettings leaves the time
 * limits on, so tests that ask for several interstitials in a row switch
 * useTimeBetweenInterstitials off first.
 */
#include "tests/framework/ads/ads_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace framework::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// With no instance the static calls must still be callable. A show request is refused without
// running its callback, unlike a request that reaches a manager with no ready adapter, where the
// caller hears Failed. The missing levels key shows that the refused request was not counted.
TEST_F(AdsTest, WithoutAManagerEveryQuestionAnswersNotReadyAndTheBannerWarns) {
    platform::LogCapture log;
    bool heard = false;
    EXPECT_FALSE(AdvertisementManager::IsInterstitialReady());
    EXPECT_FALSE(AdvertisementManager::ShowInterstitial(
        0, [&](AdResult) { heard = true; }, InterstitialKind::Any));
    EXPECT_FALSE(AdvertisementManager::IsRewardedVideoReady());
    EXPECT_FALSE(AdvertisementManager::ShowRewardedVideo([&](AdResult, std::string, double) { heard = true; }));
    EXPECT_FALSE(AdvertisementManager::IsBannerReady());
    EXPECT_FALSE(AdvertisementManager::ShowBanner());
    AdvertisementManager::HideBanner();
    EXPECT_FALSE(heard);
    EXPECT_TRUE(log.Contains(ad_messages::kNotInitialized));
    EXPECT_FALSE(Quorvel::PlayerPrefs::HasKey(ad_messages::kLevelsKey));
}

// The ui facade answers through the attached manager: the request made there arrives at the
// adapter as "kind:Any". Once the manager's node is destroyed the facade has to fall back to
// having no instance, or it would go on asking an object that is gone.
TEST_F(AdsTest, TheManagerAttachesToTheScreensFacadeAndLeavesItWhenItGoes) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    EXPECT_TRUE(ui::AdvertisementManager::HasInstance());
    EXPECT_TRUE(ui::AdvertisementManager::IsInterstitialReady());
    EXPECT_TRUE(ui::AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
    EXPECT_THAT(adapter.calls, ElementsAre("kind:Any"));
    platform::DestroyImmediate(manager.node());
    EXPECT_FALSE(ui::AdvertisementManager::HasInstance());
    EXPECT_FALSE(ui::AdvertisementManager::IsInterstitialReady());
}

TEST_F(AdsTest, ASecondManagerRemovesItselfAndTheFirstStaysTheInstance) {
    AdvertisementManager& first = MakeManager(PausingSettings());
    MakeManager(PausingSettings(), "Second");
    // The duplicate is looked for only after a frame has run, and its reference from MakeManager
    // is dropped, because that object does not last beyond this point.
    Frames(1);
    EXPECT_EQ(AdvertisementManager::Instance(), &first);
    EXPECT_EQ(platform::World::Get().FindByName("Second"), nullptr);
}

// Level 0 makes the manager use its stored request counter in place of a level. Each request
// raises the counter, also one that is refused: requests 1 and 2 are below 3 and fail, request 3
// reaches the limit and shows, and so do 4 and 5. That gives three adapter calls for five
// requests.
TEST_F(AdsTest, FromLevelThreeWithoutPacingLetsTheThirdRequestAndEveryLaterOneThrough) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    settings.fromLevel = 3;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    std::vector<bool> answers;
    std::vector<int> counter;
    for (int i = 0; i < 5; ++i) {
        answers.push_back(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
        counter.push_back(Quorvel::PlayerPrefs::GetInt(ad_messages::kLevelsKey));
        // The first two requests do not get as far as the adapter, so its callback is still empty
        // then and must not be called. From the third on, Skipped ends the ad before the next
        // request.
        if (adapter.lastInterstitial) adapter.lastInterstitial(AdResult::Skipped);
    }
    EXPECT_THAT(answers, ElementsAre(false, false, true, true, true));
    EXPECT_THAT(counter, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(adapter.calls.size(), 3u);
}

// One earlier ad, the wait after it, and whether the next interstitial may show. The limit depends
// on the kind of the earlier ad: 30 seconds after a rewarded video, 40 after an interstitial.
struct PacingCase {
    const char* name;
    bool lastWasRewarded;
    double secondsLater;
    bool passes;
};

class PacingTest : public AdsTest, public ::testing::WithParamInterface<PacingCase> {};

// The earlier ad gets no result here, so the wait runs from the moment it was shown and not from
// its closing. Time is moved on platform::Clock by hand, which works although the ad holds game
// time at zero.
TEST_P(PacingTest, AnInterstitialWaitsItsTimeAfterTheLastAd) {
    const PacingCase& c = GetParam();
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    if (c.lastWasRewarded) ASSERT_TRUE(AdvertisementManager::ShowRewardedVideo(nullptr));
    else ASSERT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
    // Read after the first ad, because an interstitial has already raised the counter by one while
    // a rewarded video may have left no key at all; the default 0 covers that case.
    int counter = Quorvel::PlayerPrefs::GetInt(ad_messages::kLevelsKey, 0);
    platform::Clock::Advance(c.secondsLater);
    platform::LogCapture log;
    EXPECT_EQ(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any), c.passes);
    EXPECT_EQ(log.Contains(ad_messages::kNotEnoughTime), !c.passes);
    // A refusal for time leaves the request counter where it was.
    EXPECT_EQ(Quorvel::PlayerPrefs::GetInt(ad_messages::kLevelsKey, 0), counter + (c.passes ? 1 : 0));
}

// The limits are exclusive: a wait of exactly 30.0 or 40.0 seconds is still refused and half a
// second more passes. InterstitialAt30_5 fails where RewardedAt30_5 passes, which shows that the
// two limits are kept apart. The names become part of the test names, where GoogleTest takes
// letters, digits and underscores, hence 30_5 for 30.5.
INSTANTIATE_TEST_SUITE_P(Limits, PacingTest,
                         ::testing::Values(PacingCase{"RewardedAt10", true, 10.0, false},
                                           PacingCase{"RewardedAt30", true, 30.0, false},
                                           PacingCase{"RewardedAt30_5", true, 30.5, true},
                                           PacingCase{"InterstitialAt30_5", false, 30.5, false},
                                           PacingCase{"InterstitialAt40", false, 40.0, false},
                                           PacingCase{"InterstitialAt40_5", false, 40.5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The time limits are on here, but with no earlier ad there is nothing to measure from. A new
// manager holds TimePoint::min() as its last ad time, and that must count as long enough ago.
TEST_F(AdsTest, TheFirstInterstitialOfARunIsNeverHeldBackByTime) {
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    EXPECT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
}

// A level number and whether the prime rule grants it an interstitial.
struct LevelCase {
    int level;
    bool shows;
};

class PrimeLevelTest : public AdsTest, public ::testing::WithParamInterface<LevelCase> {};

// WillShowInterstitial only answers the question for a given level; it neither shows an ad nor
// touches the stored request counter, so the key must still be missing afterwards.
TEST_P(PrimeLevelTest, ALevelGetsAnInterstitialExactlyWhenItIsNotPrime) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    settings.fromLevel = 100; // plays no part under the prime rule
    MakeManager(settings);
    EXPECT_EQ(AdvertisementManager::WillShowInterstitial(GetParam().level), GetParam().shows);
    EXPECT_FALSE(Quorvel::PlayerPrefs::HasKey(ad_messages::kLevelsKey));
}

// Level 1 is treated like a prime and gets no ad. The squares 9, 25 and 49 have no divisor below
// their root except 1, so a divisor search that stopped one short of the root would take them for
// primes and fail here.
INSTANTIATE_TEST_SUITE_P(Levels, PrimeLevelTest,
                         ::testing::Values(LevelCase{1, false}, LevelCase{2, false}, LevelCase{3, false},
                                           LevelCase{4, true}, LevelCase{5, false}, LevelCase{7, false},
                                           LevelCase{9, true}, LevelCase{25, true}, LevelCase{49, true},
                                           LevelCase{97, false}));

// With the selector off the comparison includes the limit itself: 4 is below 5 and gets nothing, 5
// passes. Level 7 passes too although it is prime, so the two rules do not add up. The selector is
// a field of the manager, not of its settings.
TEST_F(AdsTest, WithoutThePrimeRuleALevelIsComparedWithFromLevel) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    settings.fromLevel = 5;
    AdvertisementManager& manager = MakeManager(settings);
    manager.usePrimesSelector = false;
    EXPECT_FALSE(AdvertisementManager::WillShowInterstitial(4));
    EXPECT_TRUE(AdvertisementManager::WillShowInterstitial(5));
    EXPECT_TRUE(AdvertisementManager::WillShowInterstitial(7));
}

// IsPrimeNumber is static and needs no manager. The loop collects until it has nine levels, which
// happens at n = 16; the list starts at 4 because 1, 2 and 3 all count as prime.
TEST_F(AdsTest, TheFirstLevelsThePrimeRuleGivesAnInterstitial) {
    std::vector<int> levels;
    for (int n = 1; levels.size() < 9; ++n)
        if (!AdvertisementManager::IsPrimeNumber(n)) levels.push_back(n);
    EXPECT_THAT(levels, ElementsAre(4, 6, 8, 9, 10, 12, 14, 15, 16));
}

// The number given to a FakeAdapter is its place in the settings order, and -1 marks the fallback.
// Registered as c, a, fallback, b, the list must read a, b, c at the end. The fallback goes into
// its own field and must not turn up in the list.
TEST_F(AdsTest, AdaptersRegisteringInAnyOrderEndUpInTheSettingsOrder) {
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter a(0), b(1), c(2), fallback(-1);
    manager.RegisterAdManager(&c);
    manager.RegisterAdManager(&a);
    manager.RegisterAdManager(&fallback);
    manager.RegisterAdManager(&b);
    EXPECT_THAT(manager._adManagers, ElementsAre(&a, &b, &c));
    EXPECT_EQ(manager.fallbackManager, &fallback);
}

// Mediation has to pass over an adapter that is not ready without calling any show method on it.
// Two rounds are run so that the second adapter is seen to serve repeatedly. The log names the
// serving adapter by its index in the list, which is 1 here.
TEST_F(AdsTest, WithTheFirstAdapterNeverReadyEveryRequestIsServedByTheSecond) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter never(0, false), second(1);
    manager.RegisterAdManager(&never);
    manager.RegisterAdManager(&second);
    platform::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
        EXPECT_TRUE(AdvertisementManager::ShowRewardedVideo(nullptr));
        EXPECT_TRUE(AdvertisementManager::ShowBanner());
    }
    EXPECT_THAT(never.calls, IsEmpty());
    EXPECT_THAT(second.calls,
                ElementsAre("kind:Any", "rewarded", "banner:bottom", "kind:Any", "rewarded", "banner:bottom"));
    EXPECT_TRUE(log.Contains(std::string(ad_messages::kInterstitialFrom) + "1"));
    EXPECT_TRUE(log.Contains(std::string(ad_messages::kRewardedFrom) + "1"));
    EXPECT_TRUE(log.Contains(std::string(ad_messages::kBannerFrom) + "1"));
}

// With only a fallback registered the list has no entries, so there is no valid index to draw at
// random. The index has to stay 0, and the search must go on to the fallback instead of reading
// from the empty list.
TEST_F(AdsTest, RandomMediationWithAnEmptyListKeepsTheIndexAtZeroAndTheFallbackServes) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    AdvertisementManager& manager = MakeManager(settings);
    manager.mediationType = MediationType::Random;
    FakeAdapter fallback(-1);
    manager.RegisterAdManager(&fallback);
    platform::LogCapture log;
    EXPECT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
    EXPECT_TRUE(AdvertisementManager::ShowRewardedVideo(nullptr));
    EXPECT_EQ(manager.nextIndexForInterstitial, 0);
    EXPECT_EQ(manager.nextIndexForRewarded, 0);
    EXPECT_THAT(fallback.calls, ElementsAre("kind:Any", "rewarded"));
    EXPECT_TRUE(log.Contains(ad_messages::kInterstitialFallback));
}

// With two adapters the rewarded index goes 0 to 1, then back to 0, then to 1 again. The
// interstitial index keeps growing to 3, so code that reads it must not take it for a valid
// position in the list.
TEST_F(AdsTest, SequentialMediationWrapsRewardedAndBannerIndexesButNotTheInterstitialOne) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    AdvertisementManager& manager = MakeManager(settings);
    manager.mediationType = MediationType::Sequential;
    FakeAdapter a(0), b(1);
    manager.RegisterAdManager(&a);
    manager.RegisterAdManager(&b);
    std::vector<int> interstitial, rewarded;
    for (int i = 0; i < 3; ++i) {
        AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any);
        AdvertisementManager::ShowRewardedVideo(nullptr);
        // Read after the shows, so the values are the places where the next search will start, not
        // the ones that have just served.
        interstitial.push_back(manager.nextIndexForInterstitial);
        rewarded.push_back(manager.nextIndexForRewarded);
    }
    EXPECT_THAT(interstitial, ElementsAre(1, 2, 3));
    EXPECT_THAT(rewarded, ElementsAre(1, 0, 1));
    // Past the end the interstitial search starts at the first adapter again: a, b, a (and so do the
    // rewarded searches, which wrap their index).
    EXPECT_THAT(a.calls, ElementsAre("kind:Any", "rewarded", "kind:Any", "rewarded"));
    EXPECT_THAT(b.calls, ElementsAre("kind:Any", "rewarded"));
}

// The return value and the callback carry separate news here: the call answers false, and the
// caller still hears exactly one Failed. A caller that resumes its own work in the callback is
// therefore not left waiting, and neither game time nor the manager's pause state is held.
TEST_F(AdsTest, NoReadyAdapterAnswersFalseAndStillReportsFailedSoNothingStaysPaused) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter never(0, false);
    manager.RegisterAdManager(&never);
    std::vector<AdResult> heard;
    platform::LogCapture log;
    EXPECT_FALSE(AdvertisementManager::ShowInterstitial(
        0, [&](AdResult r) { heard.push_back(r); }, InterstitialKind::Any));
    EXPECT_THAT(heard, ElementsAre(AdResult::Failed));
    EXPECT_TRUE(log.Contains(ad_messages::kNoInterstitial));
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    EXPECT_FALSE(manager.Paused());
}

// A result from the network and whether it ends the pause.
struct ResultCase {
    AdResult result;
    bool resumes;
};

class PauseTest : public AdsTest, public ::testing::WithParamInterface<ResultCase> {};

// The pause starts when the ad is shown and covers four things that must move together: the bus
// messages, the time scale, the audio listener and the manager's Paused state. The result is
// passed to the caller in both cases; only the release depends on which result it is.
TEST_P(PauseTest, AFullScreenAdHoldsMusicAndGameTimeUntilAResultThatEndsIt) {
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    // Both counts are set up before the request and read through a pointer later, so each check
    // sees the number of messages posted up to that point.
    auto paused = Count(message_ids::kPauseMusic);
    auto unpaused = Count(message_ids::kUnpauseMusic);
    std::vector<AdResult> heard;
    ASSERT_TRUE(AdvertisementManager::ShowInterstitial(
        0, [&](AdResult r) { heard.push_back(r); }, InterstitialKind::Any));
    EXPECT_EQ(*paused, 1);
    EXPECT_EQ(platform::Time::timeScale, 0.0f);
    EXPECT_TRUE(platform::AudioListener::Paused());
    adapter.lastInterstitial(GetParam().result);
    EXPECT_THAT(heard, ElementsAre(GetParam().result));
    EXPECT_EQ(platform::Time::timeScale, GetParam().resumes ? 1.0f : 0.0f);
    EXPECT_EQ(platform::AudioListener::Paused(), !GetParam().resumes);
    EXPECT_EQ(*unpaused, GetParam().resumes ? 1 : 0);
    EXPECT_EQ(manager.Paused(), !GetParam().resumes);
}

// Skipped, Failed, NotReady and Closed mean the ad is over. Shown and Rewarded arrive while it is
// still on the screen, so releasing on them would let the game run and sound behind the ad. A new
// AdResult value needs a row here to fix which side it belongs to.
INSTANTIATE_TEST_SUITE_P(Results, PauseTest,
                         ::testing::Values(ResultCase{AdResult::Skipped, true}, ResultCase{AdResult::Failed, true},
                                           ResultCase{AdResult::NotReady, true}, ResultCase{AdResult::Closed, true},
                                           ResultCase{AdResult::Rewarded, false}, ResultCase{AdResult::Shown, false}));

// Default settings have both pause switches off. The pause message is posted all the same, so
// listeners on the bus can react even when the manager leaves the time scale and the audio
// listener alone.
TEST_F(AdsTest, WithThePauseSwitchesOffOnlyTheBusHearsOfTheAd) {
    AdvertisementManager& manager = MakeManager(AdSettings{});
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    auto paused = Count(message_ids::kPauseMusic);
    ASSERT_TRUE(AdvertisementManager::ShowRewardedVideo(nullptr));
    EXPECT_EQ(*paused, 1);
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    EXPECT_FALSE(platform::AudioListener::Paused());
}

// One ad can send several results. The caller gets each of them with its type and amount, while
// tracking must count the ad once: three results give one rewarded message, and Shown followed by
// Closed gives one interstitial message.
TEST_F(AdsTest, AWatchedRewardedVideoIsTrackedOnceAndAClosedInterstitialOnce) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    auto rewardedTracked = Count(message_ids::kTrackRewardedVideo);
    auto interstitialTracked = Count(message_ids::kTrackInterstitial);
    std::vector<std::string> heard;
    ASSERT_TRUE(AdvertisementManager::ShowRewardedVideo([&](AdResult r, std::string type, double amount) {
        // The amount is cast to int because std::to_string on a double would write 1.000000.
        heard.push_back(std::string(AdResultName(r)) + " " + type + " " + std::to_string(static_cast<int>(amount)));
    }));
    adapter.lastRewarded(AdResult::Shown, "virtual_currency", 1.0);
    adapter.lastRewarded(AdResult::Rewarded, "virtual_currency", 1.0);
    adapter.lastRewarded(AdResult::Skipped, "virtual_currency", 1.0);
    EXPECT_THAT(heard,
                ElementsAre("Shown virtual_currency 1", "Rewarded virtual_currency 1", "Skipped virtual_currency 1"));
    EXPECT_EQ(*rewardedTracked, 1);
    ASSERT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
    adapter.lastInterstitial(AdResult::Shown);
    adapter.lastInterstitial(AdResult::Closed);
    EXPECT_EQ(*interstitialTracked, 1);
}

// A cross promotion hook that returns true takes over the request: the adapter is not asked,
// nothing is paused, and ShowInterstitial still answers true. The caller hears nothing until the
// pop-up runs the close callback it was given, and then gets Skipped, the same result as for a
// closed interstitial.
TEST_F(AdsTest, TheCrossPromotionTakesThePlaceOfTheInterstitialWithoutAPause) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    std::function<void(bool, std::string)> closePopup;
    AdvertisementManager::crossPromotion = [&](std::function<void(bool, std::string)> onClose) {
        // The close callback is kept so the test can decide when the pop-up closes. It has to be
        // stored by whoever takes over, since the caller's result comes through it.
        closePopup = std::move(onClose);
        return true;
    };
    auto paused = Count(message_ids::kPauseMusic);
    std::vector<AdResult> heard;
    EXPECT_TRUE(AdvertisementManager::ShowInterstitial(
        0, [&](AdResult r) { heard.push_back(r); }, InterstitialKind::Any));
    EXPECT_THAT(adapter.calls, IsEmpty());
    EXPECT_EQ(*paused, 0);
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    EXPECT_THAT(heard, IsEmpty());
    ASSERT_TRUE(closePopup);
    closePopup(true, "closed");
    EXPECT_THAT(heard, ElementsAre(AdResult::Skipped));
}

// A hook that returns false declines, and the request goes on to the adapter as if no hook were
// set.
TEST_F(AdsTest, WithoutACrossPromotionPopUpTheInterstitialIsShown) {
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    AdvertisementManager::crossPromotion = [](std::function<void(bool, std::string)>) { return false; };
    EXPECT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
    EXPECT_THAT(adapter.calls, ElementsAre("kind:Any"));
}

// The build type, whether a rewarded video is reported as ready, and the results the caller should
// hear in order when no adapter has one.
struct BuildCase {
    const char* name;
    bool debug;
    bool ready;
    std::vector<std::string> results;
};

class NoRewardedInventoryTest : public AdsTest, public ::testing::WithParamInterface<BuildCase> {};

// In both builds ShowRewardedVideo answers false, since no adapter showed anything. In a debug
// build the caller still hears Rewarded and then Closed, so code that grants the reward must go by
// the callback and not by the return value. Readiness also differs: the debug build answers true
// with no ad loaded.
TEST_P(NoRewardedInventoryTest, ADebugBuildSimulatesACompletedVideoAndAReleaseBuildReportsFailed) {
    // The build flag is set before the manager is made, so the manager sees it from its start.
    AdvertisementManager::SetDebugBuildForTests(GetParam().debug);
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter never(0, false);
    manager.RegisterAdManager(&never);
    EXPECT_EQ(AdvertisementManager::IsRewardedVideoReady(), GetParam().ready);
    std::vector<std::string> heard;
    EXPECT_FALSE(AdvertisementManager::ShowRewardedVideo(
        [&](AdResult r, std::string type, double) { heard.push_back(std::string(AdResultName(r)) + " " + type); }));
    EXPECT_EQ(heard, GetParam().results);
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Builds, NoRewardedInventoryTest,
    ::testing::Values(BuildCase{"Debug", true, true, {"Rewarded virtual_currency", "Closed virtual_currency"}},
                      BuildCase{"Release", false, false, {"Failed virtual_currency"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A switched-off ad type is refused before any adapter is asked, although the adapter is
// registered. The callback stays silent, which differs from the Failed of a request that finds no
// ready adapter; a caller has to check the return value to notice it.
TEST_F(AdsTest, SwitchedOffAdTypesAnswerFalseWithoutACallback) {
    AdSettings settings = PausingSettings();
    settings.enableInterstitial = false;
    settings.enableRewardedVideo = false;
    settings.enableBanner = false;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    platform::LogCapture log;
    bool heard = false;
    EXPECT_FALSE(AdvertisementManager::ShowInterstitial(
        0, [&](AdResult) { heard = true; }, InterstitialKind::Any));
    EXPECT_FALSE(AdvertisementManager::ShowRewardedVideo([&](AdResult, std::string, double) { heard = true; }));
    EXPECT_FALSE(AdvertisementManager::ShowBanner());
    AdvertisementManager::HideBanner();
    EXPECT_FALSE(heard);
    EXPECT_THAT(adapter.calls, IsEmpty());
    EXPECT_TRUE(log.Contains(std::string(ad_messages::kBannerNotEnabled) + "Advertisement"));
}

// Showing and hiding are not symmetrical. A banner request is served by one adapter, so b gets no
// show call, but hiding goes to a and b alike, so a banner is taken down whichever adapter put it
// up. The bus hears of the banner once.
TEST_F(AdsTest, TheBannerGoesToTheConfiguredEdgeAndHidingReachesEveryAdapter) {
    AdSettings settings = PausingSettings();
    settings.bannerPosition = ui::BannerPosition::top;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter a(0), b(1);
    manager.RegisterAdManager(&a);
    manager.RegisterAdManager(&b);
    auto shown = Count(message_ids::kShowBanner);
    EXPECT_TRUE(AdvertisementManager::ShowBanner());
    AdvertisementManager::HideBanner();
    EXPECT_THAT(a.calls, ElementsAre("banner:top", "hide"));
    EXPECT_THAT(b.calls, ElementsAre("hide"));
    EXPECT_EQ(*shown, 1);
}

// A permission whose answer the test switches; the zone name it is asked about plays no part.
class Permission : public IAdPermission {
public:
    bool allow = true;
    bool CanShow(const std::string&) override { return allow; }
};

// Passing a zone string instead of a kind selects the overload that takes a permission. The second
// and third requests both pass with no time between them, although the limits are on. Neither the
// time of the last ad nor the request counter is written, so a zone ad does not delay the next
// paced one either.
TEST_F(AdsTest, AZoneRequestAsksThePermissionAndLeavesThePacingAlone) {
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    Permission permission;
    permission.allow = false;
    EXPECT_FALSE(AdvertisementManager::ShowInterstitial(&permission, nullptr, "Pause"));
    permission.allow = true;
    EXPECT_TRUE(AdvertisementManager::ShowInterstitial(&permission, nullptr, "Pause"));
    EXPECT_TRUE(AdvertisementManager::ShowInterstitial(&permission, nullptr, "Pause"));
    EXPECT_THAT(adapter.calls, ElementsAre("zone:Pause", "zone:Pause"));
    EXPECT_EQ(manager.TimeLastShowAd, AdvertisementManager::TimePoint::min());
    EXPECT_FALSE(Quorvel::PlayerPrefs::HasKey(ad_messages::kLevelsKey));
}

// The bus is a second way into the same rules. The level travels in the message's map, and the
// optional callback is wrapped in a Value. The prime level 7 must leave no trace, so the adapter's
// list holds a single "kind:Any", which belongs to level 8, and then the rewarded request.
TEST_F(AdsTest, BusMessagesAskForAnInterstitialAtALevelAndForARewardedVideo) {
    AdSettings settings = PausingSettings();
    settings.useTimeBetweenInterstitials = false;
    AdvertisementManager& manager = MakeManager(settings);
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    std::vector<int64_t> heard;
    ValueCallback record = [&](const Value& v) {
        // The result arrives as an int64_t, not as an AdResult, and As gives null for a value of
        // another type, so the pointer is tested before it is read.
        if (const int64_t* n = v.As<int64_t>()) heard.push_back(*n);
    };
    // Level 7 is prime: no interstitial; level 8 gets one.
    MessageManager::main().PostNotification(message_ids::kShowInterstitial, {}, ValueMap{{"level", 7}});
    MessageManager::main().PostNotification(message_ids::kShowInterstitial, {},
                                            ValueMap{{"level", 8}, {"callback", Value(record)}});
    MessageManager::main().PostNotification(message_ids::kShowRewarded);
    EXPECT_THAT(adapter.calls, ElementsAre("kind:Any", "rewarded"));
    adapter.lastInterstitial(AdResult::Skipped);
    EXPECT_THAT(heard, ElementsAre(static_cast<int64_t>(AdResult::Skipped)));
    // The manager must take its observers off the bus when it goes. Otherwise this last message
    // would be delivered to a destroyed object.
    platform::DestroyImmediate(manager.node());
    MessageManager::main().PostNotification(message_ids::kShowRewarded);
    EXPECT_EQ(MessageManager::main().ObserverCount(message_ids::kShowRewarded), 0u);
}

// No result has come when the manager is destroyed, and none could release the pause afterwards.
// The manager therefore has to restore the time scale and the listener itself on its way out.
TEST_F(AdsTest, AManagerThatGoesWhileAnAdIsUpGivesMusicAndTimeBack) {
    AdvertisementManager& manager = MakeManager(PausingSettings());
    FakeAdapter adapter(0);
    manager.RegisterAdManager(&adapter);
    ASSERT_TRUE(AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any));
    platform::DestroyImmediate(manager.node());
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
    EXPECT_FALSE(platform::AudioListener::Paused());
}

// A provider may be given by name or by number: 1 becomes AdMob. The unknown name is dropped with
// a logged warning that quotes it, and the entries after it are still read in order. Keys missing
// from the record keep their defaults, such as the 40 seconds between interstitials and the music
// pause being off.
TEST_F(AdsTest, SettingsComeFromTheRecordAndUnknownProvidersAreLeftOut) {
    platform::LogCapture log;
    AdSettings s = AdSettings::FromJson(platform::Json::parse(R"({
        "fromLevel": 3, "bannerPosition": "top", "advertisementProviders": ["AppLovin", "Nowhere", 1],
        "timePreventInterstitialFromReward": 12, "UsePauseGameOnDesktop": true,
        "AppLovinSettings": {"AndroidBannerAdUnitId": "b"}})"));
    EXPECT_EQ(s.fromLevel, 3);
    EXPECT_EQ(s.bannerPosition, ui::BannerPosition::top);
    EXPECT_THAT(s.advertisementProviders, ElementsAre(AdvertisementProviders::AppLovin, AdvertisementProviders::AdMob));
    EXPECT_EQ(s.timePreventInterstitialFromReward, 12);
    EXPECT_EQ(s.timePreventInterstitualFromInterstitial, 40);
    EXPECT_TRUE(s.UsePauseGameOnDesktop);
    EXPECT_FALSE(s.UsePauseMusicOnDesktop);
    EXPECT_EQ(s.appLovinSettings.AndroidBannerAdUnitId, "b");
    EXPECT_TRUE(log.Contains(std::string(ad_settings_messages::kUnknownProvider) + "\"Nowhere\""));
}

// Pins the values of the deployment record, so changing one of them there means changing it here
// as well. For the interstitial unit ID only its presence is checked, not its text.
TEST_F(AdsTest, TheDeploymentRecordListsAppLovinWithFreshRecordPacingAndPausesOnTheDesktop) {
    const AdSettings& s = AdSettings::Deployment();
    EXPECT_TRUE(s.LoadAdvertisementModule);
    EXPECT_THAT(s.advertisementProviders, ElementsAre(AdvertisementProviders::AppLovin));
    EXPECT_EQ(s.fromLevel, 0);
    EXPECT_EQ(s.timePreventInterstitualFromInterstitial, 40);
    EXPECT_EQ(s.timePreventInterstitialFromReward, 30);
    EXPECT_TRUE(s.UsePauseMusicOnDesktop);
    EXPECT_TRUE(s.UsePauseGameOnDesktop);
    EXPECT_FALSE(s.appLovinSettings.AndroidInterstitialAdUnitId.empty());
}

} // namespace
} // namespace framework::testing
