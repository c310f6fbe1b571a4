// The checks that open a purchase of a one-time offer for real money, the same for the welcome and the hero-ascension
// offers: a profile and its offer, not bought yet, the offer's own product, the account captured with the store, an
// offline game, and the offer's terms confirmed by the backend for this player. Each refusal tells the player and
// analytics why; what the store answers is each offer's own.
#pragma once

#include <memory>
#include <optional>

#include "engine/async/task.h"
#include "offers/sequential_offer_account_fence.h"

namespace qv {

struct PlayerProfile;
struct ShopItemData;

struct OfferPurchaseTerms {
    const char* productId;
    const char* source;       // analytics' source
    const char* logPrefix;    // "[WelcomeOffer]"
    const char* ownedReason;  // a blocked repeat's reason
    bool (*purchased)(const PlayerProfile& profile);
    Task<bool> (*ensureStarted)(std::shared_ptr<PlayerProfile> profile);
    bool (*verified)(const PlayerProfile& profile);
    // Logged as a warning when the backend has not confirmed the offer; none when null.
    const char* unverifiedWarning = nullptr;
};

// The account captured with the store when the purchase may go to the store; none once the player has been told why.
Task<std::optional<SequentialOfferOperationContext>> OpenOfferPurchase(OfferPurchaseTerms terms,
                                                                       std::shared_ptr<PlayerProfile> profile,
                                                                       const ShopItemData* item);

}  // namespace qv
