// What opening a chest gives, and the opening on the device.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/loot/chest_loot_roller.h"

namespace qv {

struct ItemData;

// No list is a failed attempt; an empty one is a chest that was not there.
using ChestDrops = std::optional<std::vector<ChestLootRoller::LootDrop>>;

// A chest may be held under its item name or its asset name: this is the larger count.
int CountOwnedChests(const PlayerProfile& profile, const ItemData& chest);
// The offline opening: takes one chest from the current player, grants its loot and saves. `priceGems` and `source`
// are for analytics.
ChestDrops OpenChestOnDevice(const ItemData& chest, int priceGems, std::string_view source);

}  // namespace qv
