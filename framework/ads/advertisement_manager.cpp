/*
 * Serves ad requests by picking one of the registered network adapters, and holds music and game
 * time while a full-screen ad is up. A request passes the settings and, for interstitials by
 * level, the pacing rules; then Search picks an adapter, which gets the caller's callback wrapped
 * in a handler. That handler later posts the tracking message, lifts the hold and passes the
 * result on through the Dispatcher. Requests arrive by direct static calls, through the facade
 * attached in Awake, or as bus messages observed between OnEnable and OnDisable. Awake has to run
 * first, since Start and OnEnable do nothing until it has made this object the live instance.
 */
#include "framework/ads/advertisement_manager.h"

#include "framework/ads/adapters.h"
#include "framework/services/dispatcher.h"
#include "platform/ad_network.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/world.h"
#include "storage/player_prefs.h"

#include <cmath>
#include <ctime>
#include <sstream>

namespace framework {
namespace {

// Set and cleared through the ScopedInstance that the live manager owns; the static operations
// reach the manager through it.
AdvertisementManager* instance_ = nullptr;
// Empty means that the build's own NDEBUG setting decides.
std::optional<bool> debugOverride_;

std::string Bool(bool value) { return value ? "True" : "False"; }

// Formats in UTC, so the log doesn't depend on the machine's time zone. With a four-digit year the
// text takes 19 characters and its terminator, which fits the buffer.
std::string TimeText(AdvertisementManager::TimePoint time) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &utc);
    return text;
}

} // namespace

const char* AdResultName(AdResult result) {
    switch (result) {
    case AdResult::Skipped: return "Skipped";
    case AdResult::Failed: return "Failed";
    case AdResult::NotReady: return "NotReady";
    case AdResult::Closed: return "Closed";
    case AdResult::Rewarded: return "Rewarded";
    case AdResult::Shown: return "Shown";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "";
}

const char* InterstitialKindName(InterstitialKind kind) {
    switch (kind) {
    case InterstitialKind::Static: return "Static";
    case InterstitialKind::Video: return "Video";
    case InterstitialKind::PauseZone: return "PauseZone";
    case InterstitialKind::WinZone: return "WinZone";
    case InterstitialKind::LoseZone: return "LoseZone";
    case InterstitialKind::StartLevelZone: return "StartLevelZone";
    case InterstitialKind::OnNewGameZone: return "OnNewGameZone";
    case InterstitialKind::OnMainMenu: return "OnMainMenu";
    case InterstitialKind::OnLevelUP: return "OnLevelUP";
    case InterstitialKind::Any: return "Any";
    }
    return "";
}

// The spelling follows the enumerator and appears in the log line that Stamp writes.
const char* AdTypeName(AdType type) { return type == AdType::Rewarded ? "Rewarded" : "Intertstitial"; }

bool AdvertisementManager::DebugBuild() {
    // Awake copies the answer into isDebugBuild, so an override has to be set before the manager
    // wakes; a later one leaves a live manager as it is.
    if (debugOverride_) return *debugOverride_;
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}
AdvertisementManager::TimePoint AdvertisementManager::Now() {
    return wallClock ? wallClock() : platform::Clock::NowUtc();
}

void AdvertisementManager::SetDebugBuildForTests(std::optional<bool> debug) { debugOverride_ = debug; }

// --- life cycle ---

void AdvertisementManager::Awake() {
    // A second manager destroys its own node and leaves live_ false, so its Start and OnEnable
    // return at once and the first one keeps the instance and the facade.
    if (instance_ && instance_ != this) {
        platform::Destroy(node());
        return;
    }
    instanceView_.emplace(instance_, this);
    live_ = true;
    isDebugBuild = DebugBuild();
    AttachFacade();
}

// The screens below this layer reach the manager through the facade of the interface layer.
void AdvertisementManager::AttachFacade() {
    // The entries capture nothing and look the manager up on each call, so the facade holds no
    // pointer to this object. The edge passed to showBanner is ignored, because ShowBanner takes
    // the position from the settings.
    ui::AdvertisementManager::Attach({
        .isInterstitialReady = [] { return IsInterstitialReady(); },
        .showInterstitial = [](int level, InterstitialCallback callback,
                               InterstitialKind kind) { return ShowInterstitial(level, std::move(callback), kind); },
        .isRewardedVideoReady = [] { return IsRewardedVideoReady(); },
        .showRewardedVideo = [](RewardedAdCallback callback) { return ShowRewardedVideo(std::move(callback)); },
        .showBanner = [](ui::BannerPosition) { ShowBanner(); },
        .hideBanner = [] { HideBanner(); },
        .isBannerShown = [] { return platform::AdNetwork::BannerVisible(); },
        .bannerEdge =
            [] {
                AdvertisementManager* self = Instance();
                return self ? self->bannerPosition() : ui::BannerPosition::bottom;
            },
    });
}

void AdvertisementManager::Start() {
    if (!live_) return;
    // Settings that are already filled are kept, which lets a test supply its own record before
    // Start.
    if (!settings) settings = AdSettings::Deployment();
    if (settings->advertisementProviders.empty()) {
        platform::Log::Warning(ad_messages::kNoProviders);
        return;
    }
    for (AdvertisementProviders provider : settings->advertisementProviders) {
        platform::Log::Info(std::string(ad_messages::kProvider) + ProviderName(provider));
        platform::Behaviour* adapter = EnsureAdapter(node(), provider);
        // A provider without an adapter is logged and passed over, so the ones after it in the
        // list are still set up.
        if (!adapter) {
            platform::Log::Error(ad_messages::kNoAdapterClass);
            continue;
        }
        adapter->enabled = true;
        platform::Log::Info(std::string(ad_messages::kTestEnabled) + Bool(isDebugBuild));
    }
}

void AdvertisementManager::OnEnable() {
    // observing_ keeps the registration single: enabling twice adds no second observer, which
    // would make one message request two ads.
    if (!live_ || observing_) return;
    MessageManager::main().AddObserver(message_ids::kShowInterstitial,
                                       MessageObserver(this, &AdvertisementManager::OnShowInterstitialMessage));
    MessageManager::main().AddObserver(message_ids::kShowRewarded,
                                       MessageObserver(this, &AdvertisementManager::OnShowRewardedMessage));
    observing_ = true;
}

void AdvertisementManager::OnDisable() {
    if (!observing_) return;
    // The removal names the same object and method pair as OnEnable did, so the two lists must be
    // changed together.
    MessageManager::main().RemoveObserver(message_ids::kShowInterstitial,
                                          MessageObserver(this, &AdvertisementManager::OnShowInterstitialMessage));
    MessageManager::main().RemoveObserver(message_ids::kShowRewarded,
                                          MessageObserver(this, &AdvertisementManager::OnShowRewardedMessage));
    observing_ = false;
}

void AdvertisementManager::OnDestroy() {
    // OnDisable may already have run; observing_ then makes this call do nothing. It comes first
    // so that the bus no longer points to a manager that is going away.
    OnDisable();
    // A manager that goes while an ad holds the game gives music and time back.
    if (musicPaused_) UnpauseMusic();
    if (gamePaused_) UnpauseGame();
    // A duplicate never filled instanceView_, so it skips this block and can't detach the facade
    // of the live manager.
    if (instanceView_ && instanceView_->Holds()) {
        instanceView_->Release();
        ui::AdvertisementManager::Detach();
    }
    live_ = false;
}

AdvertisementManager* AdvertisementManager::Instance() { return instance_; }

// Until settings are filled, the accessors read a default-constructed record, so a request made
// before Start finds defined values instead of an empty optional.
const AdSettings& AdvertisementManager::Settings() const {
    static const AdSettings fresh;
    return settings ? *settings : fresh;
}

// --- registration and search ---

void AdvertisementManager::RegisterAdManager(IAdManager* adapter) {
    if (!adapter) return;
    int order = adapter->Order();
    if (order < 0) {
        fallbackManager = adapter;
        return;
    }
    size_t at = std::min(static_cast<size_t>(order), _adManagers.size());
    _adManagers.insert(_adManagers.begin() + static_cast<std::ptrdiff_t>(at), adapter);
}

// The rotation indexes are left alone and may now lie past the end of the list; Search copes by
// wrapping its start.
void AdvertisementManager::UnregisterAdManager(IAdManager* adapter) {
    std::erase(_adManagers, adapter);
    if (fallbackManager == adapter) fallbackManager = nullptr;
}

// Walks the adapters once, beginning at the index kept for this kind of ad, and takes the first
// that is ready. With three adapters and a start of 2 the order is 2, 0, 1. The fallback is asked
// only when none of them is ready, and null means that nobody can serve. Each search also moves
// the start for the next one, so it isn't a plain query; the Is...Ready methods loop by themselves
// for that reason.
IAdManager* AdvertisementManager::Search(SearchKind kind) {
    int& nextIndex = kind == SearchKind::Interstitial ? nextIndexForInterstitial
                     : kind == SearchKind::Rewarded   ? nextIndexForRewarded
                                                      : nextIndexForBanner;
    auto ready = [kind](IAdManager& adapter) {
        switch (kind) {
        case SearchKind::Interstitial: return adapter.isInterstitialReady();
        case SearchKind::Rewarded: return adapter.IsRewardedVideoReady();
        case SearchKind::Banner: return adapter.IsBannerReady();
        }
        return false;
    };
    const int count = static_cast<int>(_adManagers.size());
    IAdManager* chosen = nullptr;
    int chosenIndex = -1;
    int i = nextIndex;
    for (int tries = 0; tries < count; ++tries) {
        // This also catches a start index that is past the end, either from sequential counting or
        // because the list has shrunk.
        if (i >= count) i = 0;
        if (ready(*_adManagers[static_cast<size_t>(i)])) {
            chosen = _adManagers[static_cast<size_t>(i)];
            chosenIndex = i;
            break;
        }
        ++i;
    }
    bool fromFallback = false;
    if (!chosen && fallbackManager && ready(*fallbackManager)) {
        chosen = fallbackManager;
        fromFallback = true;
    }

    // The new start is set whether or not an adapter was found, and doesn't depend on which one
    // was chosen. FirstServed goes back to 0, which makes the list order a priority order.
    switch (mediationType) {
    case MediationType::FirstServed: nextIndex = 0; break;
    case MediationType::Random:
        // The draw decides where the next search begins, so the first search of a run still starts
        // at 0. An empty list must not reach the distribution, whose upper bound would be -1,
        // below its lower bound.
        nextIndex = count > 0 ? std::uniform_int_distribution<int>(0, count - 1)(random_) : 0;
        break;
    case MediationType::Sequential:
        // Interstitials are not wrapped here: past the end, the search itself starts again at 0.
        nextIndex += 1;
        if (kind != SearchKind::Interstitial && nextIndex >= count) nextIndex = 0;
        break;
    }

    if (chosen) {
        const char* from = kind == SearchKind::Interstitial ? ad_messages::kInterstitialFrom
                           : kind == SearchKind::Rewarded   ? ad_messages::kRewardedFrom
                                                            : ad_messages::kBannerFrom;
        const char* fallback = kind == SearchKind::Interstitial ? ad_messages::kInterstitialFallback
                               : kind == SearchKind::Rewarded   ? ad_messages::kRewardedFallback
                                                                : ad_messages::kBannerFallback;
        // chosenIndex is meaningful only for a listed adapter; for the fallback it is still -1 and
        // is left out of the text.
        platform::Log::Info(fromFallback ? std::string(fallback) : std::string(from) + std::to_string(chosenIndex));
    }
    return chosen;
}

// --- pause ---

void AdvertisementManager::PauseMusic() {
    if (!usePauseMusic()) return;
    platform::Log::Info(ad_messages::kPauseMusic);
    platform::AudioListener::SetPaused(true);
    // Set only when the switch let the pause happen, so Paused and OnDestroy see a hold that this
    // manager really made.
    musicPaused_ = true;
}

void AdvertisementManager::PauseGame() {
    if (!usePauseGame()) return;
    platform::Log::Info(ad_messages::kPauseGame);
    platform::Time::timeScale = 0.0f;
    gamePaused_ = true;
}

void AdvertisementManager::UnpauseMusic() {
    if (!usePauseMusic()) return;
    platform::Log::Info(ad_messages::kUnpauseMusic);
    platform::AudioListener::SetPaused(false);
    musicPaused_ = false;
}

void AdvertisementManager::UnpauseGame() {
    if (!usePauseGame()) return;
    platform::Log::Info(ad_messages::kUnpauseGame);
    platform::Time::timeScale = 1.0f;
    gamePaused_ = false;
}

// --- result handlers ---

InterstitialCallback AdvertisementManager::InterstitialHandler(InterstitialCallback callback) {
    return [callback = std::move(callback)](AdResult result) {
        if (result == AdResult::Closed) MessageManager::main().PostNotification(message_ids::kTrackInterstitial);
        // Depends on the numeric order of AdResult: results up to and including Closed lift the
        // hold, later ones leave it. A new enumerator must be placed with this comparison in mind.
        if (static_cast<int>(result) <= static_cast<int>(AdResult::Closed)) {
            MessageManager::main().PostNotification(message_ids::kUnpauseMusic);
            if (AdvertisementManager* manager = Instance()) {
                manager->UnpauseMusic();
                manager->UnpauseGame();
            }
        }
        // The caller is not called from inside the adapter's report but later through the
        // Dispatcher, with the callback and result copied into the queued call. An empty callback
        // queues nothing.
        if (callback) Dispatcher::InvokeAsync([callback, result] { callback(result); });
    };
}

// A rewarded ad can report more than once, for example Rewarded and then Closed, so the handler
// has to stay usable after its first call and copies the callback each time.
RewardedAdCallback AdvertisementManager::RewardedHandler(RewardedAdCallback callback) {
    return [callback = std::move(callback)](AdResult result, std::string type, double amount) {
        if (result == AdResult::Rewarded) MessageManager::main().PostNotification(message_ids::kTrackRewardedVideo);
        if (static_cast<int>(result) <= static_cast<int>(AdResult::Closed)) {
            MessageManager::main().PostNotification(message_ids::kUnpauseMusic);
            if (AdvertisementManager* manager = Instance()) {
                manager->UnpauseMusic();
                manager->UnpauseGame();
            }
        }
        if (callback) Dispatcher::InvokeAsync([callback, result, type, amount] { callback(result, type, amount); });
    };
}

// Records both the time and the type, since WillShowInterstitial uses the type to choose which
// waiting time applies to the next interstitial.
void AdvertisementManager::Stamp(AdType type) {
    LastAdType = type;
    TimeLastShowAd = Now();
    platform::Log::Info(std::string(ad_messages::kSetLastShownAd) + AdTypeName(type) + " // " +
                        TimeText(TimeLastShowAd));
}

// --- interstitials ---

bool AdvertisementManager::IsInterstitialReady() {
    AdvertisementManager* self = Instance();
    if (!self || !self->EnableInterstitial()) return false;
    for (IAdManager* adapter : self->_adManagers)
        if (adapter->isInterstitialReady()) return true;
    return self->fallbackManager && self->fallbackManager->isInterstitialReady();
}

// Decides by time first and then by level. The call has an effect: with a level of 0 or less it
// adds one to the stored request counter, so asking twice counts twice.
bool AdvertisementManager::WillShowInterstitial(int currentLevel) {
    AdvertisementManager* self = Instance();
    if (!self || !self->EnableInterstitial()) return false;
    if (self->UseTimeBetweenInterstitials()) {
        double elapsed;
        // The initial value needs its own branch, because subtracting the smallest time point from
        // the current time would overflow.
        if (self->TimeLastShowAd == TimePoint::min()) {
            elapsed = std::numeric_limits<double>::max(); // nothing shown yet in this run
        } else {
            elapsed = std::chrono::duration<double>(Now() - self->TimeLastShowAd).count();
        }
        std::ostringstream text;
        text << ad_messages::kTimeFromLastAd << elapsed;
        platform::Log::Info(text.str());
        int threshold = self->LastAdType == AdType::Rewarded ? self->TimePreventInterstitialFromReward()
                                                             : self->TimePreventInterstitualFromInterstitial();
        // The limit itself is still too early: with a threshold of 30, an elapsed time of 30 is
        // refused and 30.5 passes. Returning here also keeps a refused request out of the counter
        // below.
        if (elapsed <= threshold) {
            platform::Log::Info(ad_messages::kNotEnoughTime);
            return false;
        }
    }
    // Callers without a level are paced by number of requests. With Level() at 3 and nothing
    // stored, the first two calls give 1 and 2 and are refused, and the third gives 3 and passes;
    // the counter isn't reset, so later ones pass too.
    if (currentLevel <= 0) {
        int counter = Quorvel::PlayerPrefs::GetInt(ad_messages::kLevelsKey, 0) + 1;
        Quorvel::PlayerPrefs::SetInt(ad_messages::kLevelsKey, counter);
        return counter >= self->Level();
    }
    // With the selector on, Level() plays no part: levels 1, 2, 3 and 5 show nothing, while 4 and
    // 6 do.
    if (self->usePrimesSelector) return !IsPrimeNumber(currentLevel);
    return currentLevel >= self->Level();
}

// True means that a pop-up took the place of the ad. The caller then hears Skipped when it closes,
// and there is no adapter search, pause or time stamp.
bool AdvertisementManager::OfferCrossPromotion(InterstitialCallback callback) {
    if (!crossPromotion) return false;
    return crossPromotion([callback](bool, std::string) {
        if (callback) Dispatcher::InvokeAsync([callback] { callback(AdResult::Skipped); });
    });
}

// Shared end of both ShowInterstitial overloads, which differ in the adapter method that show
// calls and in whether the ad counts for pacing. False here still brings the caller a Failed
// result through the handler.
bool AdvertisementManager::ShowInterstitialWith(InterstitialCallback callback,
                                                const std::function<void(IAdManager&, InterstitialCallback)>& show,
                                                bool stamp) {
    IAdManager* adapter = Search(SearchKind::Interstitial);
    InterstitialCallback handler = InterstitialHandler(std::move(callback));
    if (!adapter) {
        platform::Log::Info(ad_messages::kNoInterstitial);
        handler(AdResult::Failed);
        return false;
    }
    show(*adapter, handler);
    // The message is posted whatever the settings say, while PauseMusic and PauseGame each obey
    // their own switch.
    MessageManager::main().PostNotification(message_ids::kPauseMusic);
    PauseMusic();
    PauseGame();
    if (stamp) Stamp(AdType::Intertstitial);
    return true;
}

bool AdvertisementManager::ShowInterstitial(int currentLevel, InterstitialCallback callback, InterstitialKind kind) {
    bool will = WillShowInterstitial(currentLevel);
    platform::Log::Info(std::string(ad_messages::kWillShow) + Bool(will));
    if (!will) return false;
    // Instance() can't be null here, because WillShowInterstitial answers false without one. The
    // callback is passed as a copy, so it is still whole for the ad when no pop-up is shown.
    if (Instance()->OfferCrossPromotion(callback)) return true;
    return Instance()->ShowInterstitialWith(
        std::move(callback),
        [kind](IAdManager& adapter, InterstitialCallback handler) { adapter.ShowInterstitialByKind(kind, handler); },
        true);
}

// Here the permission object takes the place of the pacing rules, and a null one permits
// everything. The ad isn't stamped, so it doesn't delay the next interstitial requested by level.
bool AdvertisementManager::ShowInterstitial(IAdPermission* adPermission, InterstitialCallback callback,
                                            const std::string& zone) {
    AdvertisementManager* self = Instance();
    if (!self || !self->EnableInterstitial()) return false;
    if (self->OfferCrossPromotion(callback)) return true;
    if (adPermission && !adPermission->CanShow(zone)) return false;
    return self->ShowInterstitialWith(
        std::move(callback),
        [zone](IAdManager& adapter, InterstitialCallback handler) { adapter.ShowInterstitialByZone(zone, handler); },
        false);
}

// --- rewarded videos ---

bool AdvertisementManager::IsRewardedVideoReady() {
    AdvertisementManager* self = Instance();
    if (!self || !self->EnableRewardedVideo()) return false;
    // Debug builds always answer true, which matches ShowRewardedVideo: there it grants the reward
    // even without an adapter.
    if (self->isDebugBuild) return true;
    for (IAdManager* adapter : self->_adManagers)
        if (adapter->IsRewardedVideoReady()) return true;
    return self->fallbackManager && self->fallbackManager->IsRewardedVideoReady();
}

bool AdvertisementManager::ShowRewardedVideo(RewardedAdCallback callback) {
    AdvertisementManager* self = Instance();
    if (!self || !self->EnableRewardedVideo()) return false;
    IAdManager* adapter = self->Search(SearchKind::Rewarded);
    RewardedAdCallback handler = self->RewardedHandler(std::move(callback));
    if (!adapter) {
        platform::Log::Info(ad_messages::kRewardedNotShown);
        // A debug build plays through a full success, Rewarded and then Closed, so the reward flow
        // can be tried without an ad. The return value is false all the same, so a caller must
        // grant the reward from the callback and not from the return value.
        if (self->isDebugBuild) {
            handler(AdResult::Rewarded, ad_messages::kRewardType, 1.0);
            handler(AdResult::Closed, ad_messages::kRewardType, 1.0);
        } else {
            handler(AdResult::Failed, ad_messages::kRewardType, 1.0);
        }
        return false;
    }
    adapter->ShowRewardedVideo(handler);
    MessageManager::main().PostNotification(message_ids::kPauseMusic);
    self->PauseMusic();
    self->PauseGame();
    self->Stamp(AdType::Rewarded);
    return true;
}

// --- banner ---

bool AdvertisementManager::IsBannerReady() {
    AdvertisementManager* self = Instance();
    if (!self || !self->EnableBanner()) return false;
    for (IAdManager* adapter : self->_adManagers)
        if (adapter->IsBannerReady()) return true;
    return self->fallbackManager && self->fallbackManager->IsBannerReady();
}

// A banner covers no game, so there is neither pause nor stamp, and the outcome is known only from
// the return value.
bool AdvertisementManager::ShowBanner() {
    AdvertisementManager* self = Instance();
    if (!self) {
        platform::Log::Warning(ad_messages::kNotInitialized);
        return false;
    }
    if (!self->EnableBanner()) {
        platform::Log::Warning(std::string(ad_messages::kBannerNotEnabled) + self->node().name);
        return false;
    }
    IAdManager* adapter = self->Search(SearchKind::Banner);
    if (!adapter) {
        platform::Log::Info(ad_messages::kBannerNotShown);
        return false;
    }
    adapter->ShowBanner(self->bannerPosition());
    MessageManager::main().PostNotification(message_ids::kShowBanner);
    return true;
}

void AdvertisementManager::HideBanner() {
    AdvertisementManager* self = Instance();
    if (!self) {
        platform::Log::Warning(ad_messages::kNotInitialized);
        return;
    }
    if (!self->EnableBanner()) return;
    for (IAdManager* adapter : self->_adManagers) adapter->HideBanner();
}

// --- debug forwarding ---

void AdvertisementManager::ShowConsentWindow(int index) {
    AdvertisementManager* self = Instance();
    // The index is a position in the current adapter list, which shifts as adapters come and go;
    // the fallback has none. An index out of range is ignored.
    if (!self || index < 0 || index >= static_cast<int>(self->_adManagers.size())) return;
    self->_adManagers[static_cast<size_t>(index)]->ShowConsentWindow();
}

void AdvertisementManager::ShowAdvertisementTest(int index) {
    AdvertisementManager* self = Instance();
    if (!self || index < 0 || index >= static_cast<int>(self->_adManagers.size())) return;
    self->_adManagers[static_cast<size_t>(index)]->ShowMediationTest();
}

bool AdvertisementManager::IsPrimeNumber(int n) {
    // Values up to 3 count as prime, including 1 and below. The early return is needed for 2,
    // whose limit would be 2, so that it would divide itself.
    if (n <= 3) return true;
    // A composite number has a divisor no greater than its root: for 9 the limit is 3 and 9 % 3
    // ends the loop, while 7 gets the limit 3 and passes 2 and 3.
    int limit = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 2; i <= limit; ++i)
        if (n % i == 0) return false;
    return true;
}

// --- bus ---

void AdvertisementManager::OnShowInterstitialMessage(const Message& message) {
    InterstitialCallback callback;
    int level = 0;
    if (message.data) {
        if (const Value* value = message.data->Find("callback"))
            if (const ValueCallback* call = value->As<ValueCallback>())
                callback = [call = *call](AdResult result) { call(Value(static_cast<int>(result))); };
        if (const Value* value = message.data->Find("level"))
            if (const int64_t* number = value->As<int64_t>()) level = static_cast<int>(*number);
    }
    ShowInterstitial(level, std::move(callback), InterstitialKind::Any);
}

// The bus callback takes a single value, so the three parts of the result are packed into a map
// under "result", "type" and "amount"; listeners depend on these keys.
void AdvertisementManager::OnShowRewardedMessage(const Message& message) {
    RewardedAdCallback callback;
    if (message.data)
        if (const Value* value = message.data->Find("callback"))
            if (const ValueCallback* call = value->As<ValueCallback>())
                callback = [call = *call](AdResult result, std::string type, double amount) {
                    call(Value(ValueMap{{"result", static_cast<int>(result)}, {"type", type}, {"amount", amount}}));
                };
    ShowRewardedVideo(std::move(callback));
}

} // namespace framework
