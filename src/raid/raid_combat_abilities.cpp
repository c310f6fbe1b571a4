// What the raid boss's abilities do when they fire, and the execution window in which a hero may answer its Devour.
#include "analytics/balance_telemetry.h"
#include "base/collections.h"
#include "base/random.h"
#include "base/scope_exit.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/targeting.h"
#include "core/definitions/skill_data.h"
#include "raid/raid_combat_controller.h"
#include "raid/rules/raid_ability_schedule.h"
#include "raid/rules/raid_ability_texts.h"

namespace qv {
namespace {

// Returns a list of its own, built at each call, so a hero who falls while a caller loops over it
// doesn't disturb the loop. Without a battle it is empty and those loops do nothing.
BattleUnits LivingHeroes() {
    const BattleManager* battle = BattleManager::Instance();
    return battle ? Living(battle->playerUnits) : BattleUnits{};
}

void ReportHit(BattleUnit& boss, BattleUnit& hero, int damage) {
    // The event carries what TakeDamage returned, not the amount asked for. Without a battle the
    // hit still lands but is not announced.
    const int lost = hero.TakeDamage(damage, boss);
    if (BattleManager* battle = BattleManager::Instance()) battle->TriggerAttackEvent(boss, hero, lost);
}

// A break is DefenseDown or Stun aimed at one enemy or all of them. These are the same two effects
// that ShedBreaks removes, so change both places together.
bool IsBreakSkill(const SkillData& skill) {
    return (skill.targetType == TargetType::SingleEnemy || skill.targetType == TargetType::AllEnemies) &&
           (skill.targetEffect == StatusEffectType::DefenseDown || skill.targetEffect == StatusEffectType::Stun);
}

bool HasReadyBreakSkill(const BattleUnit& unit) {
    const auto& skills = unit.Skills();
    for (std::size_t i = 0; i < skills.size(); ++i) {
        // The cooldown list may be shorter than the skill list, and a missing entry counts as
        // ready. With three skills and cooldowns of 0 and 2, the first and third are ready. Empty
        // skill slots are passed over.
        const int cooldown = i < unit.skillCooldowns.size() ? unit.skillCooldowns[i] : 0;
        if (skills[i] && cooldown < 1 && IsBreakSkill(*skills[i])) return true;
    }
    return false;
}

}  // namespace

// Runs one ability from start to end: listeners hear of it first, then it is counted and opened as
// a named cast, then its effect is applied, and the guard closes the cast last.
void RaidCombatController::Execute(const RaidAbility& ability) {
    AbilityFired.Raise(ability);
    // Read before the effect runs, because the window is reset afterwards. Devour asks the window
    // again and gets the same answer, as nothing resets it in between.
    const bool countered = _window.BreakLanded();
    switch (ability.mechanic) {
        case RaidMechanic::InfernalExecution: ++(countered ? _executionCountered : _executionUncountered); break;
        case RaidMechanic::HealBlock: ++_healBlockCasts; break;
        case RaidMechanic::EnrageAoE: ++_enrageAoeCasts; break;
        case RaidMechanic::AttackUpSelf: ++_attackUpCasts; break;
        case RaidMechanic::CleanseSelf: ++_cleanseCasts; break;
        case RaidMechanic::None: break;
    }
    BalanceTelemetry::RecordNamedCast(*_boss, RaidAbilitySchedule::CastName(ability.mechanic, countered));
    // Runs on every way out of this method, also when Devour finds no living hero. It must stand
    // after RecordNamedCast and before RunMechanic, so that the hits fall inside the named cast
    // and the cast is closed after them.
    const ScopeExit after([this, mechanic = ability.mechanic] {
        if (mechanic == RaidMechanic::InfernalExecution) {
            // An execution uses up its window. The remembered hero goes with it, so a later action
            // can't be credited to an execution that is over.
            _window.Reset(false);
            _executionReadyBreakActor = nullptr;
        }
        BalanceTelemetry::EndNamedAction(*_boss);
    });
    RunMechanic(ability);
}

void RaidCombatController::RunMechanic(const RaidAbility& ability) {
    switch (ability.mechanic) {
        case RaidMechanic::InfernalExecution: return Devour();
        case RaidMechanic::HealBlock: return SealHealing(ability);
        case RaidMechanic::EnrageAoE: return Cinderburst(ability);
        case RaidMechanic::AttackUpSelf: return Empower(ability);
        case RaidMechanic::CleanseSelf: return Purge();
        case RaidMechanic::None: return;
    }
}

void RaidCombatController::Devour() {
    const BattleUnits heroes = LivingHeroes();
    // Must come before the draw, since an empty list has no index to pick.
    if (heroes.empty()) return;
    BattleUnit& hero = *heroes[Random::Range(0, Count(heroes))];
    const bool countered = _window.BreakLanded();
    // A countered Devour deals the boss's effective attack. Otherwise the damage comes from the
    // victim's own defense and maximum HP, and the boss's attack plays no part.
    const int damage = countered ? _boss->EffectiveAttack()
                                 : RaidAbilitySchedule::UncounteredDevourDamage(hero.EffectiveDefense(), hero.maxHP);
    Flash(RaidAbilityTexts::DevourLine(hero.unitName, countered));
    ReportHit(*_boss, hero, damage);
}

void RaidCombatController::Cinderburst(const RaidAbility& ability) {
    // Worked out once before the loop, so each hero is sent the same amount; what each one loses
    // is up to TakeDamage.
    const int damage = RaidAbilitySchedule::CinderburstDamage(ability, _boss->EffectiveAttack());
    Flash(RaidAbilityTexts::FlashLine(RaidMechanic::EnrageAoE));
    for (const BattleUnitPtr& hero : LivingHeroes()) ReportHit(*_boss, *hero, damage);
}

void RaidCombatController::SealHealing(const RaidAbility& ability) {
    for (const BattleUnitPtr& hero : LivingHeroes()) {
        hero->ApplyStatusEffect({.type = StatusEffectType::HealBlock,
                                 .magnitude = 1,
                                 .turnsRemaining = RaidAbilitySchedule::StatusTurns(ability),
                                 .sourceUnitName = _def->displayName});
    }
    Flash(RaidAbilityTexts::FlashLine(RaidMechanic::HealBlock));
}

// Unlike the healing seal, this effect also records its source unit and a skill name, since the
// boss is both its source and its bearer.
void RaidCombatController::Empower(const RaidAbility& ability) {
    _boss->ApplyStatusEffect({.type = StatusEffectType::AttackUp,
                              .magnitude = RaidAbilitySchedule::EmpowerMagnitude(ability),
                              .turnsRemaining = RaidAbilitySchedule::StatusTurns(ability),
                              .sourceUnitName = _def->displayName,
                              .sourceUnit = _boss,
                              .sourceSkillName = "Raid:AttackUpSelf"});
    Flash(RaidAbilityTexts::FlashLine(RaidMechanic::AttackUpSelf));
}

// The window and the remembered hero are cleared even if the boss carries no break. The flash line
// is shown only when something was removed.
void RaidCombatController::Purge() {
    _window.Reset(true);
    _executionReadyBreakActor = nullptr;
    if (ShedBreaks() > 0) Flash(RaidAbilityTexts::FlashLine(RaidMechanic::CleanseSelf));
}

// Returns how many effects were removed and leaves the rest alone: with DefenseDown, Stun and
// AttackUp on the boss it returns 2 and AttackUp stays.
int RaidCombatController::ShedBreaks() {
    return static_cast<int>(std::erase_if(_boss->statusEffects, [](const ActiveStatusEffect& effect) {
        return effect.type == StatusEffectType::DefenseDown || effect.type == StatusEffectType::Stun;
    }));
}

void RaidCombatController::TrackBreakOpportunity(BattleUnit& unit) {
    // Cleared before the checks, so a unit that fails them can't leave the previous actor in
    // place. The pointer is only compared by address in these methods, not followed.
    _executionReadyBreakActor = nullptr;
    if (!_window.AcceptsReadyActor() || !unit.IsPlayer() || !unit.IsAlive() || unit.IsStunned()) return;
    if (HasReadyBreakSkill(unit)) _executionReadyBreakActor = &unit;
}

void RaidCombatController::Attacked(BattleUnit& attacker, BattleUnit& target) {
    // Only a player's attack on this very boss, while an execution break is on it and the attempt
    // is still open, reaches the window.
    if (_resolved || !_boss || &target != _boss.get() || !attacker.IsPlayer() || !_boss->HasRaidExecutionBreak())
        return;
    const BattleManager* battle = BattleManager::Instance();
    const bool autoplay = battle && battle->IsResolvingAutoPlayerAction();
    // The window judges the break by two facts: whether the attacker is the remembered hero, and
    // whether the action was played automatically. On a Shed verdict the break is taken off the
    // boss again.
    if (_window.BreakSeen(&attacker == _executionReadyBreakActor, autoplay) == RaidExecutionWindow::BreakVerdict::Shed)
        ShedBreaks();
}

void RaidCombatController::PlayerActionResolved(BattleUnit& actor) {
    // Other units' actions change nothing. The remembered hero gets a single action: the pointer
    // is dropped afterwards whatever the window answers.
    if (&actor != _executionReadyBreakActor) return;
    if (_window.ReadyActorActed()) ShedBreaks();
    _executionReadyBreakActor = nullptr;
}

}  // namespace qv
