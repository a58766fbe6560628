/*
 * Keeps named events in memory and, when a folder was given, in a file of JSON lines. One
 * function-local Service holds all the state. Open replaces it whole, so it has to come before
 * Start, whose config and started flag it would otherwise wipe. Event then adds the UTC time, puts
 * the record in the recent list and hands its text to Append; a failed write costs the file that
 * line, but the list still has it.
 */
#include "platform/attribution.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace platform {
namespace {

struct Service {
    std::filesystem::path file;
    bool started = false;
    bool healed = false; // a cut-off last line has been closed off
    AttributionConfig config;
    std::vector<Json> recent;
};

// With 1000 records held, Event drops the oldest before adding, so the list never grows past this.
constexpr size_t kRecentLimit = 1000;

Service& S() {
    static Service service;
    return service;
}

std::string NowText() {
    std::time_t t = std::chrono::system_clock::to_time_t(Clock::NowUtc());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// A write may take fewer bytes than asked, so each pass goes on from where the last one stopped.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void Append(const std::string& line) {
    Service& s = S();
    if (s.file.empty()) return;
    int fd = ::open(s.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Warning("Analytics log can't be written: " + s.file.string());
        return;
    }
    std::string text;
    if (!s.healed) {
        // A run that ended mid-line left no newline at the end: close that line off first.
        s.healed = true;
        // Opened at its end, the stream's position is the file size; the test above zero keeps an
        // empty file from a seek before its start.
        if (std::ifstream in{s.file, std::ios::binary | std::ios::ate}; in && in.tellg() > 0) {
            in.seekg(-1, std::ios::end);
            if (in.get() != '\n') text += '\n';
        }
    }
    text += line + "\n";
    if (!WriteAll(fd, text)) Log::Warning("Analytics log can't be written: " + s.file.string());
    ::close(fd);
}

} // namespace

void AttributionService::Open(const std::filesystem::path& folder) {
    Service& s = S();
    // Clears healed too, so the first append after this checks the end of the file again.
    s = Service{};
    if (!folder.empty()) s.file = folder / kFileName;
}

void AttributionService::Start(const AttributionConfig& config) {
    Service& s = S();
    s.config = config;
    s.started = true;
}

bool AttributionService::IsStarted() { return S().started; }
void AttributionService::LimitDataSharing(bool limit) { S().config.limitDataSharing = limit; }
bool AttributionService::DataSharingLimited() { return S().config.limitDataSharing; }
const std::string& AttributionService::CustomUserId() { return S().config.customUserId; }

void AttributionService::Event(const std::string& name, const Json& params) {
    Service& s = S();
    if (!s.started) return;
    Json line = {{"name", name}, {"params", params.is_object() ? params : Json::object()}, {"time", NowText()}};
    // Kept for the script's state line; a window run never asks, so only the latest few are kept.
    if (s.recent.size() >= kRecentLimit) s.recent.erase(s.recent.begin());
    s.recent.push_back(line);
    Append(WriteJson(line));
}

std::vector<Json> AttributionService::TakeRecent() {
    std::vector<Json> out = std::move(S().recent);
    // A moved-from vector has unspecified contents; clearing it makes the next call start from
    // none.
    S().recent.clear();
    return out;
}

std::vector<Json> AttributionService::ReadLog(const std::filesystem::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (auto json = ParseJson(line); json && json->is_object() && json->contains("name")) lines.push_back(*json);
    return lines;
}

} // namespace platform
