// What a product paid for in the platform's store gives, once the store has reported it paid. Gem packs give twice
// their gems on the player's first purchase, the daily gem pass adds its portions, and a one-time pack is remembered
// as bought. Saving is up to the caller.
#pragma once

#include <string>

namespace qv {

struct PlayerProfile;
struct ShopItemData;

namespace StorePurchaseGrants {

inline constexpr int GemPassPortions = 30;
inline constexpr int GemPassStackCap = 90;
inline constexpr int GemPassDailyAmount = 30;

// Empty on success, else why nothing was granted: "already_purchased", "gem_pass_full" or "invalid_item".
std::string CanGrant(const PlayerProfile& profile, const ShopItemData& item);
// The same refusals; on success the item's rewards are in the profile.
std::string Grant(PlayerProfile& profile, const ShopItemData& item);
// A running gem pass's portion for the UTC day `today` ("yyyy-MM-dd"), once that day: the gems it gave, else 0.
int GrantGemPassPortion(PlayerProfile& profile, const std::string& today);

}  // namespace StorePurchaseGrants
}  // namespace qv
