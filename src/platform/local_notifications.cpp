/*
 * Keeps a schedule in memory and raises Received once an entry's time has passed. The constructor
 * subscribes DeliverDue to the input point of the frame, so delivery needs running frames. Get
 * makes this base form on demand if none is installed, and Install replaces it.
 */
#include "platform/local_notifications.h"

#include "base/clock.h"
#include "base/collections.h"
#include "engine/scene/application.h"

namespace qv {
namespace {

std::shared_ptr<LocalNotifications> installed;

}  // namespace

LocalNotifications& LocalNotifications::Get() {
    if (!installed) installed = std::make_shared<LocalNotifications>();
    return *installed;
}

void LocalNotifications::Install(std::shared_ptr<LocalNotifications> service) { installed = std::move(service); }

LocalNotifications::LocalNotifications() {
    Application::At(FramePoint::Input).Subscribe(this, &LocalNotifications::DeliverDue);
}

int LocalNotifications::Schedule(const LocalNotification& notification) {
    _pending[notification.id] = notification;
    return notification.id;
}

Task<NotificationPermissionStatus> LocalNotifications::RequestPermission() {
    return FromResult(NotificationPermissionStatus::Granted);
}

Task<std::optional<LocalNotification>> LocalNotifications::QueryLastResponded() {
    return FromResult(std::optional<LocalNotification>());
}

// One a frame, since a listener may change the schedule.
void LocalNotifications::DeliverDue() {
    const auto* due = FindIf(_pending, [](const auto& entry) { return entry.second.fireAtUtc <= Clock::UtcNow(); });
    if (!due) return;
    // Copied and erased before raising, so a listener may schedule the same id again without
    // losing it.
    const LocalNotification notification = due->second;
    _pending.erase(notification.id);
    _received.Raise(notification);
}

}  // namespace qv
