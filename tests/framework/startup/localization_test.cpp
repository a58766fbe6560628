/*
 * Checks how a localization table becomes the manager's dictionary for one language, and how
 * lookups, fonts and labels read from it. Tests hand JSON straight to ReadTable or go through
 * LoadLocalizedText, which finds a table by name. Lookups are static and reach the manager through
 * its shared instance, so a test creates a manager first and then asks the class. Labels with a
 * LocalizedText are checked after a frame has run.
 */
#include "framework/localization/localization_manager.h"
#include "platform/log.h"
#include "platform/world.h"
#include "tests/platform/core/fixture.h"

#include <gtest/gtest.h>

namespace framework {
namespace {

using platform::World;

class LocalizationTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        manager = &World::Get().CreateRoot("Localization").Add<LocalizationManager>();
    }
    LocalizationManager* manager = nullptr;
};

// The keys es and ES differ in case alone, to show that languages are matched exactly. The key bye
// has an empty list of translations, while odd has no list at all and carries an unknown member,
// which must not fail the load.
constexpr const char* kTable = R"({"base_language": "English", "items": [
    {"key": "hello", "base_value": "Hello", "localized_values": [{"language": "es", "value": "Hola"},
                                                                  {"language": "ES", "value": "HOLA"}]},
    {"key": "bye", "base_value": "Bye", "localized_values": []},
    {"key": "odd", "base_value": "Odd", "unexpected": 3}
]})";

TEST_F(LocalizationTest, BeforeAnyLoadEveryLookupIsEmptyAndALocalizedTextShowsNothing) {
    // Before a load the result is an empty string, not the "not found" message that a loaded table
    // gives for an unknown key.
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("hello"), "");
    EXPECT_FALSE(LocalizationManager::GetLocalizedFont());
    platform::Node& label = World::Get().CreateRoot("Label");
    // Starting with some text shows that the label is really cleared and not just left alone.
    label.Add<platform::Text>().text = "placeholder";
    label.Add<LocalizedText>().key = "hello";
    Frames(1);
    EXPECT_EQ(label.text()->text, "");
}

TEST_F(LocalizationTest, LookupsPickTheLanguageExactlyAndFallBackToTheBaseValue) {
    struct Case {
        const char* language;
        const char* key;
        const char* expected;
    };
    // Es matches neither es nor ES and falls back to the base value, as does base, which has no
    // entry of its own. An unknown key gives a message that names it.
    const Case cases[] = {
        {"es", "hello", "Hola"},
        {"ES", "hello", "HOLA"},
        {"Es", "hello", "Hello"},
        {"base", "hello", "Hello"},
        {"es", "bye", "Bye"},
        {"es", "odd", "Odd"},
        {"es", "abc", "Localized text not found [abc]"},
    };
    for (const Case& c : cases) {
        // The same manager reads the table again for each case, so the entries of the previous
        // language are dropped first.
        manager->localizedText.clear();
        ASSERT_TRUE(manager->ReadTable(kTable, c.language));
        EXPECT_EQ(LocalizationManager::GetLocalizedValue(c.key), c.expected) << c.language << " " << c.key;
    }
}

TEST_F(LocalizationTest, ARepeatedKeyStopsTheLoadKeepingWhatCameBefore) {
    platform::LogCapture log;
    // The first a and b are stored, then the second a stops the load. That leaves two entries with
    // a still "1", and the manager not ready.
    EXPECT_FALSE(manager->ReadTable(R"({"items": [{"key": "a", "base_value": "1"}, {"key": "b", "base_value": "2"},
                                                   {"key": "a", "base_value": "3"}]})",
                                    "base"));
    EXPECT_TRUE(log.Contains("Localization table repeats the key a"));
    EXPECT_FALSE(manager->IsReady());
    EXPECT_EQ(manager->localizedText.size(), 2u);
    EXPECT_EQ(manager->localizedText["a"], "1");
}

TEST_F(LocalizationTest, AMissingFileIsLoggedAndLeavesTheManagerNotReady) {
    platform::LogCapture log;
    // The name is given without an extension; the log shows that .json is added.
    manager->LoadLocalizedText("NoSuchTable", "base");
    EXPECT_TRUE(log.Contains("Cannot find localization file NoSuchTable.json"));
    EXPECT_FALSE(manager->IsReady());
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("menu.new_game"), "");
    // This path leaves the content folder and comes back into it, and is refused all the same.
    manager->LoadLocalizedText("../content/Localization", "base");
    EXPECT_FALSE(manager->IsReady()) << "names stay inside the content folder";
}

TEST_F(LocalizationTest, TheShippedTableHoldsTheGamesTextsAndLogsItsSize) {
    platform::LogCapture log;
    manager->LoadLocalizedText("Localization", "base");
    ASSERT_TRUE(manager->IsReady());
    // The expected count is taken from the dictionary itself, so adding texts to the shipped table
    // does not break the test.
    EXPECT_TRUE(log.Contains("Data loaded, dictionary contains: " + std::to_string(manager->localizedText.size()) +
                             " entries"));
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("menu.new_game"), "New Game");
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("terms.accept"), "Accept");
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("consent.ads_title"), "Ads Personalization");
}

TEST_F(LocalizationTest, TheFontIsTheOneListedForTheSettingsLanguage) {
    manager->localizedFonts = {{"es", "SerifBold"}, {"base", "Sans"}};
    manager->localizationLanguage = "es";
    ASSERT_TRUE(manager->ReadTable(kTable, "es"));
    EXPECT_EQ(LocalizationManager::GetLocalizedFont(), "SerifBold");
    manager->localizationLanguage = "fr";
    // Fonts have no fallback, unlike texts: fr is not listed, and the font listed under base is
    // not used in its place.
    EXPECT_FALSE(LocalizationManager::GetLocalizedFont());
    // Set back before the label's first frame, so the label gets SerifBold, which is seen in its
    // bold flag.
    manager->localizationLanguage = "es";
    platform::Node& label = World::Get().CreateRoot("Label");
    label.Add<platform::Text>();
    label.Add<LocalizedText>().key = "hello";
    Frames(1);
    EXPECT_EQ(label.text()->text, "Hola");
    EXPECT_TRUE(label.text()->bold);
}

TEST_F(LocalizationTest, ASecondManagerRemovesItself) {
    platform::Node& second = World::Get().CreateRoot("Second");
    platform::NodeRef ref = second.Ref(); // the node may be gone before the check
    second.Add<LocalizationManager>();
    Frames(1);
    EXPECT_TRUE(ref.expired() || ref.lock()->IsDestroyed());
    // The newcomer gives way: the first manager must remain the one that static lookups reach.
    EXPECT_EQ(LocalizationManager::instance, manager);
}

} // namespace
} // namespace framework
