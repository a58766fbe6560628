#pragma once

#include "framework/startup/orvik_settings.h"
#include "platform/scene.h"

#include <map>
#include <memory>
#include <string>

namespace framework {

// The phone's notification service as the notifications manager sees it.
class NotificationsPlatformCenter {
public:
    virtual ~NotificationsPlatformCenter() = default;
    virtual void Initialize() = 0;
    virtual void CancelAllNotifications() = 0;
    virtual void ScheduleNotification(const std::string& ID, int seconds, const std::string& title,
                                      const std::string& body) = 0;
};

// The Android centre: one channel for the come-back reminders; remembers the service's id of each reminder.
class AndroidNotificationsCenter : public NotificationsPlatformCenter {
public:
    static constexpr const char* channel_id = "comeback_channel_id";
    std::map<std::string, int> ScheduledIDs;
    bool debugBuild = false;

    void Initialize() override;
    void CancelAllNotifications() override;
    void ScheduleNotification(const std::string& ID, int seconds, const std::string& title,
                              const std::string& body) override;
};

class GameNotificationsManager : public platform::Behaviour {
public:
    static inline GameNotificationsManager* Instance = nullptr;
    std::unique_ptr<NotificationsPlatformCenter> platformCenter;

    void Awake() override;
    void OnDestroy() override;
    void Initialize();
    void CancelAllNotifications();
    void ScheduleNotification(const std::string& ID, int seconds, const std::string& title, const std::string& body);
};

// Rebuilds the come-back reminders at every launch: after one, three and seven days by default, so a player
// who keeps playing keeps pushing them back.
class NotificationsManager : public platform::Behaviour {
public:
    static inline NotificationsManager* Instance = nullptr;
#ifdef NDEBUG
    bool debugBuild = false;
#else
    bool debugBuild = true; // reminders come after 5 s per hour
#endif

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void RescheduleNotification(const std::string& /*ID*/) {}
};

// The manager's seconds for a plan entry's hours.
int ReminderSeconds(int hours, bool debugBuild);

// Adds the notifications to the managers object when the settings switch them on, drives the service from
// the frame loop, and adds the `notifications` member to the state line.
void RegisterNotifications();

namespace notification_texts {
inline constexpr const char* kChannelName = "Come Back Notifications Channel";
inline constexpr const char* kChannelDescription = "Come Back to Game notifications";
inline constexpr const char* kDebugPlanned = "[ORVIK.DEBUG] Notificatión ";
inline constexpr const char* kDebugPlannedFor = " planificada para ";
} // namespace notification_texts

} // namespace framework
