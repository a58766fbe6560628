/*
 * Sends each message through one mutex-guarded path: first into the optional record, then to the
 * installed sink, or to standard error when there is none. The mutex, sink, minimum level and
 * record are function-local statics, built on first use, so logging works even during static
 * initialisation. LogCapture swaps its own sink in and puts the earlier one back when destroyed.
 */
#include "platform/log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace platform {
namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}
struct Record {
    bool on = false;
    std::deque<std::string> lines;
};
Record& Recorded() {
    static Record record;
    return record;
}
const char* Tag(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

} // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    if (Record& record = Recorded(); record.on) {
        record.lines.push_back(std::string("[") + Tag(level) + "] " + std::string(message));
        if (record.lines.size() > kRecordLimit) record.lines.pop_front();
    }
    if (CurrentSink()) {
        // The sink runs with the mutex held, and the mutex is not recursive, so a sink must not
        // call Log itself.
        CurrentSink()(level, message);
        return;
    }
    if (level < MinimumLevel()) return;
    // A string_view need not end in a null character, so the precision bounds the read.
    std::fprintf(stderr, "[%s] %.*s\n", Tag(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    MinimumLevel() = level;
}

void Log::SetRecording(bool on) {
    std::lock_guard lock(LogMutex());
    Recorded().on = on;
    if (!on) Recorded().lines.clear();
}

std::vector<std::string> Log::TakeRecorded() {
    std::lock_guard lock(LogMutex());
    std::vector<std::string> lines(Recorded().lines.begin(), Recorded().lines.end());
    Recorded().lines.clear();
    return lines;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so nested captures must end in reverse order of
    // creation. Lines are kept without the level tag.
    previous_ = Log::SetSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace platform
