// One shop item or offer: what it shows, grants and costs. Art is held as catalogue keys.
#pragma once

#include <string>
#include <vector>

#include "base/record.h"

namespace qv {

// The ascension purchase sends the category's text form to analytics, so a renamed entry changes
// what those events report.
QV_ENUM(ShopCategory, Chest, Gold, Gem, Market, Welcome, RuvavirAscension, Packs, ResourcePacks);
QV_ENUM(ShopBadge, None, Popular, Best);
QV_ENUM(ShopPriceType, Gems, Iap);

struct ShopItemRewardEntry {
    std::string itemKey;
    // The default of 0 grants nothing in the ascension bundle, which skips empty keys and amounts
    // below 1.
    int amount = 0;

    // The macro sees only the fields named here, so a new field must be added to this list too.
    QV_RECORD(itemKey, amount)
};

// The least that a progression pack raises a hero to; 0 means no floor.
struct ShopHeroProgressionFloor {
    std::string heroId;
    // With a floor of 4, a hero at 2 stars rises to 4 and one at 5 stays at 5.
    int starFloor = 0;
    int levelFloor = 0;
    int skillFloor = 0;
    int leaderFloor = 0;
    int gearFloor = 0;

    QV_RECORD(heroId, starFloor, levelFloor, skillFloor, leaderFloor, gearFloor)
};

// Holds plain values, so a copy can be changed without touching the loaded item; the legacy
// ascension view is made that way.
struct ShopItemData {
    std::string itemId = "shop_item_id";
    std::string displayName = "Item Name";
    ShopCategory category = ShopCategory::Chest;
    ShopBadge badge = ShopBadge::None;
    std::string icon;
    float iconScale = 1;
    std::string valueText;

    int rewardGold = 0;
    int rewardGems = 0;
    int rewardEnergy = 0;
    std::string rewardItemKey;
    int rewardItemAmount = 0;
    std::vector<ShopItemRewardEntry> additionalItemRewards;
    // Name and amount work as a pair: the legacy ascension view has 90 shards but no name, and the
    // bundle grant would add none for it.
    std::string rewardHeroShardName;
    int rewardHeroShardAmount = 0;

    bool marketOfferSoldOut = false;
    std::string marketPurchaseKey;  // marks the offer as bought in the preference store
    bool marketFreeGift = false;
    // Has no amount of its own; the ascension bundle gives exactly one chest when the key is set.
    std::string chestItemKey;

    ShopPriceType priceType = ShopPriceType::Gems;
    int priceGems = 0;
    std::string iapProductId;
    std::string priceUsdDisplay = "US $0.99";  // shown when the store gives no price
    std::string priceUsdOriginalDisplay;

    std::vector<ShopHeroProgressionFloor> progressionHeroFloors;
    int progressionPlayerLevelFloor = 0;
    int progressionMaxEnergyFloor = 0;
    bool progressionIncludesSkippedLevelRewards = false;
    int progressionBonusGems = 0;
    int progressionBonusGold = 0;
    bool progressionDoesNotClearCampaign = false;

    QV_RECORD(itemId, displayName, category, badge, icon, iconScale, valueText, rewardGold, rewardGems, rewardEnergy,
              rewardItemKey, rewardItemAmount, additionalItemRewards, rewardHeroShardName, rewardHeroShardAmount,
              marketOfferSoldOut, marketPurchaseKey, marketFreeGift, chestItemKey, priceType, priceGems, iapProductId,
              priceUsdDisplay, priceUsdOriginalDisplay, progressionHeroFloors, progressionPlayerLevelFloor,
              progressionMaxEnergyFloor, progressionIncludesSkippedLevelRewards, progressionBonusGems,
              progressionBonusGold, progressionDoesNotClearCampaign)
};

}  // namespace qv
