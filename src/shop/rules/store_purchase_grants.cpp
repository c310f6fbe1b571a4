/*
 * Applies a paid store product to the profile in memory. Grant runs CanGrant's checks itself,
 * hands the rewards to ShopGrants and then records what follows from them: the first-purchase
 * flag, the gem pass and the purchased mark. GrantGemPassPortion later draws on the portions that
 * Grant added.
 */
#include "shop/rules/store_purchase_grants.h"

#include "base/date_time.h"
#include "core/profile/player_profile.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/shop_item_data.h"
#include "shop/rules/shop_catalogue.h"
#include "shop/rules/shop_grants.h"

namespace qv::StorePurchaseGrants {
namespace {

void StartGemPass(PlayerProfile& profile) {
    // Adds to what is left: buying with 10 portions remaining leaves 40. A negative count is taken
    // as 0.
    profile.gemPackRemainingPortions = std::max(0, profile.gemPackRemainingPortions) + GemPassPortions;
    if (profile.gemPackDailyAmount < 1) profile.gemPackDailyAmount = GemPassDailyAmount;
}

}  // namespace

std::string CanGrant(const PlayerProfile& profile, const ShopItemData& item) {
    if (item.iapProductId.empty() || StorePackCatalog::RequiresAuthoritativeProgressionProjection(item.iapProductId))
        return "invalid_item";
    if (StorePackCatalog::IsStorePack(item.iapProductId) && StorePackCatalog::IsPurchased(&profile, item.iapProductId))
        return "already_purchased";
    // The sum may reach the cap but not pass it: 60 remaining is accepted, 61 is refused.
    if (ShopCatalogue::IsDailyGemPack(&item) &&
        std::max(0, profile.gemPackRemainingPortions) + GemPassPortions > GemPassStackCap)
        return "gem_pass_full";
    return "";
}

std::string Grant(PlayerProfile& profile, const ShopItemData& item) {
    if (std::string refusal = CanGrant(profile, item); !refusal.empty()) return refusal;
    // The daily pass does not count as a first gem pack, so buying it leaves the bonus for later.
    const bool firstGemPack = item.category == ShopCategory::Gem && !ShopCatalogue::IsDailyGemPack(&item) &&
                              !profile.firstPurchaseBonusClaimed;
    if (!ShopGrants::GrantReward(profile, item)) return "invalid_item";
    if (firstGemPack) {
        // GrantReward has given these gems once already; this is the second helping.
        profile.gems += std::max(0, item.rewardGems);
        profile.firstPurchaseBonusClaimed = true;
    }
    if (ShopCatalogue::IsDailyGemPack(&item)) StartGemPass(profile);
    StorePackCatalog::MarkPurchased(&profile, item.iapProductId);
    return "";
}

int GrantGemPassPortion(PlayerProfile& profile, const std::string& today) {
    // Skipped days are not made up: after three days away one portion is given and the rest stay
    // in the count.
    if (profile.gemPackRemainingPortions <= 0 || profile.gemPackDailyAmount <= 0 ||
        !IsLaterDay(today, profile.gemPackLastGrantDay))
        return 0;
    profile.gemPackLastGrantDay = today;
    profile.gems += profile.gemPackDailyAmount;
    profile.gemPackRemainingPortions -= 1;
    profile.gemPackRunGranted += 1;
    return profile.gemPackDailyAmount;
}

}  // namespace qv::StorePurchaseGrants
