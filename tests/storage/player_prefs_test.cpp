/*
 * Exercises the PlayerPrefs key-value store on real files in a temporary folder. The store is
 * reached through static calls, so SetUp resets the engine preferences and reopens it before each
 * test, and Restart plays the part of a new process on the same folder. Setters change memory
 * only; Flush and FlushInBackground write the store's file, plain or enciphered, while FlushAtQuit
 * leaves a note beside it that the next Open reads if it still fits that file. Many tests prepare
 * a file with Write, call Restart, then check values and the captured log. The last test covers
 * Decimal parsing alone.
 */
#include "storage/player_prefs.h"

#include "platform/crypto.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "storage/save_on_pause.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using Quorvel::DateTime;
using Quorvel::Decimal;
using Quorvel::PlayerPrefs;
namespace msg = Quorvel::prefs_messages;

// Gives each test its own folder. The folder member is built before SetUp runs, so Restart can
// already use its path there.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Prefs::Open({}); // engine preferences in memory only
        // The device stamp and values waiting to be moved live in the engine preferences;
        // leftovers from an earlier test would change the cipher key or the result of a first
        // read.
        platform::Prefs::DeleteAll();
        Restart();
    }

    // A new process: the store reads its files again.
    void Restart(PlayerPrefs::BuildKind build = PlayerPrefs::BuildKind::Debug) {
        // Nothing is saved here on the caller's behalf: a change that was neither flushed nor
        // noted is gone after this call. The first four letters of the identifier end up in the
        // cipher key.
        PlayerPrefs::Open({.folder = folder.path(), .build = build, .deviceIdentifier = "ABCD1234EFGH5678"});
    }

    std::filesystem::path Plain() const { return folder.path() / "PlayerPrefs.txt"; }
    std::filesystem::path Secure() const { return folder.path() / "TestPlayerPrefs.txt"; }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it. Binary mode keeps "\r" and "\n" as given, which the line end test
    // depends on.
    void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A missing file reads as "<missing>", so a comparison fails with a readable text, and a
    // missing file can be told from an empty one.
    std::string Read(const std::filesystem::path& path) { return platform::ReadFile(path).value_or("<missing>"); }

    storage_test::TempFolder folder;
};

TEST_F(PlayerPrefsTest, FileNamesFollowTheBuildKind) {
    EXPECT_EQ(PlayerPrefs::FilePath(), std::filesystem::path(folder.path().string() + "/PlayerPrefs.txt"));
    EXPECT_EQ(PlayerPrefs::SecureFilePath(), std::filesystem::path(folder.path().string() + "/TestPlayerPrefs.txt"));
    Restart(PlayerPrefs::BuildKind::Release);
    EXPECT_EQ(PlayerPrefs::FilePath(), std::filesystem::path(folder.path().string() + "/QASettings.ini"));
    EXPECT_EQ(PlayerPrefs::SecureFilePath(), std::filesystem::path(folder.path().string() + "/AdvancedQASettings.ini"));
}

TEST_F(PlayerPrefsTest, TheApplicationsPauseWritesTheStoreAndThePreferences) {
    // SetUp keeps the engine preferences in memory only; they need a folder here because the test
    // looks for their file on disk.
    platform::Prefs::Open(folder.path());
    storage::SaveOnApplicationPause();
    PlayerPrefs::SetInt("count", 5);
    platform::Prefs::SetInt("launchCount", 2);
    // Setting a value touches memory only, so no file may exist until the pause is announced.
    EXPECT_FALSE(std::filesystem::exists(Plain()));
    platform::ApplicationPause::Notify(true);
    EXPECT_NE(Read(Plain()).find("count : 5 : System.Int32"), std::string::npos) << Read(Plain());
    EXPECT_NE(Read(folder.path() / platform::Prefs::kFileName).find("launchCount"), std::string::npos);
    // Coming back saves nothing more.
    PlayerPrefs::SetInt("count", 6);
    platform::ApplicationPause::Notify(false);
    EXPECT_NE(Read(Plain()).find("count : 5 : System.Int32"), std::string::npos) << Read(Plain());
    // The handler is registered for the whole process under this name; left in place, it would
    // save again at a pause announced by a later test.
    platform::ApplicationPause::Remove("storage");
    // Back to memory only, so the preferences no longer point into a folder that goes away with
    // the test.
    platform::Prefs::Open({});
}

TEST_F(PlayerPrefsTest, UnchangedSinceFlushHoldsOnlyWhileTheFileHoldsTheEntries) {
    EXPECT_FALSE(PlayerPrefs::UnchangedSinceFlush()) << "nothing written here yet";
    struct Step {
        const char* change;
        std::function<void()> apply;
        bool unchanged;
    };
    // The steps build on each other and must run in this order. Setting 5 again after a flush of 5
    // counts as unchanged, so values are compared and not just writes counted. The defaulting read
    // counts as a change because it stores "Ann", and switching the cipher on counts because the
    // file on disk still has the plain form.
    const Step steps[] = {
        {"a value set", [] { PlayerPrefs::SetInt("count", 5); }, false},
        {"flushed", [] { PlayerPrefs::Flush(); }, true},
        {"the same value set again", [] { PlayerPrefs::SetInt("count", 5); }, true},
        {"another value", [] { PlayerPrefs::SetInt("count", 6); }, false},
        {"flushed again", [] { PlayerPrefs::Flush(); }, true},
        {"a key deleted", [] { PlayerPrefs::DeleteKey("count"); }, false},
        {"flushed after the delete", [] { PlayerPrefs::Flush(); }, true},
        {"a defaulting read", [] { PlayerPrefs::GetString("name", "Ann"); }, false},
        {"flushed after the read", [] { PlayerPrefs::Flush(); }, true},
        {"enciphering switched on", [] { PlayerPrefs::EnableEncryption(true); }, false},
        {"flushed enciphered", [] { PlayerPrefs::Flush(); }, true},
    };
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(PlayerPrefs::UnchangedSinceFlush(), step.unchanged) << step.change;
    }
    PlayerPrefs::EnableEncryption(false);
}

TEST_F(PlayerPrefsTest, TemporaryFilesOfAKilledFlushAreRemovedAtOpen) {
    // Both file names are tried, since the encryption switch decides which of the two a killed
    // flush was writing.
    const std::string stale = Plain().string() + ".tmp999999999";
    const std::string staleSecure = Secure().string() + ".tmp999999998";
    Write(stale, "half a file");
    Write(staleSecure, "half a file");
    Restart();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(staleSecure));
}

TEST_F(PlayerPrefsTest, TheQuitsNoteLeavesTheFileAsItWasAndIsReadInItsPlaceAtTheNextStart) {
    // The note is named after the plain file in both rounds; only its content follows the
    // encryption switch.
    const std::filesystem::path note = Plain().string() + ".quit-note";
    for (bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        const std::filesystem::path file = enciphered ? Secure() : Plain();
        // Both forms are removed so that the second round starts with an empty store and not with
        // the values of the first.
        std::filesystem::remove(Plain());
        std::filesystem::remove(Secure());
        Restart();
        PlayerPrefs::EnableEncryption(enciphered);
        PlayerPrefs::SetInt("launch", 1);
        PlayerPrefs::SetFloat("played", 10.5f);
        PlayerPrefs::Flush();
        // Kept to prove later that the quit left the file's bytes alone and that the flush after
        // the restart replaced them.
        const std::string flushed = Read(file);
        PlayerPrefs::FlushAtQuit(); // nothing new since the flush: no note
        EXPECT_FALSE(std::filesystem::exists(note));

        PlayerPrefs::SetFloat("played", 42.25f);
        // The value holds both separators, so it only comes back whole if the note escapes text
        // the way the file does.
        PlayerPrefs::SetString("name", "A ; B : C");
        PlayerPrefs::FlushAtQuit();
        EXPECT_EQ(Read(file), flushed) << "the quit does not touch the file";
        ASSERT_TRUE(std::filesystem::exists(note));
        if (enciphered) {
            EXPECT_EQ(Read(note).find("played"), std::string::npos) << "the note is enciphered too";
        }

        // File and note now disagree: the file says played 10.5 and has no name, the note says
        // 42.25 and has one. The values read below can only come from the note.
        Restart();
        PlayerPrefs::EnableEncryption(enciphered);
        EXPECT_EQ(PlayerPrefs::WasReadPlayerPrefsFileEncrypted(), enciphered);
        EXPECT_EQ(PlayerPrefs::GetInt("launch"), 1);
        EXPECT_EQ(PlayerPrefs::GetFloat("played"), 42.25f);
        EXPECT_EQ(PlayerPrefs::GetString("name", ""), "A ; B : C");
        EXPECT_FALSE(PlayerPrefs::UnchangedSinceFlush()) << "the file is behind the note";
        // This change is made on top of the values read from the note, so the flush must write
        // both: launch 2 and the noted played 42.25.
        PlayerPrefs::SetInt("launch", 2);
        PlayerPrefs::FlushInBackground();
        PlayerPrefs::Flush(); // waits for the background flush; then the file holds the note's text
        EXPECT_FALSE(std::filesystem::exists(note)) << "the flush has taken the note's place";
        EXPECT_NE(Read(file), flushed);
        // With the note gone, this start has the file alone to read from.
        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt("launch"), 2);
        EXPECT_EQ(PlayerPrefs::GetFloat("played"), 42.25f);
    }
    PlayerPrefs::EnableEncryption(false);
}

TEST_F(PlayerPrefsTest, AQuitNoteThatIsNotWholeOrWasWrittenOverAnotherFileIsDropped) {
    const std::filesystem::path note = Plain().string() + ".quit-note";
    struct Case {
        const char* what;
        // Changes the folder after run 1 (played 1, flushed) and run 2 (played 2, quit's note).
        std::function<void(const std::string& noteText)> change;
        float played; // what the next start reads
        bool warned;
    };
    // Each case starts with played 1 in the file and played 2 in the note, so the value read tells
    // the source: 2 is the note, 1 the untouched file, 3 and 7 a file written later, and 0 the
    // default when neither counts. A warning is expected only for a damaged note, not for one that
    // is whole but belongs to another state of the file.
    const Case cases[] = {
        {"the note as written", [](const std::string&) {}, 2.0f, false},
        {"cut short by a power cut", [&](const std::string& text) { Write(note, text.substr(0, text.size() - 3)); },
         1.0f, true},
        {"emptied by a power cut", [&](const std::string&) { Write(note, ""); }, 1.0f, true},
        {"a bit changed in its text",
         [&](const std::string& text) {
             std::string changed = text;
             // Flips one bit in the last byte but one. The length stays the same, so a check of
             // the length alone would not notice it.
             changed[changed.size() - 2] ^= 0x04;
             Write(note, changed);
         },
         1.0f, true},
        // Run 3 read the note, flushed (played 3) and was killed before it removed the note.
        {"left behind by a later run that flushed",
         [&](const std::string& text) {
             // This start reads the note, and the flush below replaces the file and removes the
             // note. Writing the old text back afterwards gives the state of a run killed between
             // those two steps.
             Restart();
             PlayerPrefs::SetFloat("played", 3.0f);
             PlayerPrefs::Flush();
             Write(note, text);
         },
         3.0f, false},
        {"the file it was written over deleted", [&](const std::string&) { std::filesystem::remove(Plain()); }, 0.0f,
         false},
        {"the file it was written over changed by hand",
         [&](const std::string&) { Write(Plain(), "played : 7 : System.Single"); }, 7.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // File and note both go, so that no case sees what the one before it left behind.
        std::filesystem::remove(Plain());
        std::filesystem::remove(note);
        Restart();
        PlayerPrefs::SetFloat("played", 1.0f);
        PlayerPrefs::Flush();
        // Begins run 2, which reads played 1 from the file; its note is therefore written over a
        // file that already exists.
        Restart();
        PlayerPrefs::SetFloat("played", 2.0f);
        PlayerPrefs::FlushAtQuit();
        ASSERT_TRUE(std::filesystem::exists(note));
        // The note is read before the case touches the folder, so a case can cut its text, alter
        // it or put it back later.
        c.change(Read(note));
        // Capturing starts after the change, so messages from a restart inside a case are not
        // counted; only the start under test is.
        platform::LogCapture log;
        Restart();
        EXPECT_EQ(PlayerPrefs::GetFloat("played", 0.0f), c.played);
        EXPECT_EQ(log.Contains("quit note"), c.warned);
        // A note that was read stays until a flush takes its place, so the first case is left out
        // of this check.
        if (c.played != 2.0f) {
            EXPECT_FALSE(std::filesystem::exists(note)) << "a note that was not read is removed";
        }
    }
}

TEST_F(PlayerPrefsTest, AQuitNoteWrittenWhenThereWasNoFileYetIsReadWhileThereIsStillNone) {
    const std::filesystem::path note = Plain().string() + ".quit-note";
    PlayerPrefs::SetInt("launch", 1);
    PlayerPrefs::FlushAtQuit();
    // The quit must not create the store's file; the values exist in the note alone until a flush.
    EXPECT_FALSE(std::filesystem::exists(Plain()));
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("launch"), 1);
    // A second quit without a flush in between notes the whole store again, over the same (missing) file.
    PlayerPrefs::SetInt("other", 5);
    PlayerPrefs::FlushAtQuit();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("launch"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("other"), 5);
    // A stopped run's temporary note goes at the next start like the file's.
    const std::string stale = note.string() + ".tmp999999997";
    Write(stale, "half a note");
    Restart();
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(PlayerPrefsTest, AFlushInTheBackgroundIsWaitedForByEveryLaterWriteAndByTheNextStart) {
    // Twenty rounds take each of the four endings five times, which gives the background write
    // several chances to overlap with the next call.
    for (int round = 0; round < 20; ++round) {
        PlayerPrefs::SetInt("launch", round);
        PlayerPrefs::FlushInBackground();
        // Set right after the background flush was started: that flush carries the store as it was
        // at the call, so this value reaches the disk only through the second write below.
        PlayerPrefs::SetInt("other", round);
        switch (round % 4) {
        case 0: PlayerPrefs::Flush(); break;
        case 1: PlayerPrefs::FlushAtQuit(); break;
        case 2: PlayerPrefs::FlushInBackground(); break;
        default: break; // the next start waits for it
        }
        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt("launch"), round) << "round " << round;
        // With the default ending nothing is written after the last change. In round 3 the next
        // start therefore reads other as 2, the value flushed at the end of round 2.
        EXPECT_EQ(PlayerPrefs::GetInt("other", -1), round % 4 == 3 ? round - 1 : round) << "round " << round;
        PlayerPrefs::SetInt("other", round);
        // Puts a known value of other into the file for the next round and clears away the note of
        // a round that ended with FlushAtQuit.
        PlayerPrefs::Flush();
    }
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 1) << "no temporary file or note left beside the store";
}

TEST_F(PlayerPrefsTest, EscapingGoldenStrings) {
    // The backslash is escaped as well as the two separators, so that unescaping has one reading
    // only. The four characters x\:y become x\\\:y: the backslash is doubled and the colon gets
    // one of its own.
    struct Case {
        const char* raw;
        const char* escaped;
    } cases[] = {
        {"plain", "plain"}, {"a;b", "a\\;b"}, {"a:b", "a\\:b"},       {"a\\b", "a\\\\b"},
        {"\\;", "\\\\\\;"}, {" ; ", " \\; "}, {"x\\:y", "x\\\\\\:y"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerPrefs::EscapeNonSeperators(c.raw), c.escaped) << c.raw;
        EXPECT_EQ(PlayerPrefs::DeEscapeNonSeperators(c.escaped), c.raw) << c.raw;
    }
}

TEST_F(PlayerPrefsTest, PlainFileIsWrittenByteForByte) {
    PlayerPrefs::SetString("name", "Ann; B: C\\D");
    PlayerPrefs::SetInt("count", -12);
    PlayerPrefs::SetLong("big", 9000000000LL);
    PlayerPrefs::SetFloat("ratio", 0.1f);
    PlayerPrefs::SetBool("on", true);
    // Parse returns an optional; taking its value directly is fine here because the literal is a
    // valid decimal.
    PlayerPrefs::SetDecimal("money", *Decimal::Parse("12.50"));
    PlayerPrefs::Flush();
    // The store keeps its keys sorted, so the record order is stable from run to run.
    EXPECT_EQ(Read(Plain()),
              "big : 9000000000 : System.Int64 ; count : -12 : System.Int32 ; money : 12.50 : System.Decimal ; "
              "name : Ann\\; B\\: C\\\\D : System.String ; on : True : System.Boolean ; ratio : 0.1 : System.Single");
    EXPECT_FALSE(std::filesystem::exists(Secure()));
}

TEST_F(PlayerPrefsTest, EveryTypeSurvivesAFlushAndARestart) {
    // The key holds both separators with their spaces, and a backslash before a semicolon. Without
    // escaping of keys as well as values, this record would fall apart into several when read.
    const std::string awkward = "k;e:y\\ ; : \\; end";
    PlayerPrefs::SetString(awkward, "v ; a : l\\ue ; x");
    PlayerPrefs::SetInt("i", INT32_MIN);
    PlayerPrefs::SetLong("l", INT64_MIN);
    PlayerPrefs::SetFloat("f", -1.5e-5f);
    PlayerPrefs::SetBool("b", false);
    // The lowest value a decimal can hold, -(2^96 - 1), with 29 digits; a detour through a
    // floating point number would lose most of them.
    PlayerPrefs::SetDecimal("d", *Decimal::Parse("-79228162514264337593543950335"));
    DateTime when = DateTime::FromCivil(2025, 1, 10, 8, 30, 0, Quorvel::DateTimeKind::Utc);
    PlayerPrefs::SetDateTime("t", when);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Flush();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString(awkward), "v ; a : l\\ue ; x");
    EXPECT_EQ(PlayerPrefs::GetInt("i"), INT32_MIN);
    EXPECT_EQ(PlayerPrefs::GetLong("l"), INT64_MIN);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), -1.5e-5f);
    // The default is the opposite of the stored value, so a lost record would show up as true.
    EXPECT_EQ(PlayerPrefs::GetBool("b", true), false);
    EXPECT_EQ(PlayerPrefs::GetDecimal("d").ToString(), "-79228162514264337593543950335");
    EXPECT_EQ(PlayerPrefs::GetDateTime("t"), when);
    EXPECT_EQ(PlayerPrefs::GetString("t"), std::to_string(when.ToBinary())); // dates are stored as text
    EXPECT_EQ(PlayerPrefs::GetString("empty"), "");
    // One entry for each of the eight keys set above: the awkward key did not split, and the empty
    // string kept its record.
    EXPECT_EQ(PlayerPrefs::Entries().size(), 8u);
}

TEST_F(PlayerPrefsTest, NumbersUseTheInvariantForm) {
    // Floats are written with up to seven significant digits, so 12345678 is rounded to
    // 1.234568E+07. Small values change to the exponent form between 0.0001 and 0.000015, and the
    // exponent has at least two digits.
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.1"},
                 {1234567.0f, "1234567"},
                 {12345678.0f, "1.234568E+07"},
                 {1.5e-5f, "1.5E-05"},
                 {0.0001f, "0.0001"},
                 {-2.5f, "-2.5"},
                 {1e10f, "1E+10"},
                 {0.0f, "0"}};
    for (const auto& c : cases) EXPECT_EQ(PlayerPrefs::ValueText(PlayerPrefs::Value(c.value)), c.text) << c.value;
    // A value written by a build that used a comma locale still reads.
    auto comma = PlayerPrefs::GetTypeValue("System.Single", "2,5");
    ASSERT_TRUE(comma);
    EXPECT_EQ(std::get<float>(*comma), 2.5f);
    EXPECT_EQ(std::get<Decimal>(*PlayerPrefs::GetTypeValue("System.Decimal", "3,75")).ToString(), "3.75");
    // The name of a boolean is matched without regard to case.
    EXPECT_EQ(std::get<bool>(*PlayerPrefs::GetTypeValue("System.Boolean", "tRuE")), true);
}

TEST_F(PlayerPrefsTest, TrailingLineEndsAreTrimmedOnlyWhenTheyEndInLineFeed) {
    Write(Plain(), "a : 1 : System.Int32 ; b : x : System.String\r\n");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("b"), "x");

    // Opened after the first start, so the log holds only what the second one reports.
    platform::LogCapture log;
    Write(Plain(), "a : 1 : System.Int32 ; b : x : System.String\r");
    Restart();
    // The carriage return stays part of the last tag, which is then unknown.
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_TRUE(log.Contains(std::string(msg::kUnsupportedType) + "System.String\r"));
    // The unknown tag costs only its own record; the one before it is kept.
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, DefaultingReadsStoreTheDefaultExceptForDates) {
    EXPECT_FALSE(PlayerPrefs::HashTableChanged());
    // Three reads of missing keys that must not mark the store as changed: a date read even with a
    // default, and a string and an integer read without one.
    EXPECT_EQ(PlayerPrefs::GetDateTime("when", DateTime{.ticks = 42}).ticks, 42);
    EXPECT_EQ(PlayerPrefs::GetString("nothing"), std::nullopt);
    EXPECT_EQ(PlayerPrefs::GetInt("n"), 0);
    EXPECT_FALSE(PlayerPrefs::HashTableChanged());
    PlayerPrefs::Flush();
    EXPECT_FALSE(std::filesystem::exists(Plain())); // a flush without change writes nothing

    // From here on a default is given for a type that stores it, so each read adds an entry that
    // the next flush writes out.
    EXPECT_EQ(PlayerPrefs::GetString("greeting", "hi"), "hi");
    EXPECT_TRUE(PlayerPrefs::HashTableChanged());
    EXPECT_EQ(PlayerPrefs::GetBool("sound", true), true);
    PlayerPrefs::Flush();
    EXPECT_EQ(Read(Plain()), "greeting : hi : System.String ; sound : True : System.Boolean");
}

TEST_F(PlayerPrefsTest, ReadingAValueOfAnotherTypeFailsAndLeavesIt) {
    PlayerPrefs::SetString("s", "12");
    // Caught by hand rather than with EXPECT_THROW, because the text must name the key, the stored
    // type and the type asked for.
    try {
        PlayerPrefs::GetInt("s");
        FAIL() << "no type error";
    } catch (const platform::GameError& error) {
        EXPECT_EQ(std::string(error.what()), std::string(msg::kTypeError) + "s is System.String, not System.Int32");
    }
    // A default is for a missing key only; it does not hide a value of another type.
    EXPECT_THROW(PlayerPrefs::GetLong("s", 3), platform::GameError);
    EXPECT_EQ(std::get<std::string>(PlayerPrefs::Entries().at("s")), "12");
    PlayerPrefs::SetInt("s", 5); // a writer replaces whatever type was there
    EXPECT_EQ(PlayerPrefs::GetInt("s"), 5);
}

TEST_F(PlayerPrefsTest, EngineValuesMoveOverOnFirstRead) {
    platform::Prefs::SetInt("counter", 7);
    // Dates and decimals sit in the engine preferences as text, a date as the number from
    // ToBinary, and are parsed when they are first read.
    platform::Prefs::SetString("when", std::to_string(DateTime::FromCivil(2024, 2, 29).ToBinary()));
    platform::Prefs::SetString("cash", "10.25");
    platform::Prefs::SetInt("flag", 1); // booleans and longs are never looked for there
    EXPECT_EQ(PlayerPrefs::GetInt("counter"), 7);
    EXPECT_TRUE(PlayerPrefs::HasKey("counter"));
    EXPECT_EQ(PlayerPrefs::GetDateTime("when"), DateTime::FromCivil(2024, 2, 29));
    EXPECT_EQ(PlayerPrefs::GetDecimal("cash").ToString(), "10.25");
    // These two reads give false and 0 although flag is 1 in the engine preferences. As it was not
    // moved, flag is also the one key that stays there after the flush below.
    EXPECT_EQ(PlayerPrefs::GetBool("flag"), false);
    EXPECT_EQ(PlayerPrefs::GetLong("flag"), 0);
    EXPECT_TRUE(PlayerPrefs::HashTableChanged());

    PlayerPrefs::Flush();
    // Once the store's file holds them they leave the engine's preferences.
    EXPECT_FALSE(platform::Prefs::HasKey("counter"));
    EXPECT_FALSE(platform::Prefs::HasKey("when"));
    EXPECT_FALSE(platform::Prefs::HasKey("cash"));
    EXPECT_TRUE(platform::Prefs::HasKey("flag"));
    Restart();
    // The engine preferences have dropped the key by now, so the 7 can only come from the store's
    // own file.
    EXPECT_EQ(PlayerPrefs::GetInt("counter"), 7);
}

TEST_F(PlayerPrefsTest, AnEngineValueOfAnotherTypeIsNotMovedOrLost) {
    platform::Prefs::SetString("counter", "seven");
    // The text cannot serve as an integer, so the caller gets the default. As nothing was moved,
    // the flush must not remove the engine's value, or "seven" would be lost.
    EXPECT_EQ(PlayerPrefs::GetInt("counter", 3), 3);
    PlayerPrefs::Flush();
    EXPECT_EQ(platform::Prefs::GetString("counter"), "seven");
}

TEST_F(PlayerPrefsTest, DeviceStampIsMadeOnceAndKeysTheCipher) {
    EXPECT_EQ(platform::Prefs::GetString("stamp"), "ABCD1234EFGH5678");
    // A different identifier must not replace the stamp: the cipher key is made from it, and a
    // file enciphered earlier could not be read with another key.
    PlayerPrefs::Open({.folder = folder.path(), .build = PlayerPrefs::BuildKind::Debug, .deviceIdentifier = "ZZZZ"});
    EXPECT_EQ(platform::Prefs::GetString("stamp"), "ABCD1234EFGH5678");
    // Only the first four characters of the stamp are used. With a build key of four characters
    // that makes the 8 bytes a DES key needs.
    EXPECT_EQ(PlayerPrefs::CipherKey(), std::string(CARDELIA_PREFS_KEY) + "ABCD");
}

TEST_F(PlayerPrefsTest, EncryptionSwitchMovesTheFileBetweenForms) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::EnableEncryption(true);
    PlayerPrefs::Flush();
    ASSERT_TRUE(std::filesystem::exists(Secure()));
    EXPECT_FALSE(std::filesystem::exists(Plain()));
    std::string key = PlayerPrefs::CipherKey();
    // The record text is enciphered with the key also serving as initialization vector, then
    // stored as Base64, so the file stays plain ASCII.
    EXPECT_EQ(Read(Secure()), platform::Base64Encode(platform::DesCbcEncrypt("a : 1 : System.Int32", key, key).data));

    Restart();
    // Encryption was not switched on in this run; the form is taken from the file that was found,
    // and the switch only decides how the next flush writes.
    EXPECT_TRUE(PlayerPrefs::WasReadPlayerPrefsFileEncrypted());
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    PlayerPrefs::Flush(); // nothing changed: both files stay as they are
    EXPECT_TRUE(std::filesystem::exists(Secure()));
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::Flush(); // encryption is off in this run
    // Writing one form removes the other. If both stayed, the enciphered file would win at the
    // next start and bring back the values without b.
    EXPECT_EQ(Read(Plain()), "a : 1 : System.Int32 ; b : 2 : System.Int32");
    EXPECT_FALSE(std::filesystem::exists(Secure()));
    // hashTableChanged is never cleared: every later flush writes again.
    std::filesystem::remove(Plain());
    PlayerPrefs::Flush();
    EXPECT_TRUE(std::filesystem::exists(Plain()));
}

TEST_F(PlayerPrefsTest, EnciphersTheKnownTextWithTheBuildKey) {
    if (std::string(CARDELIA_PREFS_KEY) != "Qv7r") GTEST_SKIP() << "golden text is for the default key";
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::EnableEncryption(true);
    PlayerPrefs::Flush();
    // The same text as in the crypto test, since record and key are the same here; a change to
    // record format, key or padding would break files already written.
    EXPECT_EQ(Read(Secure()), "V0C/iv4oR2y12a/i1zz5T/TlINjFKZc5");
}

TEST_F(PlayerPrefsTest, DamagedEncipheredFileStartsEmptyAndIsReplacedAtTheNextChange) {
    Write(Secure(), "this is not base64!");
    Write(Plain(), "a : 1 : System.Int32"); // the enciphered file wins when both exist
    platform::LogCapture log;
    Restart();
    EXPECT_TRUE(log.Contains(std::string(msg::kCorrupted) + platform::crypto_errors::kBase64));
    EXPECT_TRUE(PlayerPrefs::Entries().empty());
    // Nothing changed since the start, so this flush writes nothing and the damaged text stays on
    // disk for the check below.
    PlayerPrefs::Flush();
    EXPECT_EQ(Read(Secure()), "this is not base64!");

    // Right shape, wrong key: the padding check fails.
    std::string other = platform::Base64Encode(
        platform::DesCbcEncrypt("a : 1 : System.Int32", "OtherKey", "OtherKey").data);
    Write(Secure(), other);
    // Without this, the message from the first damaged file would satisfy the check for the
    // second.
    log.Clear();
    Restart();
    EXPECT_TRUE(log.Contains(msg::kCorrupted));
    EXPECT_TRUE(PlayerPrefs::Entries().empty());
    // Switched on so that the flush writes the enciphered file and so replaces the damaged one.
    PlayerPrefs::EnableEncryption(true);
    PlayerPrefs::SetInt("fresh", 1);
    PlayerPrefs::Flush();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
    // The plain file written at the top of the test was ignored by both starts and is removed by
    // the flush that wrote the other form.
    EXPECT_FALSE(std::filesystem::exists(Plain()));
}

TEST_F(PlayerPrefsTest, DamagedRecordsAreLoggedAndSkipped) {
    // The number 99999999999 is well formed but above the Int32 limit of 2147483647, and it is
    // refused with the same message as a word.
    struct Case {
        const char* file;
        const char* logged;
    } cases[] = {
        {"a : 1", "PlayerPrefs::Deserialize() parameterContent has 2 elements"},
        {"a : 1 : System.Int32 : extra", "PlayerPrefs::Deserialize() parameterContent has 4 elements"},
        {"a : 1 : System.Widget", "Unsupported type: System.Widget"},
        {"a : one : System.Int32", "PlayerPrefs::Deserialize() value is not a valid System.Int32: a"},
        {"a : 99999999999 : System.Int32", "PlayerPrefs::Deserialize() value is not a valid System.Int32: a"},
        {"a : maybe : System.Boolean", "PlayerPrefs::Deserialize() value is not a valid System.Boolean: a"},
        {"a : 5 : System.Int32 ; a : 6 : System.Int32",
         "PlayerPrefs::Deserialize() duplicate key, the later record wins: a"},
        {"a : 1 : System.Int32 ; keep : yes : System.Str", "Unsupported type: System.Str"}, // cut off
    };
    for (const auto& c : cases) {
        // A good record follows the damaged one each time, so reading it shows that the damage
        // does not spread past its own record.
        Write(Plain(), std::string(c.file) + " ; good : 1 : System.Int32");
        platform::LogCapture log;
        Restart();
        EXPECT_TRUE(log.Contains(c.logged)) << c.file;
        EXPECT_EQ(PlayerPrefs::GetInt("good"), 1) << c.file;
    }
    // More than three fields: the first three still count. A duplicate: the later one.
    Write(Plain(), "a : 1 : System.Int32 : extra");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    Write(Plain(), "a : 5 : System.Int32 ; a : 6 : System.Int32");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 6);
    // The store stays usable and the next change writes a clean file.
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::Flush();
    // The duplicate was settled while reading, so key a is written back once, with the later value
    // 6.
    EXPECT_EQ(Read(Plain()), "a : 6 : System.Int32 ; b : 2 : System.Int32");
}

TEST_F(PlayerPrefsTest, DateTimeRecordsOfTheFileAreRead) {
    // Two spellings of a date are accepted for this tag: the ISO form, and the month-first form
    // with a 12-hour clock, where 3/5/2024 1:02:03 PM is 5 March at 13:02:03.
    Write(Plain(), "t : 2024-03-05T10:20:30 : System.DateTime ; u : 3/5/2024 1:02:03 PM : System.DateTime");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetDateTime("t"), DateTime::FromCivil(2024, 3, 5, 10, 20, 30));
    EXPECT_EQ(PlayerPrefs::GetDateTime("u"), DateTime::FromCivil(2024, 3, 5, 13, 2, 3));
    // The record is held as the text found in the file, and reading it as a date has not rewritten
    // it.
    EXPECT_EQ(PlayerPrefs::GetString("t"), "2024-03-05T10:20:30");
    platform::LogCapture log;
    PlayerPrefs::SetString("bad", "yesterday");
    // Text that is no date is treated like a missing value: the default comes back, and the log
    // names the text.
    EXPECT_EQ(PlayerPrefs::GetDateTime("bad", DateTime{.ticks = 5}).ticks, 5);
    EXPECT_TRUE(log.Contains(std::string(msg::kBadDate) + "yesterday"));
}

TEST_F(PlayerPrefsTest, DateBinaryEncodingKeepsTheKindInTheTopBits) {
    DateTime local = DateTime::FromCivil(2017, 1, 1, 0, 0, 0, Quorvel::DateTimeKind::Local);
    // Ticks are units of 100 nanoseconds counted from the start of year 1. The date is 736329 days
    // after it, and each day has 864000000000 ticks.
    EXPECT_EQ(local.ticks, 636188256000000000LL);
    // The kind takes the top two bits, 2 for local time, and the ticks the 62 below. Bit 63 is set
    // here, so ToBinary is negative; the cast to unsigned keeps the shift from copying the sign.
    EXPECT_EQ(static_cast<uint64_t>(local.ToBinary()) >> 62, 2u);
    EXPECT_EQ(DateTime::FromBinary(local.ToBinary()), local);
    // A number with no kind bits set reads as a date of the default kind.
    EXPECT_EQ(PlayerPrefs::DateFromString("636188256000000000"), DateTime::FromCivil(2017, 1, 1));
    EXPECT_EQ(PlayerPrefs::DateFromString("abc"), std::nullopt);
    EXPECT_EQ(DateTime::FromCivil(1, 1, 1).ticks, 0);
}

TEST_F(PlayerPrefsTest, FlushToAFolderThatCannotBeWrittenWarnsAndKeepsTheData) {
    // Two folder levels are missing, so the file cannot be opened; the flush is expected to report
    // that and not to create the folders.
    PlayerPrefs::Open({.folder = folder.path() / "missing" / "deeper",
                       .build = PlayerPrefs::BuildKind::Debug,
                       .deviceIdentifier = ""});
    PlayerPrefs::SetInt("a", 1);
    platform::LogCapture log;
    PlayerPrefs::Flush();
    EXPECT_TRUE(
        log.Contains(std::string(msg::kOpenFailed) + folder.path().string() + "/missing/deeper/PlayerPrefs.txt"));
    // A failed flush must leave the values in memory, where the game goes on using them.
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllMarkTheStoreChanged) {
    Write(Plain(), "a : 1 : System.Int32 ; b : 2 : System.Int32");
    Restart();
    PlayerPrefs::DeleteKey("a");
    EXPECT_TRUE(PlayerPrefs::HashTableChanged());
    PlayerPrefs::Flush();
    EXPECT_EQ(Read(Plain()), "b : 2 : System.Int32");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Flush();
    // Deleting all keys leaves an empty file, not a missing one; Read would give "<missing>" for
    // that.
    EXPECT_EQ(Read(Plain()), "");
}

TEST(DecimalTest, ParsesTheInvariantForm) {
    // Spaces around the number, a plus sign and leading zeros are dropped, while the digits after
    // the point are kept, so "-0.0" loses only its sign. Exponents are refused, and so is the
    // number of 30 digits, because the largest decimal has 29.
    struct Case {
        const char* text;
        const char* value; // nullptr: not a decimal
    } cases[] = {{"12.50", "12.50"}, {"+3", "3"},
                 {" 007 ", "7"},     {"-0.0", "0.0"},
                 {".5", "0.5"},      {"1e5", nullptr},
                 {"", nullptr},      {"1.2.3", nullptr},
                 {"--1", nullptr},   {"123456789012345678901234567890", nullptr}};
    for (const auto& c : cases) {
        auto d = Decimal::Parse(c.text);
        if (!c.value) EXPECT_EQ(d, std::nullopt) << c.text;
        else {
            // Asserted before the value is used, since reading an empty optional on the next line
            // would be undefined behavior.
            ASSERT_TRUE(d) << c.text;
            EXPECT_EQ(d->ToString(), c.value);
        }
    }
}

} // namespace
