#pragma once
// Local notifications: the interface the game schedules through, and the desktop implementation.
// On a phone the service is the platform's; on the desktop a scheduled notification is kept in
// memory, logged, and shown through the desktop notifier (notify-send) when it falls due, if that
// program is installed. Nothing requires the notifier.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace wg::platform {

using Clock = std::chrono::system_clock;

enum class NotificationStatus : int { Unavailable = -1, Unknown = 0, Scheduled = 1, Delivered = 2 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 4;  // high
    bool canShowBadge = true;
    bool canBypassDnd = false;
    bool enableLights = false;
    bool enableVibration = false;
    int lockScreenVisibility = 1;  // public
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    Clock::time_point fireTime{};
    std::chrono::seconds repeatInterval{0};  // 0: fires once
};

class INotificationService {
public:
    virtual ~INotificationService() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual void SendNotification(const Notification& n, int id, const std::string& channel) = 0;
    virtual void UpdateScheduledNotification(int id, const Notification& n, const std::string& channel) = 0;
    virtual void CancelNotification(int id) = 0;
    virtual NotificationStatus CheckScheduledNotificationStatus(int id) const = 0;
};

// Desktop stand-in. Poll(now) delivers what fell due; the app calls it once per frame.
class DesktopNotifications final : public INotificationService {
public:
    // `useDesktopNotifier` false keeps it to log lines (tests, headless runs).
    explicit DesktopNotifications(bool useDesktopNotifier = true);

    void RegisterChannel(const NotificationChannel& channel) override;
    void SendNotification(const Notification& n, int id, const std::string& channel) override;
    void UpdateScheduledNotification(int id, const Notification& n, const std::string& channel) override;
    void CancelNotification(int id) override;
    NotificationStatus CheckScheduledNotificationStatus(int id) const override;

    // Delivers every notification whose fire time is at or before `now`; returns how many.
    int Poll(Clock::time_point now = Clock::now());
    const Notification* Find(int id) const;
    size_t ChannelCount() const { return channels_.size(); }

    // Path of the desktop notifier, or empty when it is not installed.
    static std::string FindDesktopNotifier();

private:
    struct Entry {
        Notification n;
        std::string channel;
        NotificationStatus status = NotificationStatus::Scheduled;
    };
    void Show(const Notification& n) const;

    std::map<std::string, NotificationChannel> channels_;
    std::map<int, Entry> entries_;
    std::string notifier_;
};

// The service the game uses: the desktop implementation unless another was installed.
INotificationService& Notifications();
void SetNotifications(std::shared_ptr<INotificationService> service);

// The one game notification: fixed id 1 on "channel_id", repeating daily. An already scheduled
// one is updated; a delivered one is cancelled and the new one sent, so a later change of bread
// still schedules the reminder; an unavailable service does nothing.
inline constexpr int kGameNotificationId = 1;
inline constexpr const char* kGameChannelId = "channel_id";
void NotificationChannelRegister(INotificationService& service);
void SendSystemNotification(INotificationService& service, const std::string& title, const std::string& body,
                            Clock::time_point fireTime);

} // namespace wg::platform
