/*
 * Turns a hero's skills and four stats into one score. Compute walks the skills, skipping nulls,
 * and sums what Sus, Ctl and Sup give for each, while RotationDamage walks them again to decide
 * which skills fill the turns. These helpers keep no state and never see the stats, which come in
 * only when Compute joins the parts. One skill can feed several axes at once, as a taunt does with
 * sustain and control.
 */
#include "core/power/combat_rating.h"

#include <algorithm>
#include "core/definitions/hero_data.h"

namespace qv {

namespace {

using Effect = StatusEffectType;

// A cooldown of 0 or less counts as 1, so the divisions by this value never meet a zero.
float Cooldown(const SkillData& skill) { return static_cast<float>(std::max(1, skill.cooldownTurns)); }

// The share of turns for which an effect of that length is up.
float Uptime(const SkillData& skill, int duration) {
    // Capped at 1: on a cooldown of 4, a duration of 2 gives 0.5 and a duration of 5 gives 1, not
    // 1.25.
    return std::min(1.0f, static_cast<float>(duration) / Cooldown(skill));
}

float HealingOverTime(const SkillData& skill) {
    return skill.selfOrAllyMagnitude * static_cast<float>(skill.selfOrAllyDuration);
}

// Null gives 0, so RotationDamage can pass a slot that no skill fills. Burn adds half its total
// and is not doubled for hitting all enemies: magnitude 0.5 over 3 turns adds 0.75.
float Dm(const SkillData* skill) {
    if (!skill) return 0;
    const float damage = skill->damageMultiplier * (skill->targetType == TargetType::AllEnemies ? 2.0f : 1.0f);
    if (skill->targetEffect != Effect::Burn) return damage;
    return damage + (skill->targetEffectMagnitude * static_cast<float>(skill->targetEffectDuration)) * 0.5f;
}

float Sus(const SkillData& skill) {
    // Direct heals aimed at allies are left to Sup, so none counts on both axes. The effects below
    // have no such test: a defence boost for allies counts here and in Sup.
    const bool healsSelf = skill.healMultiplier > 0 && !skill.TargetsAllies();
    const float heal = healsSelf ? skill.healMultiplier * (3 / Cooldown(skill)) : 0;
    const float uptime = Uptime(skill, skill.selfOrAllyDuration);
    switch (skill.selfOrAllyEffect) {
        case Effect::DefenseUp: return heal + uptime * (skill.selfOrAllyMagnitude * 0.6f);
        case Effect::Taunt: return heal + uptime * 0.3f;
        case Effect::HealOverTime: return heal + (1.5f / Cooldown(skill)) * HealingOverTime(skill);
        default: return heal;
    }
}

float Ctl(const SkillData& skill) {
    const bool basic = skill.skillType == SkillType::BasicAttack;
    // A basic attack has no cooldown to wait for, so its debuff counts as up on every turn,
    // whatever its duration.
    const float uptime = basic ? 1 : Uptime(skill, skill.targetEffectDuration);
    const float targets = skill.targetType == TargetType::AllEnemies ? 3 : 1;
    const float taunt = skill.selfOrAllyEffect == Effect::Taunt ? Uptime(skill, skill.selfOrAllyDuration) * 0.4f : 0;
    switch (skill.targetEffect) {
        case Effect::DefenseDown: return uptime * (targets * (skill.targetEffectMagnitude * 0.6f)) + taunt;
        case Effect::AttackDown:
        case Effect::SpeedDown: return uptime * (targets * (skill.targetEffectMagnitude * 0.5f)) + taunt;
        case Effect::Stun:
            // Stun weighs turns per cast, not a capped uptime: 1 turn on all enemies with a
            // cooldown of 4 gives 0.25 * 3 = 0.75.
            return (basic ? 1 : 1 / Cooldown(skill)) * (targets * static_cast<float>(skill.targetEffectDuration)) +
                   taunt;
        default: return taunt;
    }
}

float Sup(const SkillData& skill) {
    if (!skill.TargetsAllies()) return 0;
    const bool wholeSquad = skill.targetType == TargetType::AllAllies;
    const float allies = wholeSquad ? 3 : 1;
    const float rate = 1 / Cooldown(skill);
    const float heal = skill.healMultiplier > 0 ? rate * (allies * skill.healMultiplier) : 0;
    switch (skill.selfOrAllyEffect) {
        case Effect::HealOverTime: return heal + rate * (allies * HealingOverTime(skill));
        case Effect::DefenseUp:
        case Effect::AttackUp:
        case Effect::SpeedUp:
            return heal + ((allies * skill.selfOrAllyMagnitude) * Uptime(skill, skill.selfOrAllyDuration)) * 0.5f;
        case Effect::Shield: return wholeSquad ? heal + (rate * (skill.selfOrAllyMagnitude * 3)) * 3 : heal;
        default: return heal;
    }
}

// Damage per turn when the two slowest skills are cast whenever they are ready and the basic attack fills the rest.
float RotationDamage(const HeroData& hero) {
    const SkillData* basic = nullptr;
    const SkillData* top = nullptr;
    const SkillData* second = nullptr;
    for (const SkillData* skill : hero.skills) {
        if (!skill) continue;
        if (skill->skillType == SkillType::BasicAttack) {
            basic = skill;
        } else if (!top || skill->cooldownTurns > top->cooldownTurns) {
            // The old top moves down to second place. The comparisons are strict, so of two equal
            // cooldowns the earlier skill ranks first, and a third non-basic skill adds no damage.
            second = std::exchange(top, skill);
        } else if (!second || skill->cooldownTurns > second->cooldownTurns) {
            second = skill;
        }
    }
    // The shares add up to 1. Cooldowns 4 and 2 give 0.25 to the top skill, 0.75 * 0.5 = 0.375 to
    // the second and 0.375 to the basic attack.
    const float topShare = top ? 1 / Cooldown(*top) : 0;
    const float rest = 1 - topShare;
    const float secondShare = second ? rest * (1 / Cooldown(*second)) : 0;
    const float basicShare = std::max(0.0f, rest - secondShare);
    return topShare * Dm(top) + (secondShare * Dm(second) + basicShare * Dm(basic));
}

}  // namespace

float CombatRating::Compute(const HeroData& hero, float hp, float atk, float def, float spd) {
    // Starts at 1 because it multiplies toughness: a hero without sustaining skills still gets
    // credit for HP and defence.
    float sustain = 1;
    float control = 0;
    float support = 0;
    for (const SkillData* skill : hero.skills) {
        if (!skill) continue;
        sustain += Sus(*skill);
        control += Ctl(*skill);
        support += Sup(*skill);
    }
    const float pace = spd / 100;
    // Defence shrinks the divisor, from 300 at 0 to 250 at 100. The floor of 1 keeps it positive
    // from defence 598 upwards.
    const float toughness = hp / std::max(1.0f, 300 - 0.5f * def);
    return pace * (RotationDamage(hero) * atk) + (toughness * sustain) * SURV_W + (pace * CTRL_W) * control +
           (pace * SUP_W) * support;
}

float CombatRating::ComputeBase(const HeroData& hero) {
    return Compute(hero, static_cast<float>(hero.baseHP), static_cast<float>(hero.baseAttack),
                   static_cast<float>(hero.baseDefense), static_cast<float>(hero.baseSpeed));
}

}  // namespace qv
