// Neutral bodies of the claim families that are not built yet.
#include "app/game_services.h"
#include "campaign/boss_star_reward_manager.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "economy/optimistic_claim_outbox.h"

namespace qv {

namespace OptimisticClaimCoordinator {

// The reward families whose claims are not built yet journal nothing, so these never see an entry.

bool HasPendingReferralClaims() { return false; }
bool TryGetPendingReferralHeroProjection(const PlayerProfile*, const std::vector<std::string>&, std::string&,
                                         std::string&, std::string&) {
    return false;
}

Task<bool> SettleReferralAsync(GameServices*, std::shared_ptr<ClaimEntry>, int, std::string) {
    return FromResult(false);
}

}  // namespace OptimisticClaimCoordinator

}  // namespace qv
