#pragma once

#include "ui/ads_facade.h"

#include <string>

namespace framework {

using ui::AdResult;
using ui::InterstitialCallback;
using ui::InterstitialKind;
using ui::RewardedAdCallback;

enum class AdType : int32_t { Intertstitial = 0, Rewarded = 1 };
enum class MediationType : int32_t { FirstServed = 0, Sequential = 1, Random = 2 };

const char* AdResultName(AdResult result);
const char* InterstitialKindName(InterstitialKind kind);
const char* AdTypeName(AdType type);

// One ad network as the mediation manager sees it.
class IAdManager {
public:
    virtual ~IAdManager() = default;
    // Position of the network in the settings' provider list; -1 when it is not listed.
    virtual int Order() const = 0;
    virtual bool isInterstitialReady() = 0;
    virtual bool IsRewardedVideoReady() = 0;
    virtual bool IsBannerReady() = 0;
    virtual void ShowInterstitialByZone(const std::string& zone, InterstitialCallback callback) = 0;
    virtual void ShowInterstitialByKind(InterstitialKind kind, InterstitialCallback callback) = 0;
    virtual void ShowRewardedVideo(RewardedAdCallback callback) = 0;
    virtual void ShowMediationTest() = 0;
    virtual void ShowConsentWindow() = 0;
    virtual void ShowBanner(ui::BannerPosition position) = 0;
    virtual void HideBanner() = 0;
};

// A caller's veto over interstitials per zone.
class IAdPermission {
public:
    virtual ~IAdPermission() = default;
    virtual bool CanShow(const std::string& zone) = 0;
};

namespace ad_errors {
inline constexpr const char* kNotImplemented = "The method or operation is not implemented.";
} // namespace ad_errors

} // namespace framework
