#pragma once

#include "framework/ads/ad_settings.h"
#include "platform/json.h"

#include <optional>
#include <string>
#include <vector>

namespace framework {

enum class AnalyticsProviders { Facebook = 0, Firebase = 1, Kochava = 2, Singular = 3, Tenjin = 4, Ironsource = 5 };

// The ad networks' sub-records are the advertising settings' own (framework/ads/ad_settings.h).
struct AdColonySettings : NetworkPlacements {};
struct FyberSettings : NetworkPlacements {};
struct VungleSettings : NetworkPlacements {};

// A fresh AppLovin record's SDK key: 86 characters of the key's alphabet that plainly are not a real key.
// The key is a secret of the deployment: never logged or shown.
inline constexpr char kPlaceholderSdkKey[] =
    "PLACEHOLDER-sdk-key-of-the-cardelia-deployment_not-a-real-key_000000000000000000000000";
static_assert(sizeof kPlaceholderSdkKey - 1 == 86);

struct AnalyticsSettings {
    std::vector<int> dayToTrackRetention{3, 7, 28};
    bool homeScreen = false, login = false, share = false, invite = false, rate = false;
    std::vector<int> levelsToTrack;
    bool movesAdded = false, coinsAdded = false;
    std::vector<std::string> appCurrencies{"Coins "};
    std::vector<std::string> userActions{"Unknown"};
    std::vector<std::string> resourcesUpdatesPlacements{"Unknown"};
    std::vector<int> numberOfInterstitialsToTrack{100, 200, 300};
    std::vector<int> numberOfRewardedToTrack{25, 50, 100};
    bool trackAdView4LTV = false;
    // The attribution account's key and secret: secrets of the deployment, never logged or shown.
    std::string SingularAPIKey = kPlaceholderApiKey;
    std::string SingularAPISecret = kPlaceholderApiSecret;

    // A name and eight hex digits, and 32 hex digits, as real ones are; no account has them.
    static constexpr const char kPlaceholderApiKey[] = "notrealkey00000000";
    static constexpr const char kPlaceholderApiSecret[] = "00000000000000000000000000000000";
    static_assert(sizeof kPlaceholderApiKey - 1 == 18 && sizeof kPlaceholderApiSecret - 1 == 32);
};

struct Notification {
    std::string ID, Title, Text;
    int Hours = 0;
    bool operator==(const Notification&) const = default;
};

struct NotificationsSettings {
    std::vector<Notification> ReminderNotifications{
        {"1days", "We miss you!", "Come play with us!", 24},
        {"3days", "We miss you!", "Come play with us!", 72},
        {"7days", "We really miss you!", "Come play with us!", 168},
    };
};

struct RateSettings {
    std::string rateGooglePlayURL = "market://details?id=";
    std::string rateIOSURL = "https://apps.apple.com/app/id";
    std::string rateAmazonURL = "https://www.amazon.com/gp/mas/dl/android?p=";
    bool isAmazonStore = false;
    bool useFirstTrigger = false;
    int firstTriggerInMinutes = 90;
    int intervalMinutes = 20;
    int afterLevel = 20;
    int debugTriggerInMinutes = 5;
    std::string rateDialog; // template name of the own dialog; empty: none
    bool activateCrosspromo = false;
    bool useNumLaunches = true;
    int afterNumLaunches = 10;
    bool launchAtStartup = true;
};

struct LocalizedFont {
    std::string language = "base";
    std::string font; // a font name; empty: the default font
};

struct CrossPromoSettings {
    std::string destinationAddressable;
};

// The framework's deployment record: every framework manager reads its switches, keys and templates from
// here. It is data ("ZentuSettings" in the content folder); the program only reads it. Sprites, sounds and
// templates are named (the game registers what each name paints, plays or builds); an empty name is none.
struct OrvikSettings {
    bool LoadAdvertisementModule = false;
    bool enableInterstitial = true;
    int fromLevel = 0;
    bool useTimeBetweenInterstitials = true;
    int timePreventInterstitialFromReward = 30;       // seconds
    int timePreventInterstitualFromInterstitial = 40; // seconds
    bool enableRewardedVideo = true;
    int videoRewardAmount = 0;
    bool enableBanner = true;
    BannerPosition bannerPosition = BannerPosition::bottom;
    std::vector<AdvertisementProviders> advertisementProviders;
    bool UseIronSourceAdQuality = false;
    bool UsePauseMusicOnIos = true, UsePauseGameOnIos = true;
    bool UsePauseMusicOnAndroid = false, UsePauseGameOnAndroid = false;
    std::optional<struct FyberSettings> FyberSettings;
    std::optional<struct VungleSettings> VungleSettings;
    std::optional<struct AppLovinSettings> AppLovinSettings;
    std::optional<struct AdColonySettings> AdColonySettings;
    std::string LabCave_AppKeyAndroid, LabCave_AppKeyIOS, AdMob_AppKeyAndroid, AdMob_AppKeyIOS;
    std::string AdMobBidding_BannerKeyAndroid, AdMobBidding_InterstitialKeyAndroid, AdMobBidding_RewardedKeyAndroid;
    std::string AdMobBidding_BannerKeyIOS, AdMobBidding_InterstitialKeyIOS, AdMobBidding_RewardedKeyIOS;
    std::string Ironsource_AppKeyAndroid, Ironsource_AppKeyIOS, UnityAds_GameIdAndroid, UnityAds_GameIdIOS;
    std::string ChartboostPrefab;
    bool activateLog = false;
    std::vector<std::string> TestDeviceIds;
    bool LoadAnalyticsModule = false;
    std::optional<struct AnalyticsSettings> analyticsSettings;
    std::vector<AnalyticsProviders> analyticsProviders;
    std::string KochavaConfigurationPrefab;
    bool LoadRateManager = false;
    std::string androidIcon, iosIcon;
    std::optional<struct RateSettings> rateSettings;
    bool LoadNotificationsModule = false;
    std::optional<struct NotificationsSettings> notificationsSettings;
    bool LoadLocalizationManager = false;
    std::string localizationFile;
    std::string localizationLanguage = "base";
    std::vector<LocalizedFont> localizedFonts;
    std::string sceneToLoad;
    int animationTime = 3; // seconds
    bool encryptedPlayerPrefs = true;
    std::string logoBackgroundSprite, logoCorporationSprite;
    std::string logoSoundClip;
    std::string splashPanel;
    std::string ToastPrefab;
    std::string copyrightNotice;
    bool LoadCrossPromoModule = false;
    std::optional<CrossPromoSettings> crossPomoSettings;

    // Reads a record; members it lacks keep a fresh record's value. A member of the wrong type (or an unknown
    // enumeration name) fails the whole record: the error names the member ("analyticsSettings.levelsToTrack").
    struct ReadResult;
    static ReadResult FromJson(const platform::Json& record);
};

struct OrvikSettings::ReadResult {
    std::optional<OrvikSettings> settings;
    std::string error; // when settings is empty
};

// The resource the start-up scene reads when no record is linked to it.
inline constexpr const char* kZentuSettingsResource = "ZentuSettings";

namespace startup_messages {
inline constexpr const char* kSettingsNotFound = "Zentu Settings not found!";
inline constexpr const char* kUnreadableField = "ZentuSettings: cannot read ";
} // namespace startup_messages

} // namespace framework
