/*
 * Runs the checks before a one-time offer may go to the store, local ones first and the backend's
 * confirmation last. The first check that fails ends the coroutine with an empty result, most
 * often through Refuse. A pass returns the captured account context for the caller to go on with.
 */
#include "offers/offer_purchase_opening.h"

#include "app/game_services.h"
#include "base/log.h"
#include "offers/offer_purchase_events.h"
#include "offers/shop_item_data.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// Returns nullopt so that a check can refuse in a single `co_return`. A null toast records the
// failure without telling the player.
std::nullopt_t Refuse(const OfferPurchaseTerms& terms, const char* reason, const char* toast, float seconds) {
    OfferPurchaseEvents::TrackFailed(terms.productId, terms.source, reason);
    if (toast) Toast::Show(toast, seconds);
    return std::nullopt;
}

}  // namespace

Task<std::optional<SequentialOfferOperationContext>> OpenOfferPurchase(OfferPurchaseTerms terms,
                                                                       std::shared_ptr<PlayerProfile> profile,
                                                                       const ShopItemData* item) {
    // Both null checks come first, because the later ones dereference the profile and the item.
    if (!profile) co_return Refuse(terms, "no_profile", "The offer could not be opened. Please try again.", 3);
    if (!item) co_return Refuse(terms, "no_offer_asset", "The offer could not be opened. Please try again.", 3);
    if (terms.purchased(*profile)) {
        OfferPurchaseEvents::TrackBlockedDuplicate(terms.productId, terms.source, terms.ownedReason);
        Toast::Show("You already own this pack.", 2.5f);
        co_return std::nullopt;
    }
    if (item->iapProductId != terms.productId) {
        Log::Error("{} Offer asset has an unexpected product id: {}", terms.logPrefix, item->iapProductId);
        co_return Refuse(terms, "product_id_mismatch", "This offer is misconfigured and was not charged.", 3.5f);
    }
    auto context = SequentialOfferAccountFence::TryCapture(profile, true);
    if (!context) co_return Refuse(terms, "account_context_unavailable", nullptr, 0);
    // The service has no store to check a payment with, so it grants nothing that a device says it paid.
    if (!GameServices::IsOffline())
        co_return Refuse(terms, "store_unverified", OfferPurchaseEvents::kOnlineUnavailable, 4);
    const bool started = co_await terms.ensureStarted(profile);
    // The account may have changed during the wait. The result then belongs to someone else, so
    // the purchase ends without a toast or an event.
    if (!SequentialOfferAccountFence::IsCurrent(*context, true)) co_return std::nullopt;
    // A start that succeeded is not enough: the offer must also count as verified for this
    // profile.
    if (!started || !terms.verified(*profile)) {
        if (terms.unverifiedWarning) Log::Warning("{} {}", terms.logPrefix, terms.unverifiedWarning);
        co_return Refuse(terms, "offer_unavailable",
                         "The offer could not be verified. Check your connection and try again.", 3.5f);
    }
    co_return context;
}

}  // namespace qv
