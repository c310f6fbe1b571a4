// The device's local notifications. This base class is the desktop's form: permission is always granted, and a
// notification is received only if its time comes while the game runs. Another platform installs its own.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/date_time.h"
#include "engine/async/task.h"

namespace qv {

QV_ENUM(NotificationPermissionStatus, RequestPending, Granted, Denied);

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
};

struct LocalNotification {
    int id = 0;
    std::string title = {};
    std::string text = {};
    std::string data = {};
    DateTime fireAtUtc = {};
};

class LocalNotifications : public Lifetime {
public:
    static LocalNotifications& Get();
    static void Install(std::shared_ptr<LocalNotifications> service);

    LocalNotifications();
    virtual ~LocalNotifications() = default;

    // May be called again and again. In the foreground, notifications show with an alert and a sound.
    virtual void Initialize(const NotificationChannel& channel) {}
    // Replaces a pending one of the same id. Answers the id that it got.
    virtual int Schedule(const LocalNotification& notification);
    virtual void CancelScheduled(int id) { _pending.erase(id); }
    virtual void CancelDelivered(int id) {}
    // Whether what an earlier run scheduled is still pending. A phone keeps its schedule; a desktop does not.
    virtual bool StillHolds(int id) const { return _pending.contains(id); }
    // Runs for as long as the system's permission sheet is up.
    virtual Task<NotificationPermissionStatus> RequestPermission();
    // The notification whose tap last opened the game.
    virtual Task<std::optional<LocalNotification>> QueryLastResponded();

    Event<LocalNotification>& Received() { return _received; }
    const std::map<int, LocalNotification>& Pending() const { return _pending; }

private:
    void DeliverDue();

    std::map<int, LocalNotification> _pending;
    Event<LocalNotification> _received;
};

}  // namespace qv
