// The game's local notifications: full energy, the daily gift, the comeback drop and two reminders. It is bound to one
// account at a time, and plans again whenever the energy changes or the player leaves or returns. Its parts are in
// menu/notifications/.
#pragma once

#include <memory>

namespace qv {

struct PlayerProfile;

namespace EnergyNotificationManager {

inline constexpr const char* PreferenceKey = "push_alarm_on";

// The start-up hook: an analytics opt-out also deletes the reports of opened notifications.
void Install();
void EnsureExists();
void OnProfileLoaded(std::shared_ptr<PlayerProfile> profile);
void ResetForAccountChange();
// Null while no account is bound.
std::shared_ptr<PlayerProfile> GetProfile();

// The player's switch, on until it is turned off.
bool IsEnabled();
// And an account is bound, which the holdout experiment does not hold back.
bool IsSchedulingEnabled();
void SetEnabled(bool enabled, bool requestPermission);

void RequestPermissionAfterMilestone();
bool IsNativePermissionSheetActive();

void ScheduleComebackReward(int delaySeconds);
void CancelComebackReward();
// Whether "energy is full" is planned, and in how many seconds.
bool HasScheduledNotification();
int LastScheduledDelaySeconds();
void CancelScheduledNotification();
void CancelNotifications(bool includeDelivered);

}  // namespace EnergyNotificationManager
}  // namespace qv
