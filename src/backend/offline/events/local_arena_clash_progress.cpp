#include "backend/offline/events/local_arena_clash_progress.h"

#include "analytics/analytics_tracker.h"
#include "base/clock.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "events/weekly_arena_event_schedule.h"
#include "platform/stored_record.h"
#include "progression/mission_tracker.h"

namespace qv {
namespace {

constexpr const char* ProgressPrefKeyPrefix = "local_weekly_arena_progress_v1_";
constexpr const char* kSource = "weekly_arena_progress";

struct MilestoneRule {
    int battles;
    std::string_view rewardKey;
    int amount;
};

constexpr MilestoneRule kMilestones[] = {
    {1, "Energy", 10}, {3, "Gold", 500}, {5, "UpgradeIronOre", 8}, {8, "Gems", 15}, {12, "SkillTomeUncommon", 1},
};

void GrantProgressDrop(PlayerProfile& profile, const WeeklyArenaProgressMilestone& milestone) {
    const std::string& key = milestone.rewardKey;
    const int amount = milestone.amount;
    std::string rewardType = key;
    if (milestone.isGold) {
        profile.gold += amount;
        MissionTracker::OnEvent(MissionEvent::GoldGained, amount);
        AnalyticsTracker::TrackCurrencyEarned("gold", amount, kSource, profile.gold);
    } else if (milestone.isGems) {
        profile.gems += amount;
        AnalyticsTracker::TrackCurrencyEarned("gems", amount, kSource, profile.gems);
    } else if (key == "Energy") {
        profile.energy = SaturatingAdd(profile.energy, amount);
        EnergyManager::NotifyAuthoritativeChanged();
        AnalyticsTracker::TrackCurrencyEarned("energy", amount, kSource, profile.energy);
    } else {
        rewardType = "Item";
        profile.AddItem(key, amount);
        AnalyticsTracker::TrackItemEarned(key, amount, kSource);
    }
    AnalyticsTracker::TrackRewardClaimed(kSource, rewardType, key, amount,
                                         fmt::format("battle_{}", milestone.requiredBattles));
}

}  // namespace

std::string LocalArenaClashProgress::OwnerId(const PlayerProfile* profile) {
    return profile ? OrElse(profile->playerId, LocalBoard::YouId) : LocalBoard::YouId;
}

LocalArenaClashProgress LocalArenaClashProgress::Load(const std::string& eventId, const PlayerProfile* profile) {
    const std::string owner = OwnerId(profile);
    auto progress = LoadStoredRecord<LocalArenaClashProgress>(ProgressPrefKeyPrefix + eventId);
    if (!progress || progress->eventId != eventId || progress->ownerPlayerId != owner) {
        progress = LocalArenaClashProgress{.eventId = eventId, .ownerPlayerId = owner};
    }
    const std::string today = Clock::UtcNow().CompactDayKey();
    if (std::exchange(progress->dailyKey, today) != today) progress->dailyScoredOpponentIds.clear();
    return std::move(*progress);
}

LocalArenaClashProgress LocalArenaClashProgress::LoadAndSync(PlayerProfile& profile) {
    LocalArenaClashProgress progress = Load(profile.weeklyArenaEventId, &profile);
    progress.completedBattles = Clamp(std::max(progress.completedBattles, profile.weeklyArenaEventCompletedBattles), 0,
                                      WeeklyArenaEventSchedule::ProgressGoal);
    progress.claimedMask |= profile.weeklyArenaEventProgressClaimMask;
    profile.weeklyArenaEventCompletedBattles = progress.completedBattles;
    profile.weeklyArenaEventProgressClaimMask = progress.claimedMask;
    progress.Save();
    return progress;
}

void LocalArenaClashProgress::Save() const { SaveStoredRecord(ProgressPrefKeyPrefix + eventId, *this); }

std::vector<WeeklyArenaProgressMilestone> LocalArenaClashProgress::Milestones() const {
    std::vector<WeeklyArenaProgressMilestone> milestones;
    for (const MilestoneRule& rule : kMilestones) {
        const bool earned = completedBattles >= rule.battles;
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

std::vector<ServerLootDrop> LocalArenaClashProgress::ClaimMilestones(PlayerProfile& profile) {
    const std::vector<WeeklyArenaProgressMilestone> milestones = Milestones();
    std::vector<ServerLootDrop> drops;
    for (size_t index = 0; index < milestones.size(); ++index) {
        const WeeklyArenaProgressMilestone& milestone = milestones[index];
        if (!milestone.claimable) continue;
        claimedMask |= 1 << index;
        profile.weeklyArenaEventProgressClaimMask = claimedMask;
        GrantProgressDrop(profile, milestone);
        drops.push_back({.key = milestone.rewardKey,
                         .amount = milestone.amount,
                         .isGold = milestone.isGold,
                         .isGems = milestone.isGems});
    }
    return drops;
}

}  // namespace qv
