/*
 * Checks how the game settings, their content records and the start-up progress values are loaded,
 * defaulted, stored and repaired. Content gives the GameSettings instance its starting values;
 * PlayerPrefAPI::Get then reads the "Setting" record over them, and Set writes the instance back
 * as compact JSON. GameProgress fills the start date, the player name and the transient fields
 * from the clock, the device identifier and the preferences. These are shared static state, so the
 * fixture resets them around each test, and a test that swaps a folder or content root puts it
 * back itself.
 */
#include "storage/content_records.h"
#include "storage/game_progress.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"

#include "platform/clock.h"
#include "platform/content.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using storage::GameProgress;
using storage::GameSettings;
using storage::OrientationType;
using storage::PlayerPrefAPI;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Prefs::Open({});
        platform::Prefs::DeleteAll();
        GameSettings::Reset();
        storage::ResetContentRecords();
        // The lambda reads the fixture's member at the time of the call, so a test can assign
        // deviceId later and still have it picked up.
        GameProgress::SetDeviceIdentifierSource([this] { return deviceId; });
    }
    void TearDown() override {
        // Takes away the fixed date, so that a test which set one does not pass it on to the next.
        platform::Clock::SetToday(std::nullopt);
        GameSettings::Reset();
        storage::ResetContentRecords();
    }
    // Longer than the ten characters a player name takes from it, so the cut shows in the tests.
    std::string deviceId = "0123456789abcdef";
};

// Compared character for character with what Set writes. A member added, moved or given another
// default must be changed here as well. The stock runs are 3 because the content record says so.
const char* kFreshRecord =
    R"({"settings":{"isSoundSet":true,"isStandardSet":true,"isComulativeVegasSet":false,"isOneCardSet":false,)"
    R"("isAutoTapMoveSet":true,"isAutoHintSet":true,"isHandSet":true,"isScoreSet":true,"isMoveTimeSet":true,)"
    R"("isEffectSet":true,"isCongratsScreenSet":true,"isHighLightMode":true,"isLostCheckSet":true,)"
    R"("isWinnableHintSet":false,"isClearAllMode":false,)"
    R"("isPrevClearAllMode":false,"visualPlayBackgroundSet":0,"stockRuns":3,"visualCardBacksSet":0,)"
    R"("visualCardFacesSet":0,"orientationType":0,"data1":"","data2":"","scoreComulativeVegasOne":0,)"
    R"("scoreComulativeVegasThree":0,"danceCurrentCounter":0}})";

TEST_F(SettingsTest, ContentRecordGivesTheStartingValues) {
    const GameSettings& s = GameSettings::Instance();
    EXPECT_EQ(s.stockRuns, 3);
    EXPECT_EQ(s.danceTotalCounter, 31);
    EXPECT_EQ(s.calendarRankLevelUp, (std::vector<int32_t>{10, 20, 28}));
    EXPECT_EQ(s.textAssetOneCard, "OneCardData");
    EXPECT_EQ(s.textAssetThreeCards, "ThreeCardsData");
    EXPECT_FALSE(s.url.empty());
    EXPECT_FALSE(s.isOneCardSet);
}

TEST_F(SettingsTest, MissingContentRecordsRaiseAssetCantFound) {
    storage_test::TempFolder empty;
    auto root = platform::Content::Root();
    // Works because SetUp has reset the records: the next Instance call has to load from this
    // empty root instead of returning values loaded earlier.
    platform::Content::SetRoot(empty.path());
    EXPECT_THROW(
        {
            try {
                GameSettings::Instance();
            } catch (const platform::GameError& e) {
                EXPECT_STREQ(e.what(), "Asset can't found");
                // The inner catch is there to look at the message; throwing again lets
                // EXPECT_THROW see the exception.
                throw;
            }
        },
        platform::GameError);
    EXPECT_THROW(storage::SoundSettings::Instance(), platform::GameError);
    EXPECT_THROW(storage::WindowSettings::Instance(), platform::GameError);
    platform::LogCapture log;
    EXPECT_TRUE(storage::AnimationSettings::Instance().tracks.empty()); // loaded without the check
    EXPECT_TRUE(log.Contains(storage::content_messages::kNoAnimationSettings));
    platform::Content::SetRoot(root);
}

TEST_F(SettingsTest, ShippedContentRecordsAreComplete) {
    const auto& sound = storage::SoundSettings::Instance();
    EXPECT_FALSE(sound.up.empty());
    EXPECT_FALSE(sound.claps.empty());
    EXPECT_FALSE(sound.touchCard.empty());
    EXPECT_EQ(storage::WindowSettings::Instance().CalendarPref, "CalendarPref");
    const auto& animation = storage::AnimationSettings::Instance();
    for (const char* track : {"Star", "Perimetre", "ThreeCross", "CirclLines9", "Magendovid2"}) {
        const auto& points = animation.Track(track);
        EXPECT_GE(points.size(), 2u) << track;
        // Track points are fractions from 0 to 1, so a point in other units, such as pixels, fails
        // here.
        for (const auto& p : points) {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, 1.0f);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 1.0f);
        }
    }
    // An unknown track name gives an empty list and no exception, so a caller has to cope with
    // having no points.
    EXPECT_TRUE(animation.Track("NoSuchTrack").empty());
}

TEST_F(SettingsTest, SetWritesTheCompactRecordInMemberOrder) {
    // Get has to run first: the content record alone gives the starting values, and Get applies
    // the fresh-install ones when nothing is stored.
    PlayerPrefAPI::Get(); // no record: fresh-install values
    PlayerPrefAPI::Set();
    EXPECT_EQ(platform::Prefs::GetString("Setting"), kFreshRecord);
}

// The lost-position check and the winnable hint came later: a record stored before them gives them their
// fresh-install values, and a record that has them keeps what the player chose.
TEST_F(SettingsTest, TheLaterChoicesReadFromRecordsWithAndWithoutThem) {
    std::string older = kFreshRecord;
    for (const char* member : {R"("isLostCheckSet":true,)", R"("isWinnableHintSet":false,)"}) {
        const size_t at = older.find(member);
        // Without this check a renamed member would leave the record uncut, and the case would
        // test a record that still has both choices.
        ASSERT_NE(at, std::string::npos) << member;
        older.erase(at, std::string(member).size());
    }
    // The third record holds the wrong kinds, a number and a string; both choices then take the
    // fresh-install values true and false, just as if they were absent.
    struct Case {
        std::string record;
        bool lostCheck, winnableHint;
    } cases[] = {
        {older, true, false},
        {R"({"settings":{"isLostCheckSet":false,"isWinnableHintSet":true}})", false, true},
        {R"({"settings":{"isLostCheckSet":7,"isWinnableHintSet":"yes"}})", true, false},
    };
    for (const Case& c : cases) {
        GameSettings& s = GameSettings::Instance();
        // Both choices start as the opposite of what is expected, so a Get that left them alone
        // would fail.
        s.isLostCheckSet = !c.lostCheck;
        s.isWinnableHintSet = !c.winnableHint;
        platform::Prefs::SetString("Setting", c.record);
        PlayerPrefAPI::Get();
        EXPECT_EQ(s.isLostCheckSet, c.lostCheck) << c.record;
        EXPECT_EQ(s.isWinnableHintSet, c.winnableHint) << c.record;
    }
}

TEST_F(SettingsTest, FreshInstallValuesKeepTheContentStockRuns) {
    GameSettings& s = GameSettings::Instance();
    s.isSoundSet = false;
    s.isOneCardSet = true;
    s.orientationType = OrientationType::Portrait;
    s.calendarData = {"deal", "solution"};
    s.isCalendarGame = true;
    s.randomDeal = true;
    // Differs from the 3 in the content record, so the last check shows that the number in memory
    // is kept and not loaded again.
    s.stockRuns = 5;
    PlayerPrefAPI::ApplyDefaultGameSettings();
    EXPECT_TRUE(s.isSoundSet);
    EXPECT_FALSE(s.isOneCardSet);
    EXPECT_EQ(s.orientationType, OrientationType::Auto);
    EXPECT_EQ(s.calendarData, (std::array<std::string, 2>{"", ""}));
    EXPECT_FALSE(s.isCalendarGame);
    EXPECT_FALSE(s.randomDeal);
    EXPECT_EQ(s.stockRuns, 5);
}

TEST_F(SettingsTest, StoredRecordsAreReadWithTheirOddValues) {
    // A stored 0 and a missing stockRuns differ: 0 is replaced by the content's 3, while a missing
    // or wrongly typed member becomes 1. An orientation outside the known values, such as 7 or -1,
    // leaves the one already set.
    struct Case {
        const char* record;
        OrientationType orientation;
        int32_t stockRuns;
    } cases[] = {
        {R"({"settings":{"orientationType":2,"stockRuns":5}})", OrientationType::LandSpace, 5},
        {R"({"settings":{"orientationType":7,"stockRuns":0}})", OrientationType::Portrait, 3},      // 7: unchanged
        {R"({"settings":{"orientationType":-1}})", OrientationType::Portrait, 1},                   // no stockRuns: 1
        {R"({"settings":{"stockRuns":"five","orientationType":1}})", OrientationType::Portrait, 1}, // wrong kind
    };
    for (const auto& c : cases) {
        // Set again for each case, because an unknown orientation keeps the previous value and the
        // first case leaves LandSpace behind.
        GameSettings::Instance().orientationType = OrientationType::Portrait;
        platform::Prefs::SetString("Setting", c.record);
        PlayerPrefAPI::Get();
        EXPECT_EQ(GameSettings::Instance().orientationType, c.orientation) << c.record;
        EXPECT_EQ(GameSettings::Instance().stockRuns, c.stockRuns) << c.record;
        // Members the record lacks keep the record's own initial value, false or 0.
        EXPECT_FALSE(GameSettings::Instance().isSoundSet) << c.record;
    }
}

TEST_F(SettingsTest, StoredValuesOutOfRangeAreLoggedAndGetTheirDefault) {
    struct Case {
        const char* member;
        int32_t stored;
        // A pointer to member lets one loop check different fields; the name beside it has to be
        // the same member's name in the stored record.
        int32_t GameSettings::*field;
        int32_t expected;
    } cases[] = {
        {"stockRuns", -7, &GameSettings::stockRuns, 3},
        {"stockRuns", 2000000000, &GameSettings::stockRuns, 3},
        {"stockRuns", 5, &GameSettings::stockRuns, 5},
        {"visualCardFacesSet", -1, &GameSettings::visualCardFacesSet, 0},
        {"visualCardBacksSet", -3, &GameSettings::visualCardBacksSet, 0},
        {"visualPlayBackgroundSet", 1, &GameSettings::visualPlayBackgroundSet, 1},
        {"danceCurrentCounter", 2147483647, &GameSettings::danceCurrentCounter, 0},
        {"danceCurrentCounter", -5, &GameSettings::danceCurrentCounter, 0},
        {"danceCurrentCounter", 4, &GameSettings::danceCurrentCounter, 4},
    };
    for (const auto& c : cases) {
        // Builds for example {"settings":{"stockRuns":-7,"isSoundSet":true}}. The sound member
        // stands after the bad number, so reading it as true shows that one bad value does not end
        // the reading.
        platform::Prefs::SetString("Setting", std::string(R"({"settings":{")") + c.member +
                                                  "\":" + std::to_string(c.stored) + R"(,"isSoundSet":true}})");
        platform::LogCapture log;
        PlayerPrefAPI::Get();
        EXPECT_EQ(GameSettings::Instance().*c.field, c.expected) << c.member << " " << c.stored;
        // A message is expected exactly when the value was replaced: -7 becomes 3 and is logged, 5
        // stays 5 without one.
        EXPECT_EQ(log.Contains(std::string(storage::settings_messages::kOutOfRange) + c.member), c.stored != c.expected)
            << c.member << " " << c.stored;
        // The rest of the record is read.
        EXPECT_TRUE(GameSettings::Instance().isSoundSet) << c.member;
    }
}

TEST_F(SettingsTest, ANameStoredAsANumberIsLoggedAndMadeAgain) {
    platform::Prefs::SetInt("Name", 12345);
    // Has to come before InitNamePref, because it copies the device identifier into the settings
    // and the new name is made from that.
    GameProgress::InitPlayerPref();
    platform::LogCapture log;
    GameProgress::InitNamePref();
    EXPECT_TRUE(log.Contains("Name"));
    EXPECT_EQ(GameSettings::Instance().playerName, "ID0123456789");
    EXPECT_EQ(platform::Prefs::GetString("Name"), "ID0123456789");
}

TEST_F(SettingsTest, SettingsSurviveASaveAndALoad) {
    GameSettings& s = GameSettings::Instance();
    PlayerPrefAPI::Get();
    s.isSoundSet = false;
    s.isClearAllMode = true;
    s.visualCardFacesSet = 2;
    // The running score may be negative, so the range check that guards the other numbers must not
    // touch it.
    s.scoreComulativeVegasThree = -52;
    s.danceCurrentCounter = 30;
    s.stockRuns = 1;
    // The quotes make sure that the deal text is escaped on the way out and restored on the way
    // in.
    s.calendarData = {"deal \"text\"", "solution"};
    PlayerPrefAPI::Set();
    // Puts the values in memory back to their start, so what the second Get yields has to come
    // from the stored text.
    GameSettings::Reset();
    PlayerPrefAPI::Get();
    const GameSettings& back = GameSettings::Instance();
    EXPECT_FALSE(back.isSoundSet);
    EXPECT_TRUE(back.isClearAllMode);
    EXPECT_EQ(back.visualCardFacesSet, 2);
    EXPECT_EQ(back.scoreComulativeVegasThree, -52);
    EXPECT_EQ(back.danceCurrentCounter, 30);
    EXPECT_EQ(back.stockRuns, 1);
    EXPECT_EQ(back.calendarData[0], "deal \"text\"");
    EXPECT_EQ(back.calendarData[1], "solution");
}

TEST_F(SettingsTest, DamagedSettingStartsFreshAndTheNextSaveRepairsIt) {
    // Four kinds of damage: text that is not JSON, an object without settings, settings that are a
    // list, and a list at the top. Each is logged and replaced by the fresh-install values.
    for (const char* damaged : {"{not json", R"({"other":1})", R"({"settings":[1,2]})", "[]"}) {
        // Starts from the opposite of the default, so that true afterwards proves the defaults
        // were applied in this round.
        GameSettings::Instance().isSoundSet = false;
        platform::Prefs::SetString("Setting", damaged);
        platform::LogCapture log;
        PlayerPrefAPI::Get();
        EXPECT_TRUE(log.Contains(storage::settings_messages::kDamagedSetting)) << damaged;
        EXPECT_TRUE(GameSettings::Instance().isSoundSet) << damaged;
    }
    PlayerPrefAPI::Set();
    EXPECT_EQ(platform::Prefs::GetString("Setting"), kFreshRecord);
}

TEST_F(SettingsTest, StartDateIsOneMonthBackKeepingTheDay) {
    struct Case {
        platform::Date today;
        const char* stored;
    } cases[] = {
        {{2025, 1, 10}, "2024:12:10"},
        {{2025, 3, 31}, "2025:2:31"},
        {{2024, 2, 15}, "2024:1:15"},
        {{2024, 12, 1}, "2024:11:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameProgress::StartDateFor(c.today), c.stored);

    storage_test::TempFolder folder;
    // This part needs a real folder, because it checks that the new date reaches the file.
    platform::Prefs::Open(folder.path());
    platform::Clock::SetToday(platform::Date{2025, 1, 10});
    GameProgress::InitCalendarPref();
    EXPECT_EQ(platform::Prefs::GetString("StartCallendarDate"), "2024:12:10");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / platform::Prefs::kFileName)); // saved
    const GameSettings& s = GameSettings::Instance();
    EXPECT_EQ(s.startYear, 2024);
    EXPECT_EQ(s.startMonth, 12);
    EXPECT_EQ(s.startDay, 10);
    // Turns the preferences away from the folder before it goes out of scope at the end of the
    // test.
    platform::Prefs::Open({});
}

TEST_F(SettingsTest, DamagedStartDateIsLoggedAndMadeAgain) {
    platform::Clock::SetToday(platform::Date{2025, 3, 31});
    // In turn: wrong separator, too few parts, no numbers, month 13, too many parts, and nothing
    // at all. Each is replaced by the date made from 31 March 2025.
    for (const char* damaged : {"2024-12-10", "2024:12", "a:b:c", "2024:13:1", "2024:1:2:3", ""}) {
        platform::Prefs::SetString("StartCallendarDate", damaged);
        platform::LogCapture log;
        GameProgress::InitCalendarPref();
        EXPECT_TRUE(log.Contains(std::string(storage::progress_messages::kDamagedStartDate) + damaged)) << damaged;
        EXPECT_EQ(platform::Prefs::GetString("StartCallendarDate"), "2025:2:31");
        EXPECT_EQ(GameSettings::Instance().startDay, 31);
    }
    // A well-formed date is taken as it stands, however old, and is not replaced by one counted
    // from today.
    platform::Prefs::SetString("StartCallendarDate", "2016:11:1");
    GameProgress::InitCalendarPref();
    EXPECT_EQ(GameSettings::Instance().startYear, 2016);
}

TEST_F(SettingsTest, NameIsIdAndTheFirstTenCharactersOfTheDevice) {
    struct Case {
        std::string device;
        std::string name;
    } cases[] = {{"0123456789abcdef", "ID0123456789"}, {"abcdefgh", "IDabcdefgh"}, {"", "ID"}};
    for (const auto& c : cases) {
        // A stored name wins over a new one, so it must go before each case.
        platform::Prefs::DeleteKey("Name");
        deviceId = c.device;
        // The order matters: the first call brings the changed deviceId into the settings, the
        // second makes the name from it.
        GameProgress::InitPlayerPref();
        GameProgress::InitNamePref();
        EXPECT_EQ(GameSettings::Instance().playerName, c.name);
    }
    deviceId = "zzzzzzzzzzzzzzzz"; // an existing name stays
    GameProgress::InitPlayerPref();
    GameProgress::InitNamePref();
    // "ID" is the name that the loop's last case, with an empty identifier, left in the
    // preferences.
    EXPECT_EQ(GameSettings::Instance().playerName, "ID");
}

TEST_F(SettingsTest, InitPlayerPrefResetsTheTransientFields) {
    GameSettings& s = GameSettings::Instance();
    s.isCalendarGame = s.isGameWon = s.isGameStarted = s.isMenu = s.isCriticalChanges = true;
    // Starts each number at 4, so the zero sum below shows that they were cleared.
    s.calendarGameDay = s.calendarGameMonth = s.calendarGameYear = s.calendarTryEarnPoints = 4;
    s.calendarData = {"a", "b"};
    GameProgress::InitPlayerPref();
    EXPECT_FALSE(s.isCalendarGame || s.isGameWon || s.isGameStarted || s.isMenu || s.isCriticalChanges);
    EXPECT_EQ(s.calendarGameDay + s.calendarGameMonth + s.calendarGameYear + s.calendarTryEarnPoints, 0);
    EXPECT_EQ(s.calendarData, (std::array<std::string, 2>{"", ""}));
    EXPECT_EQ(s.deviceUniqueIdentifier, deviceId);
}

TEST_F(SettingsTest, DeveloperResetClearsEverythingAndSetsItsOwnValues) {
    storage_test::TempFolder folder;
    auto previous = platform::DataFolder::Path();
    // The reset deletes files in the data folder, so it is pointed at a temporary one first; the
    // last line of the test puts the old path back.
    platform::DataFolder::Set(folder.path());
    std::ofstream(folder.path() / "PlayerPrefs.txt") << "x : 1 : System.Int32";
    std::ofstream(folder.path() / "notes") << "no extension";
    // Files go with or without an extension, but a directory has to survive the reset.
    std::filesystem::create_directories(folder.path() / "keep");
    platform::Prefs::SetString("StatsGame", "{}");
    platform::Prefs::SetString("Setting", kFreshRecord);
    // Set by hand because this test does not call InitPlayerPref; the name expected after the
    // reset is made from these characters.
    GameSettings::Instance().deviceUniqueIdentifier = deviceId;

    GameProgress::Clear();
    EXPECT_FALSE(platform::Prefs::HasKey("StatsGame"));
    EXPECT_FALSE(platform::Prefs::HasKey("Setting")); // nothing saved by the reset itself
    EXPECT_EQ(platform::Prefs::GetString("Name"), "ID0123456789");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "PlayerPrefs.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "notes"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "keep"));
    const GameSettings& s = GameSettings::Instance();
    EXPECT_TRUE(s.isOneCardSet);
    EXPECT_EQ(s.stockRuns, 1);
    EXPECT_EQ(s.orientationType, OrientationType::Auto);
    EXPECT_EQ(s.startYear, 2017);
    EXPECT_EQ(s.startMonth, 1);
    EXPECT_EQ(s.startDay, 1);
    GameProgress::SetEarlyStartDate();
    // The early start replaces the reset's January 2017 with November 2016 in the settings.
    EXPECT_EQ(s.startYear, 2016);
    EXPECT_EQ(s.startMonth, 11);
    platform::DataFolder::Set(previous);
}

// Every stored choice away from its default, so applying a set of defaults shows in each member.
void ScrambleChoices(GameSettings& s) {
    // Goes through the record and Get instead of assigning fields, so a member added to the record
    // is scrambled without a change here. Booleans flip from their present value, so they land
    // away from the default only if they held it before.
    platform::Json record = platform::Json::parse(PlayerPrefAPI::BuildSetting(s));
    for (auto& [name, value] : record["settings"].items()) {
        if (value.is_boolean()) value = !value.get<bool>();
        else if (value.is_number_integer()) value = 2;
        else value = "scrambled";
    }
    platform::Prefs::SetString("Setting", record.dump());
    PlayerPrefAPI::Get();
    // Leaves the values in memory only, so no later Get can bring the scrambled record back.
    platform::Prefs::DeleteKey("Setting");
}

TEST_F(SettingsTest, TheDeveloperResetIsAFreshInstallWithDrawOneAndOneStockRun) {
    GameSettings& s = GameSettings::Instance();
    ScrambleChoices(s);
    PlayerPrefAPI::ApplyDefaultGameSettings();
    platform::Json fresh = platform::Json::parse(PlayerPrefAPI::BuildSetting(s))["settings"];
    // The fresh values are still in place here, so each boolean now becomes the opposite of what
    // the reset has to restore.
    ScrambleChoices(s);
    GameProgress::ClearPlayerPref();
    platform::Json reset = platform::Json::parse(PlayerPrefAPI::BuildSetting(s))["settings"];
    // An empty object would let the loop below pass without checking anything.
    ASSERT_FALSE(fresh.empty());
    for (auto& [name, value] : fresh.items()) {
        if (name == "data1" || name == "data2") continue; // the chosen day's deal: the reset leaves it to start-up
        if (name == "isOneCardSet") {
            EXPECT_FALSE(value.get<bool>());
            EXPECT_TRUE(reset[name].get<bool>());
        } else if (name == "stockRuns") {
            EXPECT_EQ(value, 2) << "a fresh install keeps the stock runs it had";
            EXPECT_EQ(reset[name], 1);
        } else {
            EXPECT_EQ(reset[name], value) << name;
            // Tells something about numbers only, as a boolean is not equal to 2. For booleans the
            // comparison above does the work, since they were flipped before the reset.
            EXPECT_NE(value, 2) << name << " kept its scrambled value";
        }
    }
}

} // namespace
