/*
 * Implements the registration life cycle shared by the ad network adapters, and the placeholder
 * behaviour of the networks defined here. An adapter finds its mediation manager, reads the
 * settings through it, and registers only if its provider is listed there. Start triggers
 * registration unless Awake has already done it, and OnDestroy undoes it. EnsureAdapter is the
 * factory that puts the adapter for a provider on a scene node.
 */
#include "framework/ads/adapters.h"

#include "framework/ads/advertisement_manager.h"
#include "framework/ads/app_lovin_manager.h"
#include "platform/error.h"
#include "platform/log.h"

#include <algorithm>

namespace framework {

// --- shared ---

AdvertisementManager* AdapterBase::Manager() const {
    // A manager on the adapter's own node wins over the shared instance. The result may be null,
    // so callers check it.
    if (auto* own = node().Get<AdvertisementManager>()) return own;
    return AdvertisementManager::Instance();
}

// The fallback is static because a reference is returned. It lists no providers, so without a
// manager Order() gives -1 and Register() switches the adapter off.
const AdSettings& AdapterBase::Settings() const {
    static const AdSettings fresh;
    AdvertisementManager* manager = Manager();
    return manager ? manager->Settings() : fresh;
}

// With the list AppLovin, AdMob, the AdMob adapter gets 1 and the Chartboost adapter gets -1. The
// settings are searched on each call, so nothing here needs refreshing.
int AdapterBase::Order() const {
    const auto& providers = Settings().advertisementProviders;
    auto found = std::find(providers.begin(), providers.end(), provider_);
    return found == providers.end() ? -1 : static_cast<int>(found - providers.begin());
}

// Safe to repeat: once registered it returns true without telling the manager again, which lets
// Awake and Start both call it. registered_ is set only after the manager has been told.
bool AdapterBase::Register() {
    if (registered_) return true;
    if (Order() < 0) {
        enabled = false;
        return false;
    }
    AdvertisementManager* manager = Manager();
    if (!manager) return false;
    manager->RegisterAdManager(this);
    registered_ = true;
    return true;
}

// Register() also returns true for an adapter that registered in Awake, so OnRegistered() still
// runs for it here.
void AdapterBase::Start() {
    if (Register()) OnRegistered();
}

// An adapter that never registered has nothing to undo. The manager is looked up again and may be
// gone by now; the flag is cleared either way.
void AdapterBase::OnDestroy() {
    if (!registered_) return;
    if (AdvertisementManager* manager = Manager()) manager->UnregisterAdManager(this);
    registered_ = false;
}

void AdapterBase::ShowConsentWindow() { platform::Raise(ad_errors::kNotImplemented); }

// Kinds without a case of their own share "EndLevel", so a newly added kind lands there until it
// gets a name.
const char* ZoneName(InterstitialKind kind) {
    switch (kind) {
    case InterstitialKind::PauseZone: return "Pause";
    case InterstitialKind::WinZone: return "Winner";
    case InterstitialKind::LoseZone: return "Loser";
    case InterstitialKind::StartLevelZone: return "StartLevel";
    case InterstitialKind::OnNewGameZone: return "NewGame";
    case InterstitialKind::OnMainMenu: return "MainMenu";
    case InterstitialKind::OnLevelUP: return "LevelUP";
    default: return "EndLevel";
    }
}

// --- placeholders ---

void LabCaveManager::ShowMediationTest() { appKey = Settings().LabCave_AppKeyAndroid; }

// Registers ahead of Start; the later call from Start finds registered_ set and does not register
// twice.
void AdmobManager::Awake() { Register(); }
// Answers within the call itself, so a caller must be ready for its callback to run before this
// returns. An empty callback is allowed.
void AdmobManager::ShowInterstitialByZone(const std::string&, InterstitialCallback callback) {
    if (callback) callback(AdResult::Failed);
}
void AdmobManager::ShowInterstitialByKind(InterstitialKind, InterstitialCallback callback) {
    if (callback) callback(AdResult::Failed);
}
// The reward type and amount accompany the failure because the callback takes them; the result is
// what tells the caller whether anything was earned.
void AdmobManager::ShowRewardedVideo(RewardedAdCallback callback) {
    if (callback) callback(AdResult::Failed, ad_messages::kRewardType, 1.0);
}
void AdmobManager::ShowMediationTest() { platform::Raise(ad_errors::kNotImplemented); }

namespace {
// Returns a reference to the cache, not to the settings. While the cache is empty each call tries
// again; once filled, later changes to the settings are ignored.
const std::string& CacheOnce(std::string& cache, const std::string& value) {
    if (cache.empty()) cache = value;
    return cache;
}
} // namespace
const std::string& AdmobManager::BannerKey() { return CacheOnce(bannerKey_, Settings().AdMobBidding_BannerKeyAndroid); }
const std::string& AdmobManager::InterstitialKey() {
    return CacheOnce(interstitialKey_, Settings().AdMobBidding_InterstitialKeyAndroid);
}
const std::string& AdmobManager::RewardedKey() {
    return CacheOnce(rewardedKey_, Settings().AdMobBidding_RewardedKeyAndroid);
}

void IronsourceManager::OnRegistered() { platform::Log::Info(adapter_messages::kIronsourceInitialize); }
// Keeps the callback in the shared base member, replacing one stored earlier.
void IronsourceManager::ShowInterstitialByZone(const std::string&, InterstitialCallback callback) {
    interstitialCallback = std::move(callback);
}

void UnityAdsManager::ShowMediationTest() { platform::Raise(ad_errors::kNotImplemented); }

void ChartboostManager::ShowInterstitialByZone(const std::string&, InterstitialCallback callback) {
    interstitialCallback = std::move(callback);
}
void ChartboostManager::ShowInterstitialByKind(InterstitialKind, InterstitialCallback callback) {
    interstitialCallback = std::move(callback);
}
void ChartboostManager::ShowRewardedVideo(RewardedAdCallback callback) { rewardedAdCallback = std::move(callback); }
void ChartboostManager::ShowMediationTest() { platform::Raise(ad_errors::kNotImplemented); }

void AdmobBiddingManager::ShowInterstitialByZone(const std::string&, InterstitialCallback callback) {
    interstitialCallback = std::move(callback);
}

// Placement by zone raises an error here; the variant by kind accepts the request and stores its
// callback.
void PlacementLoggingManager::ShowInterstitialByZone(const std::string&, InterstitialCallback) {
    platform::Raise(ad_errors::kNotImplemented);
}
void PlacementLoggingManager::ShowInterstitialByKind(InterstitialKind, InterstitialCallback callback) {
    interstitialCallback = std::move(callback);
}
void PlacementLoggingManager::ShowRewardedVideo(RewardedAdCallback callback) {
    rewardedAdCallback = std::move(callback);
}
void PlacementLoggingManager::ShowMediationTest() { platform::Raise(ad_errors::kNotImplemented); }
// With placement "b1" at the top, the logged line reads "ShowBanner >> b1 // top". Placements() is
// virtual, so the derived network supplies the id.
void PlacementLoggingManager::ShowBanner(ui::BannerPosition position) {
    platform::Log::Info(std::string(adapter_messages::kShowBanner) + Placements().AndroidBannerPlacement + " // " +
                        (position == ui::BannerPosition::top ? "top" : "bottom"));
}

void VungleManager::ShowInterstitialByZone(const std::string&, InterstitialCallback callback) {
    interstitialCallback = std::move(callback);
}
void VungleManager::ShowInterstitialByKind(InterstitialKind, InterstitialCallback callback) {
    interstitialCallback = std::move(callback);
}
void VungleManager::ShowRewardedVideo(RewardedAdCallback callback) { rewardedAdCallback = std::move(callback); }
void VungleManager::ShowMediationTest() { platform::Raise(ad_errors::kNotImplemented); }

namespace {
// Looks before adding, so repeated calls return the same component instead of stacking duplicates
// on the node.
template <typename T> platform::Behaviour* Ensure(platform::Node& node) {
    if (T* existing = node.Get<T>()) return existing;
    return &node.Add<T>();
}
} // namespace

// A new provider needs a case here as well as an enumerator. The null return is reached only by a
// value outside the enumerators, so callers that cast integers must check for it.
platform::Behaviour* EnsureAdapter(platform::Node& node, AdvertisementProviders provider) {
    switch (provider) {
    case AdvertisementProviders::LabCave: return Ensure<LabCaveManager>(node);
    case AdvertisementProviders::AdMob: return Ensure<AdmobManager>(node);
    case AdvertisementProviders::Ironsource: return Ensure<IronsourceManager>(node);
    case AdvertisementProviders::UnityAds: return Ensure<UnityAdsManager>(node);
    case AdvertisementProviders::Chartboost: return Ensure<ChartboostManager>(node);
    case AdvertisementProviders::AppLovin: return Ensure<AppLovinManager>(node);
    case AdvertisementProviders::AdMobBidding: return Ensure<AdmobBiddingManager>(node);
    case AdvertisementProviders::Fyber: return Ensure<FyberManager>(node);
    case AdvertisementProviders::Vungle: return Ensure<VungleManager>(node);
    case AdvertisementProviders::AdColony: return Ensure<AdColonyManager>(node);
    }
    return nullptr;
}

} // namespace framework
