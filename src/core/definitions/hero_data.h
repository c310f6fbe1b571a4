// The definition of one collectible hero, and its stats by level and stars.
#pragma once

#include <array>
#include <string>
#include <vector>
#include "base/geometry.h"
#include "base/record.h"
#include "core/definitions/leader_ability.h"
#include "core/definitions/skill_data.h"
#include "core/enums.h"

namespace qv {

QV_ENUM(HeroAttackRange, Auto, Melee, Ranged);
QV_ENUM(HeroProjectileStyle, Auto, Arrow, FrostOrb, FireOrb, ShadowOrb, LightOrb, StormOrb, ArcaneOrb);

struct HeroData {
    static constexpr bool kNamedByKey = true;
    static constexpr int MAX_STARS = 6;
    static constexpr int kMaxLevel = 120;
    // Shards for the second to the sixth star.
    static constexpr std::array STAR_UPGRADE_COSTS{15, 25, 40, 60, 90};

    std::string name;      // the asset's name, which is the hero id of every record
    std::string heroName;  // the display name, which keys shards
    std::string heroClass;
    std::string description;
    std::string portrait;
    Vec2 detailScreenPortraitOffset;
    float detailScreenPortraitGroundAnchorY = -1;  // -1 for none
    float detailScreenPortraitScale = 1;
    Vec2 collectionCardPortraitOffset;
    float collectionCardPortraitScale = 1;
    std::string battlePrefab;
    HeroAttackRange attackRange = HeroAttackRange::Auto;
    HeroProjectileStyle projectileStyle = HeroProjectileStyle::Auto;
    Rarity rarity = Rarity::Common;
    Faction faction = Faction::Human;
    int baseHP = 1000;
    int baseAttack = 150;
    int baseDefense = 100;
    int baseSpeed = 100;
    Element element = Element::Fire;
    std::vector<const SkillData*> skills;  // a skill's place is its index in the profile
    LeaderAbility leaderAbility;

    int GetHP(int level, int stars = 1) const;
    int GetAttack(int level, int stars = 1) const;
    int GetDefense(int level, int stars = 1) const;
    int GetSpeed(int level, int stars = 1) const;
    int GetPower(int level, int stars = 1) const;
    static float GetLevelFactor(int level);
    // The power model asks for averages, such as one and a half stars.
    static float GetStarMultiplier(float stars);
    static int GetUnlockShardsCost(Rarity rarity);
    // 0 when there is no next star.
    static int GetStarUpgradeCost(int currentStars);

    HeroFactionGroup GetFactionGroup() const;
    std::string GetFactionDisplayName() const;
    bool IsFaction(HeroFactionGroup group) const;

    QV_RECORD(name, heroName, heroClass, description, portrait, detailScreenPortraitOffset,
              detailScreenPortraitGroundAnchorY, detailScreenPortraitScale, collectionCardPortraitOffset,
              collectionCardPortraitScale, battlePrefab, attackRange, projectileStyle, rarity, faction, baseHP,
              baseAttack, baseDefense, baseSpeed, element, skills, leaderAbility)
};

}  // namespace qv
