/*
 * Ties an offer operation to the account and store it began with. TryCapture takes a snapshot and
 * puts it through IsCurrent, the same test that callers repeat after a wait, so a context that is
 * already stale is never handed out.
 */
#include "offers/sequential_offer_account_fence.h"

#include "backend/backend_service.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "platform/store.h"

namespace qv::SequentialOfferAccountFence {

std::optional<SequentialOfferOperationContext> TryCapture(const std::shared_ptr<PlayerProfile>& profile,
                                                          bool requireIap) {
    // Compares pointers, so a copy of the player's profile is refused even with the same id.
    if (!profile || profile != GameServices::Player()) return std::nullopt;
    SequentialOfferOperationContext context{AccountFence::Capture(), Store::Current()};
    if (IsBlank(profile->playerId)) return std::nullopt;
    if (!IsCurrent(context, requireIap)) return std::nullopt;
    return context;
}

bool IsCurrent(const SequentialOfferOperationContext& context, bool requireIap) {
    const AccountFence& fence = context.fence;
    if (!fence.IsCurrent() || !fence.backend || !fence.profile || IsBlank(fence.playerId)) return false;
    if (fence.backend->PlayerId() != fence.playerId || fence.profile->playerId != fence.playerId) return false;
    // Without requireIap a missing or replaced store does not matter.
    return !requireIap || (context.iap && context.iap == Store::Current());
}

// The store is left out: two contexts of one account match even if their stores differ.
bool SameOwner(const SequentialOfferOperationContext& left, const SequentialOfferOperationContext& right) {
    return left.fence.backend == right.fence.backend && left.fence.profile == right.fence.profile &&
           left.fence.playerId == right.fence.playerId && left.fence.generation == right.fence.generation &&
           left.fence.serverGeneration == right.fence.serverGeneration;
}

}  // namespace qv::SequentialOfferAccountFence
