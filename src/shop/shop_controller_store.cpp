// Purchases for real money: the platform's store takes the payment, and the device grants what was paid for. A store
// that takes no money (the desktop's) refuses before anything is charged.
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "base/format.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "offers/offer_purchase_events.h"
#include "offers/shop_item_data.h"
#include "platform/store.h"
#include "shop/rules/store_purchase_grants.h"
#include "shop/shop_controller.h"
#include "shop/store_deliveries.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kOnlineUnavailable = OfferPurchaseEvents::kOnlineUnavailable;

// Codes without a text of their own, including new ones, get the general sentence.
std::string RefusalText(const std::string& code) {
    if (code == "already_purchased") return "You already own this pack.";
    if (code == "gem_pass_full") return "Your Daily Gem Pass is already full.";
    return "This offer is currently unavailable.";
}

}  // namespace

Task<> ShopController::PerformRealMoneyPurchase(const ShopItemData* item) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!item || !profile || _storePurchaseInFlight) co_return;
    const std::shared_ptr<Store> store = Store::Current();
    if (!store || !store->CanPurchase()) {
        Toast::Show(Store::kUnavailableMessage, 4.0f);
        co_return;
    }
    // The service has no store of its own to check a payment with, so it grants nothing that a device says it paid.
    if (!GameServices::IsOffline()) {
        Toast::Show(kOnlineUnavailable, 4.0f);
        co_return;
    }
    // Asked before the store is opened, so that a pack the player cannot receive is refused while
    // nothing has been charged. Grant can still refuse after the payment.
    if (const std::string refusal = StorePurchaseGrants::CanGrant(*profile, *item); !refusal.empty()) {
        Toast::Show(RefusalText(refusal), 3.0f);
        co_return;
    }
    // The payment may take long enough for the account to change or the shop to close, and the two
    // are checked separately below.
    const AccountFence fence = AccountFence::Capture();
    const Ref<ShopController> self(this);
    _storePurchaseInFlight = true;
    const Store::Purchase purchase = co_await store->Buy(item->iapProductId);
    if (self) self->_storePurchaseInFlight = false;
    // A payment that ends under another account is not granted here, so that the pack does not
    // land on the wrong profile.
    if (!fence.IsCurrent()) co_return;
    // A closed shop does not stop the grant: the screen is passed as null and only its refresh is
    // skipped.
    FinishRealMoneyPurchase(*fence.profile, *item, purchase, self ? self.Get() : nullptr);
}

void ShopController::FinishRealMoneyPurchase(PlayerProfile& profile, const ShopItemData& item,
                                             const Store::Purchase& purchase, ShopController* screen) {
    // Only a completed payment goes on to the grant. Every other outcome ends with its message and
    // leaves the profile untouched.
    switch (purchase.outcome) {
        case Store::Outcome::Completed: break;
        case Store::Outcome::Deferred:
            return Toast::Show("Your purchase is waiting for approval. It will arrive once it is paid.", 3.5f);
        case Store::Outcome::Cancelled: return Toast::Show("Purchase cancelled. Nothing was charged.", 2.5f);
        case Store::Outcome::Failed:
            return Toast::Show(
                purchase.message.empty() ? "The purchase failed. Nothing was charged." : purchase.message, 3.5f);
    }
    // Read before the grant, which changes the profile in place.
    const int64_t gemsBefore = profile.gems;
    if (const std::string refusal = StorePurchaseGrants::Grant(profile, item); !refusal.empty()) {
        // The money is already taken at this point, so the refusal is logged as an error, and the
        // return leaves the delivery unsettled.
        Log::Error("[Shop] A paid purchase of {} could not be granted: {}", item.iapProductId, refusal);
        return Toast::Show(RefusalText(refusal), 3.0f);
    }
    // The gems spent are 0 because the item was paid for with money.
    AnalyticsTracker::TrackShopPurchase("shop_item_purchased", item, ToString(item.category), 0);
    // Must come after the grant: settling first would close a delivery whose goods might still be
    // refused.
    StoreDeliveries::Settle(purchase);
    Store::PurchaseCompleted().Raise(item.iapProductId);
    Toast::Show("Purchase complete: " + item.displayName, 2.5f);
    if (!screen) return;
    screen->Populate(false);
    screen->RefreshHeader();
    // Written after the header's refresh so that the label ends on the final total.
    if (profile.gems > gemsBefore && screen->gemText) screen->gemText->SetText(Grouped(profile.gems));
}

}  // namespace qv
