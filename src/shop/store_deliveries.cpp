/*
 * Turns paid store purchases into saved rewards and closes them in the store, in the order grant,
 * note, save, finish. The note is a transaction id in a bounded list kept in Prefs, and a later
 * pass looks it up to finish a purchase without granting it again. One pass runs at a time, held
 * by a flag that stays set while the pass is suspended. The product id picks the grant: two offers
 * with managers of their own, the battle pass by prefix, the rest from the catalogue. A refusal
 * travels back as a short string, empty meaning success.
 */
#include "shop/store_deliveries.h"

#include <algorithm>
#include <vector>

#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "platform/prefs.h"
#include "shop/rules/shop_catalogue.h"
#include "shop/rules/store_purchase_grants.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// The transactions whose grants were saved, newest last, one a line. A note joins the profile's own save, so a kill
// leaves both or neither.
constexpr const char* kGrantedKey = "store_granted_transactions";
constexpr std::size_t kGrantedKept = 64;
constexpr std::string_view kBattlePassPrefix = "battle_pass_premium_";

std::vector<std::string> GrantedTransactions() { return Split(Prefs::GetString(kGrantedKey), '\n', EmptyParts::Drop); }

// Null entries are skipped and the first match wins; null when no item carries the id.
const ShopItemData* CatalogueItem(const std::string& productId) {
    for (const ShopItemData* item : ShopCatalogue::LoadAllShopItems())
        if (item && item->iapProductId == productId) return item;
    return nullptr;
}

std::string GrantWelcome(PlayerProfile& profile) {
    const ShopItemData* offer = WelcomeOfferManager::LoadOffer();
    if (!offer) return "invalid_item";
    if (profile.welcomeOfferPurchased) return "already_purchased";
    WelcomeOfferManager::GrantPurchase(profile, *offer, WelcomeOfferManager::kCurrentContractVersion);
    return "";
}

std::string GrantAscension(PlayerProfile& profile) {
    const ShopItemData* offer = RuvavirAscensionOfferManager::LoadOffer();
    if (!offer) return "invalid_item";
    if (profile.ruvavirAscensionOfferPurchased) return "already_purchased";
    RuvavirAscensionOfferManager::GrantPurchase(profile, *offer, RuvavirAscensionOfferManager::OfferContractVersion);
    return "";
}

// What the player is told arrived.
std::string ProductName(const std::string& productId) {
    const ShopItemData* item = productId == WelcomeOfferManager::kProductId ? WelcomeOfferManager::LoadOffer()
                               : productId == RuvavirAscensionOfferManager::kProductId
                                   ? RuvavirAscensionOfferManager::LoadOffer()
                                   : CatalogueItem(productId);
    if (item && !item->displayName.empty()) return item->displayName;
    return productId.starts_with(kBattlePassPrefix) ? "Premium Battle Pass" : "your purchase";
}

bool& Delivering() {
    static bool delivering = false;
    return delivering;
}

}  // namespace

bool StoreDeliveries::WasGranted(const std::string& transactionId) {
    const std::vector<std::string> granted = GrantedTransactions();
    return !transactionId.empty() && std::ranges::find(granted, transactionId) != granted.end();
}

void StoreDeliveries::NoteGranted(const std::string& transactionId) {
    // A repeated id is dropped here, so it cannot push an older one out of the bounded list.
    if (transactionId.empty() || WasGranted(transactionId)) return;
    std::vector<std::string> granted = GrantedTransactions();
    granted.push_back(transactionId);
    // Trims from the front, where the oldest ids stand: with 65 ids, end - 64 is begin + 1, so one
    // goes.
    if (granted.size() > kGrantedKept) granted.erase(granted.begin(), granted.end() - kGrantedKept);
    Prefs::SetString(kGrantedKey, Join(granted, "\n"));
}

// The grant must already be in the profile. The purchase is taken by value because a coroutine
// keeps its own copy of such a parameter across the wait for the save.
Task<bool> StoreDeliveries::Settle(Store::Purchase purchase) {
    NoteGranted(purchase.transactionId);
    const bool saved = co_await GameServices::SavePlayer();
    if (!saved) {
        Log::Warning("[Store] The grant of {} is not saved yet; the purchase stays unfinished", purchase.productId);
        co_return false;
    }
    // The result reports the save, not the finish: without a store or a transaction id it is still
    // true.
    if (const std::shared_ptr<Store> store = Store::Current(); store && !purchase.transactionId.empty())
        store->Finish(purchase.transactionId);
    co_return true;
}

std::string StoreDeliveries::GrantProduct(PlayerProfile& profile, const std::string& productId) {
    if (productId == WelcomeOfferManager::kProductId) return GrantWelcome(profile);
    if (productId == RuvavirAscensionOfferManager::kProductId) return GrantAscension(profile);
    if (productId.starts_with(kBattlePassPrefix)) {
        profile.battlePassPremium = true;
        return "";
    }
    const ShopItemData* item = CatalogueItem(productId);
    if (!item) return "invalid_item";
    if (std::string refusal = StorePurchaseGrants::Grant(profile, *item); !refusal.empty()) return refusal;
    // Reached after a successful grant, so a refused purchase is not tracked.
    AnalyticsTracker::TrackShopPurchase("shop_item_purchased", *item, ToString(item->category), 0);
    return "";
}

Task<> StoreDeliveries::DeliverUnfinished() {
    const std::shared_ptr<Store> store = Store::Current();
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!store || !profile || Delivering()) co_return;
    const std::vector<Store::Purchase> unfinished = store->Unfinished();
    if (unfinished.empty()) co_return;
    if (!GameServices::IsOffline()) {
        Log::Info("[Store] {} paid purchase(s) wait for the offline game to grant them", unfinished.size());
        co_return;
    }
    // Nothing suspends between the check of this flag and its setting, so a second pass cannot
    // slip in between.
    Delivering() = true;
    for (const Store::Purchase& purchase : unfinished) {
        // The grant was noted but the store still holds the purchase, so finishing is all that
        // remains.
        if (WasGranted(purchase.transactionId)) {
            store->Finish(purchase.transactionId);
            continue;
        }
        if (const std::string refusal = GrantProduct(*profile, purchase.productId); !refusal.empty()) {
            Log::Warning("[Store] A paid purchase of {} could not be granted: {}", purchase.productId, refusal);
            // Left unfinished, so the store keeps it for a later pass, and the other purchases
            // still get their turn.
            continue;
        }
        Log::Info("[Store] Delivered the unfinished purchase of {}", purchase.productId);
        // Leaves the loop rather than the coroutine: returning here would skip the reset below and
        // keep later passes out for the rest of the run.
        if (!co_await Settle(purchase)) break;
        Store::PurchaseCompleted().Raise(purchase.productId);
        Toast::Show("Purchase delivered: " + ProductName(purchase.productId), 3.0f);
    }
    Delivering() = false;
}

void StoreDeliveries::DeliverOnceAtStart() {
    static bool delivered = false;
    if (delivered) return;
    // Set whatever the pass then does, so a start that finds no store or profile is not repeated
    // by a second call.
    delivered = true;
    DeliverUnfinished();
}

}  // namespace qv
