/*
 * Puts bought or given rewards into a profile held in memory. GrantReward splits an item into its
 * parts and hands them to the smaller grants, which ignore empty keys and amounts below 1, so
 * unused reward fields need no check.
 */
#include "shop/rules/shop_grants.h"

#include <algorithm>

#include "base/log.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/loot/chest_loot_roller.h"
#include "core/profile/player_profile.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/shop_item_data.h"

namespace qv::ShopGrants {

void GrantShards(PlayerProfile& profile, std::string_view heroName, int amount, std::string_view origin) {
    if (amount < 1 || heroName.empty()) return;
    if (HeroShardEconomy::IsGenericAcquisitionExcluded(heroName)) {
        Log::Error("[Shop] Refused exclusive hero shards from a generic local {}: {}", origin, heroName);
        return;
    }
    // The shards must be added first, so that the unlock attempt counts them.
    profile.AddShards(heroName, amount);
    profile.TryUnlockHeroFromShards(heroName);
}

// Fills up to the storage cap but never lowers energy that is already above it. The sum is 64-bit
// so that a large amount cannot overflow before the cap applies.
void GrantEnergy(PlayerProfile& profile, int amount) {
    if (amount < 1) return;
    const int64_t total = int64_t{std::max(0, profile.energy)} + amount;
    profile.energy =
        std::max(profile.energy, static_cast<int>(std::min<int64_t>(StorePackCatalog::PaidEnergyStorageCap, total)));
}

void GrantInventoryOrShardReward(PlayerProfile& profile, std::string_view key, int amount) {
    if (amount < 1 || key.empty()) return;
    // Shard keys carry the hero's name after the prefix; the rest are inventory items.
    if (key.starts_with(ChestLootRoller::HeroShardPrefix)) {
        GrantShards(profile, key.substr(ChestLootRoller::HeroShardPrefix.size()), amount, "item reward");
    } else {
        profile.AddItem(key, amount);
    }
}

bool GrantReward(PlayerProfile& profile, const ShopItemData& item) {
    // Refuses before anything is granted, so false means an unchanged profile.
    if (StorePackCatalog::RequiresAuthoritativeProgressionProjection(item.iapProductId)) {
        Log::Warning("[Shop] Refused generic local grant for progression pack: {}", item.iapProductId);
        return false;
    }
    // A chest item is the chest itself: it waits in the inventory until it is opened.
    if (!item.chestItemKey.empty() && item.category == ShopCategory::Chest) {
        profile.AddItem(item.chestItemKey, 1);
        return true;
    }
    profile.gold += std::max(0, item.rewardGold);
    profile.gems += std::max(0, item.rewardGems);
    GrantEnergy(profile, item.rewardEnergy);
    GrantInventoryOrShardReward(profile, item.rewardItemKey, item.rewardItemAmount);
    GrantShards(profile, item.rewardHeroShardName, item.rewardHeroShardAmount, "offer");
    for (const ShopItemRewardEntry& extra : item.additionalItemRewards) {
        GrantInventoryOrShardReward(profile, extra.itemKey, extra.amount);
    }
    // Reached by items outside the Chest category, which give their chest on top of the other
    // rewards.
    if (!item.chestItemKey.empty()) profile.AddItem(item.chestItemKey, 1);
    return true;
}

}  // namespace qv::ShopGrants
