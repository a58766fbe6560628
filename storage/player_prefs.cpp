/*
 * Keeps a table of typed values in memory and stores it as one text file, either plain or
 * enciphered. Open picks the cipher key, reads the file or a newer quit note and fills the table;
 * the first use of the store calls it if nobody has. Setters change the table only, and getters
 * may also move a value over from the engine's preferences. Flush, FlushInBackground and
 * FlushAtQuit turn the table into text and write it. They share one State without a lock, so the
 * store belongs to one thread; the background writer works on its own copies.
 */
#include "storage/player_prefs.h"

#include "platform/crypto.h"
#include "platform/device.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <future>
#include <system_error>
#include <vector>

#ifndef CARDELIA_PREFS_KEY
#error "CARDELIA_PREFS_KEY must be set by the build"
#endif

namespace Quorvel {
namespace {

using platform::Log;
namespace msg = prefs_messages;

// The spaces belong to both joins: Serialize writes them and Deserialize splits on exactly the
// same text, so a change here makes existing files unreadable.
constexpr std::string_view kRecordJoin = " ; ";
constexpr std::string_view kFieldJoin = " : ";

// Open replaces the whole struct with a fresh one, so each default has to mean "nothing loaded
// yet".
struct State {
    // The map is ordered by key, so equal contents give equal text from Serialize;
    // UnchangedSinceFlush and the quit note compare that text.
    std::map<std::string, PlayerPrefs::Value> playerPrefsHashtable;
    // A flush leaves this set and only Open clears it, which is why FlushInBackground and
    // FlushAtQuit also compare the text with the last flush.
    bool hashTableChanged = false;
    std::string serializedOutput;
    std::string serializedInput;
    std::vector<std::string> seperators{PlayerPrefs::PARAMETERS_SEPERATOR, PlayerPrefs::KEY_VALUE_SEPERATOR};
    std::string bytes; // eight bytes: key and initialisation vector
    // Tells which form the last read text had. The form of the next write depends on
    // securityModeEnabled alone, so the two may differ.
    bool wasEncrypted = false;
    bool securityModeEnabled = false;
    std::filesystem::path fileName;
    std::filesystem::path secureFileName;
    // Keys moved over from the engine's preferences; they leave the engine's preferences once the store has
    // written them to its own file, so a crash before that flush loses nothing.
    std::set<std::string> migratedKeys;
    // Set at the start of Open, because Decrypt reaches the state through Store, which would
    // otherwise call Open again without end.
    bool started = false;
    // The text (before enciphering) and the file of the last flush that reached the disk.
    std::string flushedText;
    // Empty until a flush has reached the disk in this run; UnchangedSinceFlush answers false as
    // long as it is.
    std::filesystem::path flushedFile;
    // What the store's file on the disk is (its name and a checksum of its bytes, "none" when there is no
    // file): the quit note is good only over the file it was written over.
    std::string diskStamp = "none";
    // The text of the quit note this run wrote, so the same note is not written twice.
    std::string notedText;
    // A flush running on a thread of its own (FlushInBackground): what it writes, finished before the
    // files are touched again.
    struct Writing {
        // Valid only while a background flush has not been taken in yet; FinishWriting tests this
        // to know whether there is anything to wait for.
        std::future<bool> done;
        std::filesystem::path target, other;
        std::string plain, bytes;
    } writing;
};

// Gives the state without opening the store. Open needs this way in; other code goes through Store
// so that it never sees an unopened table.
State& S() {
    static State state;
    return state;
}

// Asked only when no stamp is saved and Open was given no identifier, so a replacement has to be
// set before the store is first opened.
std::function<std::string()>& DeviceSource() {
    static std::function<std::string()> source = [] { return platform::Device::Id(); };
    return source;
}

// Opens the store with the default options on first use. A caller with its own folder or build
// kind must call Open before anything else touches the store.
State& Store() {
    if (!S().started) PlayerPrefs::Open();
    return S();
}

// The result is a view into the argument and is valid only as long as the text behind it.
std::string_view Trim(std::string_view text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

// Reads a whole trimmed text as a number or refuses it. from_chars does not take a plus sign, so
// one is removed first, and "++5" is refused.
template <typename Int> std::optional<Int> ParseInteger(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    Int value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: the error catches overflow, such as "2147483648" for 32 bits, and the
    // end position catches trailing text, such as "12x", where from_chars itself succeeds.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Compares byte by byte; the casts are needed because tolower is undefined for negative char
// values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Accepts the words FormatFloat writes, in either case, then plain numbers. A lone comma counts as
// the decimal point, so "0,5" is 0.5 and "1,234" is 1.234, while "1,234.5" keeps its comma and is
// refused.
std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (EqualsNoCase(text, "NaN")) return std::nanf("");
    if (EqualsNoCase(text, "Infinity") || EqualsNoCase(text, "+Infinity")) return INFINITY;
    if (EqualsNoCase(text, "-Infinity")) return -INFINITY;
    std::string copy(text);
    if (!copy.empty() && copy.front() == '+') copy.erase(0, 1);
    // A file written under a comma locale: one "," and no "." is the decimal point.
    if (copy.find('.') == std::string::npos && std::count(copy.begin(), copy.end(), ',') == 1)
        copy[copy.find(',')] = '.';
    // from_chars would also take words such as "inf"; asking for a digit, a minus or a point in
    // front turns a bare "inf" away.
    if (copy.empty() ||
        !(std::isdigit(static_cast<unsigned char>(copy.front())) || copy.front() == '-' || copy.front() == '.'))
        return std::nullopt;
    float value = 0;
    auto [end, error] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    if (error != std::errc() || end != copy.data() + copy.size()) return std::nullopt;
    return value;
}

// General form with at most seven significant digits ("0.1", "1234568", "1E+10", "1.5E-05").
std::string FormatFloat(float value) {
    // These words are the ones ParseFloat looks for, so the special values survive being written
    // and read again.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // to_chars writes a small "e", so 1e10 comes out as "1e+10" and is stored as "1E+10".
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

// Searching goes on behind the inserted text, so replacing one backslash by two comes to an end.
// The text to replace must not be empty.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// The pieces are views into the text, which must outlive them unchanged. Without dropEmpty an
// empty text gives one empty piece; the separator must not be empty, or the loop would not
// advance.
std::vector<std::string_view> Split(std::string_view text, std::string_view by, bool dropEmpty) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(by, start);
        std::string_view piece = text.substr(start,
                                             pos == std::string_view::npos ? std::string_view::npos : pos - start);
        if (!(dropEmpty && piece.empty())) pieces.push_back(piece);
        if (pos == std::string_view::npos) break;
        start = pos + by.size();
    }
    return pieces;
}

// The order must match the alternatives of PlayerPrefs::Value, since the variant's index picks the
// tag. The tags are written to the file and matched by GetTypeValue, so renaming one makes stored
// records unreadable.
const char* TagOfIndex(size_t index) {
    static const char* tags[] = {"System.String",  "System.Int32",   "System.Int64",   "System.Single",
                                 "System.Boolean", "System.Decimal", "System.DateTime"};
    return tags[index];
}

// The reference points into the value passed in, usually an entry of the table. On a mismatch a
// default T is made only to get the name of the wanted type; nothing is converted.
template <typename T> const T& Expect(const std::string& key, const PlayerPrefs::Value& value) {
    if (const T* typed = std::get_if<T>(&value)) return *typed;
    PlayerPrefs::Value wanted = T{};
    platform::Raise(std::string(msg::kTypeError) + key + " is " + PlayerPrefs::TypeTag(value) + ", not " +
                    PlayerPrefs::TypeTag(wanted));
}

// The engine's preferences value under the key, when it is of type T.
template <typename T> std::optional<T> EngineValue(const std::string& key) {
    // The type must match exactly: an integer in the engine's preferences is not offered to a
    // caller asking for a float.
    const auto& all = platform::Prefs::All();
    auto it = all.find(key);
    if (it == all.end()) return std::nullopt;
    if (const T* typed = std::get_if<T>(&it->second)) return *typed;
    return std::nullopt;
}

// Runs during a read, yet marks the table as changed, so that the next flush writes the moved
// value and may then remove it from the engine's preferences.
void Migrate(const std::string& key, PlayerPrefs::Value value) {
    State& s = Store();
    s.playerPrefsHashtable[key] = std::move(value);
    s.hashTableChanged = true;
    s.migratedKeys.insert(key);
}

// Looks the key up, moving a value of type T over from the engine's preferences when the store lacks it.
template <typename T> const PlayerPrefs::Value* FindOrMigrate(const std::string& key) {
    State& s = Store();
    auto it = s.playerPrefsHashtable.find(key);
    // A key already in the store wins whatever its type is; the caller finds a mismatch through
    // Expect or turns the value into text.
    if (it != s.playerPrefsHashtable.end()) return &it->second;
    if (auto engine = EngineValue<T>(key)) {
        Migrate(key, *engine);
        return &s.playerPrefsHashtable.at(key);
    }
    return nullptr;
}

// Looks in the store only and never moves anything over. The pointer stays good until the key is
// erased or the table replaced.
const PlayerPrefs::Value* Find(const std::string& key) {
    State& s = Store();
    auto it = s.playerPrefsHashtable.find(key);
    return it == s.playerPrefsHashtable.end() ? nullptr : &it->second;
}

// Replaces a value of another type without complaint and marks the table as changed even when the
// value is the same.
void Put(const std::string& key, PlayerPrefs::Value value) {
    State& s = Store();
    s.playerPrefsHashtable[key] = std::move(value);
    s.hashTableChanged = true;
}

// Reads the records of the file's text; false when any of them was damaged (the readable ones are kept).
bool Deserialize(State& s) {
    bool whole = true;
    // Empty records are dropped, but empty fields are kept, so that an empty string still counts:
    // "name :  : System.String" splits into three fields, the middle one empty.
    for (std::string_view piece : Split(s.serializedInput, kRecordJoin, true)) {
        auto fields = Split(piece, kFieldJoin, false);
        // Too many fields mark the file as damaged, but the record is still read from its first
        // three; only too few make it skipped.
        if (fields.size() != 3) {
            Log::Warning(std::string(msg::kFieldCount) + std::to_string(fields.size()) + msg::kFieldCountTail);
            whole = false;
        }
        // A record without key, value and tag is damage the format never produces: it is skipped.
        if (fields.size() < 3) continue;
        std::string key = PlayerPrefs::DeEscapeNonSeperators(fields[0]);
        std::string text = PlayerPrefs::DeEscapeNonSeperators(fields[1]);
        bool unknownTag = false;
        // The flag tells a tag this code does not know from a known tag whose text does not parse,
        // so that the log can say which it was.
        auto value = PlayerPrefs::GetTypeValue(fields[2], text, &unknownTag);
        if (!value) {
            if (unknownTag) Log::Error(std::string(msg::kUnsupportedType) + std::string(fields[2]));
            else Log::Error(std::string(msg::kBadValue) + std::string(fields[2]) + ": " + key);
            whole = false;
            continue;
        }
        // The later record replaces the earlier one. A duplicate is only logged and does not count
        // as damage.
        if (s.playerPrefsHashtable.count(key)) Log::Warning(std::string(msg::kDuplicateKey) + key);
        s.playerPrefsHashtable[key] = std::move(*value);
    }
    return whole;
}

// A damaged file is kept beside itself ("FILE.damaged-YYYYMMDDTHHMMSS") before the next flush replaces it,
// so what could not be read is not lost for good.
void KeepDamagedCopy(const std::filesystem::path& file) {
    // The stamp is in UTC and counts whole seconds, so a second copy of the same file within one
    // second overwrites the first. A failed copy is logged and opening goes on.
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
    std::filesystem::path copy = file;
    copy += std::string(".damaged-") + stamp;
    std::error_code error;
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error) Log::Error("Can't keep a copy of the damaged " + file.string() + ": " + error.message());
    else Log::Warning("Kept the damaged " + file.string() + " as " + copy.string());
}

// Days since 0001-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int y, int m, int d) {
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Leap days are counted for the years before y. For 2024-01-15 that is 2023 * 365 + 505 - 20 +
    // 5 = 738885 days, plus 14 for the day, giving 738899.
    int64_t years = y - 1;
    int64_t days = years * 365 + years / 4 - years / 100 + years / 400 + before[m - 1] + (d - 1);
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table holds a common year, so the year's own leap day is added from March on: 2024-03-01
    // is 738885 + 59 + 1 = 738945.
    if (leap && m > 2) ++days;
    return days;
}

// The month must already be known to lie in 1 to 12, because it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

} // namespace

// --- Decimal ---

Decimal::Decimal(int64_t value) : text_(std::to_string(value)) {}

// Keeps the number as cleaned-up text instead of converting it, so digits and trailing zeros stay:
// "007" becomes "7", ".5" becomes "0.5", "5." becomes "5" and "1.50" stays. Exponents and grouped
// thousands are refused.
std::optional<Decimal> Decimal::Parse(std::string_view input) {
    std::string_view text = Trim(input);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits(text);
    if (digits.find('.') == std::string::npos && std::count(digits.begin(), digits.end(), ',') == 1)
        digits[digits.find(',')] = '.';
    size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (char c : whole + fraction)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // For a text of zeros only, find_first_not_of gives npos; the minimum turns that into erasing
    // everything, and the next line puts a single "0" back.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    // A whole part of "0" does not count, but zeros after the point do: "0.001" has three digits
    // here.
    size_t significant = (whole == "0" ? 0 : whole.size()) + fraction.size();
    if (fraction.size() > 28 || significant > 29) return std::nullopt;
    // Zero loses its minus sign, so "-0.0" is stored as "0.0".
    bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    Decimal d;
    d.text_ = (negative && !zero ? "-" : "") + whole +
              (point == std::string::npos || fraction.empty() ? "" : "." + fraction);
    return d;
}

// Gives the nearest double, so digits may be lost; ToString keeps the exact text.
double Decimal::ToDouble() const {
    double value = 0;
    std::from_chars(text_.data(), text_.data() + text_.size(), value);
    return value;
}

// --- DateTime ---

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    // Nothing is checked here: the caller must pass a real date and time, as ParseText does after
    // valid().
    int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return {.ticks = seconds * kTicksPerSecond, .kind = kind};
}

int64_t DateTime::ToBinary() const {
    // The kind goes into the top two bits and the ticks into the 62 below them. A kind of 2 sets
    // the sign bit, so the number may be negative; readers must accept a minus sign.
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62));
}

std::optional<DateTime> DateTime::FromBinary(int64_t binary) {
    auto bits = static_cast<uint64_t>(binary);
    auto kind = static_cast<uint8_t>(bits >> 62);
    int64_t ticks = static_cast<int64_t>(bits & ((uint64_t{1} << 62) - 1));
    // Two bits can hold 3, which is not a kind, and 62 bits can hold more ticks than a date may
    // have; both are refused. The mask already rules out negative ticks.
    if (kind > 2 || ticks > kMaxTicks) return std::nullopt;
    return DateTime{.ticks = ticks, .kind = static_cast<DateTimeKind>(kind)};
}

std::string DateTime::ToText() const {
    int64_t days = ticks / (86400 * kTicksPerSecond);
    int64_t rest = ticks % (86400 * kTicksPerSecond);
    // No year is longer than 366 days, so the first guess is never too late and the loop only has
    // to walk forward. Day 738899 gives 1 + 2018 = 2019, and five steps lead to 2024.
    int year = 1 + static_cast<int>(days / 366);
    while (DaysFromCivil(year + 1, 1, 1) <= days) ++year;
    int month = 1;
    while (month < 12 && DaysFromCivil(year, month + 1, 1) <= days) ++month;
    int day = static_cast<int>(days - DaysFromCivil(year, month, 1)) + 1;
    int64_t secs = rest / kTicksPerSecond;
    int64_t fraction = rest % kTicksPerSecond;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                  static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    std::string text = buffer;
    // The zeros in front matter: one tick is ".0000001". A whole second gets no fraction at all.
    if (fraction != 0) {
        std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
        text += buffer;
    }
    // Only UTC leaves a mark in the text; other kinds are read back as Unspecified. ToBinary is
    // the form that keeps the kind.
    if (kind == DateTimeKind::Utc) text += "Z";
    return text;
}

std::optional<DateTime> DateTime::ParseText(std::string_view input) {
    std::string text(Trim(input));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int used = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
    int64_t fraction = 0;
    // Reads the variables by reference, so it must run after the scan. The month is tested before
    // DaysInMonth uses it as an index.
    auto valid = [&] {
        return y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0 && h < 24 &&
               mi >= 0 && mi < 60 && s >= 0 && s < 60;
    };
    auto build = [&]() -> std::optional<DateTime> {
        if (!valid()) return std::nullopt;
        DateTime result = FromCivil(y, mo, d, h, mi, s, kind);
        result.ticks += fraction;
        return result;
    };
    if (text.size() >= 10 && text[4] == '-') {
        // The conversions would take shorter numbers too; requiring ten characters refuses
        // "2024-1-15". The %n is not counted in sscanf's result, hence 3.
        if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
        std::string rest = text.substr(10);
        if (rest.empty()) return build();
        if (rest[0] != 'T' && rest[0] != ' ') return std::nullopt;
        if (std::sscanf(rest.c_str() + 1, "%2d:%2d:%2d%n", &h, &mi, &s, &used) != 3) return std::nullopt;
        // The count starts behind the separator, so one more character is cut off for the "T" or
        // the space.
        rest = rest.substr(1 + used);
        if (!rest.empty() && rest[0] == '.') {
            size_t n = 1;
            std::string digits;
            while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n]))) digits.push_back(rest[n++]);
            // Finer fractions than seven digits are refused rather than rounded. Shorter ones are
            // filled up with zeros: ".5" becomes "5000000", half a second in ticks.
            if (digits.empty() || digits.size() > 7) return std::nullopt;
            digits.append(7 - digits.size(), '0');
            fraction = std::stoll(digits);
            rest = rest.substr(n);
        }
        // Only a bare "Z" may follow the time; an offset such as "+02:00" makes the whole text
        // invalid.
        if (rest == "Z") kind = DateTimeKind::Utc;
        else if (!rest.empty()) return std::nullopt;
        return build();
    }
    // The US form "1/15/2024 3:04:05 PM".
    char half[3] = {0, 0, 0};
    // The %2s writes up to two characters and a terminator, which is why the array has three.
    // Comparing the %n count with the length refuses trailing text.
    int fields = std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d %2s%n", &mo, &d, &y, &h, &mi, &s, half, &used);
    if (fields == 7 && static_cast<size_t>(used) == text.size()) {
        std::string ampm = half;
        if (h < 1 || h > 12 || !(EqualsNoCase(ampm, "AM") || EqualsNoCase(ampm, "PM"))) return std::nullopt;
        // The remainder makes 12 count as 0: 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
        h = h % 12 + (EqualsNoCase(ampm, "PM") ? 12 : 0);
        return build();
    }
    used = 0;
    // The same order of month, day and year without AM or PM, so the hour is on the 24-hour clock.
    fields = std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d%n", &mo, &d, &y, &h, &mi, &s, &used);
    if (fields == 6 && static_cast<size_t>(used) == text.size()) return build();
    return std::nullopt;
}

namespace {

// The quit note: what the store held when the program quit, written beside the file without waiting for
// the disk. Its first line names the file it was written over, its second the form of the text after them.
constexpr const char* kQuitNoteSuffix = ".quit-note";
// ReadQuitNote compares these header texts exactly; after a change here, notes written earlier are
// dropped.
constexpr std::string_view kOverTag = "over ";
constexpr std::string_view kEnciphered = "form enciphered";
constexpr std::string_view kPlain = "form plain";

// Built from the plain file's name in either mode, so there is one note per store even when the
// form changes between runs.
std::filesystem::path QuitNotePath(const State& s) {
    std::filesystem::path path = s.fileName;
    path += kQuitNoteSuffix;
    return path;
}

// Names the file's contents: its name and a checksum of its bytes.
std::string DiskStamp(const std::filesystem::path& file, std::string_view bytes) {
    // The name goes into the checksum and the stamp, so a note written over one form of the file
    // does not fit the other form.
    char sum[24];
    std::snprintf(sum, sizeof sum, "%016llx",
                  static_cast<unsigned long long>(
                      platform::Checksum(file.filename().string() + "\n" + std::string(bytes))));
    return file.filename().string() + " " + sum;
}

// What a flush that reached the disk leaves behind: the other form of the file and a quit note go.
void AfterFlush(State& s, const std::filesystem::path& target, const std::filesystem::path& other, std::string plain,
                std::string_view bytes) {
    std::error_code error;
    // Open prefers the enciphered file when both exist, so an old one left behind would hide a
    // newer plain file. Errors are ignored, since the files are often not there.
    std::filesystem::remove(other, error);
    // A file written back to the same bytes has the same stamp as before, so an old note would be
    // taken as valid if it stayed.
    std::filesystem::remove(QuitNotePath(s), error);
    s.flushedText = std::move(plain);
    s.flushedFile = target;
    s.diskStamp = DiskStamp(target, bytes);
    // The note is gone, so FlushAtQuit must be free to write the same text again.
    s.notedText.clear();
}

// Waits for a flush running in the background and takes in what it did.
void FinishWriting(State& s) {
    // Blocks until the writer thread is done. Only here does the result of a background flush
    // reach the state; after a failed write flushedText and diskStamp stay as they were, so the
    // change still counts as unflushed.
    State::Writing& writing = s.writing;
    if (!writing.done.valid()) return;
    if (writing.done.get()) AfterFlush(s, writing.target, writing.other, std::move(writing.plain), writing.bytes);
    else Log::Warning(std::string(msg::kOpenFailed) + writing.target.string());
    writing = State::Writing{};
}

// The last run's quit note, when it is whole and was written over the very file just read, stands in for
// that file: its text is what the store held when that run quit. Answers the note's text (deciphered), or
// nullopt when there is none to read; a note that is not whole, or was written over another file (which a
// later flush wrote, with the note's changes), is removed.
std::optional<std::string> ReadQuitNote(State& s) {
    std::filesystem::path path = QuitNotePath(s);
    platform::RemoveStaleTempFiles(path);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    auto note = platform::ReadCheckedNote(path);
    // The header is two lines, "over NAME CHECKSUM" and "form plain" or "form enciphered"; the
    // rest is the text. If a line break is missing, or the note could not be read, over and form
    // stay empty and the check below refuses it.
    size_t first = note ? note->find('\n') : std::string::npos;
    size_t second = first == std::string::npos ? std::string::npos : note->find('\n', first + 1);
    std::string_view over, form;
    if (second != std::string::npos) {
        over = std::string_view(*note).substr(0, first);
        form = std::string_view(*note).substr(first + 1, second - first - 1);
    }
    if (over != std::string(kOverTag) + s.diskStamp || (form != kEnciphered && form != kPlain)) {
        if (!note)
            Log::Warning("The store's quit note " + path.string() +
                         " is not whole (cut short by a power cut?); what the last run changed after its last flush "
                         "is lost");
        std::filesystem::remove(path, error);
        return std::nullopt;
    }
    // An empty text is a valid answer and differs from nullopt: the store was emptied before the
    // program quit, and Open must not fall back to the file.
    std::string text = note->substr(second + 1);
    if (form == kPlain) {
        s.wasEncrypted = false;
        return text;
    }
    bool readable = false;
    // Needs the cipher key, so Open must have filled in the key bytes before it asks for the note.
    std::string plain = PlayerPrefs::Decrypt(text, &readable);
    if (!readable) {
        Log::Warning("The store's quit note " + path.string() + " cannot be deciphered; it is dropped");
        std::filesystem::remove(path, error);
        return std::nullopt;
    }
    s.wasEncrypted = true;
    return plain;
}

} // namespace

// --- PlayerPrefs ---

void PlayerPrefs::SetDeviceIdentifierSource(std::function<std::string()> source) { DeviceSource() = std::move(source); }

void PlayerPrefs::Open(const Options& options) {
    State& s = S();
    // The writer must be finished before the state is replaced, because its result belongs to the
    // old state. Changes not flushed by now are dropped with that state.
    FinishWriting(s);
    s = State{};
    s.started = true;

    std::filesystem::path folder = options.folder.empty() ? platform::DataFolder::Path() : options.folder;
#ifdef NDEBUG
    BuildKind build = options.build.value_or(BuildKind::Release);
#else
    BuildKind build = options.build.value_or(BuildKind::Debug);
#endif
    bool debug = build == BuildKind::Debug;
    // This joins plain strings and adds no separator, so the folder or the constant has to supply
    // it.
    s.fileName = folder.string() + (debug ? kDebugFileName : kReleaseFileName);
    s.secureFileName = folder.string() + (debug ? kDebugSecureFileName : kReleaseSecureFileName);

    // The stamp is made once per installation and never changes, so the cipher key stays the same.
    std::string stamp = platform::Prefs::GetString(kStampKey);
    // The identifier from the options goes before the device source. It is saved at once, before
    // any file is written with the key made from it.
    if (stamp.empty()) {
        stamp = options.deviceIdentifier.empty() ? DeviceSource()() : options.deviceIdentifier;
        platform::Prefs::SetString(kStampKey, stamp);
        platform::Prefs::Save();
    }
    // Only the first four characters count; a stamp of "ab" gives "ab00".
    std::string tail = stamp.substr(0, 4);
    tail.append(4 - tail.size(), '0'); // a stamp shorter than four characters still gives eight bytes
    // DES takes eight bytes for the key and eight for the initialisation vector, so the build's
    // key has to supply at least four characters.
    s.bytes = std::string(CARDELIA_PREFS_KEY).substr(0, 4) + tail;

    // A run killed mid-flush leaves its temporary file; nothing else will ever remove it.
    platform::RemoveStaleTempFiles(s.fileName);
    platform::RemoveStaleTempFiles(s.secureFileName);

    std::error_code error;
    std::filesystem::path read;
    bool readable = true;
    // The enciphered file is looked at first and, when it exists, the plain one is not read. The
    // stamp is taken from the raw bytes, before deciphering, as AfterFlush does it.
    if (std::filesystem::exists(s.secureFileName, error)) {
        s.wasEncrypted = true;
        read = s.secureFileName;
        std::string bytes = platform::ReadFile(s.secureFileName).value_or("");
        s.diskStamp = DiskStamp(read, bytes);
        s.serializedInput = Decrypt(bytes, &readable);
    } else if (std::filesystem::exists(s.fileName, error)) {
        read = s.fileName;
        s.serializedInput = platform::ReadFile(s.fileName).value_or("");
        s.diskStamp = DiskStamp(read, s.serializedInput);
    }
    // Comes before the note is read, so an undecipherable file is copied even when a note then
    // stands in for it.
    if (!readable && std::filesystem::is_regular_file(read, error)) KeepDamagedCopy(read);
    if (auto note = ReadQuitNote(s)) {
        // The note's text is newer than the file: the next flush writes it there.
        s.serializedInput = std::move(*note);
        s.hashTableChanged = true;
        // With an empty path the is_regular_file test below fails, so damage in the note's text
        // does not cause a copy of a file that was not at fault.
        read.clear();
    }
    if (s.serializedInput.empty()) return;
    // Removes one line ending, "\n" or "\r\n". Otherwise it would stick to the last record's tag,
    // and "System.Int32\n" is not a known tag.
    if (s.serializedInput.back() == '\n') {
        s.serializedInput.pop_back();
        if (!s.serializedInput.empty() && s.serializedInput.back() == '\r') s.serializedInput.pop_back();
    }
    if (!Deserialize(s) && std::filesystem::is_regular_file(read, error)) KeepDamagedCopy(read);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Put(key, value); }
void PlayerPrefs::SetInt(const std::string& key, int32_t value) { Put(key, value); }
void PlayerPrefs::SetLong(const std::string& key, int64_t value) { Put(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, value); }
void PlayerPrefs::SetBool(const std::string& key, bool value) { Put(key, value); }
void PlayerPrefs::SetDecimal(const std::string& key, const Decimal& value) { Put(key, value); }
void PlayerPrefs::SetDateTime(const std::string& key, const DateTime& value) {
    // Stored as a string of digits, so the record's tag is System.String and GetString returns the
    // number. The binary form keeps the kind along with the ticks.
    Put(key, std::to_string(value.ToBinary()));
}
void PlayerPrefs::SetValue(const std::string& key, Value value) { Put(key, std::move(value)); }

// Unlike the typed getters this one raises no type error: a stored integer 5 comes back as "5".
std::optional<std::string> PlayerPrefs::GetString(const std::string& key) {
    const Value* value = FindOrMigrate<std::string>(key);
    if (!value) return std::nullopt;
    return ValueText(*value);
}

// A missing key is stored with the fallback, so the next flush writes it. The int, long, float,
// bool and decimal getters with a fallback do the same.
std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
    if (auto text = GetString(key)) return *text;
    Put(key, fallback);
    return fallback;
}

// A missing key gives 0 and stores nothing; a value of another type raises an error.
int32_t PlayerPrefs::GetInt(const std::string& key) {
    const Value* value = FindOrMigrate<int32_t>(key);
    return value ? Expect<int32_t>(key, *value) : 0;
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t fallback) {
    if (const Value* value = FindOrMigrate<int32_t>(key)) return Expect<int32_t>(key, *value);
    Put(key, fallback);
    return fallback;
}

int64_t PlayerPrefs::GetLong(const std::string& key) {
    // Longs and bools are looked up in the store only; nothing is moved over from the engine's
    // preferences for them.
    const Value* value = Find(key);
    return value ? Expect<int64_t>(key, *value) : 0;
}

int64_t PlayerPrefs::GetLong(const std::string& key, int64_t fallback) {
    if (const Value* value = Find(key)) return Expect<int64_t>(key, *value);
    Put(key, fallback);
    return fallback;
}

float PlayerPrefs::GetFloat(const std::string& key) {
    const Value* value = FindOrMigrate<float>(key);
    return value ? Expect<float>(key, *value) : 0.0f;
}

float PlayerPrefs::GetFloat(const std::string& key, float fallback) {
    if (const Value* value = FindOrMigrate<float>(key)) return Expect<float>(key, *value);
    Put(key, fallback);
    return fallback;
}

bool PlayerPrefs::GetBool(const std::string& key) {
    const Value* value = Find(key);
    return value ? Expect<bool>(key, *value) : false;
}

bool PlayerPrefs::GetBool(const std::string& key, bool fallback) {
    if (const Value* value = Find(key)) return Expect<bool>(key, *value);
    Put(key, fallback);
    return fallback;
}

namespace {
// Decimals come over from the engine's preferences as text; a text that is no number stays where it is.
const PlayerPrefs::Value* FindOrMigrateDecimal(const std::string& key) {
    // A stored value of any type is returned as it is; if it is not a Decimal, Expect raises the
    // error in the caller.
    if (const PlayerPrefs::Value* value = Find(key)) return value;
    auto text = EngineValue<std::string>(key);
    if (!text) return nullptr;
    auto number = Decimal::Parse(*text);
    if (!number) return nullptr;
    Migrate(key, *number);
    return Find(key);
}

// A value set through SetValue may already be a DateTime. Anything else is turned into text and
// must be the number ToBinary makes; a written date such as "2024-01-15" is logged and gives
// nullopt.
std::optional<DateTime> DateOf(const PlayerPrefs::Value& value) {
    if (const DateTime* date = std::get_if<DateTime>(&value)) return *date;
    std::string text = PlayerPrefs::ValueText(value);
    auto date = PlayerPrefs::DateFromString(text);
    if (!date) Log::Error(std::string(msg::kBadDate) + text);
    return date;
}
} // namespace

Decimal PlayerPrefs::GetDecimal(const std::string& key) {
    const Value* value = FindOrMigrateDecimal(key);
    return value ? Expect<Decimal>(key, *value) : Decimal();
}

Decimal PlayerPrefs::GetDecimal(const std::string& key, const Decimal& fallback) {
    if (const Value* value = FindOrMigrateDecimal(key)) return Expect<Decimal>(key, *value);
    Put(key, fallback);
    return fallback;
}

DateTime PlayerPrefs::GetDateTime(const std::string& key) {
    const Value* value = FindOrMigrate<std::string>(key);
    if (!value) return DateTime{};
    return DateOf(*value).value_or(DateTime{});
}

DateTime PlayerPrefs::GetDateTime(const std::string& key, const DateTime& fallback) {
    const Value* value = FindOrMigrate<std::string>(key);
    // The fallback is only returned, not stored, unlike in the other getters.
    if (!value) return fallback;
    return DateOf(*value).value_or(fallback);
}

// Does not move anything over, so a key that so far exists only in the engine's preferences counts
// as missing.
bool PlayerPrefs::HasKey(const std::string& key) { return Find(key) != nullptr; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    // The key stays listed in migratedKeys if it was moved over, so the next flush still removes
    // it from the engine's preferences.
    State& s = Store();
    s.playerPrefsHashtable.erase(key);
    s.hashTableChanged = true;
}

void PlayerPrefs::DeleteAll() {
    // An empty table gives an empty text. Encrypt passes that through as a success, so a flush
    // then writes an empty file in either mode.
    State& s = Store();
    s.playerPrefsHashtable.clear();
    s.hashTableChanged = true;
}

// Writes and waits for the result. Once the table has been changed it writes on each call, without
// comparing the text with the last flush.
void PlayerPrefs::Flush() {
    State& s = Store();
    FinishWriting(s);
    const std::filesystem::path& target = s.securityModeEnabled ? s.secureFileName : s.fileName;
    const std::filesystem::path& other = s.securityModeEnabled ? s.fileName : s.secureFileName;
    if (!s.hashTableChanged) return;
    s.serializedOutput = Serialize();
    // The text before enciphering is kept aside, because UnchangedSinceFlush compares plain text.
    std::string plain = s.serializedOutput;
    if (s.securityModeEnabled) {
        bool ok = false;
        std::string cipher = Encrypt(s.serializedOutput, &ok);
        // An empty file would throw the player's data away; the previous file stays until a flush works.
        if (!ok) return;
        s.serializedOutput = std::move(cipher);
    }
    // On failure nothing else is touched: the moved keys stay in the engine's preferences and the
    // other form of the file stays on the disk.
    if (!platform::WriteFileAtomic(target, s.serializedOutput)) {
        Log::Warning(std::string(msg::kOpenFailed) + target.string());
        return;
    }
    // The other form goes only once the new file is safely in place.
    AfterFlush(s, target, other, std::move(plain), s.serializedOutput);
    s.serializedOutput.clear();
    if (!s.migratedKeys.empty()) {
        for (const std::string& key : s.migratedKeys) platform::Prefs::DeleteKey(key);
        s.migratedKeys.clear();
        platform::Prefs::Save();
    }
}

namespace {
// The file's bytes for the store's text: enciphered in security mode. False when enciphering failed.
bool FileBytes(const State& s, const std::string& plain, std::string& bytes) {
    if (!s.securityModeEnabled) {
        bytes = plain;
        return true;
    }
    bool ok = false;
    bytes = PlayerPrefs::Encrypt(plain, &ok);
    return ok;
}
} // namespace

void PlayerPrefs::FlushInBackground() {
    State& s = Store();
    FinishWriting(s);
    if (!s.hashTableChanged || UnchangedSinceFlush()) return;
    // Moved keys leave the engine's preferences right after the flush that writes them: that one waits.
    if (!s.migratedKeys.empty()) return Flush();
    const bool secure = s.securityModeEnabled;
    State::Writing& writing = s.writing;
    writing.target = secure ? s.secureFileName : s.fileName;
    writing.other = secure ? s.fileName : s.secureFileName;
    // The text is made and enciphered on the calling thread, so later setters can change the table
    // while the write is running.
    writing.plain = Serialize();
    if (!FileBytes(s, writing.plain, writing.bytes)) {
        // Encrypt has already logged the failure; clearing the struct leaves no half-filled write
        // behind.
        writing = State::Writing{};
        return;
    }
    // The lambda holds copies and touches no shared state. The clean-up after the write waits for
    // the next call that runs FinishWriting.
    writing.done = std::async(std::launch::async, [target = writing.target, bytes = writing.bytes] {
        return platform::WriteFileAtomic(target, bytes);
    });
}

void PlayerPrefs::FlushAtQuit() {
    State& s = Store();
    FinishWriting(s);
    if (!s.hashTableChanged || UnchangedSinceFlush()) return;
    if (!s.migratedKeys.empty()) return Flush();
    // The note is written in place of the file, so flushedText and diskStamp keep describing the
    // file as the last flush or Open left it.
    std::string plain = Serialize();
    if (plain == s.notedText) return;
    std::string bytes;
    if (!FileBytes(s, plain, bytes)) return;
    // The stamp ties the note to the file as it is now; ReadQuitNote accepts it only while the
    // file still has these bytes.
    std::string note = std::string(kOverTag) + s.diskStamp + "\n" +
                       std::string(s.securityModeEnabled ? kEnciphered : kPlain) + "\n" + bytes;
    // A note that cannot be written leaves the file to be flushed the usual way.
    if (!platform::WriteCheckedNote(QuitNotePath(s), note)) return Flush();
    s.notedText = std::move(plain);
}

// Chooses the form for later writes but does not mark the table as changed, so the file keeps its
// form until a changed table is flushed.
void PlayerPrefs::EnableEncryption(bool enabled) { Store().securityModeEnabled = enabled; }
bool PlayerPrefs::WasReadPlayerPrefsFileEncrypted() { return Store().wasEncrypted; }
// The reference shows the live table: later setters, deletions and getters that move or store
// values change what the caller sees.
const std::map<std::string, PlayerPrefs::Value>& PlayerPrefs::Entries() { return Store().playerPrefsHashtable; }
bool PlayerPrefs::HashTableChanged() { return Store().hashTableChanged; }
// False before the first successful flush of this run, even if the table equals the file just
// read. A change of security mode also makes it false, because the target file differs.
bool PlayerPrefs::UnchangedSinceFlush() {
    State& s = Store();
    FinishWriting(s);
    const std::filesystem::path& target = s.securityModeEnabled ? s.secureFileName : s.fileName;
    return !s.flushedFile.empty() && s.flushedFile == target && s.flushedText == Serialize();
}
bool PlayerPrefs::SecurityModeEnabled() { return Store().securityModeEnabled; }
std::filesystem::path PlayerPrefs::FilePath() { return Store().fileName; }
std::filesystem::path PlayerPrefs::SecureFilePath() { return Store().secureFileName; }
std::string PlayerPrefs::CipherKey() { return Store().bytes; }

// Writes the records in key order, for example "coins : 5 : System.Int32 ; lang : en :
// System.String", with no join after the last one.
std::string PlayerPrefs::Serialize() {
    std::string out;
    bool first = true;
    for (const auto& [key, value] : Store().playerPrefsHashtable) {
        if (!first) out += kRecordJoin;
        first = false;
        out += EscapeNonSeperators(key);
        out += kFieldJoin;
        out += EscapeNonSeperators(ValueText(value));
        out += kFieldJoin;
        out += TypeTag(value);
    }
    return out;
}

// Reads only the number SetDateTime stores; written dates belong to DateTime::ParseText.
std::optional<DateTime> PlayerPrefs::DateFromString(std::string_view text) {
    auto binary = ParseInteger<int64_t>(text);
    if (!binary) return std::nullopt;
    return DateTime::FromBinary(*binary);
}

std::string PlayerPrefs::EscapeNonSeperators(std::string_view text) {
    // Backslashes must be doubled first; done later, this would also double the ones put in front
    // of the separators.
    std::string out = ReplaceAll(std::string(text), "\\", "\\\\");
    out = ReplaceAll(std::move(out), PARAMETERS_SEPERATOR, std::string("\\") + PARAMETERS_SEPERATOR);
    return ReplaceAll(std::move(out), KEY_VALUE_SEPERATOR, std::string("\\") + KEY_VALUE_SEPERATOR);
}

// Undoes the escaping in reverse order. A backslash followed by a separator is stored as three
// backslashes and the separator; the separator step takes one away and the last step turns the
// other two into one.
std::string PlayerPrefs::DeEscapeNonSeperators(std::string_view text) {
    std::string out = ReplaceAll(std::string(text), std::string("\\") + PARAMETERS_SEPERATOR, PARAMETERS_SEPERATOR);
    out = ReplaceAll(std::move(out), std::string("\\") + KEY_VALUE_SEPERATOR, KEY_VALUE_SEPERATOR);
    return ReplaceAll(std::move(out), "\\\\", "\\");
}

const char* PlayerPrefs::TypeTag(const Value& value) { return TagOfIndex(value.index()); }

// These texts must stay readable for GetTypeValue under the tag TypeTag gives, so a change to one
// side needs the same change on the other.
std::string PlayerPrefs::ValueText(const Value& value) {
    struct Visitor {
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return FormatFloat(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const Decimal& v) const { return v.ToString(); }
        std::string operator()(const DateTime& v) const { return v.ToText(); }
    };
    return std::visit(Visitor{}, value);
}

std::optional<PlayerPrefs::Value> PlayerPrefs::GetTypeValue(std::string_view tag, std::string_view text,
                                                            bool* unknownTag) {
    if (unknownTag) *unknownTag = false;
    // A string is taken as it is, spaces included; the other types ignore white space around the
    // value. Tags must match exactly, in upper and lower case too.
    if (tag == "System.String") return Value(std::string(text));
    if (tag == "System.Int32") {
        if (auto v = ParseInteger<int32_t>(text)) return Value(*v);
        return std::nullopt;
    }
    if (tag == "System.Int64") {
        if (auto v = ParseInteger<int64_t>(text)) return Value(*v);
        return std::nullopt;
    }
    if (tag == "System.Single") {
        if (auto v = ParseFloat(text)) return Value(*v);
        return std::nullopt;
    }
    if (tag == "System.Boolean") {
        std::string_view t = Trim(text);
        if (EqualsNoCase(t, "True")) return Value(true);
        if (EqualsNoCase(t, "False")) return Value(false);
        return std::nullopt;
    }
    if (tag == "System.Decimal") {
        if (auto v = Decimal::Parse(text)) return Value(*v);
        return std::nullopt;
    }
    if (tag == "System.DateTime") {
        if (auto v = DateTime::ParseText(text)) return Value(*v);
        return std::nullopt;
    }
    if (unknownTag) *unknownTag = true;
    return std::nullopt;
}

// An empty result alone does not mean failure, since empty text also gives one; callers have to
// look at ok. The cipher's bytes are written as Base64.
std::string PlayerPrefs::Encrypt(const std::string& plain, bool* ok) {
    if (ok) *ok = true;
    if (plain.empty()) return {};
    const std::string& key = Store().bytes;
    auto result = platform::DesCbcEncrypt(plain, key, key);
    if (!result.ok) {
        Log::Error(std::string(msg::kCompromised) + result.error);
        if (ok) *ok = false;
        return {};
    }
    return platform::Base64Encode(result.data);
}

std::string PlayerPrefs::Decrypt(const std::string& cipher, bool* ok) {
    if (ok) *ok = true;
    if (cipher.empty()) return {};
    const std::string& key = Store().bytes;
    auto bytes = platform::Base64Decode(cipher);
    // A failed Base64 step is passed on as the result, so the branch below logs both kinds of
    // failure and reports them through ok.
    platform::CryptoResult result = bytes.ok ? platform::DesCbcDecrypt(bytes.data, key, key) : bytes;
    if (!result.ok) {
        Log::Error(std::string(msg::kCorrupted) + result.error);
        if (ok) *ok = false;
        return {};
    }
    return result.data;
}

} // namespace Quorvel
