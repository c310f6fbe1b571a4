/*
 * Chooses units by one scan for the highest score among the living; the lowest of something is
 * found by negating it. Choices that respect a taunt first run that scan over the taunting units
 * alone and look at the whole side only when it finds nobody.
 */
#include "battle/rules/fight/targeting.h"

#include "base/collections.h"
#include "base/math.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight_chance.h"

namespace qv {
namespace {

// Scores each living unit once, in order.
template <class Score>
BattleUnitPtr PickHighest(const BattleUnits& units, Score score) {
    BattleUnitPtr best;
    double bestScore = 0;
    for (const BattleUnitPtr& unit : units) {
        if (!unit->IsAlive()) continue;
        const double unitScore = score(*unit);
        // The first living unit is taken whatever its score, because negated scores lie below the
        // starting 0 and would otherwise never win.
        if (best && unitScore <= bestScore) continue;
        best = unit;
        bestScore = unitScore;
    }
    return best;
}

// The kill bonus outweighs all other terms together.
float ScoreAsPrey(const BattleUnit& enemy, const BattleUnit& hero, FightChance& chance) {
    // A hero at 600 of 1200 health with 100 defense scores 100 + 40 + 36, plus the chance term. An
    // enemy with 500 attack is reckoned to deal 450, so the kill bonus comes only at 450 health or
    // less.
    const int defense = hero.EffectiveDefense();
    const bool kills = std::max(1, enemy.EffectiveAttack() - defense / 2) >= hero.currentHP;
    return (kills ? 1000.0f : 0.0f) + 200 * (1 - hero.HPPercent()) + 80 * Clamp01(1 - defense / 200.0f) +
           60 * Clamp01(1 - hero.maxHP / 3000.0f) + 30 * chance.Value();
}

}  // namespace

BattleUnits Living(const BattleUnits& units) {
    return Filter(units, [](const BattleUnitPtr& unit) { return unit->IsAlive(); });
}

BattleUnitPtr PickLowestCurrentHp(const BattleUnits& units) {
    return PickHighest(units, [](const BattleUnit& unit) { return -unit.currentHP; });
}

BattleUnitPtr PickLowestHPAlly(const BattleUnits& units) {
    return PickHighest(units, [](const BattleUnit& unit) { return -unit.HPPercent(); });
}

BattleUnitPtr PickLowestHpTaunter(const BattleUnits& units) {
    return PickLowestHPAlly(Filter(units, [](const BattleUnitPtr& unit) { return unit->HasTaunt(); }));
}

BattleUnitPtr PickTauntOrLowestCurrentHp(const BattleUnits& units) {
    const BattleUnitPtr taunter = PickLowestHpTaunter(units);
    return taunter ? taunter : PickLowestCurrentHp(units);
}

BattleUnitPtr PickHighestAttack(const BattleUnits& units) {
    return PickHighest(units, [](const BattleUnit& unit) { return unit.EffectiveAttack(); });
}

BattleUnitPtr PickEnemyTarget(const BattleUnit& enemy, const BattleUnits& heroes, FightChance& chance) {
    // `chance` is asked once for each living hero, in list order, and not at all when a hero
    // taunts.
    if (BattleUnitPtr taunter = PickLowestHpTaunter(heroes)) return taunter;
    return PickHighest(heroes, [&](const BattleUnit& hero) { return ScoreAsPrey(enemy, hero, chance); });
}

}  // namespace qv
