/*
 * Pins down how a settings record is read from JSON: the values a missing member takes, the forms
 * a member may have and the way a bad one is reported. FromJson returns either settings or an
 * error text, so a test checks that settings are there before reading them, or expects them to be
 * empty. Nested records such as AppLovinSettings are optional and bring defaults of their own. The
 * shipped record goes through the same checks by way of LoadZentuSettings.
 */
#include "framework/startup/logo_scene_manager.h"
#include "framework/startup/orvik_settings.h"
#include "platform/content.h"

#include <gtest/gtest.h>

#include <regex>

namespace framework {
namespace {

using platform::Json;

// These expectations repeat the defaults by hand, so changing a default on purpose means changing
// it here too.
TEST(OrvikSettingsTest, AnEmptyRecordHasTheFreshRecordsValues) {
    auto read = OrvikSettings::FromJson(Json::object());
    ASSERT_TRUE(read.settings) << read.error;
    const OrvikSettings& s = *read.settings;
    EXPECT_FALSE(s.LoadAdvertisementModule);
    EXPECT_TRUE(s.enableInterstitial);
    EXPECT_EQ(s.timePreventInterstitialFromReward, 30);
    EXPECT_EQ(s.timePreventInterstitualFromInterstitial, 40);
    EXPECT_EQ(s.bannerPosition, BannerPosition::bottom);
    EXPECT_TRUE(s.advertisementProviders.empty());
    // The pause defaults differ by platform: on for iOS, off for Android.
    EXPECT_TRUE(s.UsePauseMusicOnIos && s.UsePauseGameOnIos);
    EXPECT_FALSE(s.UsePauseMusicOnAndroid || s.UsePauseGameOnAndroid);
    // A nested record that is missing from the JSON stays empty; it is not filled with defaults.
    EXPECT_FALSE(s.AppLovinSettings.has_value());
    EXPECT_EQ(s.localizationLanguage, "base");
    EXPECT_EQ(s.animationTime, 3);
    EXPECT_TRUE(s.encryptedPlayerPrefs);
    EXPECT_TRUE(s.sceneToLoad.empty());
    EXPECT_TRUE(s.copyrightNotice.empty());

    // Built directly to check the defaults of the nested records, which apply when a JSON object
    // leaves members out.
    AnalyticsSettings analytics;
    EXPECT_EQ(analytics.dayToTrackRetention, (std::vector<int>{3, 7, 28}));
    // The space at the end is part of the default, and the comparison is exact.
    EXPECT_EQ(analytics.appCurrencies, (std::vector<std::string>{"Coins "}));
    EXPECT_EQ(analytics.numberOfInterstitialsToTrack, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(analytics.numberOfRewardedToTrack, (std::vector<int>{25, 50, 100}));
    RateSettings rate;
    EXPECT_EQ(rate.rateGooglePlayURL, "market://details?id=");
    EXPECT_TRUE(rate.rateIOSURL.ends_with("/app/id"));
    EXPECT_TRUE(rate.rateAmazonURL.ends_with("?p="));
    EXPECT_EQ(rate.firstTriggerInMinutes, 90);
    EXPECT_EQ(rate.intervalMinutes, 20);
    EXPECT_EQ(rate.afterNumLaunches, 10);
    EXPECT_TRUE(rate.useNumLaunches && rate.launchAtStartup);
    NotificationsSettings notifications;
    ASSERT_EQ(notifications.ReminderNotifications.size(), 3u);
    // The last reminder comes after 168 hours, which is 7 times 24 and agrees with its name.
    EXPECT_EQ(notifications.ReminderNotifications[2],
              (Notification{"7days", "We really miss you!", "Come play with us!", 168}));
}

TEST(OrvikSettingsTest, PlaceholderKeysHaveTheShapeOfRealOnesAndSayTheyAreNot) {
    std::string sdk = kPlaceholderSdkKey;
    EXPECT_EQ(sdk.size(), 86u);
    // regex_match has to cover the whole string, so a single character outside the set fails it.
    // The marker looked for below fits the set because the hyphen is allowed.
    EXPECT_TRUE(std::regex_match(sdk, std::regex("[A-Za-z0-9_-]+")));
    EXPECT_NE(sdk.find("not-a-real-key"), std::string::npos);
    // The last eight characters must be lowercase hex digits. With the length of 18 checked below,
    // that leaves ten lowercase letters in front.
    EXPECT_TRUE(std::regex_match(std::string(AnalyticsSettings::kPlaceholderApiKey), std::regex("[a-z]+[0-9a-f]{8}")));
    EXPECT_EQ(std::string(AnalyticsSettings::kPlaceholderApiKey).size(), 18u);
    EXPECT_TRUE(std::regex_match(std::string(AnalyticsSettings::kPlaceholderApiSecret), std::regex("[0-9a-f]{32}")));
}

TEST(OrvikSettingsTest, TheShippedRecordReadsAndCarriesOnlyPlaceholderKeys) {
    auto read = LoadZentuSettings();
    ASSERT_TRUE(read.settings) << read.error;
    const OrvikSettings& s = *read.settings;
    EXPECT_EQ(s.sceneToLoad, "Stage");
    EXPECT_EQ(s.ToastPrefab, "OrvikToast");
    EXPECT_FALSE(s.copyrightNotice.empty());
    ASSERT_TRUE(s.AppLovinSettings);
    // Comparing with the placeholder makes the test fail as soon as another key is put into the
    // shipped record. The analytics keys below are held to the same rule.
    EXPECT_EQ(s.AppLovinSettings->AppLovin_SDK_KEY, kPlaceholderSdkKey);
    ASSERT_TRUE(s.analyticsSettings);
    EXPECT_EQ(s.analyticsSettings->SingularAPIKey, AnalyticsSettings::kPlaceholderApiKey);
    EXPECT_EQ(s.analyticsSettings->SingularAPISecret, AnalyticsSettings::kPlaceholderApiSecret);
    EXPECT_EQ(s.advertisementProviders, (std::vector<AdvertisementProviders>{AdvertisementProviders::AppLovin}));
    EXPECT_EQ(s.analyticsProviders, (std::vector<AnalyticsProviders>{AnalyticsProviders::Singular}));
}

TEST(OrvikSettingsTest, MembersAreReadByNameOrNumber) {
    // Enum members are given by name in some places and by number in others, even within one list.
    // Here 0 reads as top, 9 as AdColony and 3 as Singular, and the lists keep their order.
    auto read = OrvikSettings::FromJson(Json::parse(R"({
        "bannerPosition": 0, "advertisementProviders": ["AdMob", 9], "analyticsProviders": [3, "Tenjin"],
        "animationTime": 0, "sceneToLoad": "Stage", "encryptedPlayerPrefs": false,
        "AppLovinSettings": {"AndroidBannerAdUnitId": "b"},
        "analyticsSettings": {"levelsToTrack": [5, 10]},
        "localizedFonts": [{"language": "es", "font": "SansBold"}]})"));
    ASSERT_TRUE(read.settings) << read.error;
    const OrvikSettings& s = *read.settings;
    EXPECT_EQ(s.bannerPosition, BannerPosition::top);
    EXPECT_EQ(s.advertisementProviders,
              (std::vector<AdvertisementProviders>{AdvertisementProviders::AdMob, AdvertisementProviders::AdColony}));
    EXPECT_EQ(s.analyticsProviders,
              (std::vector<AnalyticsProviders>{AnalyticsProviders::Singular, AnalyticsProviders::Tenjin}));
    // A zero that is written out is kept; it does not count as missing and turn into the default
    // of 3.
    EXPECT_EQ(s.animationTime, 0);
    EXPECT_FALSE(s.encryptedPlayerPrefs);
    ASSERT_TRUE(s.AppLovinSettings);
    EXPECT_EQ(s.AppLovinSettings->AndroidBannerAdUnitId, "b");
    EXPECT_EQ(s.AppLovinSettings->AppLovin_SDK_KEY, kPlaceholderSdkKey) << "absent members keep the fresh value";
    ASSERT_TRUE(s.analyticsSettings);
    EXPECT_EQ(s.analyticsSettings->levelsToTrack, (std::vector<int>{5, 10}));
    // Giving one list in the nested record leaves its other lists at their defaults.
    EXPECT_EQ(s.analyticsSettings->dayToTrackRetention, (std::vector<int>{3, 7, 28}));
    ASSERT_EQ(s.localizedFonts.size(), 1u);
    EXPECT_EQ(s.localizedFonts[0].font, "SansBold");
}

TEST(OrvikSettingsTest, AnUnreadableMemberFailsTheRecordAndIsNamed) {
    struct Case {
        // Valid JSON throughout: the faults are in the types and values, not in the syntax.
        const char* record;
        // The path to the bad member, with dots between nested names and list positions counted
        // from zero. "Nope" is the second provider, so it is reported as
        // advertisementProviders[1]. When the top level is not an object there is no member to
        // name, and the text is "the record".
        const char* member;
    };
    // Nothing is converted to make it fit: a number in quotes, a fraction for a whole number, 1
    // for a flag and a single name in place of a list are all refused.
    const Case cases[] = {
        {R"({"animationTime": "3"})", "animationTime"},
        {R"({"animationTime": 2.5})", "animationTime"},
        {R"({"enableBanner": 1})", "enableBanner"},
        {R"({"sceneToLoad": 7})", "sceneToLoad"},
        {R"({"bannerPosition": "middle"})", "bannerPosition"},
        {R"({"advertisementProviders": ["AppLovin", "Nope"]})", "advertisementProviders[1]"},
        {R"({"analyticsProviders": "Singular"})", "analyticsProviders"},
        {R"({"analyticsSettings": {"levelsToTrack": [1, "x"]}})", "analyticsSettings.levelsToTrack[1]"},
        {R"({"AppLovinSettings": {"AppLovin_SDK_KEY": false}})", "AppLovinSettings.AppLovin_SDK_KEY"},
        {R"({"notificationsSettings": {"ReminderNotifications": [{"Hours": "24"}]}})",
         "notificationsSettings.ReminderNotifications[0].Hours"},
        {R"({"rateSettings": []})", "rateSettings"},
        {R"([1, 2])", "the record"},
    };
    for (const Case& c : cases) {
        auto read = OrvikSettings::FromJson(Json::parse(c.record));
        // One bad member gives no settings at all, not a record with that member left at its
        // default.
        EXPECT_FALSE(read.settings) << c.record;
        EXPECT_EQ(read.error, std::string(startup_messages::kUnreadableField) + c.member) << c.record;
    }
}

} // namespace
} // namespace framework
