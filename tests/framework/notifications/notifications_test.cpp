/*
 * Checks that starting the notifications manager leaves a fresh plan of come-back reminders in the
 * notification service. Launch rebuilds the world and reopens the service on the test's own
 * folder, so calling it twice plays a quit and a restart. The frame it runs makes the plan, and
 * the clock readings around that frame bound the due times that ExpectDueAfterLaunch accepts.
 * Other tests drive the service itself: reading its file back, delivering, recovering from damage
 * and refusing an unknown channel.
 */
#include "framework/notifications/notifications_manager.h"
#include "framework/startup/logo_scene_manager.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/world.h"
#include "tests/platform/core/fixture.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>

namespace framework {
namespace {

using platform::NotificationCenter;
using platform::World;
using namespace std::chrono;

class NotificationsTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        NotificationCenter::Open(folder.path());
    }
    void TearDown() override {
        WorldTest::TearDown();
        NotificationCenter::Open({});
    }
    // One launch: the managers object under a start-up controller with this record.
    void Launch(bool debugBuild, OrvikSettings record = OrvikSettings{}) {
        World::Reset();
        NotificationCenter::Open(folder.path()); // what the service kept from the last run
        record.LoadNotificationsModule = true;
        LogoSceneManager& controller = BuildStartupScene(World::Get(), record);
        platform::Node& managers = controller.node().AddChild("Managers");
        auto& manager = managers.AddChild("NotificationsManager").Add<NotificationsManager>();
        // Has to be set before the frame below, which makes the plan with it.
        manager.debugBuild = debugBuild;
        // The plan is made against the wall clock while the frame runs: somewhere between these two.
        launchedAt = platform::Clock::NowUtc();
        Frames(1);
        launchEnded = platform::Clock::NowUtc();
    }
    // Each reminder is due this many seconds after the launch (to the second, however long the frame took).
    void ExpectDueAfterLaunch(const std::vector<long>& expected) const {
        auto pending = NotificationCenter::Pending();
        ASSERT_EQ(pending.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // The launch time is cut to whole seconds because a due time may have lost its
            // fraction: launched at 10.7 s, a reminder of 120 s may be due at 130.0 s. The upper
            // limit keeps the fraction of the later clock reading.
            EXPECT_GE(pending[i].due, time_point_cast<seconds>(launchedAt) + seconds(expected[i])) << pending[i].tag;
            EXPECT_LE(pending[i].due, launchEnded + seconds(expected[i])) << pending[i].tag;
        }
    }
    storage_test::TempFolder folder;
    system_clock::time_point launchedAt, launchEnded;
};

TEST_F(NotificationsTest, TwoLaunchesAnHourApartLeaveThreeRemindersCountedFromTheSecond) {
    Launch(false);
    ASSERT_EQ(NotificationCenter::Pending().size(), 3u);
    platform::Clock::Advance(3600);
    Launch(false);
    auto pending = NotificationCenter::Pending();
    ASSERT_EQ(pending.size(), 3u);
    // 86400, 259200 and 604800 s, counted from the second launch. Reminders kept from the first
    // launch would be due an hour too early, or would make six together with the new ones.
    ExpectDueAfterLaunch({24 * 3600, 72 * 3600, 168 * 3600});
    EXPECT_EQ(pending[0].tag, "1days");
    EXPECT_EQ(pending[2].tag, "7days");
    EXPECT_EQ(pending[2].title, "We really miss you!");
    EXPECT_EQ(pending[0].body, "Come play with us!");
    EXPECT_EQ(pending[0].channel, "comeback_channel_id");
}

TEST_F(NotificationsTest, ADebugBuildBringsTheRemindersAfterFiveSecondsAnHourAndLogsThePlan) {
    platform::LogCapture log;
    Launch(true);
    // The default plan of 24, 72 and 168 hours at five seconds an hour: 24 * 5 = 120, 72 * 5 =
    // 360, 168 * 5 = 840.
    ExpectDueAfterLaunch({120, 360, 840});
    EXPECT_TRUE(log.Contains("[ORVIK.DEBUG] Notificatión 1days planificada para "));
    EXPECT_TRUE(log.Contains("[ORVIK.DEBUG] Notificatión 7days planificada para " +
                             NotificationCenter::FormatTime(NotificationCenter::Pending().back().due)));
}

TEST_F(NotificationsTest, AnEmptyTitleShowsTheProductName) {
    OrvikSettings record;
    // A single reminder replaces the default three; two hours outside a debug build give the 7200
    // s checked below.
    record.notificationsSettings = NotificationsSettings{{{"soon", "", "Your deal waits", 2}}};
    Launch(false, record);
    auto pending = NotificationCenter::Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].title, "Cardelia Pyramid");
    ExpectDueAfterLaunch({7200});
}

TEST_F(NotificationsTest, TheChannelIsRegisteredWithDefaultImportance) {
    Launch(false);
    auto channels = NotificationCenter::Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].id, "comeback_channel_id");
    EXPECT_EQ(channels[0].name, "Come Back Notifications Channel");
    EXPECT_EQ(channels[0].description, "Come Back to Game notifications");
    EXPECT_EQ(channels[0].importance, 3);
}

TEST_F(NotificationsTest, TheServiceKeepsThePlanInItsFileAndDeliversWhatFallsDue) {
    Launch(true);
    NotificationCenter::Open(folder.path());
    ASSERT_EQ(NotificationCenter::Pending().size(), 3u) << "read back from notifications.json";
    auto pending = NotificationCenter::Pending();
    // The debug plan is due at 120, 360 and 840 s. One second before the first, nothing goes out;
    // at the exact time of the second, the first two do, so a due time counts as reached when it
    // is equal.
    EXPECT_EQ(NotificationCenter::Deliver(pending[0].due - seconds(1)), 0);
    EXPECT_EQ(NotificationCenter::Deliver(pending[1].due), 2);
    // Opened again so that the count comes from the file: delivered reminders must be gone from
    // there too.
    NotificationCenter::Open(folder.path());
    ASSERT_EQ(NotificationCenter::Pending().size(), 1u);
    EXPECT_EQ(NotificationCenter::Pending()[0].tag, "7days");
}

TEST_F(NotificationsTest, ADamagedFileIsLoggedAndTheNextPlanReplacesIt) {
    // Three kinds of damage: valid JSON with a word where the due time belongs, text cut off in
    // the middle, and a list at the top instead of an object.
    for (const char* text : {"{\"nextId\": 4, \"channels\": [], \"notifications\": [{\"id\": 1, \"due\": \"soon\"}]}",
                             "{\"nextId\":", "[]"}) {
        ASSERT_TRUE(platform::WriteFileAtomic(folder.path() / NotificationCenter::kFileName, text));
        platform::LogCapture log;
        NotificationCenter::Open(folder.path());
        EXPECT_TRUE(log.Contains("Scheduled notifications unreadable, starting empty")) << text;
        EXPECT_TRUE(NotificationCenter::Pending().empty());
        Launch(false);
        // Launch itself opened the damaged file again; this reads what its plan wrote over it.
        NotificationCenter::Open(folder.path());
        EXPECT_EQ(NotificationCenter::Pending().size(), 3u) << text;
    }
}

TEST_F(NotificationsTest, ASendOnAChannelNeverRegisteredIsRefused) {
    platform::LogCapture log;
    EXPECT_EQ(NotificationCenter::Send("nowhere", "x", "t", "b", system_clock::now()), 0);
    EXPECT_TRUE(NotificationCenter::Pending().empty());
    EXPECT_TRUE(log.Contains("Notification for a channel never registered: nowhere"));
}

TEST(ReminderSeconds, HoursBecomeSecondsOrFiveSecondsAnHourInDebug) {
    EXPECT_EQ(ReminderSeconds(24, false), 86400);
    EXPECT_EQ(ReminderSeconds(24, true), 120);
    EXPECT_EQ(ReminderSeconds(0, false), 0);
}

} // namespace
} // namespace framework
