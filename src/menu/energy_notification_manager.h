// Schedules the notification that energy is full again.
#pragma once

namespace qv {

struct PlayerProfile;

namespace EnergyNotificationManager {

void EnsureExists();
void OnProfileLoaded(const PlayerProfile& profile);
void RequestPermissionAfterMilestone();
void ResetForAccountChange();
bool IsSchedulingEnabled();
void SetEnabled(bool enabled, bool requestPermission);

}  // namespace EnergyNotificationManager
}  // namespace qv
