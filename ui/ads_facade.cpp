/*
 * Passes ad questions and requests on to one process-wide set of callbacks and counts the requests
 * on the way. The callbacks and the counters sit in function-local statics that every method
 * reaches through Live and MutableCounts. The backend is looked up afresh on each call, so Attach
 * and Detach take effect from the next call on.
 */
#include "ui/ads_facade.h"

#include <optional>

namespace ui {
namespace {

std::optional<AdvertisementManager::Backend>& Live() {
    static std::optional<AdvertisementManager::Backend> backend;
    return backend;
}

AdvertisementManager::Counts& MutableCounts() {
    static AdvertisementManager::Counts counts;
    return counts;
}

} // namespace

// Replaces the whole backend; a function left empty in it is treated as if nothing were attached
// for that one call.
void AdvertisementManager::Attach(Backend backend) { Live() = std::move(backend); }
void AdvertisementManager::Detach() { Live().reset(); }
bool AdvertisementManager::HasInstance() { return Live().has_value(); }

bool AdvertisementManager::IsInterstitialReady() {
    return Live() && Live()->isInterstitialReady && Live()->isInterstitialReady();
}

bool AdvertisementManager::ShowInterstitial(int currentLevel, InterstitialCallback callback, InterstitialKind kind) {
    ++MutableCounts().interstitialRequests;
    // On this path the callback is dropped uncalled, so a caller that stopped something to wait
    // for the ad must undo that itself on false.
    if (!Live() || !Live()->showInterstitial) return false;
    return Live()->showInterstitial(currentLevel, std::move(callback), kind);
}

bool AdvertisementManager::IsRewardedVideoReady() {
    return Live() && Live()->isRewardedVideoReady && Live()->isRewardedVideoReady();
}

bool AdvertisementManager::ShowRewardedVideo(RewardedAdCallback callback) {
    ++MutableCounts().rewardedRequests;
    if (!Live() || !Live()->showRewardedVideo) return false;
    return Live()->showRewardedVideo(std::move(callback));
}

void AdvertisementManager::ShowBanner(BannerPosition position) {
    ++MutableCounts().bannerShows;
    if (Live() && Live()->showBanner) Live()->showBanner(position);
}

void AdvertisementManager::HideBanner() {
    ++MutableCounts().bannerHides;
    if (Live() && Live()->hideBanner) Live()->hideBanner();
}

bool AdvertisementManager::IsBannerShown() { return Live() && Live()->isBannerShown && Live()->isBannerShown(); }

BannerPosition AdvertisementManager::BannerEdge() {
    return Live() && Live()->bannerEdge ? Live()->bannerEdge() : BannerPosition::bottom;
}

// Hands out the live counters, not a snapshot: copy them to compare before and after.
const AdvertisementManager::Counts& AdvertisementManager::RequestCounts() { return MutableCounts(); }
void AdvertisementManager::ResetCounts() { MutableCounts() = {}; }

} // namespace ui
