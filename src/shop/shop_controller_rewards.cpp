// What follows a purchase: opening a bought chest, and granting an item's rewards on the device.
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/log.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "offers/shop_item_data.h"
#include "shop/chest_open_cinematic.h"
#include "shop/rules/shop_grants.h"
#include "shop/shop_controller.h"

namespace qv {

// Nothing happens for an item without a chest key, nor while a chest cinematic is already open, so
// two popups cannot stack. A key that the database does not know is logged and dropped.
void ShopController::TrySpawnChestPopup(const ShopItemData& item) {
    if (item.chestItemKey.empty() || ChestOpenCinematic::IsOpen()) return;
    const ItemData* chest = ItemDatabase::GetByItemName(item.chestItemKey);
    if (!chest) {
        Log::Warning("[Shop] Chest ItemData not found: {}", item.chestItemKey);
        return;
    }
    const int price = item.priceGems;
    // Both callbacks run later, so they capture the chest pointer and the price by value and not
    // the item, which is only a reference that may be gone by then.
    ChestOpenCinematic::PlayOwnedChest(
        this, chest, price, "shop", [this, chest, price] { return OpenTrustedChest(chest, price); },
        [this] { RefreshHeader(); });
}

Task<ChestDrops> ShopController::OpenTrustedChest(const ItemData* chest, int priceGems) {
    const ChestDrops drops = co_await TrustedChestOpener::OpenPurchased(chest, priceGems, _pendingChestOpen);
    // The screen may close during the wait, hence the check before the header is touched. The
    // drops go back to the caller either way.
    if (drops && IsAlive()) RefreshHeader();
    co_return drops;
}

void ShopController::GrantReward(PlayerProfile& profile, const ShopItemData& item) {
    // The grant changes the profile in place, so the old energy has to be read first for the
    // comparison below.
    const int energyBefore = profile.energy;
    if (!ShopGrants::GrantReward(profile, item)) return;
    if (profile.energy != energyBefore) EnergyManager::NotifyAuthoritativeChanged();
    AudioManager::PlayLevelUp();
}

void ShopController::GrantInventoryOrShardReward(PlayerProfile& profile, std::string_view key, int amount) {
    ShopGrants::GrantInventoryOrShardReward(profile, key, amount);
}

}  // namespace qv
