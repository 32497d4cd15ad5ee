/*
 * Keeps scheduled notifications in a map by id; once their time has come, Poll logs them and hands
 * them to notify-send if that program was found on PATH. Sending an id makes its entry Scheduled,
 * Poll turns it into Delivered, and cancelling removes it. The free functions below reach the
 * current service through one shared pointer, and SendSystemNotification picks its calls by the
 * status of the game's fixed id. Neither the map nor the pointer has a lock, so the code relies on
 * being called from one thread.
 */
#include "platform/Notifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/Debug.h"

// POSIX leaves this declaration to the program. Show passes it on so that the notifier inherits
// the game's environment.
extern char** environ;

namespace wg::platform {

namespace {

std::string LocalTimeText(Clock::time_point t) {
    std::time_t s = Clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace

DesktopNotifications::DesktopNotifications(bool useDesktopNotifier) {
    if (useDesktopNotifier) notifier_ = FindDesktopNotifier();
}

// Tries the PATH folders from left to right and returns the first executable match. With
// "/opt/bin::/usr/bin" it tries /opt/bin/notify-send, skips the empty entry and then tries
// /usr/bin/notify-send. An unset PATH gives an empty result.
std::string DesktopNotifications::FindDesktopNotifier() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        // The last folder has no colon after it. Without this test npos + 1 would wrap to 0, rest
        // would stay the same and the loop would not end.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (dir.empty()) continue;
        std::string candidate = std::string(dir) + "/notify-send";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    channels_[channel.id] = channel;
    Debug::Log("Notification channel registered: " + channel.id + " (" + channel.name + ")");
}

void DesktopNotifications::SendNotification(const Notification& n, int id, const std::string& channel) {
    // A missing channel only earns a warning; the notification is stored all the same.
    if (!channels_.count(channel))
        Debug::LogWarning("Notification " + std::to_string(id) + " sent on unregistered channel " + channel);
    // An id already in the map is overwritten and becomes Scheduled again, even if it had been
    // delivered.
    entries_[id] = Entry{n, channel, NotificationStatus::Scheduled};
    Debug::Log("Notification " + std::to_string(id) + " scheduled for " + LocalTimeText(n.fireTime) + ": " +
               n.title + " / " + n.text);
}

void DesktopNotifications::UpdateScheduledNotification(int id, const Notification& n, const std::string& channel) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.status != NotificationStatus::Scheduled) {
        Debug::LogWarning("Notification " + std::to_string(id) + " is not scheduled; nothing to update");
        return;
    }
    it->second.n = n;
    it->second.channel = channel;
    Debug::Log("Notification " + std::to_string(id) + " moved to " + LocalTimeText(n.fireTime));
}

void DesktopNotifications::CancelNotification(int id) {
    if (entries_.erase(id)) Debug::Log("Notification " + std::to_string(id) + " cancelled");
}

NotificationStatus DesktopNotifications::CheckScheduledNotificationStatus(int id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? NotificationStatus::Unknown : it->second.status;
}

// The pointer leads into the map. It stays valid until that id is cancelled, and a later send or
// update of the id changes what it points to.
const Notification* DesktopNotifications::Find(int id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second.n;
}

int DesktopNotifications::Poll(Clock::time_point now) {
    int shown = 0;
    for (auto& [id, e] : entries_) {
        // A fire time equal to now counts as due. However late the poll comes, an entry is shown
        // once.
        if (e.status != NotificationStatus::Scheduled || e.n.fireTime > now) continue;
        Show(e.n);
        ++shown;
        // A shown notification reads as delivered until it is cancelled; the game then sends the
        // next one (its daily repeat is the phone's business).
        e.status = NotificationStatus::Delivered;
    }
    return shown;
}

void DesktopNotifications::Show(const Notification& n) const {
    Debug::Log("Notification: " + n.title + " / " + n.text);
    if (notifier_.empty()) return;
    std::vector<std::string> args = {notifier_, "--app-name=Waveguard", n.title, n.text};
    // argv points into the strings of args, so args must not change or go away before posix_spawn
    // returns. No shell reads the arguments, so spaces and quotes in the title or text arrive as
    // they are.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, notifier_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        Debug::LogWarning("Could not start the desktop notifier " + notifier_);
        return;
    }
    // Reap the notifier without holding up the frame.
    std::thread([pid] {
        // The thread has its own copy of pid because Show may have returned by now. Without the
        // wait a finished notifier would stay behind as a zombie process.
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

namespace {
std::shared_ptr<INotificationService>& Current() {
    static std::shared_ptr<INotificationService> service;
    return service;
}
} // namespace

INotificationService& Notifications() {
    auto& s = Current();
    // Built on first use, and again after SetNotifications was given null; the new service starts
    // with no entries and no channels.
    if (!s) s = std::make_shared<DesktopNotifications>();
    return *s;
}

void SetNotifications(std::shared_ptr<INotificationService> service) { Current() = std::move(service); }

void NotificationChannelRegister(INotificationService& service) {
    NotificationChannel c;
    c.id = kGameChannelId;
    c.name = "Game Channel";
    c.description = "Generic notifications";
    service.RegisterChannel(c);
}

void SendSystemNotification(INotificationService& service, const std::string& title, const std::string& body,
                            Clock::time_point fireTime) {
    Notification n;
    n.title = title;
    n.text = body;
    n.smallIcon = "Icon_small";
    n.largeIcon = "Icon_big";
    n.fireTime = fireTime;
    n.repeatInterval = std::chrono::hours(24);
    switch (service.CheckScheduledNotificationStatus(kGameNotificationId)) {
    case NotificationStatus::Scheduled:
        service.UpdateScheduledNotification(kGameNotificationId, n, kGameChannelId);
        break;
    // An update is refused for anything not Scheduled, so a delivered entry has to be sent anew.
    case NotificationStatus::Delivered:
        service.CancelNotification(kGameNotificationId);
        service.SendNotification(n, kGameNotificationId, kGameChannelId);
        break;
    case NotificationStatus::Unknown:
        service.SendNotification(n, kGameNotificationId, kGameChannelId);
        break;
    case NotificationStatus::Unavailable:
        break;
    }
}

} // namespace wg::platform
