/*
 * Plans the reminders that call a player back to the game. When the settings switch the module on,
 * the registered part adds NotificationsManager, whose Awake creates GameNotificationsManager and
 * its Android centre, and whose Start drops the old plan and schedules a new one. Requests pass
 * through GameNotificationsManager to the centre, which registers its channel in Initialize,
 * before anything is sent on it.
 */
#include "framework/notifications/notifications_manager.h"

#include "framework/startup/logo_scene_manager.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/script.h"
#include "platform/world.h"

namespace framework {

using platform::NotificationCenter;

// A 24-hour entry gives 86400 seconds, or 120 in a debug build. The product is an int, so hours
// must stay below about 596000.
int ReminderSeconds(int hours, bool debugBuild) { return hours * (debugBuild ? 5 : 3600); }

// --- the Android centre ---

void AndroidNotificationsCenter::Initialize() {
    NotificationCenter::RegisterChannel({.id = channel_id,
                                         .name = notification_texts::kChannelName,
                                         .description = notification_texts::kChannelDescription,
                                         .importance = 3});
}

void AndroidNotificationsCenter::CancelAllNotifications() {
    NotificationCenter::CancelAll();
    // The ids go together with the reminders they name; one left behind would make a later
    // ScheduleNotification cancel a reminder that is already gone.
    ScheduledIDs.clear();
}

void AndroidNotificationsCenter::ScheduleNotification(const std::string& ID, int seconds, const std::string& title,
                                                      const std::string& body) {
    // Scheduling an ID again replaces its reminder, so there is at most one recorded per ID. The
    // old id is erased before sending, so a failed Send leaves no stale entry.
    if (auto it = ScheduledIDs.find(ID); it != ScheduledIDs.end()) {
        NotificationCenter::Cancel(it->second);
        ScheduledIDs.erase(it);
    }
    auto due = platform::Clock::NowUtc() + std::chrono::seconds(seconds);
    int id = NotificationCenter::Send(channel_id, ID, title, body, due);
    // An id of 0 counts as not sent and is not recorded.
    if (id) ScheduledIDs[ID] = id;
    if (debugBuild)
        platform::Log::Info(std::string(notification_texts::kDebugPlanned) + ID + notification_texts::kDebugPlannedFor +
                            NotificationCenter::FormatTime(due));
}

// --- the game's manager of the service ---

void GameNotificationsManager::Awake() {
    if (Instance && Instance != this && Instance->Alive()) {
        platform::Destroy(node());
        return;
    }
    Instance = this;
}

void GameNotificationsManager::OnDestroy() {
    // A duplicate destroyed in Awake also comes through here; the comparison keeps it from
    // clearing the live manager's pointer.
    if (Instance == this) Instance = nullptr;
}

void GameNotificationsManager::Initialize() {
    platformCenter = std::make_unique<AndroidNotificationsCenter>();
    platformCenter->Initialize();
}

void GameNotificationsManager::CancelAllNotifications() {
    // Until Initialize has made the centre, requests are dropped silently.
    if (platformCenter) platformCenter->CancelAllNotifications();
}

void GameNotificationsManager::ScheduleNotification(const std::string& ID, int seconds, const std::string& title,
                                                    const std::string& body) {
    if (platformCenter) platformCenter->ScheduleNotification(ID, seconds, title, body);
}

// --- the plan ---

void NotificationsManager::Awake() {
    if (Instance && Instance != this && Instance->Alive()) {
        platform::Destroy(node());
        return;
    }
    Instance = this;
    platform::Node* parent = node().parent();
    platform::Node& holder = parent ? parent->AddChild("GameNotificationsManager")
                                    : platform::World::Get().CreateRoot("GameNotificationsManager");
    GameNotificationsManager& game = holder.Add<GameNotificationsManager>();
    // Done at once rather than in a Start, so the centre exists when this manager's own Start
    // schedules the plan.
    game.Initialize();
}

void NotificationsManager::Start() {
    const OrvikSettings* settings = FindOrvikSettings(node());
    GameNotificationsManager* game = GameNotificationsManager::Instance;
    // Leaving before the cancel keeps the reminders of an earlier run when there is no plan to
    // replace them.
    if (!settings || !game) return;
    if (auto* android = dynamic_cast<AndroidNotificationsCenter*>(game->platformCenter.get()))
        android->debugBuild = debugBuild;
    // ScheduledIDs starts empty in each run, so cancelling by ID could not reach what an earlier
    // run planned; only cancelling everything does.
    game->CancelAllNotifications();
    NotificationsSettings plan = settings->notificationsSettings.value_or(NotificationsSettings{});
    for (const Notification& entry : plan.ReminderNotifications)
        game->ScheduleNotification(entry.ID, ReminderSeconds(entry.Hours, debugBuild),
                                   entry.Title.empty() ? platform::Application::ProductName() : entry.Title,
                                   entry.Text);
}

void NotificationsManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void RegisterNotifications() {
    AddManagersPart("notifications", [](platform::Node& managers, const OrvikSettings& settings) {
        if (!settings.LoadNotificationsModule) return;
        managers.AddChild("NotificationsManager").Add<NotificationsManager>();
    });
    // The delivery hook and the state member are added whatever the settings say; only the manager
    // itself depends on LoadNotificationsModule.
    platform::World::Get().AddFrameHook([] { NotificationCenter::Deliver(platform::Clock::NowUtc()); });
    platform::ScriptState::Add("notifications", [] {
        platform::Json list = platform::Json::array();
        for (const auto& n : NotificationCenter::Pending())
            list.push_back({{"id", n.tag}, {"due", NotificationCenter::FormatTime(n.due)}});
        return list;
    });
}

} // namespace framework
