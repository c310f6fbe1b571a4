// Neutral bodies of the claim families that are not built yet.
#include "app/game_services.h"
#include "campaign/boss_star_reward_manager.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/records/limited_event_records.h"
#include "economy/optimistic_claim_outbox.h"

namespace qv {

namespace OptimisticClaimCoordinator {

// The reward families whose claims are not built yet journal nothing, so these never see an entry.
LimitedProgressEventClaimResult ClaimLimitedProgressEventInstant(const LimitedProgressEventStatus&, int, int64_t) {
    return {{.errorCode = "reward_not_claimable", .errorMessage = "Event reward is not claimable"}};
}

bool HasPendingReferralClaims() { return false; }
bool TryGetPendingReferralHeroProjection(const PlayerProfile*, const std::vector<std::string>&, std::string&,
                                         std::string&, std::string&) {
    return false;
}
int GetPendingLimitedProgressEventMask(std::string_view, std::string_view) { return 0; }

Task<bool> SettleLimitedProgressEventAsync(GameServices*, std::shared_ptr<ClaimEntry>, int, std::string) {
    return FromResult(false);
}
Task<bool> SettleReferralAsync(GameServices*, std::shared_ptr<ClaimEntry>, int, std::string) {
    return FromResult(false);
}

}  // namespace OptimisticClaimCoordinator

}  // namespace qv
