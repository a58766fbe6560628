#pragma once

#include "framework/ads/advertisement_manager.h"
#include "framework/services/dispatcher.h"
#include "framework/services/message_manager.h"
#include "platform/ad_network.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "storage/player_prefs.h"
#include "tests/platform/core/fixture.h"
#include "tests/storage/temp_folder.h"
#include "ui/ads_facade.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace framework::testing {

// Settings of a fresh record with the desktop pause switches on and no networks listed.
inline AdSettings PausingSettings() {
    AdSettings settings;
    settings.UsePauseMusicOnDesktop = true;
    settings.UsePauseGameOnDesktop = true;
    return settings;
}

// A world with a main-thread dispatcher, a framework preferences file of its own and a wall clock that only
// moves with Clock::Advance, so pacing limits can be hit exactly.
class AdsTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Quorvel::PlayerPrefs::Open({.folder = folder.path()});
        MessageManager::main().Clear();
        platform::AdNetwork::Reset();
        platform::Time::timeScale = 1.0f;
        platform::AudioListener::SetPaused(false);
        AdvertisementManager::SetDebugBuildForTests(false);
        AdvertisementManager::crossPromotion = nullptr;
        base = std::chrono::system_clock::now();
        AdvertisementManager::wallClock = [this] {
            return base + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::duration<double>(platform::Clock::AdvancedSeconds() - advancedAtStart));
        };
        advancedAtStart = platform::Clock::AdvancedSeconds();
    }
    void TearDown() override {
        WorldTest::TearDown();
        platform::AdNetwork::Reset();
        AdvertisementManager::wallClock = nullptr;
        AdvertisementManager::crossPromotion = nullptr;
        AdvertisementManager::SetDebugBuildForTests(std::nullopt);
        MessageManager::main().Clear();
        platform::Time::timeScale = 1.0f;
        platform::AudioListener::SetPaused(false);
    }

    // A manager on its own object, started with the given settings.
    AdvertisementManager& MakeManager(AdSettings settings, const std::string& name = "Advertisement") {
        platform::Node& node = platform::World::Get().CreateRoot(name);
        platform::NodeRef ref = node.Ref();
        auto& manager = node.Add<AdvertisementManager>();
        // A second manager removes itself as it is added: nothing of it is left to set up.
        if (ref.expired() || ref.lock()->IsDestroyed()) return *AdvertisementManager::Instance();
        manager.settings = std::move(settings);
        Frames(1);
        return manager;
    }

    // Counts the posts of a bus message.
    std::shared_ptr<int> Count(const char* id) {
        auto count = std::make_shared<int>(0);
        MessageManager::main().AddObserver(id, MessageObserver(count.get(), id, [count](const Message&) { ++*count; }));
        return count;
    }

    storage_test::TempFolder folder;
    Dispatcher dispatcher;
    std::chrono::system_clock::time_point base;
    double advancedAtStart = 0.0;
};

// A network adapter whose readiness the test sets; it keeps the handlers it was given.
class FakeAdapter : public IAdManager {
public:
    explicit FakeAdapter(int order, bool ready = true)
        : order(order), interstitial(ready), rewarded(ready), banner(ready) {}
    int order;
    bool interstitial, rewarded, banner;
    std::vector<std::string> calls;
    InterstitialCallback lastInterstitial;
    RewardedAdCallback lastRewarded;

    int Order() const override { return order; }
    bool isInterstitialReady() override { return interstitial; }
    bool IsRewardedVideoReady() override { return rewarded; }
    bool IsBannerReady() override { return banner; }
    void ShowInterstitialByZone(const std::string& zone, InterstitialCallback cb) override {
        calls.push_back("zone:" + zone);
        lastInterstitial = std::move(cb);
    }
    void ShowInterstitialByKind(InterstitialKind kind, InterstitialCallback cb) override {
        calls.push_back(std::string("kind:") + InterstitialKindName(kind));
        lastInterstitial = std::move(cb);
    }
    void ShowRewardedVideo(RewardedAdCallback cb) override {
        calls.push_back("rewarded");
        lastRewarded = std::move(cb);
    }
    void ShowMediationTest() override { calls.push_back("test"); }
    void ShowConsentWindow() override { calls.push_back("consent"); }
    void ShowBanner(ui::BannerPosition position) override {
        calls.push_back(position == ui::BannerPosition::top ? "banner:top" : "banner:bottom");
    }
    void HideBanner() override { calls.push_back("hide"); }
};

} // namespace framework::testing
