// The game notification through the notification service: update, resend after delivery, and the
// desktop stand-in's delivery.
#include <gtest/gtest.h>

#include "platform/Notifications.h"

namespace {

using namespace wg::platform;

// Records every call and answers the status the test chose.
struct RecordingService : INotificationService {
    NotificationStatus status = NotificationStatus::Unknown;
    // One text per call in call order, so comparing the whole vector also catches a wrong order
    // and any extra call.
    std::vector<std::string> calls;
    void RegisterChannel(const NotificationChannel& c) override { calls.push_back("register " + c.id); }
    void SendNotification(const Notification& n, int id, const std::string& ch) override {
        calls.push_back("send " + std::to_string(id) + " " + ch + " " + n.title);
    }
    // The title is left out of the text, which is why the expected update entry ends at the
    // channel while the send entries carry the title.
    void UpdateScheduledNotification(int id, const Notification&, const std::string& ch) override {
        calls.push_back("update " + std::to_string(id) + " " + ch);
    }
    void CancelNotification(int id) override { calls.push_back("cancel " + std::to_string(id)); }
    // Status queries leave no entry in calls, so the expected lists hold the actions alone.
    NotificationStatus CheckScheduledNotificationStatus(int) const override { return status; }
};

// Unknown leads to a plain send and Scheduled to an update in place. Delivered needs a cancel
// first and then a send, and Unavailable must cause no call at all.
TEST(GameNotification, FollowsThePlatformStatus) {
    struct Case {
        NotificationStatus status;
        std::vector<std::string> calls;
    } cases[] = {
        {NotificationStatus::Unknown, {"send 1 channel_id Lets fight!"}},
        {NotificationStatus::Scheduled, {"update 1 channel_id"}},
        {NotificationStatus::Delivered, {"cancel 1", "send 1 channel_id Lets fight!"}},
        {NotificationStatus::Unavailable, {}},
    };
    // A new recorder per case keeps the calls of one status out of the next comparison.
    for (const auto& c : cases) {
        RecordingService s;
        s.status = c.status;
        SendSystemNotification(s, "Lets fight!", "Your bread is full.", Clock::now());
        EXPECT_EQ(s.calls, c.calls) << static_cast<int>(c.status);
    }
}

TEST(GameNotification, DesktopKeepsOneScheduledAndSchedulesAgainAfterDelivery) {
    DesktopNotifications d(false);
    NotificationChannelRegister(d);
    EXPECT_EQ(d.ChannelCount(), 1u);
    // Poll takes the time as an argument, so a fixed base lets the test step through the schedule
    // without waiting.
    const auto t0 = Clock::time_point(std::chrono::seconds(1'000'000));
    SendSystemNotification(d, "Lets fight!", "Your bread is full.", t0 + std::chrono::seconds(100));
    // The first notification is still scheduled here, so this call updates it: the fire time moves
    // from t0+100 to t0+50 and the id stays the same.
    SendSystemNotification(d, "Lets fight!", "Your bread is full.", t0 + std::chrono::seconds(50));
    ASSERT_NE(d.Find(kGameNotificationId), nullptr);
    EXPECT_EQ(d.Find(kGameNotificationId)->fireTime, t0 + std::chrono::seconds(50));
    EXPECT_EQ(d.Find(kGameNotificationId)->smallIcon, "Icon_small");
    EXPECT_EQ(d.Find(kGameNotificationId)->repeatInterval, std::chrono::hours(24));

    // The fire time itself counts as due: one second earlier nothing is delivered, at exactly
    // t0+50 one is.
    EXPECT_EQ(d.Poll(t0 + std::chrono::seconds(49)), 0);
    EXPECT_EQ(d.Poll(t0 + std::chrono::seconds(50)), 1);
    EXPECT_EQ(d.CheckScheduledNotificationStatus(kGameNotificationId), NotificationStatus::Delivered);
    EXPECT_EQ(d.Poll(t0 + std::chrono::seconds(60)), 0);  // shown once

    // The status is Delivered now, so this goes through cancel and send, and the same id becomes
    // Scheduled again with the new time t0+500.
    SendSystemNotification(d, "Lets fight!", "Your bread is full.", t0 + std::chrono::seconds(500));
    EXPECT_EQ(d.CheckScheduledNotificationStatus(kGameNotificationId), NotificationStatus::Scheduled);
    EXPECT_EQ(d.Find(kGameNotificationId)->fireTime, t0 + std::chrono::seconds(500));
    d.CancelNotification(kGameNotificationId);
    EXPECT_EQ(d.CheckScheduledNotificationStatus(kGameNotificationId), NotificationStatus::Unknown);
}

} // namespace
