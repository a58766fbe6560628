/*
 * Keeps notification channels and scheduled notifications in one process-wide record and mirrors
 * changes to them in a JSON file. Open replaces the record with what a folder holds; Send accepts
 * only channels already in the record, so registering comes first. Deliver, called with the
 * current time, takes out what has fallen due, saves, and then logs each entry and may hand it to
 * a desktop program. The record has no lock; the one thread started here touches only a process
 * id.
 */
#include "platform/notification_center.h"

#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::system_clock;

struct Center {
    std::filesystem::path file;
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> pending;
    // Above the id of every pending entry. Ids start at 1 because Send answers 0 for a refusal.
    int nextId = 1;
    // Not written to the file; Open carries it over by hand.
    bool desktop = false;
};

Center& TheCenter() {
    static Center center;
    return center;
}

// Reads the form FormatTime writes. All seven conversions must succeed, the closing Z included, or
// the answer is nullopt.
std::optional<Clock::time_point> ParseTime(const std::string& text) {
    std::tm tm{};
    int y, mo, d, h, mi, s;
    char z = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &z) != 7 || z != 'Z')
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0: 2024-03 becomes 124 and 2.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm takes the fields as UTC; mktime would shift them by the local time zone.
    time_t t = timegm(&tm);
    if (t == -1) return std::nullopt;
    return Clock::from_time_t(t);
}

// Writes the whole record anew each time; without a file the store lives in memory only. Due times
// are stored in whole seconds, so a fraction of a second does not survive a reload.
void Save() {
    Center& c = TheCenter();
    if (c.file.empty()) return;
    Json channels = Json::array();
    for (const auto& ch : c.channels)
        channels.push_back(
            {{"id", ch.id}, {"name", ch.name}, {"description", ch.description}, {"importance", ch.importance}});
    Json pending = Json::array();
    for (const auto& n : c.pending)
        pending.push_back({{"id", n.id},
                           {"channel", n.channel},
                           {"tag", n.tag},
                           {"title", n.title},
                           {"body", n.body},
                           {"due", NotificationCenter::FormatTime(n.due)}});
    Json record = {{"nextId", c.nextId}, {"channels", channels}, {"notifications", pending}};
    WriteFileAtomic(c.file, record.dump(2) + "\n");
}

// Appends to `into` as it goes, so after a false answer it may hold some of the entries. Callers
// pass a scratch Center and drop it on failure.
bool Load(const Json& record, Center& into) {
    if (!record.is_object()) return false;
    auto next = record.find("nextId");
    auto channels = record.find("channels");
    auto pending = record.find("notifications");
    if (next == record.end() || !next->is_number_integer() || channels == record.end() || !channels->is_array() ||
        pending == record.end() || !pending->is_array())
        return false;
    into.nextId = std::max(1, next->get<int>());
    for (const Json& ch : *channels) {
        if (!ch.is_object() || !ch.value("id", Json()).is_string()) return false;
        into.channels.push_back(
            {ch.value("id", ""), ch.value("name", ""), ch.value("description", ""), ch.value("importance", 3)});
    }
    for (const Json& n : *pending) {
        if (!n.is_object() || !n.value("id", Json()).is_number_integer() || !n.value("due", Json()).is_string())
            return false;
        std::optional<Clock::time_point> due = ParseTime(n.value("due", ""));
        if (!due) return false;
        into.pending.push_back({n.value("id", 0), n.value("channel", ""), n.value("tag", ""), n.value("title", ""),
                                n.value("body", ""), *due});
        // Guards against a stored counter that lags behind: nextId 3 beside an entry with id 7
        // becomes 8. A reused id would make Cancel remove two notifications.
        into.nextId = std::max(into.nextId, into.pending.back().id + 1);
    }
    return true;
}

void ShowOnDesktop(const ScheduledNotification& n) {
    // The program by name through the PATH, with an argument vector: no shell reads the texts.
    std::vector<std::string> words = {"notify-send", "--app-name=Cardelia Pyramid", "--", n.title, n.body};
    // These pointers lead into `words`, which must stay alive and unchanged until the spawn call
    // returns; the list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "notify-send", nullptr, nullptr, argv.data(), environ) != 0) return; // not installed
    // Reaped without waiting on it in the frame: the child is short-lived.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

} // namespace

// The old record is dropped before anything is read, so a missing or damaged file leaves an empty
// one. The file path is set first, so later changes are still written to this folder.
void NotificationCenter::Open(const std::filesystem::path& folder) {
    Center& c = TheCenter();
    bool desktop = c.desktop;
    c = Center{};
    c.desktop = desktop;
    if (folder.empty()) return;
    c.file = folder / kFileName;
    std::optional<std::string> text = ReadFile(c.file);
    if (!text) return;
    std::optional<Json> json = ParseJson(*text);
    // Read apart from the live record, so a file that fails halfway leaves none of its entries
    // behind.
    Center read;
    if (!json || !Load(*json, read)) {
        Log::Warning("Scheduled notifications unreadable, starting empty: " + c.file.string());
        return;
    }
    c.channels = std::move(read.channels);
    c.pending = std::move(read.pending);
    c.nextId = read.nextId;
}

// A known id is overwritten in place, which keeps ids unique and the order of channels unchanged.
void NotificationCenter::RegisterChannel(const NotificationChannel& channel) {
    Center& c = TheCenter();
    auto it = std::find_if(c.channels.begin(), c.channels.end(), [&](const auto& ch) { return ch.id == channel.id; });
    if (it != c.channels.end()) *it = channel;
    else c.channels.push_back(channel);
    Save();
}

std::vector<NotificationChannel> NotificationCenter::Channels() { return TheCenter().channels; }

int NotificationCenter::Send(const std::string& channel, const std::string& tag, const std::string& title,
                             const std::string& body, Clock::time_point due) {
    Center& c = TheCenter();
    if (std::none_of(c.channels.begin(), c.channels.end(), [&](const auto& ch) { return ch.id == channel; })) {
        Log::Error("Notification for a channel never registered: " + channel);
        return 0;
    }
    int id = c.nextId++;
    c.pending.push_back({id, channel, tag, title, body, due});
    // Keeps the list in due order, as Pending promises; the stable sort leaves entries with the
    // same due time in the order they were sent.
    std::stable_sort(c.pending.begin(), c.pending.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
    Save();
    return id;
}

// An unknown id changes nothing and causes no write.
void NotificationCenter::Cancel(int id) {
    Center& c = TheCenter();
    auto before = c.pending.size();
    std::erase_if(c.pending, [id](const auto& n) { return n.id == id; });
    if (c.pending.size() != before) Save();
}

// The counter is not reset, so an id handed out earlier does not come to mean a newer
// notification.
void NotificationCenter::CancelAll() {
    Center& c = TheCenter();
    c.pending.clear();
    Save();
}

std::vector<ScheduledNotification> NotificationCenter::Pending() { return TheCenter().pending; }

int NotificationCenter::Deliver(Clock::time_point now) {
    Center& c = TheCenter();
    std::vector<ScheduledNotification> due;
    for (const auto& n : c.pending)
        if (n.due <= now) due.push_back(n);
    // Leaves before Save, so calling this often costs no disk write while nothing is due.
    if (due.empty()) return 0;
    // Uses the same test and the same `now` as the copy above, so exactly the copied entries go.
    // They are removed and saved before being shown, so a run that stops during display does not
    // show them again next time.
    std::erase_if(c.pending, [now](const auto& n) { return n.due <= now; });
    Save();
    for (const auto& n : due) {
        Log::Info("Notification due: " + n.tag);
        if (c.desktop) ShowOnDesktop(n);
    }
    return static_cast<int>(due.size());
}

void NotificationCenter::SetDesktopDisplay(bool on) { TheCenter().desktop = on; }

// Writes UTC, which ParseTime expects. A four-digit year gives 20 characters, well within the
// buffer.
std::string NotificationCenter::FormatTime(Clock::time_point time) {
    std::time_t t = Clock::to_time_t(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

} // namespace platform
