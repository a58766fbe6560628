#pragma once

#include "platform/image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Node;

// A local ad network that stands in for a phone's ad SDK: it loads ads with a configurable fill rate and
// latency, can be told to fail every load or every display, and shows what it serves itself: a full-screen
// panel (a placeholder picture, a countdown and a close control that appears when the countdown ends) and a
// banner strip at the top or bottom edge. It knows nothing of the program that uses it.
//
// Every event reaches its handler from Update, never from inside the call that caused it, as a real network's
// answers arrive later: a caller can finish what it was doing (pause its music, say) before it hears back.
// Everything runs on the main thread.

enum class AdFormat { Interstitial, Rewarded, Banner };
enum class AdFailMode { None, Load, Display };
enum class AdBannerEdge { Top, Bottom };

enum class AdErrorCode {
    NoFill,        // the network had no ad for the request
    NetworkError,  // the request did not get through
    DisplayFailed, // the ad could not be shown
    AdNotReady,    // shown before one was loaded
};
const char* AdErrorCodeName(AdErrorCode code);
const char* AdFormatName(AdFormat format);
const char* AdFailModeName(AdFailMode mode);

// What the network tells about a served ad.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;    // "INTER", "REWARDED", "BANNER"
    std::string networkName; // the network that filled it
    std::string networkPlacement;
    std::string placement;        // the placement name the show request gave, empty without one
    std::string revenuePrecision; // "exact", "estimated"
    double revenue = 0.0;         // US dollars
    std::string ToString() const;
};

struct AdNetworkConfig {
    double fillRate = 1.0;       // chance, 0 to 1, that a load finds an ad
    double latencySeconds = 1.0; // real seconds from a load request to its answer
    AdFailMode failMode = AdFailMode::None;
    double interstitialSeconds = 5.0; // countdown before the close control of an interstitial appears
    double rewardedSeconds = 15.0;    // the same for a rewarded video; the reward is earned when it ends
    double bannerRetrySeconds = 30.0; // wait before a banner that found no ad asks again
};

// Changes of the configuration given on a command line: "fill=0.8,latency=1.5,fail=none" (any of the three,
// in any order).
struct AdNetworkOverrides {
    std::optional<double> fillRate;
    std::optional<double> latencySeconds;
    std::optional<AdFailMode> failMode;
    void ApplyTo(AdNetworkConfig& config) const;
};
// nullopt and a message naming the bad part when the text is malformed.
std::optional<AdNetworkOverrides> ParseAdNetworkOverrides(const std::string& text, std::string* error);
std::optional<AdFailMode> ParseAdFailMode(const std::string& text);

// Handlers of one ad format; any may be empty.
struct AdEvents {
    std::function<void(const std::string& unit, const AdInfo&)> loaded;
    std::function<void(const std::string& unit, AdErrorCode)> loadFailed;
    std::function<void(const std::string& unit, const AdInfo&)> displayed;
    std::function<void(const std::string& unit, AdErrorCode, const AdInfo&)> displayFailed;
    std::function<void(const std::string& unit, const AdInfo&)> clicked;
    std::function<void(const std::string& unit, const AdInfo&)> hidden;
    std::function<void(const std::string& unit, const AdInfo&)> revenuePaid;
    std::function<void(const std::string& unit, const std::string& label, int amount, const AdInfo&)> rewardReceived;
};

class AdNetwork {
public:
    static void Configure(const AdNetworkConfig& config);
    static const AdNetworkConfig& Config();
    // Take effect for the loads asked from now on; an ad already loaded stays loaded.
    static void SetFillRate(double rate);
    static void SetLatency(double seconds);
    static void SetFailMode(AdFailMode mode);
    // Makes the fill draws reproducible.
    static void Seed(uint64_t seed);

    // --- start ---
    static void SetSdkKey(const std::string& key);
    static void SetUserId(const std::string& id);
    // The answer comes from the next Update.
    static void Initialize(std::function<void()> onInitialized);
    static bool IsInitialized();
    static void SetHasUserConsent(bool consent);
    static bool HasUserConsent();
    static void SetIsAgeRestrictedUser(bool restricted);
    static bool IsAgeRestrictedUser();
    static void SetDoNotSell(bool doNotSell);
    static bool DoNotSell();

    // --- full-screen ads (Interstitial, Rewarded) ---
    static void SetEvents(AdFormat format, AdEvents events);
    // Asks for an ad for the unit; a unit that has one or is waiting for one ignores it.
    static void Load(AdFormat format, const std::string& unit);
    static bool IsReady(AdFormat format, const std::string& unit);
    // Shows the loaded ad (and uses it up). Placement empty: none.
    static void Show(AdFormat format, const std::string& unit, const std::string& placement = "");

    // --- banner ---
    // Creates the banner of a unit at an edge and starts loading it; it stays hidden until ShowBanner.
    static void CreateBanner(const std::string& unit, AdBannerEdge edge, Color background);
    static void ShowBanner(const std::string& unit);
    static void HideBanner(const std::string& unit);
    // A banner strip is on screen (shown and holding an ad).
    static bool BannerVisible();
    static AdBannerEdge BannerEdge();
    static constexpr int kBannerHeightPixels = 80;

    // --- what is on screen ---
    static std::optional<AdFormat> OnScreen();
    // The close control of the ad on screen, once it shows; nullptr before and without an ad.
    static Node* CloseControl();
    // What the player's tap on the close control does.
    static void CloseByPlayer();
    // Ads displayed since the start (or Reset), per format.
    static int DisplayedCount(AdFormat format);
    // Real seconds (the network's own clock) at which each load of the format was asked.
    static std::vector<double> LoadTimes(AdFormat format);

    // Opens the network's own test panel: the units it knows and their state, closed by a tap.
    static void ShowMediationDebugger();
    static bool MediationDebuggerShown();

    // Advances the network's clock by real seconds: answers that are due arrive, the countdown runs.
    static void Update(double realSeconds);
    // Forgets everything (tests); the configuration goes back to its defaults.
    static void Reset();
};

} // namespace platform
