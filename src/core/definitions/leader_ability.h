// The bonus that a hero gives the rest of the squad while it leads.
#pragma once

#include <string>
#include "base/record.h"
#include "core/enums.h"

namespace qv {

struct HeroData;

QV_ENUM(LeaderAbilityTarget, AllAllies, FactionGroup, ElementGroup);

struct LeaderAbility {
    std::string abilityName;
    std::string description;  // replaces the generated sentence
    std::string icon;
    // Fractions at leader level 1: 0.1 is +10 %.
    float hpBonusPct = 0;
    float attackBonusPct = 0;
    float defenseBonusPct = 0;
    float speedBonusPct = 0;
    LeaderAbilityTarget target = LeaderAbilityTarget::AllAllies;
    HeroFactionGroup targetFaction = HeroFactionGroup::Human;
    ElementGroup targetElementGroup = ElementGroup::Frost;

    // False for a hero that has no leader ability.
    bool HasAnyBonus() const;
    // A unit that is no hero is reached only by an ability for all allies.
    bool AppliesTo(const HeroData* ally) const;
    std::string GetTargetDisplayName() const;
    std::string GetDisplayDescription() const;

    QV_RECORD(abilityName, description, icon, hpBonusPct, attackBonusPct, defenseBonusPct, speedBonusPct, target,
              targetFaction, targetElementGroup)
};

}  // namespace qv
