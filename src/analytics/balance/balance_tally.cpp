/*
 * Collects a battle's counters as its events arrive and renders them as rows on request. Units are
 * told apart by object identity, skills by caster name, side and skill name. A cast marks its
 * skill as pending on the caster, and later damage without a name of its own is credited there
 * until the cast ends or the caster's next turn starts. Rows are created on first mention, so no
 * unit has to be registered beforehand.
 */
#include "analytics/balance/balance_tally.h"

#include <algorithm>

#include "base/collections.h"
#include "battle/rules/fight/battle_unit.h"

namespace qv {

using BalanceLog::Value;

// Stores each enemy's stats as they are at this moment, so later changes in the fight do not show
// in the list.
void BalanceTally::RegisterWave(const BattleUnits& wave) {
    for (const BattleUnitPtr& enemy : wave) {
        Track(*enemy);
        // The optional lets the first enemy set the minimum; starting from 0, speeds of 90 and 120
        // would give 0 rather than 90.
        _enemySpeedMin = std::min(_enemySpeedMin.value_or(enemy->speed), enemy->speed);
        _enemySpeedMax = std::max(_enemySpeedMax, enemy->speed);
        _enemySpeedSum += std::max(0, enemy->speed);
        enemies.push_back(Value::Object({{"n", enemy->unitName},
                                         {"hp", enemy->maxHP},
                                         {"atk", enemy->attack},
                                         {"def", enemy->defense},
                                         {"spd", enemy->speed},
                                         {"arch", ToString(enemy->enemyArchetype)},
                                         {"w", waves}}));
    }
    // Raised after the loop, so the first wave's enemies carry "w" 0 while the count becomes 1.
    ++waves;
}

void BalanceTally::NoteCast(const BattleUnit& caster, std::string_view skillName) {
    UnitStats& stats = Track(caster);
    ++stats.casts;
    // Kept as a copy, so the name passed in need not outlive the call.
    stats.pendingSkill = skillName;
    if (SkillStats* skill = FindSkill(caster, skillName)) {
        ++skill->casts;
    } else {
        _skills.push_back(
            {.caster = caster.unitName, .player = caster.IsPlayer(), .skill = stats.pendingSkill, .casts = 1});
    }
}

void BalanceTally::EndCast(const BattleUnit& caster) { Track(caster).pendingSkill.clear(); }

void BalanceTally::NoteAttack(const BattleUnit& attacker, const BattleUnit& target, int damage) {
    // The empty name sends the damage to the attacker's pending skill.
    NoteDamage(&attacker, target, std::max(0, damage), {});
    // The absorbed amount is read from the target, so this must run before a further hit changes
    // it.
    const int absorbed = std::max(0, target.lastHitShieldAbsorbed);
    Track(target).shieldAbsorbed += absorbed;
    shieldAbsorbed += absorbed;
}

// Does not floor the damage; callers pass no negative amount. Without an attacker it counts as
// taken and nobody is credited.
void BalanceTally::NoteDamage(const BattleUnit* attacker, const BattleUnit& target, int damage,
                              std::string_view skillName) {
    Track(target).dmgTaken += damage;
    if (!attacker) return;
    UnitStats& stats = Track(*attacker);
    stats.dmgDealt += damage;
    if (skillName.empty()) skillName = stats.pendingSkill;
    // The test for an empty name keeps plain damage out of a row whose skill has no name.
    if (SkillStats* skill = FindSkill(*attacker, skillName); skill && !skillName.empty()) skill->dmg += damage;
}

void BalanceTally::NoteHeal(const BattleUnit& unit, int amount) { Track(unit).healReceived += std::max(0, amount); }

void BalanceTally::NoteDeath(const BattleUnit& unit) {
    ++Track(unit).deaths;
    ++(unit.IsPlayer() ? heroDeaths : enemiesKilled);
}

void BalanceTally::NoteTurnStart(const BattleUnit& unit) {
    // Closes a cast whose end was not announced, so its skill gets no damage from the new turn.
    EndCast(unit);
    ++(unit.IsPlayer() ? playerTurns : enemyTurns);
    ++turns;
}

float BalanceTally::EnemySpeedAverage() const {
    // Speeds of 90, 120 and -10 give (90 + 120 + 0) / 3 = 70; without enemies the result is 0.
    return static_cast<float>(_enemySpeedSum) / std::max(1, Count(enemies));
}

Value BalanceTally::PerUnit() const {
    std::vector<Value> rows;
    rows.reserve(_units.size());
    for (const UnitStats& stats : _units) {
        rows.push_back(Value::Object({{"n", stats.unit->unitName},
                                      {"p", stats.unit->IsPlayer() ? 1 : 0},
                                      {"dd", stats.dmgDealt},
                                      {"dt", stats.dmgTaken},
                                      {"sa", stats.shieldAbsorbed},
                                      {"hr", stats.healReceived},
                                      {"deaths", stats.deaths},
                                      {"casts", stats.casts}}));
    }
    return Value::Array(rows);
}

Value BalanceTally::SkillUse() const {
    std::vector<Value> rows;
    rows.reserve(_skills.size());
    for (const SkillStats& stats : _skills) {
        rows.push_back(Value::Object({{"caster", stats.caster},
                                      {"p", stats.player ? 1 : 0},
                                      {"skill", stats.skill},
                                      {"casts", stats.casts},
                                      {"dmg", stats.dmg}}));
    }
    return Value::Array(rows);
}

// The reference lasts until the next call that adds a unit, since the vector may then move its
// rows. The unit must be owned by a shared_ptr, or shared_from_this throws.
BalanceTally::UnitStats& BalanceTally::Track(const BattleUnit& unit) {
    UnitStats* known = FindIf(_units, [&](const UnitStats& stats) { return stats.unit.get() == &unit; });
    return known ? *known : _units.emplace_back(UnitStats{.unit = unit.shared_from_this()});
}

// The pointer is null for a skill not yet cast, and adding a row can invalidate it.
BalanceTally::SkillStats* BalanceTally::FindSkill(const BattleUnit& caster, std::string_view skillName) {
    return FindIf(_skills, [&](const SkillStats& stats) {
        return stats.player == caster.IsPlayer() && stats.caster == caster.unitName && stats.skill == skillName;
    });
}

}  // namespace qv
