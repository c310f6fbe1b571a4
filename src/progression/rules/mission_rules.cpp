/*
 * Applies the mission rules directly to a player profile: it resets dailies, counts events, names
 * what blocks a claim, and pays missions and the daily bundle. The obstacle functions only read,
 * while the grant functions pay without asking again, so a caller checks the obstacle first and
 * grants afterwards. Progress, claim marks and balances live in the profile; nothing is remembered
 * here between calls.
 */
#include "progression/rules/mission_rules.h"

#include <algorithm>

#include "base/date_time.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "progression/rules/claim_request_id.h"

namespace qv::MissionRules {

bool ResetDailyMissionsForDay(PlayerProfile& profile, const MissionCatalogue& missions, std::string_view dayKey) {
    // Only a later day resets, so calling again with the same key leaves the progress as it is.
    if (!IsLaterDay(dayKey, profile.lastDailyResetUtc)) return false;
    profile.lastDailyResetUtc = dayKey;
    profile.dailyBundleClaimed = false;
    const std::vector<std::string> dailies = missions.GetDailyMissionIds();
    for (MissionProgress& entry : profile.missionProgress) {
        // Rebuilding the entry from its id alone puts its other fields back to their defaults.
        if (std::ranges::find(dailies, entry.missionId) != dailies.end()) entry = {.missionId = entry.missionId};
    }
    return true;
}

bool CountEvent(PlayerProfile& profile, const MissionCatalogue& missions, MissionEvent event, int amount) {
    if (event == MissionEvent::None || amount <= 0) return false;
    bool changed = false;
    for (const MissionData* mission : missions.All()) {
        if (mission->trackEvent != event) continue;
        const int stored = profile.GetMissionProgress(mission->missionId);
        // The sum is made in 64 bits so it cannot overflow before the cap: 8 stored plus 5 with a
        // goal of 10 gives 10.
        const int next = static_cast<int>(std::min<int64_t>(int64_t{stored} + amount, mission->goalAmount));
        if (next == stored) continue;
        profile.SetMissionProgress(mission->missionId, next);
        changed = true;
    }
    return changed;
}

// The order decides the answer: an unfinished tier behind an unclaimed one reports
// "mission_incomplete", not the lock.
std::string ClaimObstacle(const PlayerProfile& profile, const MissionData& mission) {
    if (profile.IsMissionClaimed(mission.missionId)) return "already_claimed";
    if (profile.GetMissionProgress(mission.missionId) < mission.goalAmount) return "mission_incomplete";
    if (mission.type == MissionType::Achievement && !mission.requiredAchievementMissionId.empty() &&
        !profile.IsMissionClaimed(mission.requiredAchievementMissionId))
        return "achievement_tier_locked";
    return {};
}

void GrantReward(PlayerProfile& profile, MissionRewardType type, int amount, std::string_view itemKey) {
    if (amount <= 0) return;
    switch (type) {
        case MissionRewardType::Gold: profile.gold += amount; break;
        case MissionRewardType::Gem: profile.gems += amount; break;
        case MissionRewardType::Item:
            if (!itemKey.empty()) profile.AddItem(itemKey, amount);
            break;
        case MissionRewardType::Energy:
            // The outer max protects energy already above the ceiling: 2,100 plus 50 stays 2,100,
            // while 1,980 plus 50 becomes 2,000.
            profile.energy = std::max(profile.energy, std::min(kEnergyGrantCeiling, profile.energy + amount));
            break;
    }
}

int SyncOrrerySigilBalance(PlayerProfile& profile) {
    profile.orrerySigilBalance = std::max(0, profile.GetItemCount(kSigilKey));
    return profile.orrerySigilBalance;
}

void GrantMission(PlayerProfile& profile, const MissionData& mission) {
    GrantReward(profile, mission.rewardType, mission.rewardAmount, mission.rewardItemKey);
    if (mission.HasBonusReward())
        GrantReward(profile, mission.bonusRewardType, mission.bonusRewardAmount, mission.bonusRewardItemKey);
    // Runs after both payments, since either may have changed the sigil count that this field
    // mirrors.
    SyncOrrerySigilBalance(profile);
    profile.MarkMissionClaimed(mission.missionId);
}

bool AllDailiesClaimed(const PlayerProfile& profile, const MissionCatalogue& missions) {
    const std::vector<const MissionData*> dailies = missions.GetByType(MissionType::Daily);
    // all_of is true for an empty list, so a catalogue without dailies is ruled out first.
    return !dailies.empty() && std::ranges::all_of(dailies, [&](const MissionData* daily) {
        return profile.IsMissionClaimed(daily->missionId);
    });
}

bool IsBundleClaimedOn(const PlayerProfile& profile, std::string_view dayKey) {
    // Judged by the stored claim time, not by the dailyBundleClaimed flag.
    return !profile.dailyBundleLastClaimUtc.empty() && !IsLaterDay(dayKey, profile.dailyBundleLastClaimUtc);
}

std::string BundleObstacle(const PlayerProfile& profile, const MissionCatalogue& missions, std::string_view dayKey) {
    if (!AllDailiesClaimed(profile, missions)) return "bundle_incomplete";
    if (IsBundleClaimedOn(profile, dayKey)) return "already_claimed";
    return {};
}

void GrantBundle(PlayerProfile& profile, DateTime now) {
    profile.gold += kBundleGold;
    profile.gems += kBundleGems;
    profile.AddItem("UpgradeMythrilShard", kBundleMythril);
    profile.AddItem("UpgradeSteelIngot", kBundleSteel);
    profile.dailyBundleClaimed = true;
    profile.dailyBundleLastClaimUtc = now.ToIso();
}

std::string BuildRequestId(std::string_view value) { return CleanClaimRequestId(value, "mission_request"); }

std::string MissionClaimRequestId(const MissionData& mission, std::string_view missionDay) {
    // Before cleaning, a daily with the id d1 on 2024-05-07 gives mission_d1_20240507.
    const std::string day = mission.type == MissionType::Achievement ? "lifetime" : Replace(missionDay, "-", "");
    return BuildRequestId("mission_" + mission.missionId + "_" + day);
}

std::string BundleRequestId(std::string_view missionDay) {
    return BuildRequestId("mission_bundle_" + Replace(missionDay, "-", ""));
}

}  // namespace qv::MissionRules
