// Who an offer operation runs for: captured before its first await and checked after every one, so that an answer
// that arrives after a sign-out, an account switch or a restart never lands on another account.
#pragma once

#include <memory>
#include <optional>

#include "app/game_services.h"

namespace qv {

class Store;

struct SequentialOfferOperationContext {
    AccountFence fence;
    std::shared_ptr<Store> iap;  // the store at capture; only purchases for real money require it
};

namespace SequentialOfferAccountFence {

// None unless the profile is the signed-in player's, with a player id that its backend agrees on.
std::optional<SequentialOfferOperationContext> TryCapture(const std::shared_ptr<PlayerProfile>& profile,
                                                          bool requireIap);
bool IsCurrent(const SequentialOfferOperationContext& context, bool requireIap);
bool SameOwner(const SequentialOfferOperationContext& left, const SequentialOfferOperationContext& right);

}  // namespace SequentialOfferAccountFence
}  // namespace qv
