/*
 * Builds and reads the text that travels with a notification, and adds shared fields to push
 * telemetry. BuildNotificationData writes the parts that ParseNotificationData takes apart again,
 * so their order must stay in step. Both the writer and BelongsToAnother hash the player id
 * through NotificationOwnerToken, which is what makes their tokens comparable.
 */
#include "menu/notifications/push_kinds.h"

#include <fmt/format.h>

#include "analytics/telemetry_support.h"
#include "base/collections.h"
#include "base/strings.h"
#include "menu/energy_notification_manager.h"
#include "platform/local_notifications.h"
#include "ui/common/localization_manager.h"

namespace qv::Push {

LocalNotifications& InitializePlatform() {
    LocalNotifications& platform = LocalNotifications::Get();
    platform.Initialize({"energy_ready", LocalizationManager::Get("notifications.energy_channel_name"),
                         LocalizationManager::Get("notifications.energy_channel_description")});
    return platform;
}

std::string AccountKey(std::string_view prefix, std::string_view domain, std::string_view playerId) {
    const std::string owner = AnalyticsTracker::HashScopedId(domain, playerId);
    // An empty hash must not yield the bare prefix, which would be one key shared by all accounts
    // without an id.
    return owner.empty() ? owner : std::string(prefix) + owner;
}

std::string NotificationOwnerToken(std::string_view playerId) {
    return AnalyticsTracker::HashScopedId("push-notification-owner:", playerId);
}

std::string BuildNotificationData(const PushKind& kind, DateTime fireAtUtc, std::string_view playerId) {
    return fmt::format("{}|{}|{}", kind.name, fireAtUtc.Ticks(), NotificationOwnerToken(playerId));
}

PushData ParseNotificationData(std::string_view data, int notificationId) {
    const auto takePart = [&data] {
        const std::string_view part = data.substr(0, data.find('|'));
        // Skips the bar as well. The last part has none, and the minimum keeps the step from
        // running past the end.
        data.remove_prefix(std::min(part.size() + 1, data.size()));
        return std::string(part);
    };
    PushData parsed;
    parsed.kind = OrElse(takePart(), "unknown");
    parsed.scheduleToken = takePart();
    // Whatever follows the second bar is the owner; text with fewer parts leaves it empty.
    parsed.ownerToken = data;
    const PushKind* known = FindBy(kKinds, &PushKind::id, notificationId);
    if (parsed.kind == "unknown" && known) parsed.kind = known->name;
    return parsed;
}

bool BelongsToAnother(const PushData& data, std::string_view playerId) {
    // Data without an owner is accepted for any player.
    return !data.ownerToken.empty() && data.ownerToken != NotificationOwnerToken(playerId);
}

EventBody DecoratePushBody(std::string_view kind, EventBody extra) {
    return extra.Merge({{"push_kind", kind}, {"push_setting_on", EnergyNotificationManager::IsEnabled()}})
        .Merge(telemetry::CalendarFields());
}

void TrackPush(std::string_view eventName, std::string_view kind, EventBody extra) {
    AnalyticsTracker::Track(eventName, DecoratePushBody(kind, std::move(extra)));
}

}  // namespace qv::Push
