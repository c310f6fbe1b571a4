// One turn of a unit of the opposing side: a skill or a basic attack. An arena defender chooses as the player's squad
// does on automatic play, so that a defence team fights as its owner's would.
#pragma once

#include "battle/rules/battle_types.h"

namespace qv {

class Fight;
struct SkillCast;

class EnemyTurn {
public:
    EnemyTurn(Fight& battle, BattleUnit& actor) : _battle(battle), _actor(actor) {}

    void Execute();

private:
    BattleUnitPtr PickTarget() const;
    void BasicAttack(BattleUnit& target);
    void ExecuteEnemySkill(const SkillCast& cast, const BattleUnitPtr& target);
    BattleUnits BuildEnemySkillVisualTargets(const SkillCast& cast, const BattleUnitPtr& target) const;
    BattleUnits Beneficiaries(const SkillCast& cast) const;
    void ApplyEnemyHit(const SkillCast& cast, BattleUnit& target, bool primary);
    void HealAlly(BattleUnit& ally, float healMult);

    Fight& _battle;
    BattleUnit& _actor;
};

}  // namespace qv
