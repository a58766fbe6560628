#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct NotificationChannel {
    std::string id, name, description;
    int importance = 3; // 0 none, 2 low, 3 default, 4 high
};

// One scheduled notification as the service keeps it.
struct ScheduledNotification {
    int id = 0; // given by the service
    std::string channel;
    std::string tag; // the scheduler's own name for it ("1days")
    std::string title, body;
    std::chrono::system_clock::time_point due;
};

// Our stand-in for the phone's local notification service: it keeps the channels and the scheduled
// notifications of this application in "notifications.json" in the data folder (written atomically on every
// change), so they outlive the run as the phone's would. While the game runs, a notification that falls due
// is shown on the desktop with notify-send when desktop display is on (and the program exists), and leaves
// the list. Main thread only.
class NotificationCenter {
public:
    static constexpr const char* kFileName = "notifications.json";

    // Reads what this folder keeps; an empty path keeps everything in memory. A damaged file is logged and
    // read as empty; the next change replaces it.
    static void Open(const std::filesystem::path& folder);

    static void RegisterChannel(const NotificationChannel& channel);
    static std::vector<NotificationChannel> Channels();
    // Schedules a notification and answers its id; 0 (logged) for a channel never registered.
    static int Send(const std::string& channel, const std::string& tag, const std::string& title,
                    const std::string& body, std::chrono::system_clock::time_point due);
    static void Cancel(int id);
    static void CancelAll();
    static std::vector<ScheduledNotification> Pending(); // by due time

    // Delivers what is due at `now`: shown on the desktop when display is on, then dropped. Returns how many.
    static int Deliver(std::chrono::system_clock::time_point now);
    static void SetDesktopDisplay(bool on);

    // "2024-03-01T10:00:00Z"
    static std::string FormatTime(std::chrono::system_clock::time_point time);
};

} // namespace platform
