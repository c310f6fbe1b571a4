// How a unit loses and regains health.
#include "base/math.h"
#include "base/random.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_unit.h"
#include "battle/rules/element_matrix.h"
#include "core/definitions/hero_data.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

// Without an element the hit is neutral. The multiplier applies only to damage a hero takes from
// the boss.
struct BossElement {
    std::optional<Element> element;
    float damageMultiplier = 1;
};

// The sources are asked in a fixed order: a raid takes the element from the unit itself and goes
// no further, then comes the encounter, then the selected boss.
BossElement FindBossElement(const BattleUnit& target, const BattleUnit& attacker) {
    const BattleManager* manager = BattleManager::Instance();
    if (manager && manager->raidMode) {
        if (target.isBoss && target.enemyElement) return {target.enemyElement};
        return {attacker.isBoss ? attacker.enemyElement : std::nullopt};
    }
    if (manager && manager->ActiveEncounterBossElement()) {
        return {manager->ActiveEncounterBossElement(), manager->ActiveEncounterBossDamageMultiplier()};
    }
    if (BossContext::IsActive()) return {BossContext::SelectedBoss()->element};
    return {};
}

bool IsGloam(Element element) { return ElementMatrix::GetGroup(element) == ElementGroup::Gloam; }

// The ends need no roll: 1 or more is certain, 0 or less impossible. At 0.25 a roll below 0.25 is
// critical.
bool RollCritical(float chance) { return chance >= 1 || (chance > 0 && Random::Value() < chance); }

// A hit keeps at least 1 damage: 3 at 0.1 would round to 0 and becomes 1.
int ScaleDamage(int damage, float multiplier) { return std::max(1, RoundToInt(multiplier * damage)); }

}  // namespace

// Damage without an attacker knows no element, critical hit, campaign pressure or life steal.
int BattleUnit::TakeDamage(int rawDamage) { return ApplyFinalDamage(CalculateMitigatedDamage(rawDamage)); }

// Order matters, as each step rounds: defence, element, critical hit, campaign pressure, then
// shields and health. Raw 100 against defence 40 gives 80, and an element multiplier of 1.5 makes
// it 120 before a critical hit.
int BattleUnit::TakeDamage(int rawDamage, BattleUnit& attacker) {
    // Cleared first, because ResolveElementMultiplier returns early for neutral hits and would
    // leave the last hit's flags standing.
    ResetElementHitFeedback();
    lastHitLifeStealHealed = 0;
    int damage = ScaleDamage(CalculateMitigatedDamage(rawDamage), ResolveElementMultiplier(attacker));

    lastHitWasCrit = RollCritical(attacker.critChancePct);
    if (lastHitWasCrit) damage = ScaleDamage(damage, CritDamageMultiplier);

    const BattleManager* manager = BattleManager::Instance();
    if (manager && manager->CampaignPressureEnabled() && IsPlayer() && !attacker.IsPlayer()) {
        damage = BattleManager::ApplyCampaignEnemyDirectDamagePressure(damage, maxHP, manager->TurnCount());
    }

    const int lost = ApplyFinalDamage(damage);
    // Life steal works on the health lost, so damage taken by shields or beyond the target's last
    // point heals nothing.
    StealLife(attacker, lost);
    return lost;
}

void BattleUnit::ResetElementHitFeedback() {
    lastHitWasEffective = lastHitWasResisted = lastHitWasGloamBoost = lastHitWasGloamGuard = false;
}

int BattleUnit::CalculateMitigatedDamage(int rawDamage) const {
    // Half the defence is taken off, with a floor of 1: raw 10 against defence 50 would be -15 and
    // becomes 1. The saturating sum keeps extreme values from overflowing.
    const int damage = std::max(1, SaturatingAdd(rawDamage, -(EffectiveDefense() / 2)));
    const BattleManager* manager = BattleManager::Instance();
    if (!manager || !manager->ArenaMode()) return damage;
    return BattleManager::ApplyArenaDirectDamagePressure(damage, maxHP, manager->TurnCount());
}

// Elements count only between a hero and a boss.
float BattleUnit::ResolveElementMultiplier(const BattleUnit& attacker) {
    // The hero is whichever side is not the boss, so one lookup serves both directions.
    const HeroData* hero = isBoss ? attacker.data : data;
    if (isBoss == attacker.isBoss || !hero) return 1;
    const BossElement boss = FindBossElement(*this, attacker);
    if (!boss.element) return 1;

    const bool counters = ElementMatrix::IsCounter(hero->element, *boss.element);
    // Leaves counters out, so a hit sets at most one of the two flags of its direction.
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

// With damage 50, a shield of 20 and 25 health, the shield absorbs 20, 30 is left and 25 is lost.
// The result is capped by the health left, so health does not fall below zero.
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
        // Shields hold fractions but absorb whole points: 2.4 left stops 3 of 5 damage, and 2 go
        // on to the next shield.
        const int absorbed = std::min(damage, CeilToInt(effect.shieldHpRemaining));
        effect.shieldHpRemaining -= absorbed;
        // A spent shield is marked as expired, not erased, as the loop is still walking the list.
        if (effect.shieldHpRemaining <= 0) effect.turnsRemaining = 0;
        damage -= absorbed;
    }
    return damage;
}

void BattleUnit::StealLife(BattleUnit& attacker, int lost) {
    // Going through Heal applies heal blocks, pressure and the health cap, and a dead attacker
    // gains nothing. The event carries the real gain and is left out when that is 0.
    lastHitLifeStealHealed = attacker.Heal(RoundToInt(attacker.lifeStealPct * lost));
    BattleManager* manager = BattleManager::Instance();
    if (manager && lastHitLifeStealHealed > 0) manager->TriggerHealEvent(attacker, lastHitLifeStealHealed);
}

// Returns the health really gained: 30 on a unit at 90 of 100 gives 10, if no pressure lowers it
// first. Arena pressure touches both sides, campaign pressure only the player's.
int BattleUnit::Heal(int amount) {
    if (amount <= 0 || !IsAlive() || HasHealBlock()) return 0;
    if (const BattleManager* manager = BattleManager::Instance()) {
        if (manager->ArenaMode()) {
            amount = BattleManager::ApplyArenaHealingPressure(amount, manager->TurnCount());
        } else if (manager->CampaignPressureEnabled() && IsPlayer()) {
            amount = BattleManager::ApplyCampaignPlayerHealingPressure(amount, manager->TurnCount());
        }
    }
    const int gained = std::min(amount, maxHP - currentHP);
    currentHP += gained;
    return gained;
}

}  // namespace qv
