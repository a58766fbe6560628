/*
 * Declares the common base of the ad network adapters and the placeholder adapters built on it.
 * The base is both a scene behaviour, whose life cycle drives registration, and the ad interface
 * through which the mediation manager asks for readiness and shows ads. A derived class passes its
 * provider to the base, which uses it to look up its place in the settings. The placeholders
 * differ mainly in how they treat a show request: some ignore it, some store the callback, one
 * reports failure at once, and some raise an error.
 */
#pragma once

#include "framework/ads/ad_manager_interface.h"
#include "framework/ads/ad_settings.h"
#include "platform/scene.h"

#include <string>

namespace framework {

// A forward declaration is enough here because the header only uses a pointer; code that calls the
// manager needs its full header.
class AdvertisementManager;

// What every network adapter shares: it sits on the mediation manager's object, reads the settings through
// that manager, and registers with it when it starts, unless its network is not listed.
class AdapterBase : public platform::Behaviour, public IAdManager {
public:
    // The provider is fixed for the adapter's lifetime and is the key that Order() searches for.
    explicit AdapterBase(AdvertisementProviders provider) : provider_(provider) {}
    AdvertisementProviders Provider() const { return provider_; }
    int Order() const override;
    void Start() override;
    void OnDestroy() override;
    // Raises a not-implemented error. The adapters in this header inherit that, so a network with
    // a consent window has to override it.
    void ShowConsentWindow() override;
    // Stays false for an adapter whose provider is not listed, and turns false again on
    // destruction.
    bool Registered() const { return registered_; }

protected:
    // Null when neither the adapter's node nor the shared instance offers a manager.
    AdvertisementManager* Manager() const;
    // Always returns a usable reference; without a manager it refers to default settings.
    const AdSettings& Settings() const;
    // Registers with the manager, once; false when the network is not listed (the adapter switches off).
    bool Register();
    // What a network does after it registered at start.
    virtual void OnRegistered() {}
    // Each slot holds a single pending callback, so a second request overwrites the first. Both
    // are protected so that derived adapters can fill them.
    InterstitialCallback interstitialCallback;
    RewardedAdCallback rewardedAdCallback;

private:
    AdvertisementProviders provider_;
    // Guards both directions: a repeated Register() does nothing, and OnDestroy() unregisters only
    // what was registered.
    bool registered_ = false;
};

// Zone names of the placement kinds, for the networks that place by zone.
const char* ZoneName(InterstitialKind kind);

// Networks that are not served in this deployment: they register like a real adapter and never have an ad.
class LabCaveManager : public AdapterBase {
public:
    LabCaveManager() : AdapterBase(AdvertisementProviders::LabCave) {}
    bool isInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    bool IsBannerReady() override { return false; }
    void ShowInterstitialByZone(const std::string&, InterstitialCallback) override {}
    // Notes the zone name instead of showing anything, so a WinZone request leaves "Winner" in
    // lastZone. The callback is not invoked.
    void ShowInterstitialByKind(InterstitialKind kind, InterstitialCallback) override { lastZone = ZoneName(kind); }
    void ShowRewardedVideo(RewardedAdCallback) override {}
    // Copies the Android key from the settings into appKey and opens no test screen.
    void ShowMediationTest() override;
    void ShowBanner(ui::BannerPosition) override {}
    void HideBanner() override {}
    // Both are public and start empty; they reflect the most recent interstitial request by kind
    // and the key fetched by ShowMediationTest().
    std::string lastZone, appKey;
};

// Differs from the other placeholders in two ways: it registers already in Awake, and it answers
// interstitial and rewarded requests immediately with Failed, so the caller is not left waiting.
class AdmobManager : public AdapterBase {
public:
    AdmobManager() : AdapterBase(AdvertisementProviders::AdMob) {}
    void Awake() override; // registers when created
    bool isInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    bool IsBannerReady() override { return false; }
    void ShowInterstitialByZone(const std::string&, InterstitialCallback callback) override;
    void ShowInterstitialByKind(InterstitialKind, InterstitialCallback callback) override;
    void ShowRewardedVideo(RewardedAdCallback callback) override;
    void ShowMediationTest() override;
    void ShowBanner(ui::BannerPosition) override {}
    void HideBanner() override {}
    // Each key is read once it is first found non-empty.
    const std::string& BannerKey();
    // Like its two siblings, returns a reference to a member, which is valid only as long as this
    // adapter exists.
    const std::string& InterstitialKey();
    const std::string& RewardedKey();

private:
    // Filled on demand by the getters; an empty string means that no key has been found so far.
    std::string bannerKey_, interstitialKey_, rewardedKey_;
};

// Only a request by zone keeps its callback; requests by kind and rewarded requests are dropped
// without an answer.
class IronsourceManager : public AdapterBase {
public:
    IronsourceManager() : AdapterBase(AdvertisementProviders::Ironsource) {}
    bool isInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    bool IsBannerReady() override { return false; }
    void ShowInterstitialByZone(const std::string&, InterstitialCallback callback) override;
    void ShowInterstitialByKind(InterstitialKind, InterstitialCallback) override {}
    void ShowRewardedVideo(RewardedAdCallback) override {}
    void ShowMediationTest() override {}
    void ShowBanner(ui::BannerPosition) override {}
    void HideBanner() override {}

protected:
    // Runs from Start after successful registration and just writes a log line, so an unlisted
    // network logs nothing.
    void OnRegistered() override;
};

// Interstitial and rewarded requests are ignored and their callbacks dropped, so a caller must not
// wait for an answer. The mediation test raises an error.
class UnityAdsManager : public AdapterBase {
public:
    UnityAdsManager() : AdapterBase(AdvertisementProviders::UnityAds) {}
    bool isInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    bool IsBannerReady() override { return true; }
    void ShowInterstitialByZone(const std::string&, InterstitialCallback) override {}
    void ShowInterstitialByKind(InterstitialKind, InterstitialCallback) override {}
    void ShowRewardedVideo(RewardedAdCallback) override {}
    void ShowMediationTest() override;
    void ShowBanner(ui::BannerPosition) override {}
    void HideBanner() override {}
};

// Stores the callback of every interstitial and rewarded request. Requests by zone and by kind
// share one slot, so the later of the two is the one that remains.
class ChartboostManager : public AdapterBase {
public:
    ChartboostManager() : AdapterBase(AdvertisementProviders::Chartboost) {}
    bool isInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    bool IsBannerReady() override { return false; }
    void ShowInterstitialByZone(const std::string&, InterstitialCallback callback) override;
    void ShowInterstitialByKind(InterstitialKind, InterstitialCallback callback) override;
    void ShowRewardedVideo(RewardedAdCallback callback) override;
    void ShowMediationTest() override;
    void ShowBanner(ui::BannerPosition) override {}
    void HideBanner() override {}
};

// Keeps the callback of a request by zone and ignores the other show requests. Its mediation test
// does nothing, where several of its siblings raise an error.
class AdmobBiddingManager : public AdapterBase {
public:
    AdmobBiddingManager() : AdapterBase(AdvertisementProviders::AdMobBidding) {}
    bool isInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    bool IsBannerReady() override { return false; }
    void ShowInterstitialByZone(const std::string&, InterstitialCallback callback) override;
    void ShowInterstitialByKind(InterstitialKind, InterstitialCallback) override {}
    void ShowRewardedVideo(RewardedAdCallback) override {}
    void ShowMediationTest() override {}
    void ShowBanner(ui::BannerPosition) override {}
    void HideBanner() override {}
};

// Fyber and AdColony place banners by name and log the request.
class PlacementLoggingManager : public AdapterBase {
public:
    using AdapterBase::AdapterBase;
    bool isInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    bool IsBannerReady() override { return false; }
    // Raises a not-implemented error, so these networks have to be addressed by kind.
    void ShowInterstitialByZone(const std::string&, InterstitialCallback) override;
    void ShowInterstitialByKind(InterstitialKind, InterstitialCallback callback) override;
    void ShowRewardedVideo(RewardedAdCallback callback) override;
    void ShowMediationTest() override;
    // Writes the placement id and the position to the log; no banner appears, which fits
    // IsBannerReady() being false.
    void ShowBanner(ui::BannerPosition position) override;
    void HideBanner() override {}

protected:
    // The one thing a derived network must supply: its own block of placement ids. It is returned
    // by reference, so it must refer to something that outlives the call, such as the manager's
    // settings.
    virtual const NetworkPlacements& Placements() const = 0;
};

// Adds to the logging base its provider, its placement block and a fixed mapping from network
// events to ad results.
class FyberManager : public PlacementLoggingManager {
public:
    FyberManager() : PlacementLoggingManager(AdvertisementProviders::Fyber) {}
    // How the network's events would map to results, were it wired to one.
    static AdResult ResultOfShown() { return AdResult::Shown; }
    // Hiding an ad counts as Closed, which is separate from Rewarded: finishing a rewarded video
    // and dismissing it are different results.
    static AdResult ResultOfHidden() { return AdResult::Closed; }
    static AdResult ResultOfShowFailure() { return AdResult::Failed; }
    static AdResult ResultOfRewardedCompletion() { return AdResult::Rewarded; }

protected:
    // Fetched through Settings() on each call, so the adapter keeps no copy of the ids.
    const NetworkPlacements& Placements() const override { return Settings().FyberSettings; }
};

// Takes all its behaviour from the logging base and differs from FyberManager only in provider,
// placement block and the absence of result mappings.
class AdColonyManager : public PlacementLoggingManager {
public:
    AdColonyManager() : PlacementLoggingManager(AdvertisementProviders::AdColony) {}

protected:
    const NetworkPlacements& Placements() const override { return Settings().AdColonySettings; }
};

// Derives straight from AdapterBase although the settings hold a placement block for it too. As a
// result a request by zone stores its callback instead of raising an error, and a banner request
// is not logged.
class VungleManager : public AdapterBase {
public:
    VungleManager() : AdapterBase(AdvertisementProviders::Vungle) {}
    bool isInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    bool IsBannerReady() override { return false; }
    void ShowInterstitialByZone(const std::string&, InterstitialCallback callback) override;
    void ShowInterstitialByKind(InterstitialKind, InterstitialCallback callback) override;
    void ShowRewardedVideo(RewardedAdCallback callback) override;
    void ShowMediationTest() override;
    void ShowBanner(ui::BannerPosition) override {}
    void HideBanner() override {}
};

// The adapter of a provider on a node: the one already there, else a new one. Null for a value without one.
platform::Behaviour* EnsureAdapter(platform::Node& node, AdvertisementProviders provider);

namespace adapter_messages {
inline constexpr const char* kIronsourceInitialize = "IronsrouceManager :: Initialize";
// Prefix of the banner log line; the placement id, a separator and the position follow it.
inline constexpr const char* kShowBanner = "ShowBanner >> ";
} // namespace adapter_messages

} // namespace framework
