#pragma once

#include "framework/ads/ad_manager_interface.h"
#include "framework/ads/ad_settings.h"
#include "framework/services/message_manager.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace framework {

// The one entry point of every ad request: it keeps the ordered list of network adapters, chooses the one
// that serves each request, paces interstitials by wall-clock time and by a request counter kept in the
// framework's preferences, pauses music and game time while a full-screen ad is up, and reports each result
// to the caller (on the main thread) and to the message bus. Every static operation acts on the live
// instance and answers "not ready" without one.
class AdvertisementManager : public platform::Behaviour {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // --- scene set-up ---
    // Empty until Start, which takes the deployment's record; a test may fill it before.
    std::optional<AdSettings> settings;
    bool usePrimesSelector = true;
    MediationType mediationType = MediationType::FirstServed;

    // --- state ---
    std::vector<IAdManager*> _adManagers;
    TimePoint TimeLastShowAd = TimePoint::min();
    AdType LastAdType = AdType::Intertstitial;
    int nextIndexForInterstitial = 0;
    int nextIndexForRewarded = 0;
    int nextIndexForBanner = 0;
    IAdManager* fallbackManager = nullptr;
    bool isDebugBuild = false;

    // The cross-promotion pop-up: given a close handler, either shows a pop-up and answers true (and calls
    // the handler once when it closes) or answers false. Empty: there is none (answers false).
    static inline std::function<bool(std::function<void(bool, std::string)>)> crossPromotion;
    // Where pacing reads the wall clock; empty: platform::Clock::NowUtc. Tests fix it to reach exact limits.
    static inline std::function<TimePoint()> wallClock;
    static TimePoint Now();
    // Whether this build counts as a debug build; tests switch it.
    static bool DebugBuild();
    static void SetDebugBuildForTests(std::optional<bool> debug);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static AdvertisementManager* Instance();
    static bool IsInterstitialReady();
    static bool WillShowInterstitial(int currentLevel);
    static bool ShowInterstitial(int currentLevel, InterstitialCallback callback, InterstitialKind kind);
    static bool ShowInterstitial(IAdPermission* adPermission, InterstitialCallback callback, const std::string& zone);
    static bool IsRewardedVideoReady();
    static bool ShowRewardedVideo(RewardedAdCallback callback);
    static bool IsBannerReady();
    static bool ShowBanner();
    static void HideBanner();
    static float GetBannerHeightInPixels() { return 80.0f; }
    static void ShowConsentWindow(int index);
    static void ShowAdvertisementTest(int index);
    static bool IsPrimeNumber(int n);

    void RegisterAdManager(IAdManager* adapter);
    // An adapter that goes away leaves the lists.
    void UnregisterAdManager(IAdManager* adapter);

    // --- settings accessors ---
    bool EnableInterstitial() const { return Settings().enableInterstitial; }
    int Level() const { return Settings().fromLevel; }
    bool EnableRewardedVideo() const { return Settings().enableRewardedVideo; }
    bool EnableBanner() const { return Settings().enableBanner; }
    bool UseTimeBetweenInterstitials() const { return Settings().useTimeBetweenInterstitials; }
    int TimePreventInterstitialFromReward() const { return Settings().timePreventInterstitialFromReward; }
    int TimePreventInterstitualFromInterstitial() const { return Settings().timePreventInterstitualFromInterstitial; }
    ui::BannerPosition bannerPosition() const { return Settings().bannerPosition; }
    int videoRewardAmount() const { return Settings().videoRewardAmount; }
    // On this desktop platform the desktop pair of switches decides.
    bool usePauseMusic() const { return Settings().UsePauseMusicOnDesktop; }
    bool usePauseGame() const { return Settings().UsePauseGameOnDesktop; }
    bool UsePrimesSelector() const { return usePrimesSelector; }
    const AdSettings& Settings() const;

    // Music or game time is held by a full-screen ad.
    bool Paused() const { return musicPaused_ || gamePaused_; }

private:
    enum class SearchKind { Interstitial, Rewarded, Banner };
    IAdManager* Search(SearchKind kind);
    bool ShowInterstitialWith(InterstitialCallback callback,
                              const std::function<void(IAdManager&, InterstitialCallback)>& show, bool stamp);
    InterstitialCallback InterstitialHandler(InterstitialCallback callback);
    RewardedAdCallback RewardedHandler(RewardedAdCallback callback);
    void Stamp(AdType type);
    void PauseMusic();
    void PauseGame();
    void UnpauseMusic();
    void UnpauseGame();
    void OnShowInterstitialMessage(const Message& message);
    void OnShowRewardedMessage(const Message& message);
    bool OfferCrossPromotion(InterstitialCallback callback);
    void AttachFacade();

    bool live_ = false; // this is the instance (a second one takes no part)
    bool musicPaused_ = false;
    bool gamePaused_ = false;
    bool observing_ = false;
    std::mt19937 random_{std::random_device{}()};
    // The view of the live manager, taken in Awake unless another one holds it.
    std::optional<platform::ScopedInstance<AdvertisementManager>> instanceView_;
};

namespace ad_messages {
inline constexpr const char* kLevelsKey = "ORVIK_levels";
inline constexpr const char* kNoProviders = "No Advertisement Providers selected on Settings file!";
inline constexpr const char* kProvider = "Provider: ";
inline constexpr const char* kTestEnabled = "Orvik.AdvertisementManager test enabled : ";
inline constexpr const char* kNoAdapterClass = "The selected Provider has no associated Manager.";
inline constexpr const char* kInterstitialFrom = "ORVIK: Interstitial from provider ";
inline constexpr const char* kRewardedFrom = "ORVIK: Rewarded Video from provider ";
inline constexpr const char* kBannerFrom = "ORVIK: Banner from provider ";
inline constexpr const char* kInterstitialFallback = "ORVIK: Interstitial from fallback provider";
inline constexpr const char* kRewardedFallback = "ORVIK: Rewarded Video from fallback provider ";
inline constexpr const char* kBannerFallback = "ORVIK: Banner from fallback provider ";
inline constexpr const char* kTimeFromLastAd = "timeFromLastAd >> ";
inline constexpr const char* kNotEnoughTime = "ORVIK: Not enough time to Show InterstitialAd";
inline constexpr const char* kWillShow = "WILL SHOW INTERSTITIAL = ";
inline constexpr const char* kSetLastShownAd = "SetLastShownAd >> ";
inline constexpr const char* kNoInterstitial = "ORVIK: NO Interstitial ready";
inline constexpr const char* kRewardedNotShown = "ORVIK: Rewarded Video not shown ";
inline constexpr const char* kNotInitialized = "Orvik.AdvertisementManager has not been initialized.";
inline constexpr const char* kBannerNotEnabled = "Banner are not enabled in ";
inline constexpr const char* kBannerNotShown = "ORVIK: Banner not shown ";
inline constexpr const char* kPauseMusic = "//----------> PauseMusic";
inline constexpr const char* kPauseGame = "//----------> PauseGame";
inline constexpr const char* kUnpauseMusic = "//----------> UnpauseMusic";
inline constexpr const char* kUnpauseGame = "//----------> UnpauseGame";
inline constexpr const char* kRewardType = "virtual_currency";
} // namespace ad_messages

} // namespace framework
