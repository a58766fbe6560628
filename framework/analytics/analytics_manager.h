/*
 * Routes tracking calls such as screens, levels, coins and ads to one controller per analytics
 * provider. Callers use the static functions of AnalyticsManager, which keeps the registered
 * controllers as interface pointers. The shared base class turns the named calls into events and
 * hands them to the virtual TrackEvent, so a provider changes its behaviour by overriding either a
 * single call or TrackEvent itself. An empty override is how a provider drops a call. Controllers
 * and manager are both scene behaviours, so registration has to follow their lifetimes. Timed
 * consent and retention work runs beside the tracking on the manager.
 */
#pragma once

#include "framework/services/message_manager.h"
#include "framework/services/value.h"
#include "framework/startup/orvik_settings.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <optional>

#include <string>
#include <vector>

namespace framework {

// The manager sees its controllers through this interface alone, so it knows nothing of their
// scene side. A new tracking call added here as pure virtual needs an implementation in the base
// controller, or the providers can no longer be instantiated.
class IAnalyticsController {
public:
    virtual ~IAnalyticsController() = default;
    virtual void TrackScreen(const std::string& screenName) = 0;
    virtual void TrackLogin(const std::string& socialNetwork) = 0;
    virtual void TrackInvite(int amount, const std::string& socialNetwork) = 0;
    virtual void TrackShare(const std::string& socialNetwork) = 0;
    virtual void TrackLevelProgression(int currentLevel) = 0;
    virtual void TrackMovesAdded() = 0;
    virtual void TrackObtainedCoins(const std::string& origin, int coins) = 0;
    virtual void TrackRate(const std::string& origin) = 0;
    virtual void TrackShowRatePopup(const std::string& origin) = 0;
    // Takes a count, while the manager's own TrackInterstitial and TrackRewardedVideo take none:
    // the counting is done above the controllers, and they are told the number.
    virtual void TrackInterstitial(int numAds) = 0;
    virtual void TrackRewardedVideo(int numAds) = 0;
    virtual void TrackEvent(const std::string& eventName, const ValueMap* eventParams) = 0;
    virtual void TrackAdView4LTV(const std::string& networkName, const std::string& adType,
                                 const std::string& placement, const std::string& size) = 0;
    virtual bool IsInitialized() const = 0;
};

class AnalyticsManager;

// What every provider's controller shares: the base event names (each sent through TrackEvent), the
// settings of the analytics manager above it, and its place in the providers list.
class BaseAnalyticsController : public platform::Behaviour, public IAnalyticsController {
public:
    // Stays false until an Init or other code sets it. A provider whose Init is empty leaves it as
    // it was, so IsInitialized keeps answering false for it unless something outside the class
    // changes the field.
    bool _initialized = false;

    virtual AnalyticsProviders provider() const = 0;
    // Returns a string literal in each provider, so the pointer stays valid for the whole run. The
    // name completes message prefixes such as "[Orvik] TrackEvent not implemented in ".
    virtual const char* ClassName() const = 0;
    void TrackScreen(const std::string& screenName) override;
    void TrackLogin(const std::string& socialNetwork) override;
    void TrackInvite(int amount, const std::string& socialNetwork) override;
    void TrackShare(const std::string& socialNetwork) override;
    void TrackLevelProgression(int currentLevel) override;
    void TrackMovesAdded() override;
    void TrackObtainedCoins(const std::string& origin, int coins) override;
    void TrackRate(const std::string& origin) override;
    void TrackShowRatePopup(const std::string& origin) override;
    void TrackInterstitial(int numAds) override;
    void TrackRewardedVideo(int numAds) override;
    // The common exit of the named events. Because it is virtual, an override catches both direct
    // calls and the events that inherited Track methods send, so emptying it silences those as
    // well.
    void TrackEvent(const std::string& eventName, const ValueMap* eventParams) override;
    bool IsInitialized() const override { return _initialized; }
    // Of the providers below, only Kochava overrides this; the others inherit the base behaviour.
    void TrackAdView4LTV(const std::string& networkName, const std::string& adType, const std::string& placement,
                         const std::string& size) override;
    // An override replaces this body completely. A provider that needs the common set-up has to
    // call the base version itself.
    virtual void Init();

    const OrvikSettings* settings() const;
    // Zero is a valid answer, meaning the first place in the list, and a negative one means the
    // provider is not listed. Test it through Listed or with >= 0, because a plain truth test
    // would reject the first provider and accept a missing one.
    int Order() const;

    // None of the providers below overrides Awake, Start or OnDestroy, so they share one life
    // cycle. A provider that adds its own version has to call the base one to keep the common
    // start check.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    // The common start check: a controller whose provider is not listed switches itself off.
    bool Listed() const { return Order() >= 0; }
};

// The live attribution service.
class SingularAnalyticsController : public BaseAnalyticsController {
public:
    AnalyticsProviders provider() const override { return AnalyticsProviders::Singular; }
    const char* ClassName() const override { return "SingularAnalyticsController"; }
    void TrackScreen(const std::string& s) override;
    void TrackLevelProgression(int l) override;
    void TrackMovesAdded() override;
    void TrackObtainedCoins(const std::string& o, int c) override;
    void TrackRate(const std::string& o) override;
    void TrackShowRatePopup(const std::string& o) override;
    void TrackInterstitial(int k) override;
    void TrackRewardedVideo(int k) override;
    // Also receives logins, invites and shares: this class does not override those calls, and
    // their base versions dispatch to this method.
    void TrackEvent(const std::string& name, const ValueMap* params) override;
    void Init() override;
};

// The services that keep their mapping but reach no SDK in this deployment.
class FacebookAnalyticsController : public BaseAnalyticsController {
public:
    AnalyticsProviders provider() const override { return AnalyticsProviders::Facebook; }
    const char* ClassName() const override { return "FacebookAnalyticsController"; }
    void TrackScreen(const std::string& s) override;
    void TrackLogin(const std::string&) override;
    // Dropped on purpose by an empty body. Removing the override would not be neutral, since the
    // inherited version would then run and build an event.
    void TrackInvite(int, const std::string&) override {}
    void TrackShare(const std::string&) override;
    void TrackLevelProgression(int) override {}
    void TrackMovesAdded() override;
    void TrackObtainedCoins(const std::string& o, int c) override;
    void TrackRate(const std::string&) override {}
    void TrackShowRatePopup(const std::string&) override;
    void TrackInterstitial(int k) override;
    void TrackRewardedVideo(int k) override;
    // Custom events stop here. The calls with their own bodies in this class, such as TrackScreen
    // and TrackLogin, are separate overrides and do not depend on the base mapping.
    void TrackEvent(const std::string&, const ValueMap*) override {}
    void Init() override {}
};

class KochavaAnalyticsController : public BaseAnalyticsController {
public:
    AnalyticsProviders provider() const override { return AnalyticsProviders::Kochava; }
    const char* ClassName() const override { return "KochavaAnalyticsController"; }
    // Only level progress and ad revenue views are cut off here. Screens, logins, coins and the
    // other calls keep the base mapping and end in the base TrackEvent, which this class does not
    // replace.
    void TrackLevelProgression(int) override {}
    void TrackAdView4LTV(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void Init() override {}
};

class IronsourceAnalyticsController : public BaseAnalyticsController {
public:
    AnalyticsProviders provider() const override { return AnalyticsProviders::Ironsource; }
    const char* ClassName() const override { return "IronsourceAnalyticsController"; }
    void TrackLevelProgression(int) override {}
    void TrackObtainedCoins(const std::string&, int) override {}
    // Screens, logins, invites and the other calls not overridden here are mapped by the base
    // class and then end in this empty body. Level and coin calls are dropped one step earlier,
    // before an event is built.
    void TrackEvent(const std::string&, const ValueMap*) override {}
    // Resets the flag instead of leaving it alone, so IsInitialized answers false after Init even
    // if the field had been set before.
    void Init() override { _initialized = false; }
};

class TenjinAnalyticsController : public BaseAnalyticsController {
public:
    // A construction default of the deployment's shape (32 upper-case letters and digits), not a real key.
    std::string API_KEY = "PLACEHOLDERTENJINKEY000000000000";
    AnalyticsProviders provider() const override { return AnalyticsProviders::Tenjin; }
    const char* ClassName() const override { return "TenjinAnalyticsController"; }
    void TrackScreen(const std::string&) override {}
    void TrackLevelProgression(int) override {}
    void TrackMovesAdded() override {}
    void TrackObtainedCoins(const std::string&, int) override {}
    void TrackRate(const std::string&) override {}
    void TrackShowRatePopup(const std::string&) override {}
    void TrackInterstitial(int) override {}
    void TrackRewardedVideo(int) override {}
    // Catches what the empty overrides above do not cover: logins, invites and shares still run
    // their base versions, which finish here.
    void TrackEvent(const std::string&, const ValueMap*) override {}
    void Init() override {}
};

class FirebaseAnalyticsController : public BaseAnalyticsController {
public:
    // Only the identity is specific to this provider. Init and the tracking calls are inherited,
    // so a change in the base class changes this provider directly.
    AnalyticsProviders provider() const override { return AnalyticsProviders::Firebase; }
    const char* ClassName() const override { return "FirebaseAnalyticsController"; }
};

// One tracking interface for the program, fanned out to a controller per listed provider.
class AnalyticsManager : public platform::Behaviour {
public:
    enum class CrossPromoEvent { NotAvailable = 0, Shown = 1, Downloaded = 2 };

    // The inline static gives all source files that include this header the same pointer. It is
    // null before a manager has taken it, and instanceView_ ties it to the manager that did.
    static inline AnalyticsManager* instance = nullptr;
    // Raw pointers that own nothing, as the controllers are scene behaviours. A controller has to
    // be unregistered before it is destroyed, or the next call over the list would use a dangling
    // pointer.
    std::vector<IAnalyticsController*> _analyticsControllers;
    bool mustTrackInterstitial = false, mustTrackRewarded = false;
#ifdef NDEBUG
    // Follows the same macro that switches off assert. All source files that include this header
    // need the same NDEBUG setting, since the class definition would otherwise differ between
    // them.
    bool debugBuild = false;
#else
    bool debugBuild = true; // milestones at a tenth
#endif

    const OrvikSettings* settings() const;
    const AnalyticsSettings& analytics() const;

    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    void RegisterAnalyticsController(IAnalyticsController* controller);
    void UnregisterAnalyticsController(IAnalyticsController* controller);

    static void TrackBase(const std::string& eventName, const ValueMap* data);
    static void TrackScreen(const std::string& screenName);
    static void TrackLogin(const std::string& socialNetwork);
    static void TrackInvite(int amount, const std::string& socialNetwork);
    static void TrackShare(const std::string& socialNetwork);
    static void TrackLevelProgression(int level);
    static void TrackMovesAdded();
    static void TrackObtainedCoins(const std::string& origin, int coins);
    static void TrackRate(const std::string& origin);
    static void TrackShowRatePopup(const std::string& origin);
    // No count is passed in. CountMilestone keeps the tally, and the controllers' versions of this
    // call receive it as numAds.
    static void TrackInterstitial();
    static void TrackRewardedVideo();
    static void TrackAdView4LTV(const std::string& networkName, const std::string& adType, const std::string& placement,
                                const std::string& size);
    static void TrackCrossPromo(CrossPromoEvent event, const std::string* bundle);

    // The consent check the routine runs every 15 s (public for tests).
    void CheckConsent();
    // The retention pass run once a launch (public for tests).
    void RunRetention();
    // Counts one closed interstitial or completed rewarded video and reports a milestone.
    void CountMilestone(bool interstitial);

private:
    void Observe(bool on);
    void OnMessage(const Message& message);
    // Real time is used so that a paused or slowed game does not stretch the wait.
    static constexpr double kConsentPeriod = 15.0;  // seconds of real time
    static constexpr double kRetentionDelay = 10.0; // seconds of real time after the start
    bool observing_ = false;
    bool active_ = false;        // the module is on and has providers
    bool retentionDone_ = false; // once a launch
    // Moments on the real-time clock, not seconds left. A start at 100 puts the retention pass at
    // 110, and a consent check at 100 puts the next one at 115. They are doubles because a float
    // loses fine steps as the clock grows.
    double nextConsentCheck_ = 0.0, retentionAt_ = 0.0;
    // Taken in Awake unless another live manager holds the view (this one then destroys itself).
    std::optional<platform::ScopedInstance<AnalyticsManager>> instanceView_;
};

// Posts "AnalyticsManager.TrackScreen" when its screen starts.
class AnalyticBehaviour : public platform::Behaviour {
public:
    // Has to be filled in before Start, which is when the name is posted; a later change posts
    // nothing by itself.
    std::string screenName;
    void Start() override;
};

// Adds the analytics manager to the managers object, and the `analytics` member to the state line.
void RegisterAnalytics();

namespace analytics_messages {
inline constexpr const char* kNoProviders = "No Analytics Providers selected on Settings file!";
// Ends in a space because a class name is appended. The other prefixes that end in a space or in
// "= " likewise expect a value right after them, so trimming them would run the two together.
inline constexpr const char* kNotImplemented = "[Orvik] TrackEvent not implemented in ";
inline constexpr const char* kLtvNotImplemented = "[Orvik] TrackAdView4LTV not implemented in ";
inline constexpr const char* kInterstitialEvent = "Zentu: Interstitial Event ";
inline constexpr const char* kRewardedEvent = "Zentu: Rewarded Event ";
inline constexpr const char* kRetentionFirst = "Zentu: Retention Event First Start = ";
inline constexpr const char* kRetentionSet = "Zentu: Retention Event Set for = ";
inline constexpr const char* kRetentionDay = "Zentu: Retention Event Day ";
inline constexpr const char* kBadLevel = "AnalyticsManager.TrackLevelProgression: Incorrect level format";
inline constexpr const char* kBadCoins = "AnalyticsManager.TrackObtainedCoins: Incorrect obtained coins format";
// This and the keys below name stored entries. Keep the spelling exactly, "Analyticas" included: a
// changed key names a different entry, and values saved under the old one would no longer be
// found.
inline constexpr const char* kInterstitialsKey = "Analyticas_Zentu_Interstitials";
inline constexpr const char* kRewardedKey = "Analyticas_Zentu_Rewarded";
inline constexpr const char* kFirstStartKey = "FirstStartRetention";
inline constexpr const char* kRetentionKey = "RetentionDay";
inline constexpr const char* kSingularUserIdKey = "Orvik.SingularUserId";
} // namespace analytics_messages

} // namespace framework
