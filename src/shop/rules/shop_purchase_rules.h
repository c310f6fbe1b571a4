// A purchase of a gem-priced shop item, as the device and the service both make it: the price, the check, the payment
// and the grant.
#pragma once

#include <string>

namespace qv {

struct PlayerProfile;
struct ShopItemData;

struct GemPurchaseOutcome {
    std::string errorCode;  // empty on success: "not_enough_gems", "invalid_item", "tutorial_offer_unavailable"
    int gemsSpent = 0;
    int goldGranted = 0;
    bool wasTutorialFree = false;

    bool Succeeded() const { return errorCode.empty(); }
};

namespace ShopPurchaseRules {

// Only gem-priced items that are not daily market offers or sequential offers are sold for gems.
bool IsSoldForGems(const ShopItemData& item);
// `tutorialFree` sells the item for nothing: the free chest of the shop's first visit.
GemPurchaseOutcome PurchaseWithGems(PlayerProfile& profile, const ShopItemData& item, bool tutorialFree);
// The message that a refusal shows.
std::string RefusalMessage(const std::string& errorCode);

}  // namespace ShopPurchaseRules
}  // namespace qv
