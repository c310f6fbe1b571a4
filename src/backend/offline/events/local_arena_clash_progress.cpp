/*
 * Keeps a player's battle count, claimed milestones and daily bounty list in one stored record per
 * event id. The profile carries its own copy of the count and the mask, and LoadAndSync merges the
 * two before either is relied on. Claiming then changes record and profile in memory only, so the
 * caller has to save both afterwards.
 */
#include "backend/offline/events/local_arena_clash_progress.h"

#include "analytics/analytics_tracker.h"
#include "base/clock.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "events/rules/weekly_arena_event_profile.h"
#include "events/rules/weekly_arena_event_progress.h"
#include "events/weekly_arena_event_schedule.h"
#include "platform/stored_record.h"
#include "progression/mission_tracker.h"

namespace qv {
namespace {

constexpr const char* ProgressPrefKeyPrefix = "local_weekly_arena_progress_v1_";
constexpr const char* kSource = "weekly_arena_progress";

// The grant comes first because the currency reports pass the profile's balance, which has to be
// the one after the reward.
void GrantProgressDrop(PlayerProfile& profile, const WeeklyArenaProgressMilestone& milestone) {
    const std::string& key = milestone.rewardKey;
    const int amount = milestone.amount;
    std::string rewardType = key;
    WeeklyArenaEventProgress::ApplyGrant(profile, milestone);
    if (milestone.isGold) {
        MissionTracker::OnEvent(MissionEvent::GoldGained, amount);
        AnalyticsTracker::TrackCurrencyEarned("gold", amount, kSource, profile.gold);
    } else if (milestone.isGems) {
        AnalyticsTracker::TrackCurrencyEarned("gems", amount, kSource, profile.gems);
    } else if (key == "Energy") {
        EnergyManager::NotifyAuthoritativeChanged();
        AnalyticsTracker::TrackCurrencyEarned("energy", amount, kSource, profile.energy);
    } else {
        // Currencies report their own key as the type; anything else is reported under the common
        // type, with the key naming the item.
        rewardType = "Item";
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
    // The storage key holds the event id but not the owner, so accounts on one device share a
    // slot, and the next save replaces what another account left there.
    if (!progress || progress->eventId != eventId || progress->ownerPlayerId != owner) {
        progress = LocalArenaClashProgress{.eventId = eventId, .ownerPlayerId = owner};
    }
    // The day is the UTC one, so bounties reopen at UTC midnight whatever the local time. The
    // change stays in memory until someone saves.
    WeeklyArenaEventProfile::EnterBountyDay(progress->dailyKey, progress->dailyScoredOpponentIds,
                                            Clock::UtcNow().CompactDayKey());
    return std::move(*progress);
}

LocalArenaClashProgress LocalArenaClashProgress::LoadAndSync(PlayerProfile& profile) {
    LocalArenaClashProgress progress = Load(profile.weeklyArenaEventId, &profile);
    // A stored 4 against a profile's 6 gives 6 on both sides, as long as the goal is not lower.
    progress.completedBattles = Clamp(std::max(progress.completedBattles, profile.weeklyArenaEventCompletedBattles), 0,
                                      WeeklyArenaEventSchedule::ProgressGoal);
    // A claim known to either side counts: masks 1 and 4 merge to 5, so neither milestone is paid
    // again.
    progress.claimedMask |= profile.weeklyArenaEventProgressClaimMask;
    profile.weeklyArenaEventCompletedBattles = progress.completedBattles;
    profile.weeklyArenaEventProgressClaimMask = progress.claimedMask;
    progress.Save();
    return progress;
}

void LocalArenaClashProgress::Save() const { SaveStoredRecord(ProgressPrefKeyPrefix + eventId, *this); }

std::vector<WeeklyArenaProgressMilestone> LocalArenaClashProgress::Milestones() const {
    return WeeklyArenaEventProgress::Milestones(completedBattles, claimedMask);
}

std::vector<ServerLootDrop> LocalArenaClashProgress::ClaimMilestones(PlayerProfile& profile) {
    const std::vector<WeeklyArenaProgressMilestone> milestones = Milestones();
    std::vector<ServerLootDrop> drops;
    for (size_t index = 0; index < milestones.size(); ++index) {
        const WeeklyArenaProgressMilestone& milestone = milestones[index];
        if (!milestone.claimable) continue;
        // The bit is the milestone's position in the list, so index 2 sets 4. Reordering the list
        // would tie old claims to other rewards.
        claimedMask |= 1 << index;
        profile.weeklyArenaEventProgressClaimMask = claimedMask;
        GrantProgressDrop(profile, milestone);
        drops.push_back(WeeklyArenaEventProgress::DropOf(milestone));
    }
    return drops;
}

}  // namespace qv
