// What a shop item gives, put into the profile. The device grants with these after a purchase on the offline backend,
// and the service with the same after a purchase on the server. Saving is up to the caller.
#pragma once

#include <string_view>

namespace qv {

struct PlayerProfile;
struct ShopItemData;

namespace ShopGrants {

// Every reward of the item: gold, gems, energy, the item reward, hero shards, the further items and a chest. A
// progression pack is the server's to grant and is refused here.
bool GrantReward(PlayerProfile& profile, const ShopItemData& item);
// An inventory key, or "HeroShard:" and a hero's name.
void GrantInventoryOrShardReward(PlayerProfile& profile, std::string_view key, int amount);
// Hero shards, and the hero when they are enough; exclusive heroes are refused.
void GrantShards(PlayerProfile& profile, std::string_view heroName, int amount, std::string_view origin);
// Bought energy may exceed the regular maximum, up to the paid storage cap.
void GrantEnergy(PlayerProfile& profile, int amount);

}  // namespace ShopGrants
}  // namespace qv
