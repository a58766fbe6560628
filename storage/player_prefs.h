#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace Quorvel {

// A 128-bit style decimal number kept in its exact decimal text: an optional "-", the integer digits and
// an optional fraction whose trailing zeros are kept (so 1.50 stays 1.50). At most 29 digits in all and 28
// after the point, the range of the platform decimal the file format comes from.
class Decimal {
public:
    Decimal() = default;
    explicit Decimal(int64_t value);

    // Invariant form: "-12.50", "+3", " 7 "; no exponent, no grouping. A single "," stands for the point
    // when there is no "." (files written under a comma locale). nullopt when it is not a number.
    static std::optional<Decimal> Parse(std::string_view text);

    const std::string& ToString() const { return text_; }
    double ToDouble() const;
    bool operator==(const Decimal& other) const { return text_ == other.text_; }

private:
    std::string text_ = "0";
};

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

// A date and time as a count of 100-nanosecond ticks since 0001-01-01 00:00, plus its time-zone kind.
struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999; // 9999-12-31 23:59:59.9999999

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);
    // The 64-bit binary encoding: the ticks with the kind in the top two bits.
    int64_t ToBinary() const;
    // nullopt when the ticks are out of range or the kind bits are not a kind.
    static std::optional<DateTime> FromBinary(int64_t binary);
    // "2024-01-15T10:30:00" (fraction only when there is one, "Z" for UTC).
    std::string ToText() const;
    // The forms above, a bare "2024-01-15", and "1/15/2024 3:04:05 PM".
    static std::optional<DateTime> ParseText(std::string_view text);
    bool operator==(const DateTime&) const = default;
};

// The services framework's typed key-value store, kept in memory and written whole to one file in the
// data folder, plain or enciphered, by Flush. Process-wide and main-thread only; started on first use.
//
// File text: records joined by " ; ", each "KEY : VALUE : TAG" with ";", ":" and "\" escaped in key and
// value. Numbers are written and read in the invariant form ("." as decimal point, no grouping) whatever
// the machine's locale, so a file written under one locale reads back under any other.
class PlayerPrefs {
public:
    using Value = std::variant<std::string, int32_t, int64_t, float, bool, Decimal, DateTime>;

    enum class BuildKind { Debug, Release };

    struct Options {
        std::filesystem::path folder;   // empty: platform::DataFolder::Path()
        std::optional<BuildKind> build; // empty: this build's own kind (Debug unless NDEBUG)
        // The device's unique identifier, used only when the device stamp is created. Empty: the source
        // installed with SetDeviceIdentifierSource.
        std::string deviceIdentifier;
    };

    // Starts the store as the first use does: reads the device stamp and the file. Called again, it drops
    // everything in memory and reads the files afresh (a restart, for tests and tools).
    static void Open(const Options& options);
    static void Open() { Open(Options{}); }
    // Where the device identifier comes from when the stamp must be created (default: platform::Device::Id()).
    static void SetDeviceIdentifierSource(std::function<std::string()> source);

    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int32_t value);
    static void SetLong(const std::string& key, int64_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetBool(const std::string& key, bool value);
    static void SetDecimal(const std::string& key, const Decimal& value);
    // Stored as the text of the date's binary encoding.
    static void SetDateTime(const std::string& key, const DateTime& value);
    // Any typed value (the script driver's storeset).
    static void SetValue(const std::string& key, Value value);

    // Typed readers. A value of another type under the key raises GameError (kTypeError...); the value is
    // left as it is. GetString answers the text form of any value.
    static std::optional<std::string> GetString(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& fallback);
    static int32_t GetInt(const std::string& key);
    static int32_t GetInt(const std::string& key, int32_t fallback);
    static int64_t GetLong(const std::string& key);
    static int64_t GetLong(const std::string& key, int64_t fallback);
    static float GetFloat(const std::string& key);
    static float GetFloat(const std::string& key, float fallback);
    static bool GetBool(const std::string& key);
    static bool GetBool(const std::string& key, bool fallback);
    static Decimal GetDecimal(const std::string& key);
    static Decimal GetDecimal(const std::string& key, const Decimal& fallback);
    static DateTime GetDateTime(const std::string& key);
    static DateTime GetDateTime(const std::string& key, const DateTime& fallback);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Flush();
    // Flushes on a thread of its own, so the wait for the disk holds nothing up; any later flush or Open
    // waits for it first. Does nothing when the file already holds the store.
    static void FlushInBackground();
    // The quitting program's flush, which does not wait for the disk: the store's text goes to a note
    // beside the file ("FILE.quit-note", with a checksum), and the next Open reads that note in place of the
    // file when it is whole and the file is still the one it was written over (the next flush then writes
    // the file and drops the note). The file itself is only ever replaced by a flush that reached the disk:
    // a power cut right after the quit may lose the note's changes, never the file.
    static void FlushAtQuit();
    static void EnableEncryption(bool enabled);
    static bool WasReadPlayerPrefsFileEncrypted();

    // --- for the script driver, tools and tests ---
    static const std::map<std::string, Value>& Entries();
    static bool HashTableChanged();
    // True when the file the store writes to holds exactly its entries: the last flush wrote it and nothing
    // has changed since. (A flush writes the file again all the same.)
    static bool UnchangedSinceFlush();
    static bool SecurityModeEnabled();
    static std::filesystem::path FilePath();       // the plain file
    static std::filesystem::path SecureFilePath(); // the enciphered file
    static std::string Serialize();
    // Parses the decimal text of a date's binary encoding.
    static std::optional<DateTime> DateFromString(std::string_view text);

    static std::string EscapeNonSeperators(std::string_view text);
    static std::string DeEscapeNonSeperators(std::string_view text);
    static const char* TypeTag(const Value& value);
    static std::string ValueText(const Value& value);
    // Converts a value text by its type tag; nullopt for an unknown tag or a text that is not of the type
    // (`unknownTag` tells which).
    static std::optional<Value> GetTypeValue(std::string_view tag, std::string_view text, bool* unknownTag = nullptr);
    // The eight bytes used as key and initialisation vector.
    static std::string CipherKey();
    static std::string Encrypt(const std::string& plain, bool* ok = nullptr);
    static std::string Decrypt(const std::string& cipher, bool* ok = nullptr);

    static constexpr const char* PARAMETERS_SEPERATOR = ";";
    static constexpr const char* KEY_VALUE_SEPERATOR = ":";
    static constexpr const char* kStampKey = "stamp";
    static constexpr const char* kDebugFileName = "/PlayerPrefs.txt";
    static constexpr const char* kReleaseFileName = "/QASettings.ini";
    static constexpr const char* kDebugSecureFileName = "/TestPlayerPrefs.txt";
    static constexpr const char* kReleaseSecureFileName = "/AdvancedQASettings.ini";
};

// Log and error texts of the store.
namespace prefs_messages {
inline constexpr const char* kFieldCount = "PlayerPrefs::Deserialize() parameterContent has ";
inline constexpr const char* kFieldCountTail = " elements";
inline constexpr const char* kUnsupportedType = "Unsupported type: ";
inline constexpr const char* kBadValue = "PlayerPrefs::Deserialize() value is not a valid ";
inline constexpr const char* kDuplicateKey = "PlayerPrefs::Deserialize() duplicate key, the later record wins: ";
inline constexpr const char* kOpenFailed = "PlayerPrefs::Flush() opening file for writing failed: ";
inline constexpr const char* kCorrupted = "Files corrupted. The game will be reinitiated. Reason = ";
inline constexpr const char* kCompromised = "Files compromised. Reason = ";
inline constexpr const char* kTypeError = "PlayerPrefs: value of key ";
inline constexpr const char* kBadDate = "PlayerPrefs: not a date encoding: ";
} // namespace prefs_messages

} // namespace Quorvel
