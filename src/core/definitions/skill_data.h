// One skill of a hero or an enemy, and the rules text generated from it.
#pragma once

#include <string>
#include "base/record.h"
#include "core/enums.h"

namespace qv {

struct SkillData {
    static constexpr bool kNamedByKey = true;

    std::string name;  // the asset's name
    std::string skillName;
    std::string description;
    std::string icon;
    SkillType skillType = SkillType::BasicAttack;
    TargetType targetType = TargetType::SingleEnemy;
    float damageMultiplier = 1;  // of the user's attack
    float healMultiplier = 0;    // of the target's maximum HP
    int hitCount = 1;
    float hitIntervalSeconds = 0.14f;
    int cooldownTurns = 0;
    StatusEffectType targetEffect = StatusEffectType::None;
    float targetEffectMagnitude = 0.3f;
    int targetEffectDuration = 2;
    StatusEffectType selfOrAllyEffect = StatusEffectType::None;
    float selfOrAllyMagnitude = 0.4f;
    int selfOrAllyDuration = 2;

    int EffectiveHitCount() const;
    float EffectiveHitInterval() const;
    int GetEffectiveCooldown(int skillLevel) const;
    bool TargetsAllies() const { return targetType == TargetType::SingleAlly || targetType == TargetType::AllAllies; }

    // For tooltips: the flavour, when it is long enough to say something, above the rules text.
    std::string GetDisplayDescription(int skillLevel = 1, bool includeFlavor = true) const;
    std::string BuildMechanicalDescription(int skillLevel = 1, bool includeCooldown = true) const;
    static std::string FormatTurns(int count);

    QV_RECORD(name, skillName, description, icon, skillType, targetType, damageMultiplier, healMultiplier, hitCount,
              hitIntervalSeconds, cooldownTurns, targetEffect, targetEffectMagnitude, targetEffectDuration,
              selfOrAllyEffect, selfOrAllyMagnitude, selfOrAllyDuration)
};

}  // namespace qv
