// The order in which the collection lists heroes. The player's choice is stored on the device.
#pragma once

#include <array>
#include <vector>

#include "core/definitions/owned_hero.h"

namespace qv {

struct PlayerProfile;

namespace HeroSort {

enum Key { Power, ByRarity, Level, ByFaction };
inline constexpr std::array SortLabels{"POWER", "RARITY", "LEVEL", "FACTION"};
inline constexpr const char* SortKeyPref = "QV_HeroSortKey";
inline constexpr const char* SortAscPref = "QV_HeroSortAsc";

Key SortKey();
bool SortAsc();
// Choosing the current key again reverses the direction.
void Choose(Key key);

// Ties go by power and then by name, in the same direction.
void SortHeroes(std::vector<OwnedHero>& heroes, const PlayerProfile* profile);
// Heroes that are not owned have no power or level, so those keys go by rarity.
void SortHeroData(std::vector<const HeroData*>& heroes);
// The strip's heroes not owned yet: rarest first, then by name, whatever the player chose.
void SortLockedHeroes(std::vector<const HeroData*>& heroes);

}  // namespace HeroSort
}  // namespace qv
