/*
 * Sells one item for gems against an in-memory profile: eligibility, price and balance are settled
 * before anything changes, and a refused grant undoes the payment.
 */
#include "shop/rules/shop_purchase_rules.h"

#include "core/profile/player_profile.h"
#include "offers/shop_item_data.h"
#include "shop/rules/shop_catalogue.h"
#include "shop/rules/shop_grants.h"

namespace qv::ShopPurchaseRules {

bool IsSoldForGems(const ShopItemData& item) {
    return item.priceType == ShopPriceType::Gems && item.category != ShopCategory::Market &&
           !ShopCatalogue::IsSequentialOffer(&item) && item.priceGems >= 1;
}

GemPurchaseOutcome PurchaseWithGems(PlayerProfile& profile, const ShopItemData& item, bool tutorialFree) {
    if (!IsSoldForGems(item)) return {.errorCode = "invalid_item"};
    // A free sale has price 0, so a purse of 0 gems passes, yet the item must still be one that is
    // sold for gems.
    const int price = tutorialFree ? 0 : item.priceGems;
    if (profile.gems < price) return {.errorCode = "not_enough_gems"};
    profile.gems -= price;
    // Read before the grant, as goldGranted is the difference: 500 gold rising to 700 reports 200.
    const int64_t goldBefore = profile.gold;
    if (!ShopGrants::GrantReward(profile, item)) {
        // The price was taken before the grant, so a refusal has to give the same amount back.
        profile.gems += price;
        return {.errorCode = "invalid_item"};
    }
    if (tutorialFree) profile.shopTutorialChestClaimed = true;
    return {.gemsSpent = price,
            .goldGranted = static_cast<int>(profile.gold - goldBefore),
            .wasTutorialFree = tutorialFree};
}

std::string RefusalMessage(const std::string& errorCode) {
    if (errorCode == "not_enough_gems") return "Not enough gems";
    if (errorCode == "tutorial_offer_unavailable") return "The free tutorial chest was already claimed.";
    return "This item cannot be bought.";
}

}  // namespace qv::ShopPurchaseRules
