// Small definitions and profiles for tests that should not depend on the game's content.
#pragma once

#include <memory>
#include <string>
#include <vector>
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"

namespace qv::test {

// 1000 HP, 150 attack, 100 defence and speed, and a basic attack. The id is the display name followed by "_01".
HeroData MakeHero(const std::string& heroName, Rarity rarity = Rarity::Rare, Faction faction = Faction::Human);
// A skill that lives for the run, for a hero's list.
const SkillData* MakeSkill(SkillData skill);

// Makes these the whole hero table, gives each its relic, and makes the five starter pieces the whole gear table.
// Every stat of that gear is 10.
std::vector<const HeroData*> InstallHeroes(std::vector<HeroData> heroes);

OwnedGearData MakeGear(const std::string& instanceId, GearSlot slot, GearStatType stat = GearStatType::Attack,
                       int value = 10, Rarity rarity = Rarity::Common);

// "player-1", owning these heroes at level 1 without gear. A hero's instance id is its id followed by "-owned".
std::shared_ptr<PlayerProfile> MakeProfile(const std::vector<std::string>& heroIds = {});

}  // namespace qv::test
