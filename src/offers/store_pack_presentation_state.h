// Remembers what the player was short of, so that the store can lead with the pack that helps.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/enums.h"

namespace qv {

struct HeroData;
struct OwnedGearData;
struct PlayerProfile;

namespace StorePackPresentationState {

void NoteBlockedSkillUpgrade(const PlayerProfile& profile, Rarity heroRarity, int ownedTomes, int requiredTomes,
                             int64_t ownedGold, int requiredGold, std::string_view source);
void NoteBlockedGearUpgrade(const PlayerProfile& profile, const OwnedGearData& gear, std::string_view source);
void NoteBlockedStarUp(const PlayerProfile& profile, const HeroData& hero, int ownedShards, int requiredShards,
                       std::string_view source);

}  // namespace StorePackPresentationState
}  // namespace qv
