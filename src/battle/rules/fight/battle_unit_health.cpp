// How a unit loses and regains health.
#include "base/math.h"
#include "battle/rules/element_matrix.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"
#include "core/definitions/hero_data.h"

namespace qv {
namespace {

// An empty element switches the element rules off. The multiplier applies only to hits the boss
// deals to a hero; hits on the boss ignore it.
struct BossElement {
    std::optional<Element> element;
    float damageMultiplier = 1;
};

// A relic boss's fight carries its element as the encounter's.
BossElement FindBossElement(const Fight* fight, const BattleUnit& target, const BattleUnit& attacker) {
    if (!fight) return {};
    if (fight->raidMode) {
        if (target.isBoss && target.enemyElement) return {target.enemyElement};
        return {attacker.isBoss ? attacker.enemyElement : std::nullopt};
    }
    if (fight->ActiveEncounterBossElement()) {
        return {fight->ActiveEncounterBossElement(), fight->ActiveEncounterBossDamageMultiplier()};
    }
    return {};
}

bool IsGloam(Element element) { return ElementMatrix::GetGroup(element) == ElementGroup::Gloam; }

// A random number is drawn only in a fight and only for a chance strictly between 0 and 1; outside
// a fight such a chance never crits.
bool RollCritical(Fight* fight, float chance) {
    return chance >= 1 || (chance > 0 && fight && fight->Chance().Value() < chance);
}

int ScaleDamage(int damage, float multiplier) { return std::max(1, RoundToInt(multiplier * damage)); }

}  // namespace

int BattleUnit::TakeDamage(int rawDamage) { return ApplyFinalDamage(CalculateMitigatedDamage(rawDamage)); }

// Defence comes first, then element, critical hit, campaign pressure, shields and life steal. With
// raw damage 100, defence 40, no element and a critical hit outside the arena, 100 - 20 = 80
// becomes 120 before pressure and shields.
int BattleUnit::TakeDamage(int rawDamage, BattleUnit& attacker) {
    // Cleared first because ResolveElementMultiplier can return early without touching these
    // flags, which would leave the previous hit's values.
    ResetElementHitFeedback();
    lastHitLifeStealHealed = 0;
    int damage = ScaleDamage(CalculateMitigatedDamage(rawDamage), ResolveElementMultiplier(attacker));

    lastHitWasCrit = RollCritical(_fight, attacker.critChancePct);
    if (lastHitWasCrit) damage = ScaleDamage(damage, CritDamageMultiplier);

    if (_fight && _fight->CampaignPressureEnabled() && IsPlayer() && !attacker.IsPlayer()) {
        damage = Fight::ApplyCampaignEnemyDirectDamagePressure(damage, maxHP, _fight->TurnCount());
    }

    const int lost = ApplyFinalDamage(damage);
    StealLife(attacker, lost);
    return lost;
}

void BattleUnit::ResetElementHitFeedback() {
    lastHitWasEffective = lastHitWasResisted = lastHitWasGloamBoost = lastHitWasGloamGuard = false;
}

int BattleUnit::CalculateMitigatedDamage(int rawDamage) const {
    // Half the defence, rounded down, is subtracted: defence 41 takes off 20. A hit still does at
    // least 1.
    const int damage = std::max(1, SaturatingAdd(rawDamage, -(EffectiveDefense() / 2)));
    // Arena pressure sits here so that both TakeDamage overloads get it; campaign pressure depends
    // on the attacker's side and is applied in the other overload.
    if (!_fight || !_fight->ArenaMode()) return damage;
    return Fight::ApplyArenaDirectDamagePressure(damage, maxHP, _fight->TurnCount());
}

// Elements count only between a hero and a boss.
float BattleUnit::ResolveElementMultiplier(const BattleUnit& attacker) {
    const HeroData* hero = isBoss ? attacker.data : data;
    if (isBoss == attacker.isBoss || !hero) return 1;
    const BossElement boss = FindBossElement(_fight, *this, attacker);
    if (!boss.element) return 1;

    const bool counters = ElementMatrix::IsCounter(hero->element, *boss.element);
    const bool gloam = !counters && IsGloam(hero->element);
    if (isBoss) {
        const float dealt = ElementMatrix::GetHeroDamageDealtMultiplier(hero->element, *boss.element);
        lastHitWasEffective = counters;
        lastHitWasGloamBoost = gloam && dealt > 1;
        return dealt;
    }
    const float taken =
        boss.damageMultiplier * ElementMatrix::GetHeroDamageTakenMultiplier(hero->element, *boss.element);
    lastHitWasResisted = counters;
    lastHitWasGloamGuard = gloam && taken < 1;
    return taken;
}

// Shields pay first, then health, which stops at 0. Damage 100 against a shield of 30 and 50
// health absorbs 30 and returns 50; the other 20 are dropped.
int BattleUnit::ApplyFinalDamage(int damage) {
    const int rest = AbsorbWithShields(damage);
    lastHitShieldAbsorbed = damage - rest;
    const int lost = std::min(rest, currentHP);
    currentHP -= lost;
    return lost;
}

int BattleUnit::AbsorbWithShields(int damage) {
    for (ActiveStatusEffect& effect : statusEffects) {
        if (effect.type != StatusEffectType::Shield || effect.shieldHpRemaining <= 0) continue;
        // Rounding up lets a shield of 10.4 absorb 11, so no sliver survives. The spent shield
        // stays in the list with 0 turns until TickStatusDurations erases it.
        const int absorbed = std::min(damage, CeilToInt(effect.shieldHpRemaining));
        effect.shieldHpRemaining -= absorbed;
        if (effect.shieldHpRemaining <= 0) effect.turnsRemaining = 0;
        damage -= absorbed;
    }
    return damage;
}

// Works from the health really lost, so absorbed and excess damage heal nothing. At 0.2 life
// steal, 50 lost asks for 10, and Heal may grant less.
void BattleUnit::StealLife(BattleUnit& attacker, int lost) {
    lastHitLifeStealHealed = attacker.Heal(RoundToInt(attacker.lifeStealPct * lost));
    if (_fight && lastHitLifeStealHealed > 0) _fight->TriggerHealEvent(attacker, lastHitLifeStealHealed);
}

int BattleUnit::Heal(int amount) {
    if (amount <= 0 || !IsAlive() || HasHealBlock()) return 0;
    if (_fight) {
        // Healing pressure covers both sides in the arena but only the player's units in a
        // campaign. It comes before the cap at the missing health.
        if (_fight->ArenaMode()) {
            amount = Fight::ApplyArenaHealingPressure(amount, _fight->TurnCount());
        } else if (_fight->CampaignPressureEnabled() && IsPlayer()) {
            amount = Fight::ApplyCampaignPlayerHealingPressure(amount, _fight->TurnCount());
        }
    }
    const int gained = std::min(amount, maxHP - currentHP);
    currentHP += gained;
    return gained;
}

}  // namespace qv
