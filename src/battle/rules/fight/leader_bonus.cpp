/*
 * Raises the health, attack, defense and speed of the units behind the first one by that unit's
 * leader ability, scaled by a level clamped to the allowed range. A log line then counts the units
 * the ability applied to.
 */
#include "battle/rules/fight/leader_bonus.h"

#include "base/log.h"
#include "base/math.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "economy/rules/leader_ability_upgrade_rules.h"

namespace qv {

void ApplyLeaderAbility(const BattleUnits& units, int leaderLevel, std::string_view side) {
    if (units.empty() || !units.front()->data) return;
    const BattleUnit& leader = *units.front();
    const LeaderAbility& ability = leader.data->leaderAbility;
    if (!ability.HasAnyBonus()) return;

    const int level = Clamp(leaderLevel, 1, LeaderAbilityUpgradeManager::MAX_LEADER_LEVEL);
    const auto raise = [level](int& stat, float basePct) {
        // A scaled bonus of 0.1 takes a stat of 250 to 275; a base of zero or less leaves the stat
        // alone.
        if (basePct > 0) stat = RoundToInt((1 + LeaderAbilityUpgradeManager::ScaleBonus(basePct, level)) * stat);
    };
    int reached = 0;
    for (const BattleUnitPtr& ally : std::span(units).subspan(1)) {
        if (!ability.AppliesTo(ally->data)) continue;
        raise(ally->maxHP, ability.hpBonusPct);
        // Refills to the raised maximum, so damage taken before this call would be wiped out.
        if (ability.hpBonusPct > 0) ally->currentHP = ally->maxHP;
        raise(ally->attack, ability.attackBonusPct);
        raise(ally->defense, ability.defenseBonusPct);
        raise(ally->speed, ability.speedBonusPct);
        ++reached;
    }
    Log::Info("[Leader] {} leader {} used '{}' (Lv{}) on {} allies (target={})", side, leader.unitName,
              ability.abilityName, level, reached, ability.GetTargetDisplayName());
}

}  // namespace qv
