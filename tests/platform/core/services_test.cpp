/*
 * Tests the typed key-value store, the checked note, the JSON reader's nesting limit and the
 * clock. The store is shared by the whole program, so its tests work in a cycle: open a folder,
 * set values, save, then open the folder again, which makes the values come from the file and not
 * from memory. What the store reports goes to the log, which a LogCapture made beforehand collects
 * for the checks. The clock is shared state too: a test that shifts it or fixes today's date must
 * undo that before it ends.
 */
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

namespace platform {
namespace {

// Gives each test an empty folder of its own, but opens no store there: a test calls Prefs::Open
// itself, often after first placing a file for it to find.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder's name, so two tests of this fixture running at
        // once in separate processes don't delete each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("cardelia-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run stopped before TearDown can leave a folder of the same name, and its old store
        // would be read as this test's. Removing a path that doesn't exist is no error.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The store must leave the folder before the folder goes. Opening also waits for a
        // background write still on its way, which could otherwise run into the removal.
        Prefs::Open({});
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    // An atomic write puts a new file in place, with a new inode; 0 when there is no file.
    static ino_t InodeOf(const std::filesystem::path& file) {
        struct stat info {};
        // Any failure of stat gives 0, so two failed lookups would compare as equal. A test must
        // first make sure the number it keeps is not 0.
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    }
};

TEST_F(PrefsTest, TypedValuesSurviveASaveAndAReload) {
    Prefs::Open(folder);
    Prefs::SetInt("launchCount", 3);
    Prefs::SetFloat("volume", 0.25f);
    // Quotes and a line break need escaping inside a JSON string, and the last character takes
    // more than one byte in UTF-8, so a slip in either direction changes the text.
    Prefs::SetString("Setting", "{\"a\":\"x;y\"}\n\u00e9");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Open(folder);
    EXPECT_EQ(Prefs::GetInt("launchCount"), 3);
    // 0.25 is a power of two and exact in binary, so plain equality is right here.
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
    // The first text is cut off after a readable 3, but the number itself might have lost digits,
    // so it must not be kept. The third is valid JSON with a type tag the store doesn't accept,
    // and the fourth is valid JSON whose outermost value is no object.
    for (const char* damaged : {"{\"launchCount\":{\"int\":3", "not json at all", "{\"k\":{\"bool\":true}}", "[1,2]"}) {
        {
            // The inner block closes the stream, which puts the text in the file before Open reads
            // it.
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

// The file as a sound save writes it, with three entries.
const char* kThreeEntries =
    "{\n \"Name\": {\n  \"string\": \"ID12\"\n },\n \"StatsGame\": {\n  \"string\": \"{\\\"a\\\":1}\"\n },\n"
    " \"launchCount\": {\n  \"int\": 7\n }\n}\n";

// rfind from position 0 can match only at the start of the name, so this is a prefix test. A
// folder is listed in no particular order: sort the result before relying on which copy comes
// first.
std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) copies.push_back(entry.path());
    return copies;
}

// Each case makes one edit to the sound text and lists the keys that must survive it. The list is
// compared in order, so it has to follow the order in which All() yields the keys.
TEST_F(PrefsTest, ADamagedFileKeepsEveryEntryItCanStillReadAndACopyOfItself) {
    std::string sound = kThreeEntries;
    // The replaced text "int": 7 is 8 characters long, hence the 8 in three cases. The cut-off
    // case keeps 20 characters from the start of launchCount, which ends it just inside that
    // entry's type tag. In the first case the byte replaced is an escaped quote, so a backslash is
    // left before a control character and only that entry's string is spoiled. A bad separator
    // costs no entry, yet the file still counts as damaged.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> kept; // keys read back
    } cases[] = {
        {"one bad byte in the second entry",
         std::string(sound).replace(sound.find("\"a"), 1, "\x01"),
         {"Name", "launchCount"}},
        {"a cut-off end", sound.substr(0, sound.find("launchCount") + 20), {"Name", "StatsGame"}},
        {"an entry with two tags",
         std::string(sound).replace(sound.find("\"int\": 7"), 8, "\"int\": 7, \"float\": 1.5"),
         {"Name", "StatsGame"}},
        {"a float no float can hold",
         std::string(sound).replace(sound.find("\"int\": 7"), 8, "\"float\": 1e300"),
         {"Name", "StatsGame"}},
        {"an integer beyond 32 bits",
         std::string(sound).replace(sound.find("\"int\": 7"), 8, "\"int\": 4294967296"),
         {"Name", "StatsGame"}},
        {"a bad byte between entries",
         std::string(sound).replace(sound.find(",\n \"launchCount\""), 1, ";"),
         {"Name", "StatsGame", "launchCount"}},
    };
    for (const Case& c : cases) {
        // Copies of the case before must go, or the count of exactly one copy below would fail.
        for (const auto& copy : DamagedCopies(folder)) std::filesystem::remove(copy);
        { std::ofstream(folder / Prefs::kFileName, std::ios::binary) << c.text; }
        LogCapture log;
        Prefs::Open(folder);
        std::vector<std::string> keys;
        for (const auto& [key, value] : Prefs::All()) keys.push_back(key);
        EXPECT_EQ(keys, c.kept) << c.name;
        EXPECT_EQ(Prefs::GetString("Name", "ID12"), "ID12") << c.name;
        // A dropped entry answers the default 7 and a kept one the stored 7, so this fails only
        // when a damaged number gets through. For example, 4294967296 cut down to 32 bits would
        // answer 0.
        EXPECT_EQ(Prefs::GetInt("launchCount", 7), 7) << c.name;
        // The damaged file is kept as it was, and one line names both files.
        auto copies = DamagedCopies(folder);
        // An assertion that ends the test, because copies[0] is read next and must exist.
        ASSERT_EQ(copies.size(), 1u) << c.name;
        EXPECT_EQ(ReadFile(copies[0]).value_or(""), c.text) << c.name;
        // Counts the log lines that hold both paths, so that one message tells the user where the
        // damaged file was and where its copy is.
        int lines = 0;
        for (const std::string& line : log.Lines())
            if (line.find((folder / Prefs::kFileName).string()) != std::string::npos &&
                line.find(copies[0].string()) != std::string::npos)
                ++lines;
        EXPECT_EQ(lines, 1) << c.name;
        // A save writes what was read, so the next start reads a sound file with nothing lost.
        ASSERT_TRUE(Prefs::Save());
        // A fresh capture is needed: the first one already holds the message about the damaged
        // file.
        LogCapture second;
        Prefs::Open(folder);
        EXPECT_EQ(Prefs::All().size(), c.kept.size()) << c.name;
        EXPECT_FALSE(second.Contains("damaged")) << c.name;
    }
}

// Opens six damaged files in a row and expects three copies to remain. Each text stops after its
// number, without the closing braces, and carries the run's number, so a copy's contents tell
// which run it came from.
TEST_F(PrefsTest, ASoundFileMakesNoDamagedCopyAndOnlyAFewCopiesAreKept) {
    { std::ofstream(folder / Prefs::kFileName, std::ios::binary) << kThreeEntries; }
    Prefs::Open(folder);
    EXPECT_EQ(Prefs::All().size(), 3u);
    EXPECT_TRUE(DamagedCopies(folder).empty());
    for (int run = 0; run < 6; ++run) {
        { std::ofstream(folder / Prefs::kFileName, std::ios::binary) << "{\"x\": {\"int\": " << run; }
        Clock::Advance(1.0); // a new name each time
        Prefs::Open(folder);
    }
    // Takes back the six seconds added above, whatever their sum, so later tests see the real time
    // again.
    Clock::Advance(-Clock::AdvancedSeconds());
    auto copies = DamagedCopies(folder);
    ASSERT_EQ(copies.size(), 3u);
    // The names end in a date and time of fixed width, so alphabetical order is also order of time
    // and the newest copy comes last.
    std::sort(copies.begin(), copies.end());
    // The newest are the ones kept.
    EXPECT_EQ(ReadFile(copies.back()).value_or(""), "{\"x\": {\"int\": 5");
    // Only the length is compared, since the real stamp depends on when the test runs. The stamp
    // written here is just an example of the form.
    EXPECT_EQ(copies.back().filename().string().size(), std::string("prefs.json.damaged-20261224-010203").size());
}

// JSON has no way to write infinity or NaN, so such a value in the store would make a file that
// can't be read back. The setter has to refuse it, name the key in the log and leave the earlier
// value in place.
TEST_F(PrefsTest, ANumberThatIsNotFiniteIsRefusedAtTheSetterAndTheFileStaysReadable) {
    Prefs::Open(folder);
    Prefs::SetFloat("volume", 0.5f);
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        LogCapture log;
        Prefs::SetFloat("volume", bad);
        EXPECT_TRUE(log.Contains("volume")) << bad;
        EXPECT_EQ(Prefs::GetFloat("volume"), 0.5f) << bad;
    }
    // The largest float is still finite, so it must be accepted, and its text needs enough digits
    // to give exactly the same float when read.
    Prefs::SetFloat("big", std::numeric_limits<float>::max());
    ASSERT_TRUE(Prefs::Save());
    LogCapture log;
    Prefs::Open(folder);
    EXPECT_FALSE(log.Contains("damaged"));
    EXPECT_EQ(Prefs::GetFloat("big"), std::numeric_limits<float>::max());
}

TEST_F(PrefsTest, TemporaryFilesOfStoppedRunsAreRemovedAtStartAndALiveWritersFileStays) {
    { std::ofstream(folder / Prefs::kFileName) << kThreeEntries; }
    // 999999999 is no process; our parent is alive and may be saving right now.
    const std::string dead = std::string(Prefs::kFileName) + ".tmp999999999";
    // The number after .tmp is the id of the process that writes the file. The parent process
    // serves as a writer that is surely alive and is not this process.
    const std::string live = std::string(Prefs::kFileName) + ".tmp" + std::to_string(::getppid());
    // Its writer is just as dead, but the file belongs to another base name, so the store must
    // leave it alone.
    const std::string other = "notes.json.tmp999999999";
    for (const std::string& name : {dead, live, other}) std::ofstream(folder / name) << "half";
    Prefs::Open(folder);
    EXPECT_FALSE(std::filesystem::exists(folder / dead));
    EXPECT_TRUE(std::filesystem::exists(folder / live));
    EXPECT_TRUE(std::filesystem::exists(folder / other));
    EXPECT_EQ(Prefs::All().size(), 3u);
}

TEST_F(PrefsTest, OnlyARegularFileOfBoundedSizeIsRead) {
    const auto file = folder / Prefs::kFileName;
    // Opening a FIFO for reading waits until something opens it for writing, and /dev/zero never
    // ends, so a plain read would hang on the one and fill memory on the other. In each case the
    // store must start empty and log one line that names the file.
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a folder", [&] { std::filesystem::create_directory(file); }},
        {"a file over the size cap",
         [&] {
             std::ofstream out(file, std::ios::binary);
             // The JSON around the string is well formed, so only the size can be the reason for
             // refusal: 16 bytes before and 3 after a string of kMaxReadBytes put the file 19
             // bytes over the cap.
             out << "{\"k\":{\"string\":\"";
             out << std::string(kMaxReadBytes, 'x') << "\"}}";
         }},
    };
    for (const Case& c : cases) {
        // The path must be free, because making a FIFO, a link or a folder fails where something
        // exists already. For a link this removes the link itself, not what it points to.
        std::filesystem::remove_all(file);
        c.make();
        LogCapture log;
        Prefs::Open(folder); // returns at once: the test would hang here otherwise
        EXPECT_TRUE(Prefs::All().empty()) << c.name;
        int lines = 0;
        for (const std::string& line : log.Lines())
            if (line.find(file.string()) != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1) << c.name;
    }
    std::filesystem::remove_all(file);
}

// The limit itself is still read and one level more is refused. The case of 200000 levels stands
// for input that could use up the stack of a reader that calls itself for each level.
TEST(JsonReaderTest, NestingBeyondTheLimitIsRefusedWithAClearErrorAndNoCrash) {
    struct Case {
        size_t depth;
        bool read;
    } cases[] = {{kMaxJsonDepth, true}, {kMaxJsonDepth + 1, false}, {200000, false}};
    for (const Case& c : cases) {
        // As many closing as opening brackets make the text valid at any depth, so depth alone
        // decides the outcome.
        std::string text = std::string(c.depth, '[') + std::string(c.depth, ']');
        std::string error;
        EXPECT_EQ(ParseJson(text, &error).has_value(), c.read) << c.depth;
        // On success the error text must stay empty, so a caller never finds a message beside a
        // good value.
        EXPECT_EQ(error, c.read ? "" : kJsonTooDeep) << c.depth;
    }
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(ParseJson("[\"" + std::string(100000, '[') + "\"]").has_value());
    EXPECT_TRUE(ParseJson("{\"a\":{\"b\":[1,{\"c\":[]}]}}").has_value());
}

TEST_F(PrefsTest, AnUnwritableFolderFailsTheSaveWithoutTouchingTheOldFile) {
    // The subfolder is never created, neither here nor by the store, so the save has nowhere to
    // put its file.
    Prefs::Open(folder / "missing-subfolder");
    Prefs::SetInt("x", 1);
    // Capturing starts after Open, so the message looked for can only come from the save.
    LogCapture log;
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(log.Contains("Can't write"));
}

// Follows the file by its inode: the same number means that no write took place, a new one that
// the file was replaced.
TEST_F(PrefsTest, ASaveWithNothingChangedLeavesTheFileAlone) {
    const std::filesystem::path file = folder / Prefs::kFileName;
    auto inode = [&file] { return InodeOf(file); };
    Prefs::Open(folder);
    Prefs::SetInt("launchCount", 1);
    ASSERT_TRUE(Prefs::Save());
    ino_t written = inode();
    // 0 stands for no file and would make the comparisons below pass without proving anything.
    ASSERT_NE(written, 0u);
    // An atomic write puts a new file in place; an unchanged store writes none.
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(inode(), written);
    // Text just read from the file counts as saved, so a save straight after a start must not
    // write either.
    Prefs::Open(folder); // as read back
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(inode(), written);
    Prefs::SetInt("launchCount", 2);
    ASSERT_TRUE(Prefs::Save());
    // The new file is made while the old one still exists, so the two can't have the same inode.
    EXPECT_NE(inode(), written);
    // A file deleted behind the store's back is written again.
    std::filesystem::remove(file);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Open(folder);
    EXPECT_EQ(Prefs::GetInt("launchCount"), 2);
}

// First checks that equal text is written once, whether saved in the background or directly, then
// mixes both ways for 20 rounds to see that an older write never ends up over a newer one.
TEST_F(PrefsTest, ASaveInTheBackgroundWritesOnceAndTheNextSaveWaitsForItAndKeepsTheLatest) {
    const std::filesystem::path file = folder / Prefs::kFileName;
    auto inode = [&file] { return InodeOf(file); };
    Prefs::Open(folder);
    Prefs::SetInt("launchCount", 1);
    Prefs::SaveInBackground();
    Prefs::SaveInBackground(); // the same text on its way already: no second write
    // Returns only when the background write is done, so the inode read next belongs to the
    // finished file.
    ASSERT_TRUE(Prefs::Save());
    ino_t written = inode();
    ASSERT_NE(written, 0u);
    Prefs::SaveInBackground(); // nothing changed since
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(inode(), written);
    // A change while one write is on its way: the file ends with the latest values, whichever way it is saved.
    for (int round = 0; round < 20; ++round) {
        Prefs::SetInt("launchCount", 100 + round);
        Prefs::SaveInBackground();
        Prefs::SetString("Setting", "round " + std::to_string(round));
        // Odd rounds end with a second background save, which may find the first still running,
        // and even rounds with a direct one. Round 19 is odd, so the final values, 119 and "round
        // 19", reach the file through the background.
        if (round % 2) Prefs::SaveInBackground();
        else Prefs::Save();
    }
    Prefs::Open(folder); // waits for the write on its way, then reads the file
    EXPECT_EQ(Prefs::GetInt("launchCount"), 119);
    EXPECT_EQ(Prefs::GetString("Setting"), "round 19");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1) << "no temporary file left beside the store";
}

TEST_F(PrefsTest, ABackgroundSaveThatFailsIsLoggedAndTheNextSaveTriesAgain) {
    const std::filesystem::path file = folder / Prefs::kFileName;
    // A finished file can't be put in place over a folder, so the write fails even for a user who
    // may write anywhere.
    std::filesystem::create_directories(file); // a folder where the file should go
    Prefs::Open(folder);
    Prefs::SetInt("launchCount", 7);
    LogCapture log;
    Prefs::SaveInBackground();
    // The failed background write must not count as saved. If it did, this save would see
    // unchanged text, skip the write and report success.
    EXPECT_FALSE(Prefs::Save()) << "the same text, still not written";
    EXPECT_TRUE(log.Contains("Can't write"));
    // The folder is empty, so a plain remove is enough and clears the way for the retry.
    std::filesystem::remove(file);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Open(folder);
    EXPECT_EQ(Prefs::GetInt("launchCount"), 7);
}

// A note is one head line followed by the contents. Each case spoils a good note in a different
// way, and reading must answer nothing at all, never a part of the contents.
TEST_F(PrefsTest, ACheckedNoteReadsBackOnlyWhenItIsWhole) {
    const std::filesystem::path note = folder / "store.quit-note";
    const std::string contents = "over store 0123\nform plain\nkey : 1 : System.Int32 ; other : two : System.String";
    ASSERT_TRUE(WriteCheckedNote(note, contents));
    const std::string whole = ReadFile(note).value();
    EXPECT_EQ(ReadCheckedNote(note), contents);
    // The index of the first byte after the head line, from which the cuts and changes below are
    // counted.
    const size_t head = whole.find('\n') + 1;
    // What a power cut can leave of the note, and what must not be taken for it.
    struct Case {
        const char* what;
        std::string text;
    };
    std::string flipped = whole;
    // The length stays right, so only a check over the contents themselves can notice this change.
    flipped[head + 20] ^= 0x01;
    std::string zeros = whole;
    // Keeps the file's full length but only the first five bytes of the contents, as when a file's
    // size reached the disk before its data did.
    std::fill(zeros.begin() + static_cast<long>(head) + 5, zeros.end(), '\0');
    std::string longer = whole + "x";
    std::string otherLength = whole;
    // Replaces the length in the head line, 79, with 78. Both have two digits, so the rest of the
    // line stays where it was.
    otherLength.replace(otherLength.find(' ', 14) + 1, std::to_string(contents.size()).size(),
                        std::to_string(contents.size() - 1));
    const Case cases[] = {
        {"empty", ""},
        {"the head line only", whole.substr(0, head)},
        {"cut short by one byte", whole.substr(0, whole.size() - 1)},
        {"cut in the head line", whole.substr(0, head - 4)},
        {"one bit changed", flipped},
        {"zeros in place of the end", zeros},
        {"a byte more", longer},
        {"a length that is not the contents'", otherLength},
        {"the contents without the head", contents},
        {"all zeros", std::string(whole.size(), '\0')},
    };
    for (const Case& c : cases) {
        // The stream is a temporary and closes at the end of this statement, so the read below
        // sees the whole text.
        std::ofstream(note, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_FALSE(ReadCheckedNote(note).has_value()) << c.what;
    }
    std::filesystem::remove(note);
    EXPECT_FALSE(ReadCheckedNote(note).has_value()) << "no note at all";
    // Empty contents and contents with line breaks of their own read back as they were.
    for (const std::string& text : {std::string(), std::string("a\nb\n\n"), std::string(3000, '\n')}) {
        // Empty contents must read back as an empty string, which differs from the missing value
        // that stands for no note. Line breaks in the contents must not be mistaken for the end of
        // the head line.
        ASSERT_TRUE(WriteCheckedNote(note, text));
        EXPECT_EQ(ReadCheckedNote(note), text);
    }
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1) << "no temporary file left beside the note";
}

TEST(ClockTest, DatesParseOnlyWhenTheyAreRealCalendarDays) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"2026-12-23", true}, {"2024-02-29", true},   {"2023-02-29", false}, {"2026-13-01", false},
                 {"2026-1-01", false}, {"2026-12-23x", false}, {"", false},           {"2026-04-31", false}};
    // Form and calendar both count: a month of one digit or a trailing letter is refused, and so
    // are 31 April and 29 February in 2023, which is no leap year.
    for (const auto& c : cases) EXPECT_EQ(Clock::ParseDate(c.text).has_value(), c.ok) << c.text;
    Clock::SetToday(Date{2025, 3, 9});
    EXPECT_EQ(Clock::Today(), (Date{2025, 3, 9}));
    // Gives up the fixed date, which would otherwise stay in force for the tests that follow.
    Clock::SetToday(std::nullopt);
}

TEST(ClockTest, AdvancingMovesNowAndAFixedTodayByWholeDays) {
    struct Case {
        Date from;
        int days;
        Date to;
    } cases[] = {{{2024, 2, 28}, 1, {2024, 2, 29}},
                 {{2024, 2, 29}, 1, {2024, 3, 1}},
                 {{2023, 12, 31}, 1, {2024, 1, 1}},
                 {{2024, 3, 1}, -1, {2024, 2, 29}},
                 {{2024, 3, 1}, 30, {2024, 3, 31}}};
    // Steps over a leap day in both directions and over the end of a year.
    for (const auto& c : cases) EXPECT_EQ(Clock::AddDays(c.from, c.days), c.to);
    Clock::SetToday(Date{2024, 3, 1});
    auto before = Clock::NowUtc();
    // Two days and one minute: the fixed date moves by the two whole days, from 1 to 3 March, and
    // the minute left over doesn't change it.
    Clock::Advance(86400.0 * 2 + 60.0);
    EXPECT_EQ(Clock::Today(), (Date{2024, 3, 3}));
    // At least, not exactly, because of the extra minute and the real time that passes between the
    // two readings.
    EXPECT_GE(Clock::NowUtc() - before, std::chrono::hours(48));
    Clock::Advance(-Clock::AdvancedSeconds());
    Clock::SetToday(std::nullopt);
}

} // namespace
} // namespace platform
