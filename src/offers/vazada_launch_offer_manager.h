// The launch pack of the dwarf hero won in the weekly dungeon: offered between the dungeon's first reward of her shards
// and the free unlock, to a player who does not have her yet.
#pragma once

#include <string>

namespace qv {

struct PlayerProfile;
struct ShopItemData;

namespace VazadaLaunchOfferManager {

inline constexpr const char* ResourcePath = "Shop/ShopItem_pack_vazada";
inline constexpr const char* ProductId = "com.quorvane.pack.vazada";
inline constexpr const char* HeroName = "Vazada";
inline constexpr int RequiredDungeonStars = 10;
inline constexpr int FreeUnlockAvailableAtStars = 20;
inline constexpr int RequiredEarnedShards = 5;
inline constexpr int UnlockShardCost = 10;
inline constexpr int DungeonChapter = 10;

const ShopItemData* LoadOffer();
// The stars of the dungeon's ten stages, three at most each.
int CurrentDungeonStars(const PlayerProfile* profile);
bool HasTrustedMilestone(const PlayerProfile& profile);
bool ShouldShow(const PlayerProfile& profile);
// What holds the offer back, for analytics; "eligible" when nothing does.
std::string GateReason(const PlayerProfile* profile);
void OpenStore();

}  // namespace VazadaLaunchOfferManager
}  // namespace qv
