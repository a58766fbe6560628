/*
 * Drives the storage script commands and checks what they print, store and refuse. Each script
 * line is split into words, looked up by its first word and run against a context that keeps
 * printed lines in memory, so a result is read from there, from the engine preferences or from the
 * store file. The fixture opens both stores and registers the commands before a test runs, since
 * they are reached through static calls and would otherwise carry values between tests.
 */
#include "storage/script_commands.h"

#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/script.h"
#include "storage/game_settings.h"
#include "storage/player_prefs.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using Quorvel::PlayerPrefs;

class FakeContext : public platform::ScriptContext {
public:
    void RunFrames(int) override {}
    // Asks the condition once and ignores the time limit: no frames pass here, so an unmet
    // condition gives false at once.
    bool RunUntil(const std::function<bool()>& done, double) override { return done(); }
    void Tap(float, float) override {}
    void Key(const std::string&) override {}
    void PrintLine(const std::string& line) override { lines.push_back(line); }
    void SaveScreenshot(const std::string&) override {}
    std::vector<std::string> lines;
};

class ScriptCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Prefs::Open({});
        platform::Prefs::DeleteAll();
        PlayerPrefs::Open(
            {.folder = folder.path(), .build = PlayerPrefs::BuildKind::Debug, .deviceIdentifier = "dev1"});
        storage::RegisterScriptCommands();
        storage::GameSettings::Reset();
    }
    void TearDown() override { storage::GameSettings::Reset(); }

    // Runs one script line the way the driver does.
    void Run(const std::string& line) {
        auto words = platform::SplitScriptLine(line);
        const platform::ScriptHandler* handler = platform::ScriptCommands::Find(words.at(0));
        // A fatal assertion returns from Run alone. It keeps the null handler from being called,
        // but the calling test goes on.
        ASSERT_NE(handler, nullptr) << words[0];
        (*handler)(context, std::vector<std::string>(words.begin() + 1, words.end()));
    }
    // Gives an empty string when the command raises no ScriptError, so a bad line that is accepted
    // shows up as a mismatch with the expected message.
    std::string RunError(const std::string& line) {
        try {
            Run(line);
        } catch (const platform::ScriptError& e) {
            return e.what();
        }
        return "";
    }

    storage_test::TempFolder folder;
    FakeContext context;
};

TEST_F(ScriptCommandsTest, PrefsPrintsTheEngineValuesAsJson) {
    platform::Prefs::SetInt("launchCount", 3);
    platform::Prefs::SetFloat("volume", 0.1f);
    platform::Prefs::SetString("Name", "ID \"x\"");
    Run("prefs");
    ASSERT_EQ(context.lines.size(), 1u);
    // Capitals sort before small letters, so Name comes first. The stamp was not set by this test;
    // it holds the device identifier given to PlayerPrefs::Open in SetUp.
    EXPECT_EQ(context.lines[0], R"({"prefs":{"Name":"ID \"x\"","launchCount":3,"stamp":"dev1","volume":0.1}})");
}

TEST_F(ScriptCommandsTest, StoresetStoreAndFlushWorkTogether) {
    Run(R"(storeset "rate count" System.Int32 4)");
    Run(R"(storeset soundsON System.Boolean true)");
    // The raw string passes two backslashes to the splitter, and one is left in the stored value:
    // the JSON below shows it escaped as two.
    Run(R"(storeset note System.String "a ; b : c\\d")");
    Run("store");
    ASSERT_EQ(context.lines.size(), 1u);
    EXPECT_EQ(
        context.lines[0],
        R"({"store":{"note":{"type":"System.String","value":"a ; b : c\\d"},)"
        R"("rate count":{"type":"System.Int32","value":"4"},"soundsON":{"type":"System.Boolean","value":"True"}}})");
    Run("flush");
    // Separators and backslashes inside a value are escaped in the file, so they can't be taken
    // for the end of a field or entry.
    EXPECT_EQ(
        platform::ReadFile(PlayerPrefs::FilePath()).value_or(""),
        "note : a \\; b \\: c\\\\d : System.String ; rate count : 4 : System.Int32 ; soundsON : True : System.Boolean");
}

TEST_F(ScriptCommandsTest, BadArgumentsAreScriptErrors) {
    EXPECT_EQ(RunError("storeset a System.Widget 1"), "unknown type tag: System.Widget");
    EXPECT_EQ(RunError("storeset a System.Int32 one"), "not a valid System.Int32: one");
    EXPECT_EQ(RunError("storeset a System.Int32"), "usage: storeset KEY TAG VALUE");
    EXPECT_EQ(RunError("flush now"), "usage: flush");
    // The refused lines must leave no entry behind.
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

TEST_F(ScriptCommandsTest, SaveStoresTheSettingRecord) {
    storage::GameSettings::Instance().isSoundSet = false;
    Run("save");
    EXPECT_NE(platform::Prefs::GetString("Setting").find(R"("isSoundSet":false)"), std::string::npos);
}

} // namespace
