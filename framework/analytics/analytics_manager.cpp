/*
 * Passes game events on to the analytics services the settings list. An event arrives as a message
 * or a direct static call, is checked against its switch in the settings, and then goes to every
 * registered controller, which turns it into an event name and parameters for its service. The
 * manager's Update also drives three slower jobs: adding or removing controllers as consent
 * changes, reporting the days on which a player returns, and counting ads up to set milestones.
 * The last two keep their progress in the saved preferences, so they continue across runs.
 * Controllers register themselves with the manager on their own node, which is why they are added
 * there.
 */
#include "framework/analytics/analytics_manager.h"

#include "framework/startup/gdpr_manager.h"
#include "framework/startup/logo_scene_manager.h"
#include "platform/attribution.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/script.h"
#include "platform/world.h"
#include "storage/player_prefs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace framework {

using platform::Log;
using Prefs = Quorvel::PlayerPrefs;
namespace msg = analytics_messages;

namespace {

std::string Underscored(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

// Declared ahead because maps and values nest: the two overloads call each other.
platform::Json ToJson(const Value& value);

platform::Json ToJson(const ValueMap& map) {
    platform::Json out = platform::Json::object();
    for (const auto& [key, value] : map) out[key] = ToJson(value);
    return out;
}

// The types are tried in turn and the first match decides. Maps and lists are converted down to
// their innermost values, and a value that matches nothing becomes null.
platform::Json ToJson(const Value& value) {
    if (auto v = value.As<bool>()) return *v;
    if (auto v = value.As<int64_t>()) return *v;
    if (auto v = value.As<float>()) return *v;
    if (auto v = value.As<double>()) return *v;
    if (auto v = value.As<std::string>()) return *v;
    if (auto v = value.As<ValueMap>()) return ToJson(*v);
    if (auto v = value.As<ValueList>()) {
        platform::Json list = platform::Json::array();
        for (const Value& item : *v) list.push_back(ToJson(item));
        return list;
    }
    // An object is sent as its text; an empty object pointer falls through to null.
    if (auto v = value.As<ValueObjectPtr>(); v && *v) return (*v)->ToString();
    return nullptr;
}

// Makes a random id of 32 hex digits in groups of 8, 4, 4, 4 and 12, which is 36 characters with
// the dashes. The generator is static, so it is seeded once and successive ids continue one
// sequence.
std::string NewGuid() {
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> hex(0, 15);
    std::string guid;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) guid += '-';
        int digit = hex(generator);
        if (i == 12) digit = 4;               // version 4
        // Keeps the two low bits of the random digit and sets the top one, so the result is 8, 9,
        // a or b. A random 13, for example, gives 8 + 1 = 9.
        if (i == 16) digit = 8 + (digit & 3); // the variant bits
        guid += "0123456789abcdef"[digit];
    }
    return guid;
}

// Year first and padded with zeros, so that comparing two texts gives the same order as comparing
// the dates: month 09 sorts before month 10, which an unpadded 9 would not. RunRetention relies on
// this.
std::string DateText(platform::Date date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

// Returns -1, 0 or 1. When one text is the beginning of the other, the shorter comes first: "ab"
// against "ABC" gives -1. The cast to unsigned char is needed because tolower is undefined for
// negative values.
int CompareIgnoringCase(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Returns null when the message has no data, lacks the key or holds another type under it. The
// pointer leads into the message's own data, so it must not be kept after the message is gone.
const std::string* Text(const Message& m, const char* key) {
    if (!m.data) return nullptr;
    const Value* v = m.data->Find(key);
    return v ? v->As<std::string>() : nullptr;
}

// Accepts only a value stored as a 64-bit integer; a number held as text or as a floating-point
// value counts as missing. The result is narrowed to int.
std::optional<int> Integer(const Message& m, const char* key) {
    if (!m.data) return std::nullopt;
    const Value* v = m.data->Find(key);
    if (!v) return std::nullopt;
    if (auto i = v->As<int64_t>()) return static_cast<int>(*i);
    return std::nullopt;
}

// The messages the manager listens to. An id added here also needs a branch in OnMessage, or the
// message is received and dropped.
const char* const kObserved[] = {
    message_ids::kTrackScreen,        message_ids::kTrackLogin,         message_ids::kTrackShare,
    message_ids::kTrackInvite,        message_ids::kTrackRate,          message_ids::kTrackLevelProgression,
    message_ids::kTrackMovesAdded,    message_ids::kTrackObtainedCoins, message_ids::kTrackInterstitial,
    message_ids::kTrackRewardedVideo,
};

// The providers the consent routine adds and removes (Firebase it leaves alone).
constexpr AnalyticsProviders kConsentProviders[] = {AnalyticsProviders::Facebook, AnalyticsProviders::Kochava,
                                                    AnalyticsProviders::Singular, AnalyticsProviders::Tenjin,
                                                    AnalyticsProviders::Ironsource};

// Finds the living controller of a provider on this node, or null. The Alive test skips one that
// is destroyed but still in the component list, so it is not taken for a working controller.
BaseAnalyticsController* ControllerOn(platform::Node& node, AnalyticsProviders provider) {
    for (const auto& c : node.components())
        if (auto* controller = dynamic_cast<BaseAnalyticsController*>(c.get());
            controller && controller->Alive() && controller->provider() == provider)
            return controller;
    return nullptr;
}

// Only puts the component on the node. Joining the manager's list is left to the controller's
// Awake, and starting the service to its Start.
void AddController(platform::Node& node, AnalyticsProviders provider) {
    switch (provider) {
    case AnalyticsProviders::Facebook: node.Add<FacebookAnalyticsController>(); break;
    case AnalyticsProviders::Kochava: node.Add<KochavaAnalyticsController>(); break;
    case AnalyticsProviders::Singular: node.Add<SingularAnalyticsController>(); break;
    case AnalyticsProviders::Tenjin: node.Add<TenjinAnalyticsController>(); break;
    case AnalyticsProviders::Ironsource: node.Add<IronsourceAnalyticsController>(); break;
    case AnalyticsProviders::Firebase: node.Add<FirebaseAnalyticsController>(); break;
    }
}

// Calls a function on every registered controller; without a manager it quietly does nothing, so
// callers need no check of their own.
template <typename F> void ForEachController(F&& f) {
    AnalyticsManager* manager = AnalyticsManager::instance;
    if (!manager) return;
    // A copy: a controller may leave the list while it is called.
    std::vector<IAnalyticsController*> controllers = manager->_analyticsControllers;
    for (IAnalyticsController* c : controllers) f(*c);
}

} // namespace

// --- the base controller ---

void BaseAnalyticsController::TrackScreen(const std::string& s) { TrackEvent("Show_" + Underscored(s), nullptr); }
// The name becomes part of the event name, with spaces replaced: a login through "My Net" is sent
// as "Login_My_Net".
void BaseAnalyticsController::TrackLogin(const std::string& n) { TrackEvent("Login_" + Underscored(n), nullptr); }
void BaseAnalyticsController::TrackInvite(int, const std::string& n) {
    TrackEvent("Invitation_" + Underscored(n), nullptr);
}
void BaseAnalyticsController::TrackShare(const std::string& n) { TrackEvent("Share_" + Underscored(n), nullptr); }
// This default and those below send just a name and drop details such as the level, the origin or
// the number of coins. A controller whose service should get them overrides the method and passes
// parameters.
void BaseAnalyticsController::TrackLevelProgression(int) { TrackEvent("Level_Completed", nullptr); }
void BaseAnalyticsController::TrackMovesAdded() { TrackEvent("Moves_Added", nullptr); }
void BaseAnalyticsController::TrackObtainedCoins(const std::string&, int) { TrackEvent("Coins_Added", nullptr); }
void BaseAnalyticsController::TrackRate(const std::string&) { TrackEvent("Rated", nullptr); }
void BaseAnalyticsController::TrackShowRatePopup(const std::string&) { TrackEvent("Rate_Shown", nullptr); }
void BaseAnalyticsController::TrackInterstitial(int k) { TrackEvent("Interstitial_" + std::to_string(k), nullptr); }
void BaseAnalyticsController::TrackRewardedVideo(int k) { TrackEvent("Video_Reward_" + std::to_string(k), nullptr); }
// The defaults above all end here, so a controller that does not override this method only writes
// log lines.
void BaseAnalyticsController::TrackEvent(const std::string&, const ValueMap*) {
    Log::Info(std::string(msg::kNotImplemented) + ClassName());
}
void BaseAnalyticsController::TrackAdView4LTV(const std::string&, const std::string&, const std::string&,
                                              const std::string&) {
    Log::Info(std::string(msg::kLtvNotImplemented) + ClassName());
}
// Start calls Init on every controller that is listed, so a subclass must supply its own;
// otherwise the error is raised there.
void BaseAnalyticsController::Init() { platform::Raise(std::string("Init not implemented in ") + ClassName()); }

// Searches from this node upward for the manager and uses its settings; null when there is no
// manager or it has none.
const OrvikSettings* BaseAnalyticsController::settings() const {
    AnalyticsManager* manager = node().GetInParent<AnalyticsManager>();
    return manager ? manager->settings() : nullptr;
}

// Gives the provider's position in the settings list: with Facebook and Singular listed in that
// order, Singular gets 1. No settings or no entry gives -1.
int BaseAnalyticsController::Order() const {
    const OrvikSettings* s = settings();
    if (!s) return -1;
    auto it = std::find(s->analyticsProviders.begin(), s->analyticsProviders.end(), provider());
    return it == s->analyticsProviders.end() ? -1 : static_cast<int>(it - s->analyticsProviders.begin());
}

// Looks for the manager on this very node only. A controller placed elsewhere is not registered
// and gets no events.
void BaseAnalyticsController::Awake() {
    if (auto* manager = node().Get<AnalyticsManager>()) manager->RegisterAnalyticsController(this);
}

void BaseAnalyticsController::Start() {
    if (!Listed()) {
        // A provider that is not in the settings switches itself off and never reaches Init.
        enabled = false;
        return;
    }
    Init();
}

void BaseAnalyticsController::OnDestroy() {
    // The manager's list holds plain pointers, so the controller has to leave it before it is
    // gone.
    if (auto* manager = node().Get<AnalyticsManager>()) manager->UnregisterAnalyticsController(this);
}

// --- Singular ---

void SingularAnalyticsController::TrackScreen(const std::string& s) {
    ValueMap params{{"screenName", s}};
    TrackEvent("Show", &params);
}
void SingularAnalyticsController::TrackLevelProgression(int l) {
    // The level travels as a parameter, so the event name stays the same for all levels and the
    // service can group them.
    ValueMap params{{"currentLevel", l}};
    TrackEvent("Level_Completed", &params);
}
void SingularAnalyticsController::TrackMovesAdded() { TrackEvent("Moves_Added", nullptr); }
void SingularAnalyticsController::TrackObtainedCoins(const std::string& o, int c) {
    ValueMap params{{"origin", o}, {"coins", c}};
    TrackEvent("Coins_Added", &params);
}
void SingularAnalyticsController::TrackRate(const std::string& o) {
    ValueMap params{{"origin", o}};
    TrackEvent("Rated", &params);
}
void SingularAnalyticsController::TrackShowRatePopup(const std::string&) { TrackEvent("Rate_Popup", nullptr); }
// The number is the milestone reached, not a count of this session: at the milestone 10 the event
// is "Ads_Interstitial_10". The prefix differs from the base class, so the same milestone has
// different names in different services.
void SingularAnalyticsController::TrackInterstitial(int k) {
    TrackEvent("Ads_Interstitial_" + std::to_string(k), nullptr);
}
void SingularAnalyticsController::TrackRewardedVideo(int k) {
    TrackEvent("Ads_Rewarded_" + std::to_string(k), nullptr);
}
void SingularAnalyticsController::TrackEvent(const std::string& name, const ValueMap* params) {
    // An event without parameters is sent with a default, empty JSON value.
    platform::AttributionService::Event(name, params ? ToJson(*params) : platform::Json());
}

void SingularAnalyticsController::Init() {
    // Init can be called by Start and again by the manager's consent check, so a second call must
    // not start the service twice.
    if (!Listed() || _initialized) return;
    const OrvikSettings* s = settings();
    // Works on a copy, with default values when there are no analytics settings.
    AnalyticsSettings keys = s && s->analyticsSettings ? *s->analyticsSettings : AnalyticsSettings{};
    platform::Node& sdk = node().AddChild("SingularSDKObject");
    sdk.SetActive(false);
    // The answer is read once and sets both flags below in opposite directions: with consent,
    // tracking is opted in and data sharing is not limited. Later calls return early, so a changed
    // answer does not reach a running service through here.
    bool consent = GDPRManager::IsAnalyticsConsent();
    std::string userId = Prefs::GetString(msg::kSingularUserIdKey, "");
    // A user id already in the preferences is used as it is; a new random one is made only when
    // none is stored.
    platform::AttributionConfig config{.apiKey = keys.SingularAPIKey,
                                       .apiSecret = keys.SingularAPISecret,
                                       .customUserId = userId.empty() ? NewGuid() : userId,
                                       .limitDataSharing = !consent,
                                       .trackingOptIn = consent};
    sdk.SetActive(true);
    platform::AttributionService::Start(config);
    _initialized = true;
}

// --- Facebook ---

void FacebookAnalyticsController::TrackScreen(const std::string& s) {
    ValueMap params{{"screenName", s}};
    TrackEvent("Show", &params);
}
// Here the name of the social network is dropped, for logins as for shares, whereas the base class
// makes it part of the event name.
void FacebookAnalyticsController::TrackLogin(const std::string&) { TrackEvent("Login", nullptr); }
void FacebookAnalyticsController::TrackShare(const std::string&) { TrackEvent("Share", nullptr); }
void FacebookAnalyticsController::TrackMovesAdded() { TrackEvent("Moves_Added", nullptr); }
void FacebookAnalyticsController::TrackObtainedCoins(const std::string& o, int c) {
    ValueMap params{{"origin", o}, {"coins", c}};
    TrackEvent("Coins_Added", &params);
}
void FacebookAnalyticsController::TrackShowRatePopup(const std::string&) { TrackEvent("Rate_Popup", nullptr); }
void FacebookAnalyticsController::TrackInterstitial(int k) {
    TrackEvent("Ads_Interstitial_" + std::to_string(k), nullptr);
}
void FacebookAnalyticsController::TrackRewardedVideo(int k) {
    TrackEvent("Ads_Rewarded_" + std::to_string(k), nullptr);
}

// --- the manager ---

const OrvikSettings* AnalyticsManager::settings() const { return FindOrvikSettings(node()); }

// Falls back to one shared default object when settings are missing, so callers can read switches
// and lists without testing for null, and the returned reference does not point at a temporary.
const AnalyticsSettings& AnalyticsManager::analytics() const {
    static const AnalyticsSettings fresh;
    const OrvikSettings* s = settings();
    return s && s->analyticsSettings ? *s->analyticsSettings : fresh;
}

void AnalyticsManager::Awake() {
    // A second manager destroys its own node and leaves the first in place. It returns before
    // filling instanceView_, and so its OnDestroy releases nothing that belongs to the first.
    if (instance && instance != this && instance->Alive()) {
        platform::Destroy(node());
        return;
    }
    instanceView_.emplace(instance, this);
}

void AnalyticsManager::Start() {
    const OrvikSettings* s = settings();
    // Leaving here or below keeps active_ false, so Update runs neither the consent checks nor the
    // retention report, and no messages are observed.
    if (!s || !s->LoadAnalyticsModule) return;
    if (s->analyticsProviders.empty() && s->KochavaConfigurationPrefab.empty()) {
        Log::Error(msg::kNoProviders);
        return;
    }
    // Timed from Update rather than by routines: a routine that never ends would keep the game looking busy
    // to everything that waits for it to come to rest.
    active_ = true;
    // Runs once at the start rather than waiting for the first period, so the controllers are on
    // the node before the messages are observed.
    CheckConsent();
    nextConsentCheck_ = platform::Time::realtime + kConsentPeriod;
    retentionAt_ = platform::Time::realtime + kRetentionDelay;
    Observe(true);
}

void AnalyticsManager::OnDestroy() {
    // Does nothing if observing never began, as for a duplicate or when the module is switched
    // off.
    Observe(false);
    if (instanceView_) instanceView_->Release();
}

void AnalyticsManager::Observe(bool on) {
    // Keeps repeated calls from adding the same observers twice, which would count each event
    // twice.
    if (on == observing_) return;
    observing_ = on;
    for (const char* id : kObserved) {
        // Removal builds a new observer with the same target and method as the one that was added,
        // so these two must stay the same in both directions.
        MessageObserver observer(this, &AnalyticsManager::OnMessage);
        if (on) MessageManager::main().AddObserver(id, observer);
        else MessageManager::main().RemoveObserver(id, observer);
    }
}

void AnalyticsManager::RegisterAnalyticsController(IAnalyticsController* controller) {
    // A controller already in the list is not added again; a second entry would send every event
    // to its service twice.
    if (std::find(_analyticsControllers.begin(), _analyticsControllers.end(), controller) ==
        _analyticsControllers.end())
        _analyticsControllers.push_back(controller);
}

void AnalyticsManager::UnregisterAnalyticsController(IAnalyticsController* controller) {
    std::erase(_analyticsControllers, controller);
}

// Brings the controllers on this node into line with the settings and the player's answer. It is
// safe to repeat: a controller that is present, started and allowed is left as it is.
void AnalyticsManager::CheckConsent() {
    const OrvikSettings* s = settings();
    if (!s) return;
    // Only a missing consent where the GDPR applies counts as a refusal; elsewhere the controllers
    // run without asking for it.
    bool refused = GDPRManager::IsGDPRApplicable() && !GDPRManager::IsAnalyticsConsent();
    for (AnalyticsProviders provider : kConsentProviders) {
        // Providers the settings do not list are neither added nor removed here.
        if (std::find(s->analyticsProviders.begin(), s->analyticsProviders.end(), provider) ==
            s->analyticsProviders.end())
            continue;
        BaseAnalyticsController* controller = ControllerOn(node(), provider);
        if (refused) {
            // Removal goes through the component's OnDestroy, which takes it off the manager's
            // list.
            if (controller) node().RemoveComponent(*controller);
        } else if (!controller) {
            AddController(node(), provider);
        } else if (!controller->IsInitialized()) {
            // Tries again for a controller that exists but has not finished starting. One just
            // added in the branch above is not touched, since its own Start calls Init.
            controller->Init();
        }
    }
}

// On the first run it stores a due date for each tracked day; on later runs it reports a day whose
// date has come. With days 1, 3 and 7 and a first start on the 10th, the 11th, 13th and 17th are
// stored. If the player returns on the 14th, day 1 is reported, and day 3 follows in the next run.
void AnalyticsManager::RunRetention() {
    try {
        int first = Prefs::GetInt(msg::kFirstStartKey, 0);
        Log::Info(std::string(msg::kRetentionFirst) + std::to_string(first));
        std::string today = DateText(platform::Clock::Today());
        for (int d : analytics().dayToTrackRetention) {
            std::string key = msg::kRetentionKey + std::to_string(d);
            if (first == 0) {
                std::string due = DateText(platform::Clock::AddDays(platform::Clock::Today(), d));
                Prefs::SetString(key, due);
                Log::Info(std::string(msg::kRetentionSet) + due);
                continue;
            }
            std::string due = Prefs::GetString(key, "");
            // An empty text means the day was already reported or never set up. A date in the
            // future is skipped, while today or an earlier date counts as reached.
            if (due.empty() || CompareIgnoringCase(today, due) < 0) continue;
            Log::Info(std::string(msg::kRetentionDay) + std::to_string(d));
            // Deleting the stored date is what makes each day count once; later runs find nothing
            // under the key.
            Prefs::DeleteKey(key);
            // This platform is neither of the phones: the suffix is the bare separator.
            std::string name = "Retention_Day_" + std::to_string(d) + "_";
            ForEachController([&](IAnalyticsController& c) { c.TrackEvent(name, nullptr); });
            // At most one day is reported per run, even when several are due; the others wait for
            // later runs in the order of the list.
            break;
        }
        // Written after the loop, so if storing a date throws, the flag stays 0 and the next run
        // sets up all the dates again.
        if (first == 0) Prefs::SetInt(msg::kFirstStartKey, 1);
    } catch (const std::exception& error) {
        // The error ends here and does not reach Update. The attempt is not repeated in this run,
        // because retentionDone_ was set beforehand.
        Log::Error(error.what());
    }
}

// Adds one to the saved number of ads of this kind and tells the controllers when a milestone is
// hit.
void AnalyticsManager::CountMilestone(bool interstitial) {
    const AnalyticsSettings& a = analytics();
    const char* key = interstitial ? msg::kInterstitialsKey : msg::kRewardedKey;
    const std::vector<int>& milestones = interstitial ? a.numberOfInterstitialsToTrack : a.numberOfRewardedToTrack;
    int n = Prefs::GetInt(key, 0) + 1;
    for (int m : milestones) {
        // Debug builds reach milestones ten times sooner: 50 is hit at the 5th ad, though the
        // event still says 50. The division drops the remainder, so a milestone below 10 becomes 0
        // and is not hit, as n is at least 1.
        int threshold = debugBuild ? m / 10 : m;
        // Compares for equality and not for "at least", so a milestone is reported when the count
        // lands on it and not again on later ads.
        if (threshold != n) continue;
        Log::Info(std::string(interstitial ? msg::kInterstitialEvent : msg::kRewardedEvent) + std::to_string(m));
        ForEachController([&](IAnalyticsController& c) {
            if (interstitial) c.TrackInterstitial(m);
            else c.TrackRewardedVideo(m);
        });
        // Only the first match in the list is sent. In a debug build 50 and 55 both come down to
        // 5, and the one listed first wins.
        break;
    }
    // Saved for every ad, whether or not a milestone was hit, so the count goes on in the next
    // run.
    Prefs::SetInt(key, n);
}

void AnalyticsManager::Update(float) {
    if (active_ && platform::Time::realtime >= nextConsentCheck_) {
        nextConsentCheck_ = platform::Time::realtime + kConsentPeriod;
        CheckConsent();
    }
    if (active_ && !retentionDone_ && platform::Time::realtime >= retentionAt_) {
        // Set before the call, so the report is tried once per run whatever its outcome.
        retentionDone_ = true;
        RunRetention();
    }
    // Ad results may come from another thread; the counting happens here, on the main thread.
    if (mustTrackInterstitial) {
        mustTrackInterstitial = false;
        CountMilestone(true);
    }
    if (mustTrackRewarded) {
        mustTrackRewarded = false;
        CountMilestone(false);
    }
}

// Translates a message into the matching static call. Missing or wrongly typed texts are replaced
// by a fixed fallback, so most events are still sent with incomplete data; progress without data
// and coins without an origin are dropped.
void AnalyticsManager::OnMessage(const Message& m) {
    const std::string& id = m.ID;
    auto text = [&](const char* key, const char* fallback) {
        const std::string* t = Text(m, key);
        return t ? *t : std::string(fallback);
    };
    if (id == message_ids::kTrackScreen) TrackScreen(text("screenName", "ScreenName"));
    else if (id == message_ids::kTrackLogin) TrackLogin(text("socialNetwork", "Facebook"));
    else if (id == message_ids::kTrackShare) TrackShare(text("socialNetwork", "SocialNetwork"));
    else if (id == message_ids::kTrackInvite)
        TrackInvite(Integer(m, "amount").value_or(1), text("socialNetwork", "SocialNetwork"));
    else if (id == message_ids::kTrackRate) TrackRate(text("origin", "Rate"));
    else if (id == message_ids::kTrackLevelProgression) {
        if (!m.data) return;
        std::optional<int> level = Integer(m, "level");
        // An unreadable level is logged and goes on as 0, which TrackLevelProgression then drops
        // unless 0 is in the tracked list.
        if (!level) Log::Warning(msg::kBadLevel);
        TrackLevelProgression(level.value_or(0));
    } else if (id == message_ids::kTrackMovesAdded) TrackMovesAdded();
    else if (id == message_ids::kTrackObtainedCoins) {
        // The origin has no fallback here, unlike the texts above: without it the event is not
        // sent. A missing number of coins is only logged and sent as 0.
        const std::string* origin = Text(m, "origin");
        if (!origin) return;
        std::optional<int> coins = Integer(m, "coins");
        if (!coins) Log::Warning(msg::kBadCoins);
        TrackObtainedCoins(*origin, coins.value_or(0));
    } else if (id == message_ids::kTrackInterstitial) TrackInterstitial();
    else if (id == message_ids::kTrackRewardedVideo) TrackRewardedVideo();
}

// --- the static tracking operations ---

void AnalyticsManager::TrackBase(const std::string& eventName, const ValueMap* data) {
    // Sends straight to the controllers without asking any switch in the settings; callers that
    // need one must test it themselves.
    ForEachController([&](IAnalyticsController& c) { c.TrackEvent(eventName, data); });
}
void AnalyticsManager::TrackScreen(const std::string& screenName) {
    // This pattern repeats below: without a manager, or with the event's switch off in the
    // settings, the call has no effect.
    if (instance && instance->analytics().homeScreen) ForEachController([&](auto& c) { c.TrackScreen(screenName); });
}
void AnalyticsManager::TrackLogin(const std::string& n) {
    if (instance && instance->analytics().login) ForEachController([&](auto& c) { c.TrackLogin(n); });
}
void AnalyticsManager::TrackInvite(int amount, const std::string& n) {
    if (instance && instance->analytics().invite) ForEachController([&](auto& c) { c.TrackInvite(amount, n); });
}
void AnalyticsManager::TrackShare(const std::string& n) {
    if (instance && instance->analytics().share) ForEachController([&](auto& c) { c.TrackShare(n); });
}
void AnalyticsManager::TrackLevelProgression(int level) {
    if (!instance) return;
    const auto& levels = instance->analytics().levelsToTrack;
    // Only levels named in the settings are reported: with 5 and 10 listed, level 7 is dropped. An
    // empty list turns the event off.
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) return;
    ForEachController([&](auto& c) { c.TrackLevelProgression(level); });
}
void AnalyticsManager::TrackMovesAdded() {
    if (instance && instance->analytics().movesAdded) ForEachController([](auto& c) { c.TrackMovesAdded(); });
}
void AnalyticsManager::TrackObtainedCoins(const std::string& origin, int coins) {
    if (instance && instance->analytics().coinsAdded)
        ForEachController([&](auto& c) { c.TrackObtainedCoins(origin, coins); });
}
void AnalyticsManager::TrackRate(const std::string& origin) {
    if (instance && instance->analytics().rate) ForEachController([&](auto& c) { c.TrackRate(origin); });
}
void AnalyticsManager::TrackShowRatePopup(const std::string& origin) {
    // Shares the switch for ratings with TrackRate, so the popup and the rating are turned on or
    // off together.
    if (instance && instance->analytics().rate) ForEachController([&](auto& c) { c.TrackShowRatePopup(origin); });
}
void AnalyticsManager::TrackInterstitial() {
    // Only raises a flag, because the caller may be on another thread; Update does the counting.
    // With no milestones configured nothing is flagged, and the saved count stands still.
    if (instance && !instance->analytics().numberOfInterstitialsToTrack.empty()) instance->mustTrackInterstitial = true;
}
void AnalyticsManager::TrackRewardedVideo() {
    if (instance && !instance->analytics().numberOfRewardedToTrack.empty()) instance->mustTrackRewarded = true;
}
void AnalyticsManager::TrackAdView4LTV(const std::string& networkName, const std::string& adType,
                                       const std::string& placement, const std::string& size) {
    if (!instance || !instance->analytics().trackAdView4LTV) return;
    Log::Info("[Orvik] Calling " + std::to_string(instance->_analyticsControllers.size()) +
              " controllers for analytics.");
    ForEachController([&](auto& c) { c.TrackAdView4LTV(networkName, adType, placement, size); });
}
void AnalyticsManager::TrackCrossPromo(CrossPromoEvent event, const std::string* bundle) {
    // Indexed by the number of the enum value, so the order must follow CrossPromoEvent, and a new
    // value there needs a name here to stay within the array.
    const char* names[] = {"NotAvailable", "Shown", "Downloaded"};
    ValueMap data;
    // Without a bundle the controllers still get a parameter map, but an empty one.
    if (bundle) data.Set("bundle", *bundle);
    TrackBase(std::string("CrossPromo_") + names[static_cast<int>(event)], &data);
}

void AnalyticBehaviour::Start() {
    // Posts a message instead of calling the manager, so the screen is reported only if a manager
    // is already observing at this moment.
    MessageManager::main().PostNotification(message_ids::kTrackScreen, {}, ValueMap{{"screenName", screenName}});
}

// Hooks analytics into the start-up: the manager gets a child node of its own, the same one its
// consent check later fills with controllers. The second part lets scripts read the recent
// attribution events as a JSON array.
void RegisterAnalytics() {
    AddManagersPart("analytics", [](platform::Node& managers, const OrvikSettings&) {
        managers.AddChild("AnalyticsManager").Add<AnalyticsManager>();
    });
    platform::ScriptState::Add("analytics", [] {
        platform::Json list = platform::Json::array();
        for (auto& event : platform::AttributionService::TakeRecent()) list.push_back(std::move(event));
        return list;
    });
}

} // namespace framework
