// The participation track of the arena clash as its popup draws it, with no window: the milestones shown, each
// node's state and place, and the claimed mask after a claim.
#pragma once

#include <string>
#include <vector>

#include "core/records/weekly_event_records.h"

namespace qv::ArenaClashProgress {

enum class NodeState { Locked, Reached, Claimable, Claimed };

// The status's milestones, or the five shown when it carries none (1 battle: 10 energy ... 12: an uncommon tome).
std::vector<WeeklyArenaProgressMilestone> MilestonesOf(const WeeklyArenaEventStatus& status);
int GoalOf(const WeeklyArenaEventStatus& status);
int ShownBattles(const WeeklyArenaEventStatus& status);
NodeState StateOf(const WeeklyArenaEventStatus& status, const WeeklyArenaProgressMilestone& milestone, int index);
// From the left end of a track `width` wide: 35 in for none, 35 short of the right end at the goal.
float NodeX(int requiredBattles, int goal, float width);
// Claimed bits are never dropped: the union of what was claimed before and what the answer says.
int MergeClaimedMask(int before, int answered);
// The bits the claim added; when it added none, those of every milestone the battles reach and `before` lacks.
int NewlyClaimed(int before, int after, int completedBattles,
                 const std::vector<WeeklyArenaProgressMilestone>& milestones);
std::string FormatRewardAmount(const std::string& key, int amount);

}  // namespace qv::ArenaClashProgress
