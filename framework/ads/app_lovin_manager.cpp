/*
 * Connects the game's ad calls to the static AdNetwork interface. Registration copies the ad unit
 * ids and starts the network; once that has finished, consent is passed on and the enabled formats
 * get their event handlers and first load. From then on the handlers drive the cycle: a close or a
 * failure leads to the next load, and results go to the callback stored by the latest show call.
 * Revenue from the three formats meets in one method that fills a report for the sink.
 */
#include "framework/ads/app_lovin_manager.h"

#include "framework/ads/advertisement_manager.h"
#include "platform/device.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

namespace framework {

using platform::AdErrorCode;
using platform::AdFormat;
using platform::AdInfo;
using platform::AdNetwork;

// The exponent is held between 0 and 6: attempt 1 gives 2 seconds, attempt 3 gives 8, attempt 9 is
// cut to 6 and gives 64. Zero or a negative attempt gives 1 second.
double AppLovinManager::RetryDelaySeconds(int attempt) { return std::pow(2.0, std::min(6, std::max(0, attempt))); }

// The unit ids are copied before Initialize because the callback it is given leads straight to
// loads that use them. The key and the user id are also set before the network starts.
void AppLovinManager::OnRegistered() {
    const AppLovinSettings& ids = Settings().appLovinSettings;
    bannerAdUnitId = ids.AndroidBannerAdUnitId;
    interstitialAdUnitId = ids.AndroidInterstitialAdUnitId;
    rewardedAdUnitId = ids.AndroidRewardedAdUnitId;
    AdNetwork::SetSdkKey(ids.AppLovin_SDK_KEY);
    AdNetwork::SetUserId(platform::Device::Id());
    std::weak_ptr<platform::Behaviour> weak = weak_from_this();
    AdNetwork::Initialize([weak] {
        // The lock shows only that the object still exists in memory; Alive also rules out an
        // adapter that has already been destroyed but is still held somewhere.
        if (auto self = weak.lock())
            if (self->Alive()) static_cast<AppLovinManager*>(self.get())->OnSdkInitialized();
    });
}

void AppLovinManager::OnDestroy() {
    AdapterBase::OnDestroy();
    // The network's handlers point at this adapter.
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner})
        AdNetwork::SetEvents(format, {});
    // The banner was made through the network and not as part of this node, so it has to be taken
    // off the screen explicitly.
    if (bannerCreated_) AdNetwork::HideBanner(bannerAdUnitId);
}

void AppLovinManager::OnSdkInitialized() {
    // The privacy answers are given before any format is initialized, so the first ad requests
    // already go out under them.
    AdNetwork::SetHasUserConsent(hasAdsConsent && hasAdsConsent());
    AdNetwork::SetIsAgeRestrictedUser(false);
    AdNetwork::SetDoNotSell(true);
    const AdSettings& settings = Settings();
    if (settings.enableInterstitial) InitializeInterstitialAds();
    if (settings.enableRewardedVideo) InitializeRewardedAds();
    if (settings.enableBanner) InitializeBannerAds();
}

// --- interstitials ---

void AppLovinManager::InitializeInterstitialAds() {
    platform::AdEvents events;
    // A successful load ends the run of failures, so the next failure waits 2 seconds again.
    events.loaded = [this](const std::string&, const AdInfo&) { retryAttemptInterstitial = 0; };
    events.loadFailed = [this](const std::string&, AdErrorCode) {
        // Counted before the delay is worked out: the first failure makes this 1 and waits 2
        // seconds, the second waits 4.
        retryAttemptInterstitial += 1;
        ScheduleLoad(AdFormat::Interstitial, RetryDelaySeconds(retryAttemptInterstitial));
        if (interstitialCallback) interstitialCallback(AdResult::Failed);
    };
    events.displayFailed = [this](const std::string&, AdErrorCode, const AdInfo&) {
        LoadInterstitial();
        if (interstitialCallback) interstitialCallback(AdResult::Failed);
    };
    // The next load is requested before the callback runs, so a caller that reacts by asking for
    // another ad finds it already on its way.
    events.hidden = [this](const std::string&, const AdInfo&) {
        LoadInterstitial();
        if (interstitialCallback) interstitialCallback(AdResult::Skipped);
    };
    events.revenuePaid = [this](const std::string&, const AdInfo& info) {
        platform::Log::Info(applovin_messages::kInterstitialRevenue);
        TrackAdRevenue(info);
        // The callback stays stored after it is called. One showing can therefore report twice,
        // Shown when revenue is paid and Skipped when the ad closes, and callers must cope with
        // both.
        if (interstitialCallback) interstitialCallback(AdResult::Shown);
    };
    // Handlers are set before the first load, so its result cannot be missed.
    AdNetwork::SetEvents(AdFormat::Interstitial, std::move(events));
    LoadInterstitial();
}

void AppLovinManager::LoadInterstitial() { AdNetwork::Load(AdFormat::Interstitial, interstitialAdUnitId); }

bool AppLovinManager::isInterstitialReady() { return AdNetwork::IsReady(AdFormat::Interstitial, interstitialAdUnitId); }

void AppLovinManager::ShowInterstitialByKind(InterstitialKind kind, InterstitialCallback callback) {
    ShowInterstitialByZone(InterstitialKindName(kind), std::move(callback));
}

void AppLovinManager::ShowInterstitialByZone(const std::string& zone, InterstitialCallback callback) {
    // Stored before Show, since the handlers read this member and may fire as soon as the ad is
    // asked for. It replaces the callback of any earlier show.
    interstitialCallback = std::move(callback);
    // The zone "Any" stands for no particular placement and is sent as an empty one; other zones
    // pass unchanged.
    AdNetwork::Show(AdFormat::Interstitial, interstitialAdUnitId, zone == "Any" ? "" : zone);
}

// --- rewarded ---

void AppLovinManager::InitializeRewardedAds() {
    using namespace applovin_messages;
    // Gives the caller a result with a fixed reward label and an amount of 1, whatever the result
    // is, so callers must look at the result before granting anything. The handlers hold copies of
    // this lambda because it is local to this method.
    auto report = [this](AdResult result) {
        if (rewardedAdCallback) rewardedAdCallback(result, ad_messages::kRewardType, 1.0);
    };
    platform::AdEvents events;
    events.loaded = [this](const std::string&, const AdInfo&) {
        platform::Log::Info(kRewardedLoaded);
        rewardedRetryAttempt = 0;
    };
    // Unlike interstitials, a failed load is only logged and retried here; the stored callback is
    // not told.
    events.loadFailed = [this](const std::string&, AdErrorCode code) {
        rewardedRetryAttempt += 1;
        platform::Log::Info(std::string(kRewardedLoadFailed) + platform::AdErrorCodeName(code));
        ScheduleLoad(AdFormat::Rewarded, RetryDelaySeconds(rewardedRetryAttempt));
    };
    events.displayFailed = [this, report](const std::string&, AdErrorCode code, const AdInfo&) {
        platform::Log::Info(std::string(kRewardedDisplayFailed) + platform::AdErrorCodeName(code));
        report(AdResult::Failed);
        LoadRewardedAd();
    };
    events.displayed = [](const std::string&, const AdInfo&) { platform::Log::Info(kRewardedDisplayed); };
    events.clicked = [](const std::string&, const AdInfo&) { platform::Log::Info(kRewardedClicked); };
    events.hidden = [this, report](const std::string&, const AdInfo&) {
        // Closing reports Skipped even if the reward was given in the same showing. A caller can
        // thus get both Rewarded and Skipped, and must not take the second as a withdrawal of the
        // first.
        report(AdResult::Skipped);
        LoadRewardedAd();
    };
    // The network's own reward label and amount are not passed on.
    events.rewardReceived = [report](const std::string&, const std::string&, int, const AdInfo&) {
        report(AdResult::Rewarded);
    };
    events.revenuePaid = [this](const std::string&, const AdInfo& info) {
        platform::Log::Info(kRewardedRevenue);
        TrackAdRevenue(info);
    };
    AdNetwork::SetEvents(AdFormat::Rewarded, std::move(events));
    LoadRewardedAd();
}

void AppLovinManager::LoadRewardedAd() { AdNetwork::Load(AdFormat::Rewarded, rewardedAdUnitId); }

bool AppLovinManager::IsRewardedVideoReady() { return AdNetwork::IsReady(AdFormat::Rewarded, rewardedAdUnitId); }

void AppLovinManager::ShowRewardedVideo(RewardedAdCallback callback) {
    rewardedAdCallback = std::move(callback);
    AdNetwork::Show(AdFormat::Rewarded, rewardedAdUnitId);
}

// --- banner ---

void AppLovinManager::InitializeBannerAds() {
    using namespace applovin_messages;
    platform::AdEvents events;
    events.loaded = [](const std::string&, const AdInfo&) { platform::Log::Info(kBannerLoaded); };
    // A failed banner load is only logged; this adapter schedules no retry for banners.
    events.loadFailed = [](const std::string&, AdErrorCode code) {
        platform::Log::Info(std::string(kBannerLoadFailed) + platform::AdErrorCodeName(code));
    };
    events.clicked = [](const std::string&, const AdInfo&) { platform::Log::Info(kBannerClicked); };
    events.revenuePaid = [this](const std::string&, const AdInfo& info) {
        platform::Log::Info(kBannerRevenue);
        TrackAdRevenue(info);
    };
    AdNetwork::SetEvents(AdFormat::Banner, std::move(events));
    AdNetwork::CreateBanner(bannerAdUnitId,
                            Settings().bannerPosition == ui::BannerPosition::bottom ? platform::AdBannerEdge::Bottom
                                                                                    : platform::AdBannerEdge::Top,
                            platform::Color{0, 0, 0, 1});
    bannerCreated_ = true;
    // Carries out a ShowBanner that came before the banner existed. A HideBanner in between clears
    // the wish, so the last call wins.
    if (bannerWanted_) AdNetwork::ShowBanner(bannerAdUnitId);
}

// The position passed in has no effect here: the edge was chosen from the settings when the banner
// was created.
void AppLovinManager::ShowBanner(ui::BannerPosition) {
    bannerWanted_ = true;
    if (bannerCreated_) AdNetwork::ShowBanner(bannerAdUnitId);
}

void AppLovinManager::HideBanner() {
    bannerWanted_ = false;
    if (bannerCreated_) AdNetwork::HideBanner(bannerAdUnitId);
}

void AppLovinManager::ShowMediationTest() { AdNetwork::ShowMediationDebugger(); }

// --- shared ---

void AppLovinManager::ScheduleLoad(AdFormat format, double seconds) {
    platform::StartRoutine(this, LoadAfter(this, format, seconds));
}

// The owner outlives the routine: a routine ends when its owner is destroyed.
platform::Routine AppLovinManager::LoadAfter(AppLovinManager* self, AdFormat format, double seconds) {
    // Real seconds: a full-screen ad stops game time, and the loads must go on meanwhile.
    co_await platform::WaitRealtime(seconds);
    // Only interstitial and rewarded loads are scheduled, so everything else is taken as rewarded.
    // A further format would need its own branch.
    if (format == AdFormat::Interstitial) self->LoadInterstitial();
    else self->LoadRewardedAd();
}

void AppLovinManager::TrackAdRevenue(const AdInfo& info) {
    // Without a sink the report is skipped, but the log line below is still written. The platform
    // and currency fields keep the record's defaults.
    if (revenueSink) {
        AdRevenueRecord record;
        record.revenue = info.revenue;
        record.adFormat = info.adFormat;
        record.placement = info.placement;
        record.adUnitId = info.adUnitIdentifier;
        record.networkName = info.networkName;
        record.networkPlacement = info.networkPlacement;
        record.revenuePrecision = info.revenuePrecision;
        revenueSink(record);
    }
    platform::Log::Info(std::string(applovin_messages::kTrackAdRevenue) + info.ToString());
}

} // namespace framework
