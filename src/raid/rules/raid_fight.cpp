// The raid boss's phases and turns, what its abilities do when they fire, and the execution window in which a hero may
// answer its Devour.
#include "raid/rules/raid_fight.h"

#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "base/scope_exit.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/fight/targeting.h"
#include "core/definitions/skill_data.h"
#include "raid/rules/raid_ability_schedule.h"
#include "raid/rules/raid_ability_texts.h"

namespace qv {
namespace {

constexpr Color kFlashColor{1, 0.55f, 0.2f, 1};

// The two effects must match those that ShedBreaks removes, or a hero could become the ready actor
// with a skill whose break the window doesn't handle.
bool IsBreakSkill(const SkillData& skill) {
    return (skill.targetType == TargetType::SingleEnemy || skill.targetType == TargetType::AllEnemies) &&
           (skill.targetEffect == StatusEffectType::DefenseDown || skill.targetEffect == StatusEffectType::Stun);
}

// A skill without a cooldown entry counts as ready, and an empty skill slot is passed over.
bool HasReadyBreakSkill(const BattleUnit& unit) {
    const auto& skills = unit.Skills();
    for (std::size_t i = 0; i < skills.size(); ++i) {
        const int cooldown = i < unit.skillCooldowns.size() ? unit.skillCooldowns[i] : 0;
        if (skills[i] && cooldown < 1 && IsBreakSkill(*skills[i])) return true;
    }
    return false;
}

}  // namespace

// The pool is counted in 64 bits but a unit's hit points in an int, hence the narrowing of both
// numbers. The boss starts with at least 1 hit point and at most its maximum: a maximum of 1,000
// with 0 remaining gives a boss at 1.
BattleUnitPtr BuildRaidBoss(const RaidBossDefinition& raid, RaidDifficulty difficulty, int64_t reportedMaxPoolHp,
                            int64_t remainingPoolHp) {
    const int maxHp =
        std::max(1, SaturateToInt(reportedMaxPoolHp > 0 ? reportedMaxPoolHp : raid.MaxPoolHPFor(difficulty)));
    auto boss = std::make_shared<BattleUnit>(raid.displayName, raid.portrait, raid.battlePrefab, true, maxHp,
                                             raid.AttackFor(difficulty), raid.DefenseFor(difficulty),
                                             raid.SpeedFor(difficulty), false);
    boss->currentHP = Clamp(SaturateToInt(remainingPoolHp), 1, maxHp);
    boss->useHardCampaignPresentation = difficulty == RaidDifficulty::Hard;
    boss->enemyElement = raid.element;
    return boss;
}

// The initializers lean on the order of the members: the pool's default reads the normalized
// _difficulty, and the starting health reads _boss after the pointer has moved into it. Without a
// boss the fight is still marked as a raid, but no rule listens to it.
RaidFight::RaidFight(Fight& fight, const RaidBossDefinition& definition, BattleUnitPtr boss, RaidDifficulty difficulty,
                     int64_t maxPoolHp)
    : _fight(fight),
      _def(definition),
      _boss(std::move(boss)),
      _difficulty(difficulty == RaidDifficulty::Hard ? RaidDifficulty::Hard : RaidDifficulty::Normal),
      _maxPoolHp(maxPoolHp >= 1 ? maxPoolHp : definition.MaxPoolHPFor(_difficulty)),
      _bossHpAtStart(_boss ? _boss->currentHP : 0),
      _attemptTurnLimit(definition.AttemptTurnLimitFor(_difficulty)) {
    fight.raidMode = true;
    if (!_boss) return;
    fight.OnTurnStart.Subscribe(this, &RaidFight::TurnStarted);
    fight.OnBattleEnded.Subscribe(
        this, [this] { End(_boss->IsAlive() ? RaidEndReason::TeamWipe : RaidEndReason::BossDefeated); });
    fight.OnAttack.Subscribe(this,
                             [this](BattleUnit& attacker, BattleUnit& target, int) { Attacked(attacker, target); });
    fight.OnPlayerActionResolved.Subscribe(this, &RaidFight::PlayerActionResolved);
    // The index starts at -1, so this sets the opening phase's stats even when the pool is full.
    // It shows no banner, and PhaseChanged can't have a listener yet.
    ApplyPhase(false);
}

// Measured from the health at the start of this attempt, not from the pool's maximum: from 800,000
// down to 650,000 is 150,000. A boss healed above its start gives 0.
int64_t RaidFight::Damage() const {
    return std::max<int64_t>(0, _bossHpAtStart - (_boss ? std::max(0, _boss->currentHP) : 0));
}

// Divides by the whole pool, so damage from earlier attempts counts towards the phase: 650,000
// left of 1,000,000 is 0.65.
float RaidFight::PoolFraction() const {
    if (!_boss || _maxPoolHp <= 0) return 0;
    return std::clamp(static_cast<float>(static_cast<double>(_boss->currentHP) / static_cast<double>(_maxPoolHp)), 0.0f,
                      1.0f);
}

const RaidPhase* RaidFight::ActivePhase() const { return _boss ? _def.GetPhaseForHpFraction(PoolFraction()) : nullptr; }

int RaidFight::TurnsUntilFire(const RaidAbility* ability) const {
    return ability ? RaidAbilitySchedule::TurnsUntilFire(*ability, CurrentPhaseBossTurn()) : -1;
}

// The flag is set before any event is raised, so a listener that calls End again, or a battle end
// that follows from ForceEndBattle, is turned away. A dead boss overrides the given reason: a
// retreat after the killing blow still counts as BossDefeated and doesn't force a defeat.
void RaidFight::End(RaidEndReason reason) {
    if (_resolved) return;
    _resolved = true;
    if (!_boss || !_boss->IsAlive()) reason = RaidEndReason::BossDefeated;
    _endReason = reason;
    Ending.Raise(reason);
    if (reason == RaidEndReason::Retreat || reason == RaidEndReason::TurnLimit) _fight.ForceEndBattle(false);
    Ended.Raise(reason);
}

// Does nothing while the phase is unchanged, so it can run at every turn start. A real change
// closes the execution window and forgets a landed break, so a break from the old phase can't
// answer a Devour in the new one.
void RaidFight::ApplyPhase(bool announce) {
    const int index = _def.GetPhaseIndexForHpFraction(PoolFraction());
    if (index < 0 || index == _phaseIndex || index >= Count(_def.phases)) return;
    _phaseIndex = index;
    _window.Reset(false);
    _executionReadyBreakActor = nullptr;
    // Taken before BossTurnStarted adds its turn, so the next boss turn is turn 1 of the phase:
    // entered after 4 boss turns, the fifth gives 5 - 4 = 1.
    _phaseEnteredAtBossTurn = _bossTurn;
    const RaidPhase& phase = _def.phases[index];
    const RaidAbilitySchedule::BossStats stats = RaidAbilitySchedule::StatsForPhase(_def, phase, _difficulty);
    _boss->attack = stats.attack;
    _boss->defense = stats.defense;
    _boss->speed = stats.speed;
    if (announce && !phase.phaseBanner.empty()) Flash(phase.phaseBanner);
    PhaseChanged.Raise(phase, index);
    Log::Info("[Raid] Phase {} — {} (atk={} def={} spd={})", index + 1, phase.name, stats.attack, stats.defense,
              stats.speed);
}

void RaidFight::Flash(const std::string& text) const { _fight.Presenter().ShowTurnLabel(text, kFlashColor); }

// The phase comes first because a change closes the window that TrackBreakOpportunity reads, and
// because the boss's turn must use the new phase's abilities and stats.
void RaidFight::TurnStarted(BattleUnit& unit) {
    if (!_boss || _resolved || !_boss->IsAlive()) return;
    ApplyPhase(true);
    TrackBreakOpportunity(unit);
    if (&unit == _boss.get()) BossTurnStarted();
}

void RaidFight::BossTurnStarted() {
    // Counts before it compares: with a limit of 20, boss turns 1 to 20 run in full and the 21st
    // ends the attempt before any ability fires.
    if (++_bossTurn > _attemptTurnLimit) return End(RaidEndReason::TurnLimit);
    const RaidPhase* phase = _def.GetPhaseForHpFraction(PoolFraction());
    if (!phase) return;
    const int turn = CurrentPhaseBossTurn();
    // A copy: an ability may end the fight, and the rest of the turn still runs.
    const std::vector<RaidAbility> abilities = phase->abilities;
    // List order matters within a turn. A Purge listed before a Devour clears a landed break, so
    // that Devour hits uncountered; listed after it, the Purge leaves the window open for the
    // heroes.
    for (const RaidAbility& ability : abilities) {
        if (RaidAbilitySchedule::FiresOn(ability, turn)) Execute(ability);
    }
    // Warnings follow all the firings, so their labels are asked for after those of this turn's
    // abilities.
    for (const RaidAbility& ability : abilities) {
        if (!RaidAbilitySchedule::WarnsOn(ability, turn)) continue;
        Telegraphed.Raise(ability.telegraphText);
        Flash(ability.telegraphText);
    }
}

// Listeners of AbilityFired run before the counters move, so Counts() doesn't yet include this
// cast.
void RaidFight::Execute(const RaidAbility& ability) {
    AbilityFired.Raise(ability);
    const bool countered = _window.BreakLanded();
    switch (ability.mechanic) {
        case RaidMechanic::InfernalExecution:
            ++(countered ? _counts.executionCountered : _counts.executionUncountered);
            break;
        case RaidMechanic::HealBlock: ++_counts.healBlockCasts; break;
        case RaidMechanic::EnrageAoE: ++_counts.enrageAoeCasts; break;
        case RaidMechanic::AttackUpSelf: ++_counts.attackUpCasts; break;
        case RaidMechanic::CleanseSelf: ++_counts.cleanseCasts; break;
        case RaidMechanic::None: break;
    }
    _fight.NoteNamedCast(*_boss, RaidAbilitySchedule::CastName(ability.mechanic, countered));
    // Runs once the mechanic is done, since Devour still has to read the landed break. It also
    // runs when Devour finds nobody alive, so every Devour closes the window.
    const ScopeExit after([this, mechanic = ability.mechanic] {
        if (mechanic == RaidMechanic::InfernalExecution) {
            _window.Reset(false);
            _executionReadyBreakActor = nullptr;
        }
        _fight.NoteNamedActionEnded(*_boss);
    });
    RunMechanic(ability);
}

void RaidFight::RunMechanic(const RaidAbility& ability) {
    switch (ability.mechanic) {
        case RaidMechanic::InfernalExecution: return Devour();
        case RaidMechanic::HealBlock: return SealHealing(ability);
        case RaidMechanic::EnrageAoE: return Cinderburst(ability);
        case RaidMechanic::AttackUpSelf: return Empower(ability);
        case RaidMechanic::CleanseSelf: return Purge();
        case RaidMechanic::None: return;
    }
}

// Strikes one living hero picked by the fight's own chance. A landed break turns the blow into the
// boss's effective attack; otherwise the damage is worked out from that hero's defence and maximum
// health.
void RaidFight::Devour() {
    const BattleUnits heroes = Living(_fight.playerUnits);
    if (heroes.empty()) return;
    BattleUnit& hero = *heroes[_fight.Chance().Range(0, Count(heroes))];
    const bool countered = _window.BreakLanded();
    const int damage = countered ? _boss->EffectiveAttack()
                                 : RaidAbilitySchedule::UncounteredDevourDamage(hero.EffectiveDefense(), hero.maxHP);
    Flash(RaidAbilityTexts::DevourLine(hero.unitName, countered));
    _fight.TriggerAttackEvent(*_boss, hero, hero.TakeDamage(damage, *_boss));
}

// The damage is worked out once, before the first hit, so every living hero faces the same figure
// going into TakeDamage.
void RaidFight::Cinderburst(const RaidAbility& ability) {
    const int damage = RaidAbilitySchedule::CinderburstDamage(ability, _boss->EffectiveAttack());
    Flash(RaidAbilityTexts::FlashLine(RaidMechanic::EnrageAoE));
    for (const BattleUnitPtr& hero : Living(_fight.playerUnits)) {
        _fight.TriggerAttackEvent(*_boss, *hero, hero->TakeDamage(damage, *_boss));
    }
}

void RaidFight::SealHealing(const RaidAbility& ability) {
    for (const BattleUnitPtr& hero : Living(_fight.playerUnits)) {
        hero->ApplyStatusEffect({.type = StatusEffectType::HealBlock,
                                 .magnitude = 1,
                                 .turnsRemaining = RaidAbilitySchedule::StatusTurns(ability),
                                 .sourceUnitName = _def.displayName});
    }
    Flash(RaidAbilityTexts::FlashLine(RaidMechanic::HealBlock));
}

// Strengthens the boss by a status effect with its own duration and leaves the base attack to
// ApplyPhase, which overwrites it at each phase change.
void RaidFight::Empower(const RaidAbility& ability) {
    _boss->ApplyStatusEffect({.type = StatusEffectType::AttackUp,
                              .magnitude = RaidAbilitySchedule::EmpowerMagnitude(ability),
                              .turnsRemaining = RaidAbilitySchedule::StatusTurns(ability),
                              .sourceUnitName = _def.displayName,
                              .sourceUnit = _boss,
                              .sourceSkillName = "Raid:AttackUpSelf"});
    Flash(RaidAbilityTexts::FlashLine(RaidMechanic::AttackUpSelf));
}

// Old breaks are stripped as the window opens, so a break from before it can't count as the
// answer. The label shows only when something was removed.
void RaidFight::Purge() {
    _window.Reset(true);
    _executionReadyBreakActor = nullptr;
    if (ShedBreaks() > 0) Flash(RaidAbilityTexts::FlashLine(RaidMechanic::CleanseSelf));
}

// Takes out defence down and stun alone; other effects on the boss stay. Returns how many were
// removed.
int RaidFight::ShedBreaks() {
    return static_cast<int>(std::erase_if(_boss->statusEffects, [](const ActiveStatusEffect& effect) {
        return effect.type == StatusEffectType::DefenseDown || effect.type == StatusEffectType::Stun;
    }));
}

// Every turn start drops the previous candidate first, so at most one hero holds the chance. A
// stunned hero, or one with no break skill ready, doesn't use it up: the window stays open for the
// next.
void RaidFight::TrackBreakOpportunity(BattleUnit& unit) {
    _executionReadyBreakActor = nullptr;
    if (!_window.AcceptsReadyActor() || !unit.IsPlayer() || !unit.IsAlive() || unit.IsStunned()) return;
    if (HasReadyBreakSkill(unit)) _executionReadyBreakActor = &unit;
}

// Judges a hero's hit only while the boss carries a break. One from a hero who isn't the ready
// actor, or from autoplay, is shed at once unless a break has already landed.
void RaidFight::Attacked(BattleUnit& attacker, BattleUnit& target) {
    if (_resolved || !_boss || &target != _boss.get() || !attacker.IsPlayer() || !_boss->HasRaidExecutionBreak())
        return;
    if (_window.BreakSeen(&attacker == _executionReadyBreakActor, _fight.IsResolvingAutoPlayerAction()) ==
        RaidExecutionWindow::BreakVerdict::Shed)
        ShedBreaks();
}

// Comes after the action's hits, so Attacked has had its chance to record a break. If none landed,
// the window stays failed until the next Reset, even when the hero used another skill or acted on
// autoplay.
void RaidFight::PlayerActionResolved(BattleUnit& actor) {
    if (&actor != _executionReadyBreakActor) return;
    if (_window.ReadyActorActed()) ShedBreaks();
    _executionReadyBreakActor = nullptr;
}

}  // namespace qv
