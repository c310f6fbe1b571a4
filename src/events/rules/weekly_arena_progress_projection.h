// An instant claim of the arena clash's participation milestones: frozen from the trusted status, applied to the
// profile at once, and later matched exactly against the server's answer or taken back.
#pragma once

#include <string>
#include <vector>

#include "base/record.h"
#include "core/records/reward_records.h"
#include "core/records/weekly_event_records.h"

namespace qv {

struct PlayerProfile;

struct WeeklyArenaProgressProjection {
    std::string ownerPlayerId;
    std::string requestId;
    std::string eventId;
    int priorClaimedMask = 0;
    int targetClaimedMask = 0;
    int completedBattles = 0;
    std::vector<StarRewardGrant> rewards;

    QV_RECORD(ownerPlayerId, requestId, eventId, priorClaimedMask, targetClaimedMask, completedBattles, rewards)
};

namespace WeeklyArenaProgressInstantClaimProjection {

inline constexpr int MaxMilestones = 30;

// Fails with "reward_contract_invalid", "reward_not_claimable" or "status_stale".
bool TryCreate(const PlayerProfile* profile, const std::string& ownerPlayerId, const WeeklyArenaEventStatus& status,
               WeeklyArenaProgressProjection& projection, std::string& errorCode);
std::string BuildRequestId(const std::string& eventId, int prior, int target);
bool ContractsMatch(const WeeklyArenaProgressProjection& left, const WeeklyArenaProgressProjection& right);
bool IsValidJournal(const WeeklyArenaProgressProjection& projection, const std::string& ownerPlayerId);
bool ProfileOwnsProjection(const PlayerProfile& profile, const WeeklyArenaProgressProjection& projection);
bool Apply(PlayerProfile& profile, const WeeklyArenaProgressProjection& projection);
// Forward adds the rewards, reverse takes them back, floored at 0. False, with nothing changed, for a bad list.
bool TryApplyRewards(PlayerProfile& profile, const std::vector<StarRewardGrant>& rewards, bool reverse);
bool RollBack(PlayerProfile& profile, const WeeklyArenaProgressProjection& projection);
WeeklyArenaProgressClaimResult BuildImmediateResult(const WeeklyArenaProgressProjection* projection);
bool ExactClaimResponseMatches(const WeeklyArenaProgressProjection& projection,
                               const WeeklyArenaProgressClaimResult& result);
bool DropMatches(const StarRewardGrant& reward, const ServerLootDrop& drop);
bool CanonicalAlreadyContainsTarget(const WeeklyArenaProgressProjection& projection,
                                    const WeeklyArenaProgressClaimResult& result);
bool ContainsEnergy(const WeeklyArenaProgressProjection& projection);
int CountBits(int mask);

}  // namespace WeeklyArenaProgressInstantClaimProjection
}  // namespace qv
