/*
 * Turns an arena status into what a milestone track shows: a battle count clamped to the goal, a
 * state and an x for a node, and the reward text. StateOf relies on ShownBattles, which relies on
 * GoalOf, so a goal below 1 counts as 1. In the claim masks, bit i stands for milestone i.
 */
#include "events/rules/arena_clash_progress.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/format.h"
#include "core/loot/chest_loot_roller.h"

namespace qv::ArenaClashProgress {
namespace {

// These three arrays are read side by side by index, so a change to one has to keep all three at
// the five entries that MilestonesOf loops over.
constexpr int kFallbackRequired[] = {1, 3, 5, 8, 12};
constexpr const char* kFallbackKeys[] = {"Energy", "Gold", "UpgradeIronOre", "Gems", "SkillTomeUncommon"};
constexpr int kFallbackAmounts[] = {10, 500, 8, 15, 1};

// A negative mask reads as empty. Index 31 and up reads as unset, because bit 31 is the sign bit
// of the int.
bool Bit(int mask, int index) { return index < 31 && (std::max(0, mask) & (1 << index)) != 0; }

}  // namespace

std::vector<WeeklyArenaProgressMilestone> MilestonesOf(const WeeklyArenaEventStatus& status) {
    if (!status.progressMilestones.empty()) return status.progressMilestones;
    std::vector<WeeklyArenaProgressMilestone> fallback;
    for (int i = 0; i < 5; ++i) {
        fallback.push_back(
            {.requiredBattles = kFallbackRequired[i], .rewardKey = kFallbackKeys[i], .amount = kFallbackAmounts[i]});
    }
    return fallback;
}

int GoalOf(const WeeklyArenaEventStatus& status) { return std::max(1, status.progressGoal); }

int ShownBattles(const WeeklyArenaEventStatus& status) {
    return std::clamp(status.completedBattles, 0, GoalOf(status));
}

NodeState StateOf(const WeeklyArenaEventStatus& status, const WeeklyArenaProgressMilestone& milestone, int index) {
    // The claimed bit goes first, so a claimed node stays Claimed even when the battles shown fall
    // short of it.
    if (Bit(status.progressClaimedMask, index)) return NodeState::Claimed;
    if (ShownBattles(status) < milestone.requiredBattles) return NodeState::Locked;
    return status.canClaimProgress ? NodeState::Claimable : NodeState::Reached;
}

float NodeX(int requiredBattles, int goal, float width) {
    const float share =
        std::clamp(static_cast<float>(requiredBattles) / static_cast<float>(std::max(1, goal)), 0.0f, 1.0f);
    // The origin is the middle of the track: with width 700 and goal 12, 3 battles give -350 + 35
    // + 630 * 0.25 = -157.5.
    return -width / 2 + 35 + (width - 70) * share;
}

int MergeClaimedMask(int before, int answered) { return std::max(0, before) | std::max(0, answered); }

int NewlyClaimed(int before, int after, int completedBattles,
                 const std::vector<WeeklyArenaProgressMilestone>& milestones) {
    const int added = after & ~std::max(0, before);
    if (added != 0) return added;
    // Before 1, after 1 and 5 battles on the fallback milestones add no bit, so the reached and
    // unclaimed milestones 1 and 2 are returned as 6.
    int reached = 0;
    for (int i = 0; i < static_cast<int>(milestones.size()) && i < 31; ++i) {
        if (completedBattles >= milestones[i].requiredBattles && !Bit(before, i)) reached |= 1 << i;
    }
    return reached;
}

std::string FormatRewardAmount(const std::string& key, int amount) {
    if (key == "Energy") return fmt::format("{} Energy", amount);
    if (key == "Gold") return Grouped(amount) + " Gold";
    if (key == "Gems") return fmt::format("{} Gems", amount);
    if (key == "UpgradeIronOre") return fmt::format("x{} Iron Ore", amount);
    if (key == "SkillTomeUncommon") return fmt::format("x{} Tome", amount);
    return fmt::format("x{} {}", amount, ChestLootRoller::FriendlyName(key));
}

}  // namespace qv::ArenaClashProgress
