// What the skills of both sides share: the level at which a unit casts, and the status effects that a cast carries.
#pragma once

#include "battle/rules/fight/active_status_effect.h"

namespace qv {

struct SkillData;

// The level that the fight's player owns for a hero of the squad; the unit's level for its opponents and in the arena.
int GetSkillLevel(const BattleUnit& unit, int skillIndex);

// One use of a skill.
struct SkillCast {
    BattleUnit& caster;
    const SkillData& skill;
    int level = 1;

    // Puts a ready skill on cooldown.
    static SkillCast Commit(BattleUnit& caster, int skillIndex);

    float LevelMultiplier() const;
    bool HasTargetEffect() const;
    bool HasSelfOrAllyEffect() const;
    ActiveStatusEffect TargetEffect() const;
    ActiveStatusEffect SelfOrAllyEffect(const BattleUnit& receiver) const;
};

}  // namespace qv
