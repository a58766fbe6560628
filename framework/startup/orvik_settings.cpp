/*
 * Turns the JSON settings record into an OrvikSettings value, or into one error line naming the
 * member that stopped it. FromJson starts from a default record and hands it to ReadRecord, which
 * asks a Reader for each member by name; the C++ type of the target selects the Read overload and
 * with it the type check. Arrays and nested objects go through Element, which opens a child Reader
 * with a longer path for each object. A mismatch is thrown as BadMember through all the levels and
 * is caught in FromJson, so a half-read record never reaches the caller.
 */
#include "framework/startup/orvik_settings.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace framework {
namespace {

using platform::Json;

// Thrown by the reader with the dotted name of the member it could not read.
struct BadMember : std::runtime_error {
    // The path becomes what(), which FromJson appends to its message as it is. Pass the bare
    // member path, never the value found there, because some members are secrets.
    explicit BadMember(const std::string& name) : std::runtime_error(name) {}
};

// N is written out by hand in each table. When adding a name, raise it too: too small a count does
// not compile, while too large a count leaves trailing entries with a null name.
template <typename E, size_t N> using NameTable = std::array<std::pair<const char*, E>, N>;

// Names match exactly, including case, so "Top" is refused. The number form is compared with the
// enumerator's own value, not with the position in the table.
constexpr NameTable<BannerPosition, 2> kBannerNames{{{"top", BannerPosition::top}, {"bottom", BannerPosition::bottom}}};
constexpr NameTable<AdvertisementProviders, 10> kAdNames{{
    {"LabCave", AdvertisementProviders::LabCave},
    {"AdMob", AdvertisementProviders::AdMob},
    {"Ironsource", AdvertisementProviders::Ironsource},
    {"UnityAds", AdvertisementProviders::UnityAds},
    {"Chartboost", AdvertisementProviders::Chartboost},
    {"AppLovin", AdvertisementProviders::AppLovin},
    {"AdMobBidding", AdvertisementProviders::AdMobBidding},
    {"Fyber", AdvertisementProviders::Fyber},
    {"Vungle", AdvertisementProviders::Vungle},
    {"AdColony", AdvertisementProviders::AdColony},
}};
// "Ironsource" is in this table and in the ad table, but the enums are separate: here it stands
// for 5. "Kochava" and 2 read as the same provider.
constexpr NameTable<AnalyticsProviders, 6> kAnalyticsNames{{
    {"Facebook", AnalyticsProviders::Facebook},
    {"Firebase", AnalyticsProviders::Firebase},
    {"Kochava", AnalyticsProviders::Kochava},
    {"Singular", AnalyticsProviders::Singular},
    {"Tenjin", AnalyticsProviders::Tenjin},
    {"Ironsource", AnalyticsProviders::Ironsource},
}};

// Reads the members of one JSON object into a record; a member that is absent (or null) keeps its value.
class Reader {
public:
    // The prefix is either empty or ends in a dot, and the error drops that dot. For
    // "rateSettings": 5 the child reader gets the prefix "rateSettings." and throws
    // "rateSettings".
    Reader(const Json& object, std::string prefix) : object_(object), prefix_(std::move(prefix)) {
        if (!object_.is_object())
            throw BadMember(prefix_.empty() ? "the record" : prefix_.substr(0, prefix_.size() - 1));
    }

    // Nothing is converted: 1 or "true" for a bool fails the record, as does a number for a
    // string.
    void Read(const char* name, bool& out) { Scalar(name, out, &Json::is_boolean); }
    void Read(const char* name, std::string& out) { Scalar(name, out, &Json::is_string); }
    void Read(const char* name, int& out) {
        const Json* value = Member(name);
        if (!value) return;
        // The range is tested before get<int>, so 2147483648 fails the record instead of being
        // narrowed. A fraction such as 3.5 already fails the integer test.
        if (!value->is_number_integer() || *value < INT32_MIN || *value > INT32_MAX) throw BadMember(prefix_ + name);
        out = value->get<int>();
    }
    // An array replaces the default list as a whole and is never merged with it: [1] for
    // dayToTrackRetention leaves just 1, not 3, 7, 28 and 1, and [] leaves the list empty. Order
    // and duplicates are kept.
    template <typename T> void Read(const char* name, std::vector<T>& out) {
        const Json* value = Member(name);
        if (!value) return;
        if (!value->is_array()) throw BadMember(prefix_ + name);
        std::vector<T> items;
        for (size_t i = 0; i < value->size(); ++i) {
            // Each item starts from its type's defaults, so a localizedFonts entry without
            // "language" gets "base". A null item is not skipped as a null member is: [3, null]
            // for dayToTrackRetention fails with "dayToTrackRetention[1]".
            T item{};
            Element((*value)[i], prefix_ + name + "[" + std::to_string(i) + "]", item);
            items.push_back(std::move(item));
        }
        // Assigned only after every item was read, so a failing item leaves the target list as it
        // was.
        out = std::move(items);
    }
    // Any object that is present fills the optional, even {}, which gives a record of defaults. An
    // absent or null member leaves it as it was, which is empty in a fresh OrvikSettings, so
    // managers can tell "not configured" from "configured with defaults".
    template <typename T> void Read(const char* name, std::optional<T>& out) {
        const Json* value = Member(name);
        if (!value) return;
        T record{};
        Element(*value, prefix_ + name, record);
        out = std::move(record);
    }
    void Read(const char* name, BannerPosition& out) { Enum(name, out, kBannerNames); }

private:
    // Since null counts as absent, it cannot clear a default. To empty a string or a list, the
    // record has to say "" or [].
    const Json* Member(const char* name) const {
        auto it = object_.find(name);
        if (it == object_.end() || it->is_null()) return nullptr;
        return &*it;
    }
    // The caller passes the type test that belongs to T. It must run before get<T>, so that a
    // mismatch is reported under the member's path and not as an exception of the JSON library,
    // which FromJson does not catch.
    template <typename T> void Scalar(const char* name, T& out, bool (Json::*is)() const noexcept) {
        const Json* value = Member(name);
        if (!value) return;
        if (!((*value).*is)()) throw BadMember(prefix_ + name);
        out = value->get<T>();
    }
    template <typename E, size_t N> void Enum(const char* name, E& out, const NameTable<E, N>& names) {
        const Json* value = Member(name);
        if (value) out = EnumValue(*value, prefix_ + name, names);
    }
    // Text is compared with names and integers with enumerator values, never across: the string
    // "1" matches no number.
    template <typename E, size_t N>
    static E EnumValue(const Json& value, const std::string& where, const NameTable<E, N>& names) {
        // By name ("bottom") or by number (1), as record files write either.
        for (const auto& [text, e] : names)
            if ((value.is_string() && value == text) || (value.is_number_integer() && value == static_cast<int>(e)))
                return e;
        throw BadMember(where);
    }

    // Unlike Read, the Element overloads get the complete path in where, index included, and must
    // not add the prefix again.
    static void Element(const Json& value, const std::string& where, int& out) {
        if (!value.is_number_integer() || value < INT32_MIN || value > INT32_MAX) throw BadMember(where);
        out = value.get<int>();
    }
    static void Element(const Json& value, const std::string& where, std::string& out) {
        if (!value.is_string()) throw BadMember(where);
        out = value.get<std::string>();
    }
    static void Element(const Json& value, const std::string& where, AdvertisementProviders& out) {
        out = EnumValue(value, where, kAdNames);
    }
    static void Element(const Json& value, const std::string& where, AnalyticsProviders& out) {
        out = EnumValue(value, where, kAnalyticsNames);
    }
    // Fallback for record types, taken when no overload above or below matches exactly. It needs a
    // ReadRecord for T, so a list of a new scalar type does not compile until it has its own
    // Element.
    template <typename T> static void Element(const Json& value, const std::string& where, T& record) {
        Reader reader(value, where + ".");
        ReadRecord(reader, record);
    }

    // Chosen over the template because it matches exactly. The placeholder goes in before the
    // read: a record without AppLovin_SDK_KEY keeps it, and one that has the member overwrites it,
    // even with an empty string.
    static void Element(const Json& value, const std::string& where, struct AppLovinSettings& record) {
        record.AppLovin_SDK_KEY = kPlaceholderSdkKey;
        Reader reader(value, where + ".");
        ReadRecord(reader, record);
    }

    // Also serves the Fyber, Vungle and AdColony records, which derive from NetworkPlacements and
    // bind to this base reference.
    static void ReadRecord(Reader& r, NetworkPlacements& s) {
        r.Read("AndroidAppId", s.AndroidAppId);
        r.Read("AndroidInterstitialPlacement", s.AndroidInterstitialPlacement);
        r.Read("AndroidRewardedPlacement", s.AndroidRewardedPlacement);
        r.Read("AndroidBannerPlacement", s.AndroidBannerPlacement);
        r.Read("iosAppId", s.iosAppId);
        r.Read("iosInterstitialPlacement", s.iosInterstitialPlacement);
        r.Read("iosRewardedPlacement", s.iosRewardedPlacement);
        r.Read("iosBannerPlacement", s.iosBannerPlacement);
    }
    static void ReadRecord(Reader& r, struct AppLovinSettings& s) {
        r.Read("AppLovin_SDK_KEY", s.AppLovin_SDK_KEY);
        r.Read("AndroidInterstitialAdUnitId", s.AndroidInterstitialAdUnitId);
        r.Read("AndroidRewardedAdUnitId", s.AndroidRewardedAdUnitId);
        r.Read("AndroidBannerAdUnitId", s.AndroidBannerAdUnitId);
        r.Read("iosInterstitialAdUnitId", s.iosInterstitialAdUnitId);
        r.Read("iosRewardedAdUnitId", s.iosRewardedAdUnitId);
        r.Read("iosBannerAdUnitId", s.iosBannerAdUnitId);
    }
    // A wrong type here is reported with the full path, for example
    // "analyticsSettings.levelsToTrack[2]". For the key and secret, too, the error holds only the
    // name.
    static void ReadRecord(Reader& r, struct AnalyticsSettings& s) {
        r.Read("dayToTrackRetention", s.dayToTrackRetention);
        r.Read("homeScreen", s.homeScreen);
        r.Read("login", s.login);
        r.Read("share", s.share);
        r.Read("invite", s.invite);
        r.Read("rate", s.rate);
        r.Read("levelsToTrack", s.levelsToTrack);
        r.Read("movesAdded", s.movesAdded);
        r.Read("coinsAdded", s.coinsAdded);
        r.Read("appCurrencies", s.appCurrencies);
        r.Read("userActions", s.userActions);
        r.Read("resourcesUpdatesPlacements", s.resourcesUpdatesPlacements);
        r.Read("numberOfInterstitialsToTrack", s.numberOfInterstitialsToTrack);
        r.Read("numberOfRewardedToTrack", s.numberOfRewardedToTrack);
        r.Read("trackAdView4LTV", s.trackAdView4LTV);
        r.Read("SingularAPIKey", s.SingularAPIKey);
        r.Read("SingularAPISecret", s.SingularAPISecret);
    }
    static void ReadRecord(Reader& r, Notification& s) {
        r.Read("ID", s.ID);
        r.Read("Title", s.Title);
        r.Read("Text", s.Text);
        r.Read("Hours", s.Hours);
    }
    // A given list replaces all three default reminders: one entry leaves one reminder, and []
    // leaves none.
    static void ReadRecord(Reader& r, struct NotificationsSettings& s) {
        r.Read("ReminderNotifications", s.ReminderNotifications);
    }
    static void ReadRecord(Reader& r, struct RateSettings& s) {
        r.Read("rateGooglePlayURL", s.rateGooglePlayURL);
        r.Read("rateIOSURL", s.rateIOSURL);
        r.Read("rateAmazonURL", s.rateAmazonURL);
        r.Read("isAmazonStore", s.isAmazonStore);
        r.Read("useFirstTrigger", s.useFirstTrigger);
        r.Read("firstTriggerInMinutes", s.firstTriggerInMinutes);
        r.Read("intervalMinutes", s.intervalMinutes);
        r.Read("afterLevel", s.afterLevel);
        r.Read("debugTriggerInMinutes", s.debugTriggerInMinutes);
        r.Read("rateDialog", s.rateDialog);
        r.Read("activateCrosspromo", s.activateCrosspromo);
        r.Read("useNumLaunches", s.useNumLaunches);
        r.Read("afterNumLaunches", s.afterNumLaunches);
        r.Read("launchAtStartup", s.launchAtStartup);
    }
    static void ReadRecord(Reader& r, LocalizedFont& s) {
        r.Read("language", s.language);
        r.Read("font", s.font);
    }
    static void ReadRecord(Reader& r, CrossPromoSettings& s) {
        r.Read("destinationAddressable", s.destinationAddressable);
    }

public:
    // A field added to OrvikSettings needs its own line here, or it silently keeps its default.
    // Members of the JSON that no line asks for are ignored, so a misspelled name also ends in the
    // default without an error. The order of the lines matters only when several members are bad:
    // the first one read is the one reported.
    static void ReadRecord(Reader& r, OrvikSettings& s) {
        r.Read("LoadAdvertisementModule", s.LoadAdvertisementModule);
        r.Read("enableInterstitial", s.enableInterstitial);
        r.Read("fromLevel", s.fromLevel);
        r.Read("useTimeBetweenInterstitials", s.useTimeBetweenInterstitials);
        r.Read("timePreventInterstitialFromReward", s.timePreventInterstitialFromReward);
        r.Read("timePreventInterstitualFromInterstitial", s.timePreventInterstitualFromInterstitial);
        r.Read("enableRewardedVideo", s.enableRewardedVideo);
        r.Read("videoRewardAmount", s.videoRewardAmount);
        r.Read("enableBanner", s.enableBanner);
        r.Read("bannerPosition", s.bannerPosition);
        // Items may mix names and numbers. An unknown one fails with its index, such as
        // "advertisementProviders[1]".
        r.Read("advertisementProviders", s.advertisementProviders);
        r.Read("UseIronSourceAdQuality", s.UseIronSourceAdQuality);
        r.Read("UsePauseMusicOnIos", s.UsePauseMusicOnIos);
        r.Read("UsePauseGameOnIos", s.UsePauseGameOnIos);
        r.Read("UsePauseMusicOnAndroid", s.UsePauseMusicOnAndroid);
        r.Read("UsePauseGameOnAndroid", s.UsePauseGameOnAndroid);
        r.Read("FyberSettings", s.FyberSettings);
        r.Read("VungleSettings", s.VungleSettings);
        r.Read("AppLovinSettings", s.AppLovinSettings);
        r.Read("AdColonySettings", s.AdColonySettings);
        r.Read("LabCave_AppKeyAndroid", s.LabCave_AppKeyAndroid);
        r.Read("LabCave_AppKeyIOS", s.LabCave_AppKeyIOS);
        r.Read("AdMob_AppKeyAndroid", s.AdMob_AppKeyAndroid);
        r.Read("AdMob_AppKeyIOS", s.AdMob_AppKeyIOS);
        r.Read("AdMobBidding_BannerKeyAndroid", s.AdMobBidding_BannerKeyAndroid);
        r.Read("AdMobBidding_InterstitialKeyAndroid", s.AdMobBidding_InterstitialKeyAndroid);
        r.Read("AdMobBidding_RewardedKeyAndroid", s.AdMobBidding_RewardedKeyAndroid);
        r.Read("AdMobBidding_BannerKeyIOS", s.AdMobBidding_BannerKeyIOS);
        r.Read("AdMobBidding_InterstitialKeyIOS", s.AdMobBidding_InterstitialKeyIOS);
        r.Read("AdMobBidding_RewardedKeyIOS", s.AdMobBidding_RewardedKeyIOS);
        r.Read("Ironsource_AppKeyAndroid", s.Ironsource_AppKeyAndroid);
        r.Read("Ironsource_AppKeyIOS", s.Ironsource_AppKeyIOS);
        r.Read("UnityAds_GameIdAndroid", s.UnityAds_GameIdAndroid);
        r.Read("UnityAds_GameIdIOS", s.UnityAds_GameIdIOS);
        r.Read("ChartboostPrefab", s.ChartboostPrefab);
        r.Read("activateLog", s.activateLog);
        r.Read("TestDeviceIds", s.TestDeviceIds);
        r.Read("LoadAnalyticsModule", s.LoadAnalyticsModule);
        r.Read("analyticsSettings", s.analyticsSettings);
        r.Read("analyticsProviders", s.analyticsProviders);
        r.Read("KochavaConfigurationPrefab", s.KochavaConfigurationPrefab);
        r.Read("LoadRateManager", s.LoadRateManager);
        r.Read("androidIcon", s.androidIcon);
        r.Read("iosIcon", s.iosIcon);
        r.Read("rateSettings", s.rateSettings);
        r.Read("LoadNotificationsModule", s.LoadNotificationsModule);
        r.Read("notificationsSettings", s.notificationsSettings);
        r.Read("LoadLocalizationManager", s.LoadLocalizationManager);
        r.Read("localizationFile", s.localizationFile);
        r.Read("localizationLanguage", s.localizationLanguage);
        r.Read("localizedFonts", s.localizedFonts);
        r.Read("sceneToLoad", s.sceneToLoad);
        r.Read("animationTime", s.animationTime);
        r.Read("encryptedPlayerPrefs", s.encryptedPlayerPrefs);
        r.Read("logoBackgroundSprite", s.logoBackgroundSprite);
        r.Read("logoCorporationSprite", s.logoCorporationSprite);
        r.Read("logoSoundClip", s.logoSoundClip);
        r.Read("splashPanel", s.splashPanel);
        r.Read("ToastPrefab", s.ToastPrefab);
        r.Read("copyrightNotice", s.copyrightNotice);
        r.Read("LoadCrossPromoModule", s.LoadCrossPromoModule);
        // The key must be spelled just like this in the record; "crossPromoSettings" would be
        // ignored.
        r.Read("crossPomoSettings", s.crossPomoSettings);
    }

private:
    // Held by reference: the JSON value must outlive the reader. Child readers live only for the
    // duration of one Element call.
    const Json& object_;
    std::string prefix_;
};

} // namespace

// Exactly one of settings and error is filled. Only BadMember is turned into a result; other
// exceptions, such as a failed allocation, pass to the caller.
OrvikSettings::ReadResult OrvikSettings::FromJson(const Json& record) {
    ReadResult result;
    try {
        OrvikSettings settings;
        Reader reader(record, "");
        Reader::ReadRecord(reader, settings);
        result.settings = std::move(settings);
    } catch (const BadMember& bad) {
        // Gives, for example, "ZentuSettings: cannot read rateSettings.afterLevel", or
        // "ZentuSettings: cannot read the record" when the top level is not an object.
        result.error = std::string(startup_messages::kUnreadableField) + bad.what();
    }
    return result;
}

} // namespace framework
