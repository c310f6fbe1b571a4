/*
 * Settles the level of a cast, starts its cooldown and builds the status effects it lays on units.
 * Commit comes first and fixes caster, skill and level; the effects are then built from that cast,
 * with the caster's attack as it stands when each one is built.
 */
#include "battle/rules/fight/skill_effects.h"

#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "economy/rules/skill_upgrade_rules.h"

namespace qv {
namespace {

ActiveStatusEffect BuildSkillStatusEffect(const SkillCast& cast, StatusEffectType type, float baseMagnitude,
                                          int turns) {
    // The level scales the magnitude but not the turns. The caster is held weakly, so a lasting
    // effect does not keep it alive.
    return {.type = type,
            .magnitude = SkillUpgradeManager::GetEffectMagnitude(baseMagnitude, cast.level),
            .turnsRemaining = turns,
            .sourceUnitName = cast.caster.unitName,
            .sourceAttack = cast.caster.EffectiveAttack(),
            .sourceUnit = cast.caster.weak_from_this(),
            .sourceSkillName = cast.skill.name};
}

}  // namespace

int GetSkillLevel(const BattleUnit& unit, int skillIndex) {
    const Fight* fight = unit.CurrentFight();
    if (!unit.IsPlayer() || (fight && fight->ArenaMode())) return unit.GetCombatSkillLevel(skillIndex);
    const PlayerProfile* player = fight ? fight->player.get() : nullptr;
    // Without a fight, a profile or a definition the level falls back to 1.
    return player && unit.data ? player->GetSkillLevel(unit.data->name, skillIndex) : 1;
}

// The index must name a skill the caster has, since it is used here without a check.
SkillCast SkillCast::Commit(BattleUnit& caster, int skillIndex) {
    const SkillCast cast{caster, *caster.GetSkill(skillIndex), GetSkillLevel(caster, skillIndex)};
    caster.skillCooldowns[skillIndex] = cast.skill.GetEffectiveCooldown(cast.level);
    return cast;
}

float SkillCast::LevelMultiplier() const { return SkillUpgradeManager::GetDamageMultiplier(level); }

bool SkillCast::HasTargetEffect() const { return skill.targetEffect != StatusEffectType::None; }

bool SkillCast::HasSelfOrAllyEffect() const { return skill.selfOrAllyEffect != StatusEffectType::None; }

ActiveStatusEffect SkillCast::TargetEffect() const {
    return BuildSkillStatusEffect(*this, skill.targetEffect, skill.targetEffectMagnitude, skill.targetEffectDuration);
}

ActiveStatusEffect SkillCast::SelfOrAllyEffect(const BattleUnit& receiver) const {
    ActiveStatusEffect effect =
        BuildSkillStatusEffect(*this, skill.selfOrAllyEffect, skill.selfOrAllyMagnitude, skill.selfOrAllyDuration);
    // For a shield on the whole team, only the caster's own copy skips its next tick.
    effect.skipNextDurationTick = &receiver == &caster;
    return effect;
}

}  // namespace qv
