/*
 * Picks a skill by searching a unit's ready skills from the highest index down and turning away
 * pure heals that nobody needs. Two heroes first go through checks of their own and fall back to
 * that search when these answer -1. The units are only read here: the caller gets an index, and
 * starting the cooldown is left to whoever casts.
 */
#include "battle/rules/fight/skill_choice.h"

#include "base/collections.h"
#include "base/strings.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/skill_effects.h"
#include "battle/rules/fight/targeting.h"
#include "core/definitions/hero_data.h"
#include "core/heroes/hero_shard_economy.h"
#include "economy/rules/skill_upgrade_rules.h"

namespace qv {
namespace {

constexpr float kHealThreshold = 0.85f;
// A share of maximum health below which a shield counts as gone.
constexpr float SEREN_SHIELD_REFRESH_THRESHOLD = 0.05f;
// An ally below this makes the heal go before a fresh shield.
constexpr float SEREN_CRITICAL_HEAL_THRESHOLD = 0.55f;
// An ally below this makes the heal worth casting once no shield is needed.
constexpr float SEREN_RADIANT_HEAL_THRESHOLD = 0.92f;

template <class Predicate>
int FindLastReadySkill(const BattleUnit& unit, Predicate wanted) {
    for (int index = Count(unit.Skills()) - 1; index >= 0; --index) {
        if (unit.CanUseSkill(index) && wanted(*unit.GetSkill(index))) return index;
    }
    return -1;
}

int FindFirstReadySkill(const BattleUnit& unit, bool (*wanted)(const SkillData&)) {
    for (int index = 0; index < Count(unit.Skills()); ++index) {
        if (unit.CanUseSkill(index) && wanted(*unit.GetSkill(index))) return index;
    }
    return -1;
}

bool IsHero(const BattleUnit& unit, const char* heroName) { return EqualsIgnoreCase(unit.data->heroName, heroName); }

// A skill that also deals damage or carries an effect is not a pure heal, so it is never held back
// for want of wounded.
bool IsPureHeal(const SkillData& skill) {
    return skill.healMultiplier > 0 && skill.damageMultiplier <= 0 && skill.targetEffect == StatusEffectType::None &&
           skill.selfOrAllyEffect == StatusEffectType::None;
}

// A heal that does not target allies is judged by the caster's health alone. At 840 of 1000 health
// a unit counts as hurt, at 860 it does not.
bool HealWouldHelp(const BattleUnit& caster, const SkillData& skill, const BattleUnits& allies) {
    const auto isHurt = [](const BattleUnit& unit) { return unit.IsAlive() && unit.HPPercent() < kHealThreshold; };
    if (!skill.TargetsAllies()) return isHurt(caster);
    return AnyOf(allies, [&](const BattleUnitPtr& ally) { return isHurt(*ally); });
}

bool IsWorthCasting(const BattleUnit& caster, const SkillData& skill, const BattleUnits& allies) {
    return !IsPureHeal(skill) || HealWouldHelp(caster, skill, allies);
}

// Answers -1 when no other ally lives to be protected or when a taunt is already up, so the skill
// is not spent for nothing.
int FindReadyDuzororSelfTaunt(const BattleUnit& duzoror, const BattleUnits& allies) {
    const bool protectsSomeone =
        AnyOf(allies, [&](const BattleUnitPtr& ally) { return ally.get() != &duzoror && ally->IsAlive(); });
    if (!protectsSomeone || duzoror.HasTaunt()) return -1;
    return FindLastReadySkill(duzoror, [](const SkillData& skill) {
        return skill.targetType == TargetType::Self && skill.selfOrAllyEffect == StatusEffectType::Taunt;
    });
}

bool IsSerenAegis(const SkillData& skill) {
    return skill.targetType == TargetType::AllAllies && skill.healMultiplier <= 0 &&
           skill.selfOrAllyEffect == StatusEffectType::Shield;
}

bool IsSerenRadiantCommunion(const SkillData& skill) {
    return skill.targetType == TargetType::AllAllies && skill.healMultiplier > 0 &&
           skill.selfOrAllyEffect == StatusEffectType::HealOverTime;
}

bool IsManagedSerenSupportSkill(const SkillData& skill) {
    return IsSerenAegis(skill) || IsSerenRadiantCommunion(skill);
}

bool SerenRadiantWouldHelp(const BattleUnits& allies, float healthThreshold) {
    return AnyOf(Living(allies), [&](const BattleUnitPtr& ally) {
        return !ally->HasHealBlock() && ally->HPPercent() < healthThreshold;
    });
}

// With 2000 maximum health a shield under 100 counts as gone; with 10 the floor of 1 replaces 0.5.
// The ally must also be able to take the new shield, or the cast would be wasted on it.
bool SerenTeamNeedsShield(const BattleUnits& allies, const SkillData& aegis, int skillLevel) {
    const float magnitude = SkillUpgradeManager::GetEffectMagnitude(aegis.selfOrAllyMagnitude, skillLevel);
    return AnyOf(Living(allies), [&](const BattleUnitPtr& ally) {
        return ally->TotalShieldHP() < std::max(1.0f, SEREN_SHIELD_REFRESH_THRESHOLD * ally->maxHP) &&
               ally->WouldAcceptStatusEffect(StatusEffectType::Shield, magnitude, aegis.selfOrAllyDuration, 0);
    });
}

// With an ally at 50% health the heal comes first. With the lowest at 80% and a shield missing,
// the shield does; once the shields stand, the heal follows. When the heal is not ready, `radiant`
// is -1 and the last line answers -1 either way.
int FindReadySerenSupportSkill(const BattleUnit& seren, const BattleUnits& allies) {
    const int aegis = FindFirstReadySkill(seren, IsSerenAegis);
    const int radiant = FindFirstReadySkill(seren, IsSerenRadiantCommunion);
    if (radiant >= 0 && SerenRadiantWouldHelp(allies, SEREN_CRITICAL_HEAL_THRESHOLD)) return radiant;
    if (aegis >= 0 && SerenTeamNeedsShield(allies, *seren.GetSkill(aegis), GetSkillLevel(seren, aegis))) return aegis;
    return SerenRadiantWouldHelp(allies, SEREN_RADIANT_HEAL_THRESHOLD) ? radiant : -1;
}

}  // namespace

int ChooseEnemySkill(const BattleUnit& enemy, const BattleUnits& allies) {
    return FindLastReadySkill(enemy, [&](const SkillData& skill) { return IsWorthCasting(enemy, skill, allies); });
}

int ChooseAutoplaySkill(const BattleUnit& hero, const BattleUnits& allies) {
    // IsHero reads the definition, so a unit without one has to leave before it.
    if (!hero.data) return -1;
    if (IsHero(hero, HeroShardEconomy::DUZOROR)) {
        if (const int taunt = FindReadyDuzororSelfTaunt(hero, allies); taunt >= 0) return taunt;
    }
    const bool isSeren = IsHero(hero, HeroShardEconomy::SEREN);
    if (isSeren) {
        if (const int support = FindReadySerenSupportSkill(hero, allies); support >= 0) return support;
    }
    return FindLastReadySkill(hero, [&](const SkillData& skill) {
        // The support skills were just turned down above. Without this exclusion the search would
        // cast them anyway, since both carry an effect and so pass IsWorthCasting.
        return !(isSeren && IsManagedSerenSupportSkill(skill)) && IsWorthCasting(hero, skill, allies);
    });
}

}  // namespace qv
