// Neutral bodies of the online game's journal and claim outbox: both are always empty, and refuse whatever would need
// the server.
#include "app/game_services.h"
#include "campaign/boss_star_reward_manager.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/records/limited_event_records.h"
#include "economy/durable_economy_recovery.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_claim_coordinator.h"

namespace qv {

namespace DurablePendingEconomy {

void BindAccount(std::string_view) {}
void ResetForAccountChange() {}
bool HasBlockingPending() { return false; }
std::optional<Entry> GetPending(std::string_view, std::string_view) { return std::nullopt; }
void Put(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view) {}
void MarkActive(std::string_view, std::string_view) {}
void Resolve(std::string_view, std::string_view, const Outcome&) {}
void Quarantine(const Entry&, std::string_view, std::string_view) {}
void QueueProjectionRepair(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view) {}
void CompleteProjectionRepair(std::string_view, std::string_view, std::string_view, int64_t) {}
bool IsDefinitiveNoChange(std::string_view, std::string_view) { return false; }

}  // namespace DurablePendingEconomy

Task<> DurableEconomyRecovery::RunAsync(bool) { return CompletedTask(); }
bool DurableEconomyRecovery::IsRunning() { return false; }

namespace OptimisticClaimCoordinator {

// Offline there is nothing to journal.
ChapterStarRewardClaimResult ClaimChapterStarInstant(const ChapterData* chapter, PlayerProfile& profile, int threshold,
                                                     ContentDifficultyTier difficulty) {
    if (!GameServices::IsOffline()) return ChapterStarRewardManager::ServerClaimRequiredFailure();
    if (difficulty == ContentDifficultyTier::Tier2)
        return ChapterStarRewardManager::ClaimHardCampaignInstant(chapter, profile, threshold);
    const ChapterStarRewardClaimResult result = ChapterStarRewardManager::Claim(chapter, profile, threshold, true);
    if (result.success && DungeonWeeklyRotation::IsDungeonChapter(chapter))
        DungeonProgressStore::SaveFromProfile(profile);
    return result;
}

ChapterStarRewardClaimResult ClaimBossStarInstant(const BossDefinition* boss, PlayerProfile& profile, int threshold) {
    return BossStarRewardManager::Claim(boss, profile, threshold, GameServices::IsOffline());
}

LimitedProgressEventClaimResult ClaimLimitedProgressEventInstant(const LimitedProgressEventStatus&, int, int64_t) {
    return {{.errorCode = "reward_not_claimable", .errorMessage = "Event reward is not claimable"}};
}

bool HasPendingClaims() { return false; }
bool OwnsRequestId(std::string_view) { return false; }
bool HasPendingEnergyCredit(const PlayerProfile*) { return false; }
bool HasPendingDailyMarketGiftClaim(const PlayerProfile*) { return false; }
bool HasPendingReferralClaims() { return false; }
bool TryGetPendingReferralHeroProjection(const PlayerProfile*, const std::vector<std::string>&, std::string&,
                                         std::string&, std::string&) {
    return false;
}
int GetPendingLimitedProgressEventMask(std::string_view, std::string_view) { return 0; }
Task<bool> WaitForSettlementAsync(int) { return FromResult(true); }
void ResetForAccountChange() {}

Task<> DrainAsync() {
    OutboxSettled().Raise();
    return CompletedTask();
}

Event<>& OutboxSettled() {
    static Event<> event;
    return event;
}

}  // namespace OptimisticClaimCoordinator

}  // namespace qv
