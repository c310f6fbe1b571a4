// The counters of one battle: turns, waves, and damage, healing and casts by combatant and by skill.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/balance/balance_log.h"
#include "battle/rules/battle_types.h"

namespace qv {

class BalanceTally {
public:
    int turns = 0;
    int playerTurns = 0;
    int enemyTurns = 0;
    int waves = 0;
    int heroDeaths = 0;
    int enemiesKilled = 0;
    int64_t shieldAbsorbed = 0;
    int manualCasts = 0;
    int autoCasts = 0;
    std::vector<BalanceLog::Value> enemies;

    void RegisterWave(const BattleUnits& wave);
    void RegisterUnit(const BattleUnit& unit) { Track(unit); }

    // The caster's damage goes to this skill until EndCast or its next turn.
    void NoteCast(const BattleUnit& caster, std::string_view skillName);
    void EndCast(const BattleUnit& caster);
    void NoteAttack(const BattleUnit& attacker, const BattleUnit& target, int damage);
    // A skill name credits that skill, if it was ever cast, in place of the current one.
    void NoteDamage(const BattleUnit* attacker, const BattleUnit& target, int damage, std::string_view skillName);
    void NoteHeal(const BattleUnit& unit, int amount);
    void NoteDeath(const BattleUnit& unit);
    void NoteTurnStart(const BattleUnit& unit);

    // 0 without enemies.
    int EnemySpeedMin() const { return _enemySpeedMin.value_or(0); }
    int EnemySpeedMax() const { return _enemySpeedMax; }
    float EnemySpeedAverage() const;
    BalanceLog::Value PerUnit() const;
    BalanceLog::Value SkillUse() const;

private:
    struct UnitStats {
        // Held, so that a later wave's unit cannot take the address of a fallen one.
        std::shared_ptr<const BattleUnit> unit;
        int64_t dmgDealt = 0;
        int64_t dmgTaken = 0;
        int64_t shieldAbsorbed = 0;
        int64_t healReceived = 0;
        int deaths = 0;
        int casts = 0;
        std::string pendingSkill;
    };

    // Shared by the combatants of one name and side.
    struct SkillStats {
        std::string caster;
        bool player = false;
        std::string skill;
        int casts = 0;
        int64_t dmg = 0;
    };

    UnitStats& Track(const BattleUnit& unit);
    SkillStats* FindSkill(const BattleUnit& caster, std::string_view skillName);

    std::vector<UnitStats> _units;
    std::vector<SkillStats> _skills;
    std::optional<int> _enemySpeedMin;
    int _enemySpeedMax = 0;
    int64_t _enemySpeedSum = 0;
};

}  // namespace qv
