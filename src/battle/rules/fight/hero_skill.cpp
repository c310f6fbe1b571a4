/*
 * Carries out a committed skill: it changes health and statuses, has the presenter show them, and
 * raises the fight's events. Each public method handles one kind of target and finishes with
 * EndTurn, which hands the turn back to the fight, so one cast calls exactly one of them. Damage
 * is reported through the fight, which also announces deaths and checks for the end.
 */
#include "battle/rules/fight/hero_skill.h"

#include "base/math.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/fight/targeting.h"
#include "core/definitions/skill_data.h"

namespace qv {

void HeroSkill::UseSingleTargetSkill(const BattleUnitPtr& target) {
    const int damage = Strike(*target);
    // Comes before ReportHit, whose death announcement and end check should find the target's
    // statuses settled.
    if (target->IsAlive()) Afflict(*target);
    Present({target});
    ReportHit(*target, damage);
    Support(_cast.caster);
    EndTurn();
}

void HeroSkill::UseSkillOnAllEnemies() {
    const BattleUnits targets = Living(_battle.enemyUnits);
    Present(targets);
    for (const BattleUnitPtr& target : targets) {
        // Reporting an earlier hit runs listeners, so a target that was alive when the list was
        // made may be dead by now.
        if (!target->IsAlive()) continue;
        const int damage = Strike(*target);
        Afflict(*target);
        ReportHit(*target, damage);
    }
    Support(_cast.caster);
    EndTurn();
}

void HeroSkill::UseSkillOnSelf() {
    Support(_cast.caster);
    Present({_cast.caster.shared_from_this()});
    EndTurn();
}

void HeroSkill::UseSingleAllySkill(const BattleUnitPtr& ally) {
    // A chosen ally always shows a number, even at full health.
    if (Heal(*ally) == 0 && HealAmount(*ally) > 0) _battle.Presenter().ShowHeal(*ally, HealAmount(*ally));
    Bless(*ally);
    Present({ally});
    EndTurn();
}

void HeroSkill::UseSkillOnAllAllies() {
    const BattleUnits allies = Living(_battle.playerUnits);
    for (const BattleUnitPtr& ally : allies) Support(*ally);
    Present(allies);
    EndTurn();
}

// The whole damage lands at once, however many strikes show it.
int HeroSkill::Strike(BattleUnit& target) {
    // Rounded once, after all the factors: a multiplier of 1.5, a level factor of 1.2 and an
    // attack of 100 give 180.
    const float raw = (_cast.skill.damageMultiplier * _cast.LevelMultiplier()) * _cast.caster.EffectiveAttack();
    return target.TakeDamage(RoundToInt(raw), _cast.caster);
}

void HeroSkill::Afflict(BattleUnit& target) {
    if (!_cast.HasTargetEffect()) return;
    const ActiveStatusEffect effect = _cast.TargetEffect();
    target.ApplyStatusEffect(effect);
    _battle.Presenter().ShowTargetEffect(_cast.caster, _cast.skill, target, effect.magnitude);
}

void HeroSkill::ReportHit(BattleUnit& target, int damage) {
    _battle.TriggerAttackSequenceEvent(_cast.caster, target, damage, _cast.skill.EffectiveHitCount(),
                                       _cast.skill.EffectiveHitInterval());
}

void HeroSkill::Support(BattleUnit& ally) {
    // The effect goes on first, so it is already in place when the heal lands.
    Bless(ally);
    Heal(ally);
}

int HeroSkill::HealAmount(const BattleUnit& ally) const {
    // Scales with the receiver's maximum health, not the caster's: 0.2 at a level factor of 1.5 on
    // 300 HP heals 90.
    return RoundToInt(_cast.LevelMultiplier() * (_cast.skill.healMultiplier * ally.maxHP));
}

int HeroSkill::Heal(BattleUnit& ally) {
    // What was really gained can be less than the amount offered; a gain of 0 shows nothing and
    // raises no event.
    const int gained = ally.Heal(HealAmount(ally));
    if (gained > 0) {
        _battle.Presenter().ShowHeal(ally, gained);
        _battle.TriggerHealEvent(ally, gained);
    }
    return gained;
}

void HeroSkill::Bless(BattleUnit& ally) {
    if (!_cast.HasSelfOrAllyEffect()) return;
    const ActiveStatusEffect effect = _cast.SelfOrAllyEffect(ally);
    ally.ApplyStatusEffect(effect);
    _battle.Presenter().ShowStatus(ally, effect.type, effect.magnitude);
}

void HeroSkill::Present(const BattleUnits& targets) {
    _battle.Presenter().PlayHeroSkill(_cast.caster, _cast.skill, targets);
}

// The tick also counts against the cooldown that this cast began.
void HeroSkill::EndTurn() {
    _cast.caster.TickCooldowns();
    _battle.AfterPlayerAction();
}

}  // namespace qv
