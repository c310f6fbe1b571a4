// The shared vocabulary of the game's data. The numbers are stored and exchanged: never renumber them.
#pragma once

#include <array>
#include "base/enum.h"

namespace qv {

// The numbers are not the ladder: compare rarities by RarityRank.
QV_ENUM(Rarity, Common, Rare, Epic, Legendary, Uncommon);

// Common 0, Uncommon 1, Rare 2, Epic 3, Legendary 4.
int RarityRank(Rarity rarity);

QV_ENUM(Element, Fire, Water, Earth, Light, Dark, Wind);
// ElementMatrix says which element is in which group.
QV_ENUM(ElementGroup, Frost, Flame, Storm, Gloam, Neutral);

QV_ENUM(Faction, Human, HighElf, WoodElf, Orc, Undead, Demon, Beast, Dragonkin, Dwarf);
QV_ENUM(HeroFactionGroup, Human, Elves, Undead, Orcs, Dwarves, Demons, Beasts, Dragonkin, Other);

// The Weapon slot holds the hero's relic.
QV_ENUM(GearSlot, Weapon, Helmet, Chest, Gloves, Boots, Accessory, Artifact);
inline constexpr std::array kGearSlots{GearSlot::Weapon, GearSlot::Helmet,    GearSlot::Chest,   GearSlot::Gloves,
                                       GearSlot::Boots,  GearSlot::Accessory, GearSlot::Artifact};
QV_ENUM(GearStatType, Attack, HP, Defense, Speed, CritChance, LifeSteal);

// The names are the inventory's keys; common tomes are kept under SkillTomeUncommon.
QV_ENUM(ItemCategory, SkillTomeCommon, SkillTomeRare, Gear, Relic, UpgradeMaterial, UpgradeIronOre, UpgradeSteelIngot,
        UpgradeMythrilShard, UpgradeStardust, Chest, RelicShardEpic, RelicShardLegendary, RelicShardUncommon,
        RelicShardRare, SkillTomeUncommon, SkillTomeEpic, SkillTomeLegendary, FactionTokenValorMark,
        FactionTokenGraveOath, FactionTokenDawnSeed, FactionTokenForgeEmber, OrrerySigil, OrreryEssence,
        FactionTokenExaltedValorMark, FactionTokenExaltedGraveOath, FactionTokenExaltedDawnSeed,
        FactionTokenExaltedForgeEmber);

// Normal and hard.
QV_ENUM(ContentDifficultyTier, Tier1, Tier2);
QV_ENUM(HeroTalentTree, Defense, Offense, Utility);
QV_ENUM(RankingStatKind, MonsterKills, BossKillPoints);

QV_ENUM(SkillType, BasicAttack, Active, Passive);
QV_ENUM(TargetType, SingleEnemy, AllEnemies, Self, SingleAlly, AllAllies);

// Buffs are below 10, debuffs above.
QV_ENUM(StatusEffectType, None, DefenseUp, AttackUp, SpeedUp, Taunt, HealOverTime, Shield, DefenseDown = 11, AttackDown,
        Burn, Stun, SpeedDown, HealBlock);

}  // namespace qv
