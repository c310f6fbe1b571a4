// What the player sends to the ladder: results, the defence team and the claim of the daily rewards.
#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "arena/pvp_manager.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "events/weekly_arena_event_manager.h"

namespace qv {
namespace {

// Used both before sending and after the answer. The error code lets a caller tell a changed
// account from a result that the server rejected.
LadderAttackResult AccountChanged(const char* message) {
    return {.errorMessage = message, .errorCode = "account_changed"};
}

}  // namespace

// Checks the account, sends the result with the battle's command log, checks the account again and
// only then touches the rank. Each failure comes back as a result with an error message, and the
// local rank stays as it was.
Task<LadderAttackResult> LadderManager::SubmitAttackResult(bool attackerWon) {
    const std::shared_ptr<IBackendService> backend = Backend();
    const std::shared_ptr<PlayerProfile> profile = Profile();
    const std::string playerId = profile ? profile->playerId : "";
    if (!IsArenaContextCurrent(backend, profile, playerId)) {
        co_return AccountChanged("Arena service is unavailable for the active account");
    }
    // During a ladder match only the match's own target counts. If that one is missing, the stored
    // attack target is not used in its place.
    const std::shared_ptr<LadderEntry> target =
        PvPContext::IsLadderMatch() ? PvPContext::LadderTarget() : AttackTarget();
    if (!target || target->playerId.empty()) co_return {.errorMessage = "Arena opponent was lost"};

    Log::Info("[Arena] Submitting verified result for {}: won={}", target->playerId, BoolText(attackerWon));
    const BattleManager* battle = BattleManager::Instance();
    // With no battle instance an empty log is sent instead of reading through a null pointer.
    const LadderAttackResult result =
        co_await backend->SubmitLadderAttack(target->playerId, attackerWon, battle ? battle->CommandLog() : FightLog{});
    // The player may have switched accounts during the wait. Without this check the old account's
    // new rank would be written over the present one.
    if (!IsArenaContextCurrent(backend, profile, playerId)) {
        co_return AccountChanged("The Arena result belongs to the previous account");
    }
    if (!result.success) {
        Log::Warning("[Arena] Result rejected: {}", OrElse(result.errorMessage, "no response"));
        co_return result;
    }

    WeeklyArenaEventManager::RecordAcceptedResult(result, *backend, *profile);
    // A new rank of 0 or less leaves the ranks alone. With a best of 12, a new rank of 9 sets both
    // to 9, while 15 changes the current rank and keeps the best at 12.
    if (result.newRank > 0) {
        CurrentRank = result.newRank;
        profile->ladderRank = result.newRank;
        if (profile->ladderBestRank <= 0 || result.newRank < profile->ladderBestRank)
            profile->ladderBestRank = result.newRank;
    }
    // Not awaited, so the caller gets its result without waiting for the refresh. It is forced,
    // because a fetch that began before this attack could still carry the old rank and attempts.
    RefreshArenaState(true);
    NotifyArenaStateChanged();
    Log::Info("[Arena] Result accepted: won={} oldRank={} newRank={} swapped={}", BoolText(result.attackerWon),
              result.oldRank, result.newRank, BoolText(result.positionsSwapped));
    co_return result;
}

// Takes the ids by value. SyncDefenseTeamMetadataAsync passes the profile's own list, which
// CacheRank may rewrite while this waits.
Task<bool> LadderManager::SaveDefenseTeam(std::vector<std::string> heroIds) {
    // Tested before the backend is asked, so a team with a single unsupported hero is never sent.
    const std::vector<std::string> unsupported = ArenaCombatSnapshotContract::UnsupportedHeroIds(heroIds);
    if (!unsupported.empty()) {
        Log::Warning("[Arena] Defense save blocked: {}",
                     ArenaCombatSnapshotContract::UnsupportedHeroMessage(unsupported, true));
        co_return false;
    }
    const std::shared_ptr<IBackendService> backend = Backend();
    const std::shared_ptr<PlayerProfile> profile = Profile();
    const std::string playerId = profile ? profile->playerId : "";
    if (!IsArenaContextCurrent(backend, profile, playerId)) co_return false;
    const bool saved = co_await backend->SaveDefenseTeam(heroIds);
    if (!saved || !IsArenaContextCurrent(backend, profile, playerId)) co_return false;
    // Reads the entry back, forced, so that CacheRank can bring the profile's team and power in
    // line with the server. The profile's team is not set from heroIds here.
    const std::shared_ptr<LadderEntry> entry = co_await FetchMyArenaEntry(true);
    // True means saved and read back. A save whose read-back fails, or is overtaken by a newer
    // fetch, gives false.
    co_return entry&& IsArenaContextCurrent(backend, profile, playerId);
}

Task<bool> LadderManager::SyncDefenseTeamMetadataAsync() {
    const std::shared_ptr<PlayerProfile> profile = Profile();
    // An empty team is never sent from here, so a profile that has not loaded its defence yet
    // cannot blank the one on the server.
    if (Backend() && profile && !profile->pvpDefenseTeam.empty()) {
        co_return co_await SaveDefenseTeam(profile->pvpDefenseTeam);
    }
    co_return co_await RefreshArenaState(true);
}

// Starts the sync and drops its outcome. Callers that need to know whether it worked must await
// the Async form.
void LadderManager::SyncDefenseTeamMetadataIfPossible() { SyncDefenseTeamMetadataAsync(); }

Task<std::vector<PendingLadderReward>> LadderManager::ClaimPendingRewards() {
    const std::shared_ptr<IBackendService> backend = Backend();
    if (!backend) co_return std::vector<PendingLadderReward>{};
    const std::shared_ptr<PlayerProfile> profile = Profile();
    std::vector<PendingLadderReward> rewards = co_await backend->ClaimPendingLadderRewards();
    // The day's ladder rewards are collected: the menu's ranking badge waits for the next day.
    if (profile && profile == Profile() && IsArenaContextCurrent(backend, profile, profile->playerId)) {
        // Stamped for an empty list too, since the claim itself is what counts for the day. It
        // must come before the sync below, which is handed the profile with the new stamp.
        profile->pvpLastDailyClaimUtc = Clock::UtcNow().ToIso();
        PvPManager::SyncPvpStateToPrefs(*profile);
    }
    co_return rewards;
}

}  // namespace qv
