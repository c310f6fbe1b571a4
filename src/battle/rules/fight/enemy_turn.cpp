/*
 * Resolves one enemy turn from start to finish inside a single call to Execute. It ticks the
 * actor's cooldowns, chooses a skill and a hero, runs that skill or a basic attack, and last asks
 * the fight whether a side is wiped out. A skill goes through fixed stages: announcement, hits,
 * heals, then the self or ally effect. The class itself holds only references to the fight and the
 * actor, where the changing state lives.
 */
#include "battle/rules/fight/enemy_turn.h"

#include "base/math.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/fight/skill_choice.h"
#include "battle/rules/fight/skill_effects.h"
#include "battle/rules/fight/targeting.h"
#include "core/definitions/skill_data.h"

namespace qv {
namespace {

bool IsOffensive(const SkillCast& cast) { return cast.skill.damageMultiplier > 0 || cast.HasTargetEffect(); }

bool IsSupportive(const SkillCast& cast) { return cast.skill.healMultiplier > 0 || cast.HasSelfOrAllyEffect(); }

BattleUnits JustThe(const BattleUnitPtr& unit) { return unit ? BattleUnits{unit} : BattleUnits{}; }

}  // namespace

void EnemyTurn::Execute() {
    _actor.TickCooldowns();
    const int skillIndex = (_battle.ArenaMode() ? ChooseAutoplaySkill : ChooseEnemySkill)(_actor, _battle.enemyUnits);
    // Picked before the branch, even for a skill that needs no hero. Outside the arena the pick is
    // handed the fight's chance stream, so making it conditional could shift later draws for the
    // same seed.
    const BattleUnitPtr target = PickTarget();
    if (skillIndex >= 0) {
        ExecuteEnemySkill(SkillCast::Commit(_actor, skillIndex), target);
    } else if (target) {
        BasicAttack(*target);
    }
    _battle.CheckBattleEnd();
}

BattleUnitPtr EnemyTurn::PickTarget() const {
    const BattleUnits& heroes = _battle.playerUnits;
    return _battle.ArenaMode() ? PickTauntOrLowestCurrentHp(heroes) : PickEnemyTarget(_actor, heroes, _battle.Chance());
}

void EnemyTurn::BasicAttack(BattleUnit& target) {
    _battle.AnnounceEnemyBasicAttack(_actor, target);
    _battle.InvokeAttackEvent(_actor, target, target.TakeDamage(_actor.EffectiveAttack(), _actor));
    _battle.AnnounceIfDead(target);
}

void EnemyTurn::ExecuteEnemySkill(const SkillCast& cast, const BattleUnitPtr& target) {
    // Fixed before the heal, so that a single ally's heal and buff reach the same unit.
    const BattleUnits beneficiaries = Beneficiaries(cast);
    const BattleUnits announced = BuildEnemySkillVisualTargets(cast, target);
    _battle.AnnounceEnemySkill(_actor, cast.skill, announced);

    if (IsOffensive(cast)) {
        // The first hero in the list takes the primary hit and the others secondary ones. A null
        // target gives an empty list, so front() is not reached.
        for (const BattleUnitPtr& hero : announced) ApplyEnemyHit(cast, *hero, hero == announced.front());
    }
    if (cast.skill.healMultiplier > 0) {
        for (const BattleUnitPtr& ally : beneficiaries)
            HealAlly(*ally, cast.LevelMultiplier() * cast.skill.healMultiplier);
    }
    if (!cast.HasSelfOrAllyEffect()) return;
    for (const BattleUnitPtr& ally : beneficiaries) {
        ActiveStatusEffect effect = cast.SelfOrAllyEffect(*ally);
        effect.sourceAttack = 0;
        ally->ApplyStatusEffect(std::move(effect));
    }
}

BattleUnits EnemyTurn::BuildEnemySkillVisualTargets(const SkillCast& cast, const BattleUnitPtr& target) const {
    // Offence decides first: a skill that both hurts and heals announces only the heroes.
    if (IsOffensive(cast)) {
        return cast.skill.targetType == TargetType::AllEnemies ? Living(_battle.playerUnits) : JustThe(target);
    }
    return IsSupportive(cast) ? Beneficiaries(cast) : BattleUnits{};
}

BattleUnits EnemyTurn::Beneficiaries(const SkillCast& cast) const {
    switch (cast.skill.targetType) {
        case TargetType::AllAllies: return Living(_battle.enemyUnits);
        case TargetType::SingleAlly: return JustThe(PickLowestHPAlly(_battle.enemyUnits));
        // Other target types fall back to the caster, so an AllEnemies skill with a heal
        // multiplier heals its user.
        default: return {_actor.shared_from_this()};
    }
}

void EnemyTurn::ApplyEnemyHit(const SkillCast& cast, BattleUnit& target, bool primary) {
    if (!target.IsAlive()) return;
    // With attack 100, damage multiplier 1.5 and level multiplier 1.2, raw is 180. A skill with
    // only a target effect has raw 0 and still passes 1 to TakeDamage.
    const float raw = cast.LevelMultiplier() * (std::max(0.0f, cast.skill.damageMultiplier) * _actor.EffectiveAttack());
    const int dealt = target.TakeDamage(std::max(1, RoundToInt(raw)), _actor);
    if (primary) {
        _battle.InvokeAttackEvent(_actor, target, dealt, cast.skill.EffectiveHitCount(),
                                  cast.skill.EffectiveHitInterval());
    } else {
        _battle.NoteSupplementalDamage(&_actor, target, dealt, "");
        _battle.Presenter().ShowSecondaryHit(_actor, cast.skill, target, dealt);
    }
    // The hit may have killed the target, and a dead unit gets no effect. Its death is announced
    // last, after the hit has been shown.
    if (cast.HasTargetEffect() && target.IsAlive()) {
        const ActiveStatusEffect effect = cast.TargetEffect();
        target.ApplyStatusEffect(effect);
        _battle.Presenter().ShowTargetEffect(_actor, cast.skill, target, effect.magnitude);
    }
    _battle.AnnounceIfDead(target);
}

// Heals of the opposing side raise no heal event.
void EnemyTurn::HealAlly(BattleUnit& ally, float healMult) {
    // The heal is a share of the ally's own maximum: 0.25 of 800 asks for 200. Only what Heal
    // returns as gained is noted and shown.
    const int gained = ally.Heal(RoundToInt(healMult * ally.maxHP));
    if (gained < 1) return;
    _battle.NoteSupplementalHeal(ally, gained);
    _battle.Presenter().ShowHeal(ally, gained);
}

}  // namespace qv
