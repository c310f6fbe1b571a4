// What follows a purchase: opening a bought chest, and granting an item's rewards on the device.
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/log.h"
#include "core/definitions/item_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "offers/shop_item_data.h"
#include "offers/store_pack_catalog.h"
#include "shop/chest_open_cinematic.h"
#include "shop/shop_controller.h"

namespace qv {
namespace {

void GrantShards(PlayerProfile& profile, std::string_view heroName, int amount, std::string_view origin) {
    if (amount < 1 || heroName.empty()) return;
    if (HeroShardEconomy::IsGenericAcquisitionExcluded(heroName)) {
        Log::Error("[Shop] Refused exclusive hero shards from a generic local {}: {}", origin, heroName);
        return;
    }
    profile.AddShards(heroName, amount);
    profile.TryUnlockHeroFromShards(heroName);
}

// Bought energy may exceed the regular maximum.
void GrantEnergy(PlayerProfile& profile, int amount) {
    if (amount < 1) return;
    const int64_t total = int64_t{std::max(0, profile.energy)} + amount;
    profile.energy = static_cast<int>(std::min<int64_t>(StorePackCatalog::PaidEnergyStorageCap, total));
    EnergyManager::NotifyAuthoritativeChanged();
}

}  // namespace

void ShopController::TrySpawnChestPopup(const ShopItemData& item) {
    if (item.chestItemKey.empty() || ChestOpenCinematic::IsOpen()) return;
    const ItemData* chest = ItemDatabase::GetByItemName(item.chestItemKey);
    if (!chest) {
        Log::Warning("[Shop] Chest ItemData not found: {}", item.chestItemKey);
        return;
    }
    const int price = item.priceGems;
    ChestOpenCinematic::PlayOwnedChest(
        this, chest, price, "shop", [this, chest, price] { return OpenTrustedChest(chest, price); },
        [this] { RefreshHeader(); });
}

Task<ChestDrops> ShopController::OpenTrustedChest(const ItemData* chest, int priceGems) {
    const ChestDrops drops = co_await TrustedChestOpener::OpenPurchased(chest, priceGems, _pendingChestOpen);
    if (drops && IsAlive()) RefreshHeader();
    co_return drops;
}

void ShopController::GrantReward(PlayerProfile& profile, const ShopItemData& item) {
    if (StorePackCatalog::RequiresAuthoritativeProgressionProjection(item.iapProductId)) {
        Log::Warning("[Shop] Refused generic local grant for progression pack: {}", item.iapProductId);
        return;
    }
    if (!item.chestItemKey.empty()) {
        profile.AddItem(item.chestItemKey, 1);
    } else {
        profile.gold += std::max(0, item.rewardGold);
        profile.gems += std::max(0, item.rewardGems);
        GrantEnergy(profile, item.rewardEnergy);
        GrantInventoryOrShardReward(profile, item.rewardItemKey, item.rewardItemAmount);
        GrantShards(profile, item.rewardHeroShardName, item.rewardHeroShardAmount, "offer");
        for (const ShopItemRewardEntry& extra : item.additionalItemRewards) {
            GrantInventoryOrShardReward(profile, extra.itemKey, extra.amount);
        }
    }
    AudioManager::PlayLevelUp();
}

void ShopController::GrantInventoryOrShardReward(PlayerProfile& profile, std::string_view key, int amount) {
    if (amount < 1 || key.empty()) return;
    if (key.starts_with(ChestLootRoller::HeroShardPrefix)) {
        GrantShards(profile, key.substr(ChestLootRoller::HeroShardPrefix.size()), amount, "item reward");
    } else {
        profile.AddItem(key, amount);
    }
}

}  // namespace qv
