// The five kinds of notification, the data that each carries, and the telemetry that they share.
#pragma once

#include <string>
#include <string_view>

#include "analytics/analytics_tracker.h"
#include "base/date_time.h"

namespace qv {

class LocalNotifications;

struct PushKind {
    int id;
    const char* name;
    int priority;
    const char* textKeyPrefix;  // followed by "title" or "body"
    bool daytimeOnly;
};

// The text of a notification's data: its kind, its fire time in ticks and its account, joined by bars.
struct PushData {
    std::string kind = "unknown";
    std::string scheduleToken;
    std::string ownerToken;
};

namespace Push {

inline constexpr PushKind kEnergyFull{41001, "energy_full", 3, "notifications.energy_full_", false};
inline constexpr PushKind kReturnReminder{41002, "return_reminder", 1, "notifications.return_", true};
inline constexpr PushKind kDailyGift{41003, "daily_gift", 4, "notifications.daily_gift_", true};
inline constexpr PushKind kComebackReward{41004, "comeback_reward", 5, "notifications.comeback_", false};
inline constexpr PushKind kNewPlayerNudge{41005, "new_player_day1", 2, "notifications.new_player_", true};
inline constexpr PushKind kKinds[] = {kEnergyFull, kReturnReminder, kDailyGift, kComebackReward, kNewPlayerNudge};

// The platform's service, with the channel registered in the current language.
LocalNotifications& InitializePlatform();

// The prefix and the player's hash in that domain; empty for a blank id.
std::string AccountKey(std::string_view prefix, std::string_view domain, std::string_view playerId);
std::string NotificationOwnerToken(std::string_view playerId);
std::string BuildNotificationData(const PushKind& kind, DateTime fireAtUtc, std::string_view playerId);
// Data that names no kind gets that of the notification's id.
PushData ParseNotificationData(std::string_view data, int notificationId);
bool BelongsToAnother(const PushData& data, std::string_view playerId);

EventBody DecoratePushBody(std::string_view kind, EventBody extra);
void TrackPush(std::string_view eventName, std::string_view kind, EventBody extra);

}  // namespace Push
}  // namespace qv
