#pragma once

#include "framework/ads/adapters.h"
#include "platform/ad_network.h"
#include "platform/routine.h"

#include <functional>
#include <string>

namespace framework {

// One ad-revenue report for the attribution service.
struct AdRevenueRecord {
    std::string adPlatform = "AppLovin";
    std::string currency = "USD";
    double revenue = 0.0;
    std::string adFormat, placement, adUnitId, networkName, networkPlacement, revenuePrecision;
};

// The live adapter: drives the ad network, keeps one interstitial and one rewarded video loaded (loading
// again after every close or failure, with a doubling wait after failed loads), and keeps the banner ready
// at the configured edge.
class AppLovinManager : public AdapterBase {
public:
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    int rewardedRetryAttempt = 0;
    int retryAttemptInterstitial = 0;
    int interstitialRetryAttempt = 0;         // declared for the network's other formats; unused
    int rewardedInterstitialRetryAttempt = 0; // unused
    int retryAttempRW = 0;                    // unused

    // Whether the player agreed to personalised ads; asked when the network has started. Empty: no answer,
    // taken as no.
    static inline std::function<bool()> hasAdsConsent;
    // Where revenue reports go (the attribution service); empty: nowhere.
    static inline std::function<void(const AdRevenueRecord&)> revenueSink;

    // Seconds before loading again after `attempt` failed loads in a row: 2, 4, 8, ... up to 64.
    static double RetryDelaySeconds(int attempt);

    AppLovinManager() : AdapterBase(AdvertisementProviders::AppLovin) {}

    bool isInterstitialReady() override;
    bool IsRewardedVideoReady() override;
    bool IsBannerReady() override { return true; }
    void ShowInterstitialByZone(const std::string& zone, InterstitialCallback callback) override;
    void ShowInterstitialByKind(InterstitialKind kind, InterstitialCallback callback) override;
    void ShowRewardedVideo(RewardedAdCallback callback) override;
    void ShowMediationTest() override;
    void ShowBanner(ui::BannerPosition position) override;
    void HideBanner() override;
    void OnDestroy() override;

protected:
    void OnRegistered() override;

private:
    void OnSdkInitialized();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void ScheduleLoad(platform::AdFormat format, double seconds);
    void TrackAdRevenue(const platform::AdInfo& info);
    static platform::Routine LoadAfter(AppLovinManager* self, platform::AdFormat format, double seconds);

    bool bannerCreated_ = false;
    bool bannerWanted_ = false; // shown before the network had started: shows once the banner exists
};

namespace applovin_messages {
inline constexpr const char* kInterstitialRevenue = "Interstitial revenue paid";
inline constexpr const char* kRewardedLoaded = "Rewarded ad loaded";
inline constexpr const char* kRewardedLoadFailed = "Rewarded ad failed to load with error code: ";
inline constexpr const char* kRewardedDisplayFailed = "Rewarded ad failed to display with error code: ";
inline constexpr const char* kRewardedDisplayed = "Rewarded ad displayed";
inline constexpr const char* kRewardedClicked = "Rewarded ad clicked";
inline constexpr const char* kRewardedRevenue = "Rewarded ad revenue paid";
inline constexpr const char* kBannerLoaded = "Banner ad loaded";
inline constexpr const char* kBannerLoadFailed = "Banner ad failed to load with error code: ";
inline constexpr const char* kBannerClicked = "Banner ad clicked";
inline constexpr const char* kBannerRevenue = "Banner ad revenue paid";
inline constexpr const char* kTrackAdRevenue = "TrackAdRevenue >> ";
} // namespace applovin_messages

} // namespace framework
