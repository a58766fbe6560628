#pragma once

#include "platform/ad_network.h"
#include "platform/json.h"
#include "ui/ads_facade.h"

#include <string>
#include <vector>

namespace framework {

using ui::BannerPosition;

enum class AdvertisementProviders : int32_t {
    LabCave = 0,
    AdMob = 1,
    Ironsource = 2,
    UnityAds = 3,
    Chartboost = 4,
    AppLovin = 5,
    AdMobBidding = 6,
    Fyber = 7,
    Vungle = 8,
    AdColony = 9
};
const char* ProviderName(AdvertisementProviders provider);

// Placement ids of one network (AdColony, Fyber, Vungle).
struct NetworkPlacements {
    std::string AndroidAppId, AndroidInterstitialPlacement, AndroidRewardedPlacement, AndroidBannerPlacement, iosAppId,
        iosInterstitialPlacement, iosRewardedPlacement, iosBannerPlacement;
};

struct AppLovinSettings {
    std::string AppLovin_SDK_KEY;
    std::string AndroidInterstitialAdUnitId, AndroidRewardedAdUnitId, AndroidBannerAdUnitId;
    std::string iosInterstitialAdUnitId, iosRewardedAdUnitId, iosBannerAdUnitId;
};

// The advertising part of the deployment's framework settings: which networks serve, in which order, and how
// ads are paced. A fresh record has the defaults below; the deployment's values come from the content record
// "ZentuSettings" (the framework settings record the start-up scene reads).
struct AdSettings {
    bool LoadAdvertisementModule = false;
    bool enableInterstitial = true;
    int fromLevel = 0;
    bool useTimeBetweenInterstitials = true;
    int timePreventInterstitialFromReward = 30;       // seconds
    int timePreventInterstitualFromInterstitial = 40; // seconds
    bool enableRewardedVideo = true;
    int videoRewardAmount = 0;
    bool enableBanner = true;
    BannerPosition bannerPosition = BannerPosition::bottom;
    std::vector<AdvertisementProviders> advertisementProviders;
    bool UsePauseMusicOnIos = true, UsePauseGameOnIos = true;
    bool UsePauseMusicOnAndroid = false, UsePauseGameOnAndroid = false;
    // What a desktop build consults in place of the phone pairs.
    bool UsePauseMusicOnDesktop = false, UsePauseGameOnDesktop = false;
    NetworkPlacements FyberSettings, VungleSettings, AdColonySettings;
    AppLovinSettings appLovinSettings; // "AppLovinSettings" in the record
    std::string LabCave_AppKeyAndroid, LabCave_AppKeyIOS, AdMob_AppKeyAndroid, AdMob_AppKeyIOS;
    std::string AdMobBidding_BannerKeyAndroid, AdMobBidding_InterstitialKeyAndroid, AdMobBidding_RewardedKeyAndroid,
        AdMobBidding_BannerKeyIOS, AdMobBidding_InterstitialKeyIOS, AdMobBidding_RewardedKeyIOS;
    std::string Ironsource_AppKeyAndroid, Ironsource_AppKeyIOS, UnityAds_GameIdAndroid, UnityAds_GameIdIOS;

    // Members missing from the record keep their defaults; a provider name that is not known is logged and
    // left out.
    static AdSettings FromJson(const platform::Json& record);
    // The deployment's record, loaded on first use; a missing or broken record is logged and gives a fresh one.
    static const AdSettings& Deployment();
};

// The ad network stand-in's defaults, from the content record "AdNetworkSettings" ("fillRate",
// "latencySeconds", "failMode", "interstitialSeconds", "rewardedSeconds"); a missing record gives the
// network's own defaults.
platform::AdNetworkConfig AdNetworkDefaults();

namespace ad_settings_messages {
inline constexpr const char* kRecord = "ZentuSettings"; // the framework settings record
inline constexpr const char* kNetworkRecord = "AdNetworkSettings";
inline constexpr const char* kUnknownProvider = "Unknown advertisement provider in the settings: ";
inline constexpr const char* kRecordFailed = "ZentuSettings can't be loaded: ";
} // namespace ad_settings_messages

} // namespace framework
