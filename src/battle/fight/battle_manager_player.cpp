// The turns of the player's squad, by hand or on automatic play.
#include "analytics/analytics_tracker.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_unit.h"
#include "battle/fight/skill_bar.h"
#include "battle/fight/skill_choice.h"
#include "battle/fight/stall_watchdog.h"
#include "battle/fight/targeting.h"

namespace qv {
namespace {

constexpr float kAutoPlayPause = 0.6f;

}  // namespace

Routine BattleManager::PlayPlayerTurn(BattleUnitPtr unit) {
    SetState(BattleState::PlayerTurn);
    _playerTurnReady = true;
    // The exchange sets the flag as it reads it, so later turns do not report the phase again
    // while the flag stands.
    if (!std::exchange(_inputArmedPhaseRecorded, true)) AnalyticsTracker::UpdateActiveBattlePhase("input_armed");
    RecordAutoOnPhaseIfNeeded();
    co_await (autoAttack ? PlayAutomatically(unit) : AwaitManualAction(unit));
}

// Takes no manual action itself; it waits until one made elsewhere moves the turn on or marks it
// dispatched. Switching to automatic play during the wait acts at once, without the pause of
// PlayAutomatically.
Routine BattleManager::AwaitManualAction(BattleUnitPtr unit) {
    SetTurnRecoveryPhase(TurnRecoveryPhase::AwaitingPlayerInput);
    const int turn = _turnCounter;
    while (!IsOver() && _turnCounter == turn && _ledger.phase != TurnRecoveryPhase::ActionDispatchStarted) {
        if (autoAttack) {
            DispatchAutoAction(*unit, "auto_action_toggled");
            co_return;
        }
        co_await NextFrame();
    }
}

Routine BattleManager::PlayAutomatically(BattleUnitPtr unit) {
    SetTurnRecoveryPhase(TurnRecoveryPhase::BeforeActionDispatch);
    const int turn = _turnCounter;
    co_await Pause(kAutoPlayPause);
    // During the pause the player may have acted or the fight may have ended, so the action goes
    // out only if this same turn is still armed.
    if (currentState == BattleState::PlayerTurn && _turnCounter == turn && _playerTurnReady) {
        DispatchAutoAction(*unit, "auto_action");
    }
    // Gives the dispatched action some frames to advance the turn; a turn still standing after
    // them is closed by force, so that the fight cannot hang on it.
    for (int frame = 0; frame < AUTO_RESOLVE_GRACE_FRAMES && _turnCounter == turn; ++frame) co_await NextFrame();
    if (_turnCounter == turn && !IsOver()) ResolveStuckAutoTurn(*unit);
}

void BattleManager::DispatchAutoAction(BattleUnit& unit, std::string_view faultTag) {
    // Marked before the action runs: if the loop is restarted after a failure halfway, the turn is
    // settled and not played twice.
    SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
    ++_autoPlayerActionDepth;
    RunReporting(faultTag, [&] { AutoUseSkillOrAttack(unit); });
    --_autoPlayerActionDepth;
}

void BattleManager::AutoUseSkillOrAttack(BattleUnit& unit) {
    // -1, from a missing skill bar or from no suitable skill, leads to a basic attack on the enemy
    // with the lowest health.
    const int skillIndex = skillBar ? ChooseAutoplaySkill(unit, playerUnits) : -1;
    if (skillIndex >= 0) {
        skillBar->AutoUseSkillIndex(skillIndex);
    } else {
        PlayerAttack(PickLowestCurrentHp(enemyUnits));
    }
}

// Ticks the living unit's durations as a completed action would, so its effects do not last a turn
// longer.
void BattleManager::ResolveStuckAutoTurn(BattleUnit& unit) {
    Log::Warning("[BattleManager] auto turn produced no action — resolving it. unit={} turn={} state={} speed={}x",
                 unit.unitName, _turnCounter, currentState, speedMultiplier);
    TrackBattleStall("auto_turn_resolved", {{"state", ToString(currentState)},
                                            {"turn", _turnCounter},
                                            {"auto_attack", autoAttack},
                                            {"speed_multiplier", speedMultiplier},
                                            {"active_unit", unit.unitName},
                                            {"intervention", "advance"}});
    _playerTurnReady = false;
    if (unit.IsAlive()) unit.TickStatusDurations();
    FinishTurn();
}

void BattleManager::RecordAutoOnPhaseIfNeeded() {
    // The flag is touched only while automatic play is on, so a manual turn does not use up the
    // one report.
    if (autoAttack && !std::exchange(_autoOnPhaseRecorded, true)) AnalyticsTracker::UpdateActiveBattlePhase("auto_on");
}

bool BattleManager::IsPlayerInputReadyForInput() const {
    return currentState == BattleState::PlayerTurn && _playerTurnReady &&
           Time::UnscaledNow() >= _playerInputLockUntil && _turnCounter != _lastPlayerActionTurn;
}

// Claims the turn or changes nothing. Once it returns true the turn counts as dispatched, so the
// caller must carry the action out.
bool BattleManager::TryConsumePlayerTurn() {
    if (!IsPlayerInputReadyForInput()) return false;
    _playerTurnReady = false;
    _lastPlayerActionTurn = _turnCounter;
    _playerInputLockUntil = Time::UnscaledNow() + PLAYER_INPUT_LOCK;
    SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
    return true;
}

void BattleManager::AfterPlayerAction() {
    // Starts the lock again from the end of the action, so the wait does not shrink by the time
    // the action took.
    _playerInputLockUntil = Time::UnscaledNow() + PLAYER_INPUT_LOCK;
    if (const BattleUnitPtr unit = GetActiveUnit()) {
        if (unit->IsPlayer()) AnnouncePlayerAction(*unit);
        if (unit->IsAlive()) unit->TickStatusDurations();
    }
    CheckBattleEnd();
    // CheckBattleEnd may have changed the state; a finished fight must not advance.
    if (currentState == BattleState::PlayerTurn) AdvanceTurn();
}

void BattleManager::PlayerAttack(BattleUnitPtr target) {
    const BattleUnitPtr attacker = GetActiveUnit();
    if (currentState != BattleState::PlayerTurn || !attacker || !attacker->IsPlayer()) return;
    // The target is checked after this step, because the arena can replace a missing or dead
    // choice with a living one.
    target = ResolvePlayerSingleEnemyTarget(target);
    if (!target || !target->IsAlive()) return;

    // Marked only after the checks above, so a refused attack leaves the turn open for another
    // try.
    SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
    // TakeDamage runs first, as an argument, so the event carries the health really lost and
    // listeners see the target after the blow.
    InvokeAttackEvent(*attacker, *target, target->TakeDamage(attacker->EffectiveAttack(), *attacker));
    AnnouncePlayerAction(*attacker);
    attacker->TickCooldowns();
    attacker->TickStatusDurations();
    AnnounceIfDead(*target);
    FinishTurn();
}

void BattleManager::SelectTarget(BattleUnitPtr unit) {
    // Allies skip the enemy rules and can be selected as they are.
    if (unit && !unit->IsPlayer()) unit = ResolvePlayerSingleEnemyTarget(unit);
    if (unit == _selectedTarget) return;
    _selectedTarget = unit && unit->IsAlive() ? unit : nullptr;
    // Passes a temporary copy, so a listener that selects another unit does not change this
    // argument.
    OnSelectedTargetChanged.RaiseOrThrow(BattleUnitPtr(_selectedTarget));
}

// Outside the arena the request comes back unchecked, even when null or dead, so callers test it
// themselves. In the arena a taunting enemy overrides the choice, then a living enemy that was
// asked for counts, and otherwise the one with the lowest health.
BattleUnitPtr BattleManager::ResolvePlayerSingleEnemyTarget(BattleUnitPtr requested) const {
    if (!_arenaMode) return requested;
    if (BattleUnitPtr taunter = PickLowestHpTaunter(enemyUnits)) return taunter;
    return requested && requested->IsAlive() && !requested->IsPlayer() ? requested : PickLowestCurrentHp(enemyUnits);
}

}  // namespace qv
