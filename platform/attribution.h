#pragma once

#include "platform/json.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct AttributionConfig {
    std::string apiKey; // secrets of the deployment: kept, never logged
    std::string apiSecret;
    std::string customUserId;
    bool limitDataSharing = true;
    bool trackingOptIn = false;
};

// Our stand-in for the attribution SDK: once started it appends every event as one JSON line
// ({"name":…,"params":{…},"time":"…"}) to "analytics.jsonl" in the data folder. Each line goes out with one
// append-mode write, and a line cut short by a crash is closed off at the next start, so one bad line never
// spoils the ones after it. Main thread only.
class AttributionService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // Points the service at a folder (empty: events are kept in memory only) and stops it.
    static void Open(const std::filesystem::path& folder);
    static void Start(const AttributionConfig& config);
    static bool IsStarted();
    static void LimitDataSharing(bool limit);
    static bool DataSharingLimited();
    static const std::string& CustomUserId();

    // Records one event; params is an object or null (no parameters). Ignored before Start.
    static void Event(const std::string& name, const Json& params);

    // The events recorded since the last call, oldest first.
    static std::vector<Json> TakeRecent();
    // The readable lines of a log file; damaged lines are skipped.
    static std::vector<Json> ReadLog(const std::filesystem::path& file);
};

} // namespace platform
