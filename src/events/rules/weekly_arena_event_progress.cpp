/*
 * Keeps the table of arena participation milestones and builds their records, with flags for a
 * given battle count and claim mask. ApplyGrant pays one record into a profile and DropOf
 * describes the same reward as a drop. Neither looks at `claimable` nor marks a claim, so the
 * caller has to do both.
 */
#include "events/rules/weekly_arena_event_progress.h"

#include <string_view>

#include "base/math.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

struct MilestoneRule {
    int battles;
    std::string_view rewardKey;
    int amount;
};

// A row's position is its bit in stored claim masks, so reordering rows would turn old claims into
// claims of other milestones. The fallback arrays in arena_clash_progress.cpp repeat these values.
constexpr MilestoneRule kMilestones[] = {
    {1, "Energy", 10}, {3, "Gold", 500}, {5, "UpgradeIronOre", 8}, {8, "Gems", 15}, {12, "SkillTomeUncommon", 1},
};

}  // namespace

std::vector<WeeklyArenaProgressMilestone> WeeklyArenaEventProgress::Milestones(int completedBattles, int claimedMask) {
    std::vector<WeeklyArenaProgressMilestone> milestones;
    for (const MilestoneRule& rule : kMilestones) {
        const bool earned = completedBattles >= rule.battles;
        // The size before the push is the index of the current rule. With 5 battles and mask 1,
        // the first three are earned and the second and third are claimable.
        const bool claimed = (claimedMask & (1 << milestones.size())) != 0;
        milestones.push_back({.requiredBattles = rule.battles,
                              .rewardKey = std::string(rule.rewardKey),
                              .amount = rule.amount,
                              .isGold = rule.rewardKey == "Gold",
                              .isGems = rule.rewardKey == "Gems",
                              .earned = earned,
                              .claimed = claimed,
                              .claimable = earned && !claimed});
    }
    return milestones;
}

void WeeklyArenaEventProgress::ApplyGrant(PlayerProfile& profile, const WeeklyArenaProgressMilestone& milestone) {
    if (milestone.isGold) {
        profile.gold += milestone.amount;
    } else if (milestone.isGems) {
        profile.gems += milestone.amount;
    } else if (milestone.rewardKey == "Energy") {
        profile.energy = SaturatingAdd(profile.energy, milestone.amount);
    } else {
        profile.AddItem(milestone.rewardKey, milestone.amount);
    }
}

ServerLootDrop WeeklyArenaEventProgress::DropOf(const WeeklyArenaProgressMilestone& milestone) {
    return {
        .key = milestone.rewardKey, .amount = milestone.amount, .isGold = milestone.isGold, .isGems = milestone.isGems};
}

}  // namespace qv
