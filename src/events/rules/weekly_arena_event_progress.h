// The arena clash's participation milestones: the battles each needs and what it pays. The device and the service
// grant them alike.
#pragma once

#include <vector>

#include "core/records/weekly_event_records.h"

namespace qv {

struct PlayerProfile;

namespace WeeklyArenaEventProgress {

// In order; bit i of a claim mask is milestone i.
std::vector<WeeklyArenaProgressMilestone> Milestones(int completedBattles, int claimedMask);
// Adds the milestone's reward to the profile.
void ApplyGrant(PlayerProfile& profile, const WeeklyArenaProgressMilestone& milestone);
ServerLootDrop DropOf(const WeeklyArenaProgressMilestone& milestone);

}  // namespace WeeklyArenaEventProgress
}  // namespace qv
