/*
 * Turns JSON content records into the advertising settings and the ad network configuration. Both
 * start from default-constructed structs and overwrite only the fields that a record supplies with
 * a usable type, so a partial record is valid. Deployment parses its record once and shares the
 * result, while AdNetworkDefaults reads its record on each call. Load failures derived from
 * std::exception are logged and do not reach the caller.
 */
#include "framework/ads/ad_settings.h"

#include "platform/content.h"
#include "platform/log.h"

namespace framework {
namespace {

using platform::Json;

// Copies one member into field. An absent or null member is skipped silently; one that cannot be
// converted is logged. The conversion finishes before the assignment, so a failed one leaves the
// earlier value in place. The type of field selects the conversion, so changing a struct member's
// type also changes what the record may hold.
template <typename T> void Read(const Json& record, const char* key, T& field) {
    auto found = record.find(key);
    if (found == record.end() || found->is_null()) return;
    try {
        field = found->get<T>();
    } catch (const Json::exception&) {
        platform::Log::Warning(std::string("AdvertisementSettings: ") + key + " has the wrong type");
    }
}

// A value that is not an object gives empty placements without a warning, so callers may pass
// whatever they found under the key.
NetworkPlacements ReadPlacements(const Json& record) {
    NetworkPlacements p;
    if (!record.is_object()) return p;
    Read(record, "AndroidAppId", p.AndroidAppId);
    Read(record, "AndroidInterstitialPlacement", p.AndroidInterstitialPlacement);
    Read(record, "AndroidRewardedPlacement", p.AndroidRewardedPlacement);
    Read(record, "AndroidBannerPlacement", p.AndroidBannerPlacement);
    Read(record, "iosAppId", p.iosAppId);
    Read(record, "iosInterstitialPlacement", p.iosInterstitialPlacement);
    Read(record, "iosRewardedPlacement", p.iosRewardedPlacement);
    Read(record, "iosBannerPlacement", p.iosBannerPlacement);
    return p;
}

} // namespace

// These strings are also what FromJson compares provider entries with, so changing one changes
// which records are accepted. The match is exact, including case. The final return covers integers
// cast to the enum that have no enumerator.
const char* ProviderName(AdvertisementProviders provider) {
    switch (provider) {
    case AdvertisementProviders::LabCave: return "LabCave";
    case AdvertisementProviders::AdMob: return "AdMob";
    case AdvertisementProviders::Ironsource: return "Ironsource";
    case AdvertisementProviders::UnityAds: return "UnityAds";
    case AdvertisementProviders::Chartboost: return "Chartboost";
    case AdvertisementProviders::AppLovin: return "AppLovin";
    case AdvertisementProviders::AdMobBidding: return "AdMobBidding";
    case AdvertisementProviders::Fyber: return "Fyber";
    case AdvertisementProviders::Vungle: return "Vungle";
    case AdvertisementProviders::AdColony: return "AdColony";
    }
    return "";
}

AdSettings AdSettings::FromJson(const Json& record) {
    AdSettings s;
    if (!record.is_object()) return s;
    Read(record, "LoadAdvertisementModule", s.LoadAdvertisementModule);
    Read(record, "enableInterstitial", s.enableInterstitial);
    Read(record, "fromLevel", s.fromLevel);
    Read(record, "useTimeBetweenInterstitials", s.useTimeBetweenInterstitials);
    Read(record, "timePreventInterstitialFromReward", s.timePreventInterstitialFromReward);
    Read(record, "timePreventInterstitualFromInterstitial", s.timePreventInterstitualFromInterstitial);
    Read(record, "enableRewardedVideo", s.enableRewardedVideo);
    Read(record, "videoRewardAmount", s.videoRewardAmount);
    Read(record, "enableBanner", s.enableBanner);
    // Read as text because the record stores a word. Only "top" moves the banner; other text, or a
    // missing member, keeps the default of bottom.
    std::string position;
    Read(record, "bannerPosition", position);
    if (position == "top") s.bannerPosition = BannerPosition::top;
    // Entries are appended in record order, and that order matters: an adapter's Order() is its
    // index in this vector. Repeated entries are kept, and the adapter then finds the first.
    if (auto list = record.find("advertisementProviders"); list != record.end() && list->is_array()) {
        for (const Json& entry : *list) {
            bool known = false;
            // Tries each enumerator by name or by number, so "AppLovin" and 5 both add AppLovin,
            // while 12 matches nothing and is logged. The loop relies on the enumerators running
            // without gaps from 0 to AdColony; one added after AdColony is not recognised until
            // this bound moves.
            for (int value = 0; value <= static_cast<int>(AdvertisementProviders::AdColony); ++value) {
                auto provider = static_cast<AdvertisementProviders>(value);
                if ((entry.is_string() && entry.get<std::string>() == ProviderName(provider)) ||
                    (entry.is_number_integer() && entry.get<int>() == value)) {
                    s.advertisementProviders.push_back(provider);
                    known = true;
                    break;
                }
            }
            // dump() writes the entry as JSON, so an entry of any type can be logged, not just a
            // string.
            if (!known) platform::Log::Warning(std::string(ad_settings_messages::kUnknownProvider) + entry.dump());
        }
    }
    Read(record, "UsePauseMusicOnIos", s.UsePauseMusicOnIos);
    Read(record, "UsePauseGameOnIos", s.UsePauseGameOnIos);
    Read(record, "UsePauseMusicOnAndroid", s.UsePauseMusicOnAndroid);
    Read(record, "UsePauseGameOnAndroid", s.UsePauseGameOnAndroid);
    Read(record, "UsePauseMusicOnDesktop", s.UsePauseMusicOnDesktop);
    Read(record, "UsePauseGameOnDesktop", s.UsePauseGameOnDesktop);
    // Unlike the top-level fields, a sub-record that is present replaces the whole struct, so its
    // missing members end up empty.
    if (auto sub = record.find("FyberSettings"); sub != record.end()) s.FyberSettings = ReadPlacements(*sub);
    if (auto sub = record.find("VungleSettings"); sub != record.end()) s.VungleSettings = ReadPlacements(*sub);
    if (auto sub = record.find("AdColonySettings"); sub != record.end()) s.AdColonySettings = ReadPlacements(*sub);
    if (auto sub = record.find("AppLovinSettings"); sub != record.end() && sub->is_object()) {
        // The member is spelled appLovinSettings because AppLovinSettings is already the type's
        // name; the record key keeps the capital.
        AppLovinSettings& a = s.appLovinSettings;
        Read(*sub, "AppLovin_SDK_KEY", a.AppLovin_SDK_KEY);
        Read(*sub, "AndroidInterstitialAdUnitId", a.AndroidInterstitialAdUnitId);
        Read(*sub, "AndroidRewardedAdUnitId", a.AndroidRewardedAdUnitId);
        Read(*sub, "AndroidBannerAdUnitId", a.AndroidBannerAdUnitId);
        Read(*sub, "iosInterstitialAdUnitId", a.iosInterstitialAdUnitId);
        Read(*sub, "iosRewardedAdUnitId", a.iosRewardedAdUnitId);
        Read(*sub, "iosBannerAdUnitId", a.iosBannerAdUnitId);
    }
    Read(record, "LabCave_AppKeyAndroid", s.LabCave_AppKeyAndroid);
    Read(record, "LabCave_AppKeyIOS", s.LabCave_AppKeyIOS);
    Read(record, "AdMob_AppKeyAndroid", s.AdMob_AppKeyAndroid);
    Read(record, "AdMob_AppKeyIOS", s.AdMob_AppKeyIOS);
    Read(record, "AdMobBidding_BannerKeyAndroid", s.AdMobBidding_BannerKeyAndroid);
    Read(record, "AdMobBidding_InterstitialKeyAndroid", s.AdMobBidding_InterstitialKeyAndroid);
    Read(record, "AdMobBidding_RewardedKeyAndroid", s.AdMobBidding_RewardedKeyAndroid);
    Read(record, "AdMobBidding_BannerKeyIOS", s.AdMobBidding_BannerKeyIOS);
    Read(record, "AdMobBidding_InterstitialKeyIOS", s.AdMobBidding_InterstitialKeyIOS);
    Read(record, "AdMobBidding_RewardedKeyIOS", s.AdMobBidding_RewardedKeyIOS);
    Read(record, "Ironsource_AppKeyAndroid", s.Ironsource_AppKeyAndroid);
    Read(record, "Ironsource_AppKeyIOS", s.Ironsource_AppKeyIOS);
    Read(record, "UnityAds_GameIdAndroid", s.UnityAds_GameIdAndroid);
    Read(record, "UnityAds_GameIdIOS", s.UnityAds_GameIdIOS);
    return s;
}

// The static is initialised by the first call, and later calls return the same object, so changes
// to the content after that are not seen. The catch lies inside the initialiser: an exception
// leaving it would keep the static uninitialised and make the next call load the record again.
const AdSettings& AdSettings::Deployment() {
    static const AdSettings settings = [] {
        try {
            return FromJson(platform::Content::LoadJson(ad_settings_messages::kRecord));
        } catch (const std::exception& error) {
            platform::Log::Error(std::string(ad_settings_messages::kRecordFailed) + error.what());
            return AdSettings{};
        }
    }();
    return settings;
}

// Looks the record up before loading it, so an absent record quietly gives the defaults and only a
// record that exists but fails to load is logged as an error.
platform::AdNetworkConfig AdNetworkDefaults() {
    platform::AdNetworkConfig config;
    if (!platform::Content::Find(ad_settings_messages::kNetworkRecord)) return config;
    // config is declared outside the try block, so whatever was read before an exception is still
    // returned.
    try {
        Json record = platform::Content::LoadJson(ad_settings_messages::kNetworkRecord);
        Read(record, "fillRate", config.fillRate);
        Read(record, "latencySeconds", config.latencySeconds);
        Read(record, "interstitialSeconds", config.interstitialSeconds);
        Read(record, "rewardedSeconds", config.rewardedSeconds);
        Read(record, "bannerRetrySeconds", config.bannerRetrySeconds);
        std::string fail;
        Read(record, "failMode", fail);
        // The mode arrives as text; failMode is replaced only when the parser returns a value,
        // otherwise the network's own default stands.
        if (auto mode = platform::ParseAdFailMode(fail)) config.failMode = *mode;
    } catch (const std::exception& error) {
        platform::Log::Error(std::string("AdNetworkSettings can't be loaded: ") + error.what());
    }
    return config;
}

} // namespace framework
