// One skill of the player's squad, resolved whole: its cooldown, damage, healing and effects, and the end of the turn.
#pragma once

#include "battle/rules/battle_types.h"
#include "battle/rules/fight/skill_effects.h"

namespace qv {

class Fight;

// Commit a cast, then call the one function that suits its target type.
class HeroSkill {
public:
    HeroSkill(Fight& battle, SkillCast cast) : _battle(battle), _cast(cast) {}

    void UseSingleTargetSkill(const BattleUnitPtr& target);
    void UseSkillOnAllEnemies();
    void UseSkillOnSelf();
    void UseSingleAllySkill(const BattleUnitPtr& ally);
    void UseSkillOnAllAllies();

private:
    int Strike(BattleUnit& target);
    void Afflict(BattleUnit& target);
    void ReportHit(BattleUnit& target, int damage);
    void Support(BattleUnit& ally);
    int HealAmount(const BattleUnit& ally) const;
    int Heal(BattleUnit& ally);
    void Bless(BattleUnit& ally);
    void Present(const BattleUnits& targets);
    void EndTurn();

    Fight& _battle;
    SkillCast _cast;
};

}  // namespace qv
