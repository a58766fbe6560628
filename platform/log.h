#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// Process-wide log. Lines go to standard error ("[info] ...") unless a sink is installed; tests install one
// to look at what was logged.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink; an empty function restores standard error. Returns the previous sink.
    static Sink SetSink(Sink sink);
    // Below this level nothing is written (the headless driver keeps Info quiet unless asked).
    static void SetMinimumLevel(LogLevel level);

    // While recording, every line of every level is also kept ("[info] text"), whatever the sink and the
    // minimum level, for the script command `log`. At most kRecordLimit lines are kept; older ones go.
    static constexpr size_t kRecordLimit = 10000;
    static void SetRecording(bool on);
    // The lines kept since the last call, oldest first; the record starts empty again.
    static std::vector<std::string> TakeRecorded();
};

// Collects every line logged while it lives (for tests). Not thread-safe against concurrent logging from
// other threads beyond what Log itself guarantees.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

} // namespace platform
