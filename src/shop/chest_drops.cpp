/*
 * Counts a player's chests and opens one on the device, taking it before any loot is rolled.
 */
#include "shop/chest_drops.h"

#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "core/definitions/item_data.h"
#include "core/profile/player_profile.h"

namespace qv {

int CountOwnedChests(const PlayerProfile& profile, const ItemData& chest) {
    return std::max(profile.GetItemCount(chest.itemName), profile.GetItemCount(chest.name));
}

ChestDrops OpenChestOnDevice(const ItemData& chest, int priceGems, std::string_view source) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // The asset name is tried only when nothing went under the item name, so one chest leaves at
    // most.
    const bool removed = profile && (profile->RemoveItem(chest.itemName, 1) || profile->RemoveItem(chest.name, 1));
    // An empty list, not an empty optional, which would read as a failed attempt.
    if (!removed) return ChestDrops(std::in_place);
    std::vector<ChestLootRoller::LootDrop> drops = ChestLootRoller::Roll(chest.itemName);
    ChestLootRoller::Grant(*profile, drops);
    AnalyticsTracker::TrackChestOpened(chest.itemName, priceGems, Count(drops), source);
    GameServices::SavePlayer();
    return drops;
}

}  // namespace qv
