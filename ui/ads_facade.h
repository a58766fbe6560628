#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ui {

enum class AdResult : int32_t { Skipped = 0, Failed = 1, NotReady = 2, Closed = 3, Rewarded = 4, Shown = 5 };
enum class InterstitialKind : int32_t {
    Static = 0,
    Video = 1,
    PauseZone = 2,
    WinZone = 3,
    LoseZone = 4,
    StartLevelZone = 5,
    OnNewGameZone = 6,
    OnMainMenu = 7,
    OnLevelUP = 8,
    Any = 9
};
enum class BannerPosition : int32_t { top = 0, bottom = 1 };

using InterstitialCallback = std::function<void(AdResult)>;
using RewardedAdCallback = std::function<void(AdResult, std::string type, double amount)>;

// The static face of the ad mediation manager as the screens call it. While no manager is attached every
// question answers not ready and every request does nothing (it is still counted, so tests and scripts can
// see the pacing). The mediation manager attaches itself through `Attach` when it starts.
class AdvertisementManager {
public:
    struct Backend {
        std::function<bool()> isInterstitialReady;
        std::function<bool(int level, InterstitialCallback, InterstitialKind)> showInterstitial;
        std::function<bool()> isRewardedVideoReady;
        std::function<bool(RewardedAdCallback)> showRewardedVideo;
        std::function<void(BannerPosition)> showBanner;
        std::function<void()> hideBanner;
        std::function<bool()> isBannerShown;
        std::function<BannerPosition()> bannerEdge;
    };
    static void Attach(Backend backend);
    static void Detach();
    static bool HasInstance();

    static bool IsInterstitialReady();
    static bool ShowInterstitial(int currentLevel, InterstitialCallback callback, InterstitialKind kind);
    static bool IsRewardedVideoReady();
    static bool ShowRewardedVideo(RewardedAdCallback callback);
    static void ShowBanner(BannerPosition position = BannerPosition::bottom);
    static void HideBanner();
    // A banner strip is on screen; the layout keeps its height free at the banner's edge.
    static bool IsBannerShown();
    static BannerPosition BannerEdge();
    static float GetBannerHeightInPixels() { return 80.0f; }

    // Requests made since the last ResetCounts, with or without a manager.
    struct Counts {
        int interstitialRequests = 0;
        int rewardedRequests = 0;
        int bannerShows = 0;
        int bannerHides = 0;
    };
    static const Counts& RequestCounts();
    static void ResetCounts();
};

} // namespace ui
