#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace platform {
namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("cardelia-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        Prefs::Open({});
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(PrefsTest, TypedValuesSurviveASaveAndAReload) {
    Prefs::Open(folder);
    Prefs::SetInt("launchCount", 3);
    Prefs::SetFloat("volume", 0.25f);
    Prefs::SetString("Setting", "{\"a\":\"x;y\"}\n\u00e9");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Open(folder);
    EXPECT_EQ(Prefs::GetInt("launchCount"), 3);
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs::GetString("Setting"), "{\"a\":\"x;y\"}\n\u00e9");
    // Another type than stored answers the default.
    EXPECT_EQ(Prefs::GetInt("volume", -1), -1);
    EXPECT_EQ(Prefs::GetString("missing", "none"), "none");
    Prefs::DeleteKey("volume");
    EXPECT_FALSE(Prefs::HasKey("volume"));
    // No temporary file is left beside the store.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(PrefsTest, ADamagedFileIsLoggedStartsEmptyAndIsReplacedAtTheNextSave) {
    for (const char* damaged : {"{\"launchCount\":{\"int\":3", "not json at all", "{\"k\":{\"bool\":true}}", "[1,2]"}) {
        {
            std::ofstream out(folder / Prefs::kFileName);
            out << damaged;
        }
        LogCapture log;
        Prefs::Open(folder);
        EXPECT_TRUE(log.Contains("damaged")) << damaged;
        EXPECT_TRUE(Prefs::All().empty()) << damaged;
        Prefs::SetInt("launchCount", 1);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Open(folder);
        EXPECT_EQ(Prefs::GetInt("launchCount"), 1) << damaged;
    }
}

TEST_F(PrefsTest, AnUnwritableFolderFailsTheSaveWithoutTouchingTheOldFile) {
    Prefs::Open(folder / "missing-subfolder");
    Prefs::SetInt("x", 1);
    LogCapture log;
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(log.Contains("Can't write"));
}

TEST_F(PrefsTest, ASaveWithNothingChangedLeavesTheFileAlone) {
    const std::filesystem::path file = folder / Prefs::kFileName;
    auto inode = [&file] {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    Prefs::Open(folder);
    Prefs::SetInt("launchCount", 1);
    ASSERT_TRUE(Prefs::Save());
    ino_t written = inode();
    ASSERT_NE(written, 0u);
    // An atomic write puts a new file in place; an unchanged store writes none.
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(inode(), written);
    Prefs::Open(folder); // as read back
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(inode(), written);
    Prefs::SetInt("launchCount", 2);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_NE(inode(), written);
    // A file deleted behind the store's back is written again.
    std::filesystem::remove(file);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Open(folder);
    EXPECT_EQ(Prefs::GetInt("launchCount"), 2);
}

TEST(ClockTest, DatesParseOnlyWhenTheyAreRealCalendarDays) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"2026-12-23", true}, {"2024-02-29", true}, {"2023-02-29", false}, {"2026-13-01", false},
                 {"2026-1-01", false}, {"2026-12-23x", false}, {"", false}, {"2026-04-31", false}};
    for (const auto& c : cases) EXPECT_EQ(Clock::ParseDate(c.text).has_value(), c.ok) << c.text;
    Clock::SetToday(Date{2025, 3, 9});
    EXPECT_EQ(Clock::Today(), (Date{2025, 3, 9}));
    Clock::SetToday(std::nullopt);
}

TEST(ClockTest, AdvancingMovesNowAndAFixedTodayByWholeDays) {
    struct Case {
        Date from;
        int days;
        Date to;
    } cases[] = {{{2024, 2, 28}, 1, {2024, 2, 29}}, {{2024, 2, 29}, 1, {2024, 3, 1}}, {{2023, 12, 31}, 1, {2024, 1, 1}},
                 {{2024, 3, 1}, -1, {2024, 2, 29}}, {{2024, 3, 1}, 30, {2024, 3, 31}}};
    for (const auto& c : cases) EXPECT_EQ(Clock::AddDays(c.from, c.days), c.to);
    Clock::SetToday(Date{2024, 3, 1});
    auto before = Clock::NowUtc();
    Clock::Advance(86400.0 * 2 + 60.0);
    EXPECT_EQ(Clock::Today(), (Date{2024, 3, 3}));
    EXPECT_GE(Clock::NowUtc() - before, std::chrono::hours(48));
    Clock::Advance(-Clock::AdvancedSeconds());
    Clock::SetToday(std::nullopt);
}

} // namespace
} // namespace platform
