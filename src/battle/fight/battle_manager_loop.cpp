// The battle loop: whose turn it is, and the pace of the fight.
#include "analytics/analytics_tracker.h"
#include "arena/pvp_context.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_unit.h"
#include "battle/fight/enemy_turn.h"
#include "battle/fight/stall_watchdog.h"
#include "battle/fight/turn_meter.h"
#include "battle/rules/meter_tick.h"

namespace qv {
namespace {

// Seconds at normal speed.
constexpr float kOpeningPause = 0.5f;
constexpr float kStunPause = 0.4f;
constexpr float kEnemyWindUp = 0.8f;
constexpr float kEnemyFollowThrough = 0.5f;

}  // namespace

Routine BattleManager::RunBattle() {
    // Taken before the first wait, so that the loop can tell later whether the fight it was
    // started for is still the current one.
    const int generation = _battleCompletionGeneration;
    co_await Pause(kOpeningPause);
    while (CanFightOn()) {
        const BattleUnitPtr unit = GetActiveUnit();
        const bool acts = BeginTurn(*unit);
        // A listener may have aborted the fight or begun the next; a stopped routine runs on until it waits.
        if (generation != _battleCompletionGeneration) co_return;
        // The turn has already moved on or the fight has ended, so CanFightOn decides again
        // without waiting a frame.
        if (!acts) continue;

        if (unit->IsStunned()) {
            co_await SitOutStun(unit);
        } else {
            co_await (unit->IsPlayer() ? PlayPlayerTurn(unit) : PlayEnemyTurn(unit));
            // Puts at least one frame between turns, even when the turn's routine returned without
            // waiting.
            co_await NextFrame();
        }
    }
    // Counted in real time, so the fight's speed does not shorten what is left until the deadline;
    // a deadline already past adds no wait.
    if (const float grace = _completion.deadline - Time::UnscaledNow(); grace > 0) co_await RealSeconds(grace);
    DispatchBattleCompletionOnce(generation);
}

// At double speed the enemy's wind-up of 0.8 becomes 0.4.
Wait BattleManager::Pause(float secondsAtNormalSpeed) const { return Seconds(secondsAtNormalSpeed / speedMultiplier); }

// More than a query: it ends the fight as a defeat when the cap is reached or nobody is left in
// the order, and it repairs the turn index.
bool BattleManager::CanFightOn() {
    if (IsOver()) return false;
    // The counter grows with each AdvanceTurn, so turns skipped by dead or stunned units count
    // towards the cap too.
    if (_turnCounter >= MAX_COMBAT_ACTIONS) {
        Log::Warning("[BattleManager] Combat action cap reached; resolving as defeat.");
        AnalyticsTracker::Track("battle_turn_cap", {{"battle_id", AnalyticsTracker::CurrentBattleId()},
                                                    {"actions", _turnCounter},
                                                    {"cap", MAX_COMBAT_ACTIONS},
                                                    {"arena", PvPContext::IsActiveMatch()},
                                                    {"raid", raidMode}});
    } else if (turnOrder.empty()) {
        ReportBattleLoopFault("empty_turn_order");
    } else {
        if (!GetActiveUnit()) currentTurnIndex = 0;
        return true;
    }
    SetState(BattleState::Defeat);
    return false;
}

// False when the unit does not get to act; the turn has then moved on, or the fight is over.
bool BattleManager::BeginTurn(BattleUnit& unit) {
    if (!unit.IsAlive()) {
        AdvanceTurn();
        return false;
    }
    // The ledger must describe this turn before its phase is read below; a phase left from another
    // turn would settle this one unplayed.
    EnsureTurnRecoveryLedger();

    // A loop that is resumed in the middle of a turn does not start that turn again.
    const bool fresh = std::exchange(_lastStartedTurn, _turnCounter) != _turnCounter;
    // Effects tick before the turn is announced, so listeners see the health the unit really
    // starts with. The tick itself may kill the unit, hence the second check.
    if (fresh) RunReporting("tick_status_effects", [&] { unit.TickStatusEffects(); });
    if (!unit.IsAlive()) {
        AnnounceIfDead(unit);
        FinishTurn();
        return false;
    }
    if (fresh) OnTurnStart.RaiseReporting(Reporter("on_turn_start"), unit);
    if (IsOver()) return false;

    // The ledger matches this turn and its action was already dispatched, so the loop was
    // restarted in between. Playing on would let the unit act twice; the turn is closed instead.
    if (_ledger.phase != TurnRecoveryPhase::ActionDispatchStarted) return true;
    SettleDispatchedTurnWithoutReplay(unit.shared_from_this(), "loop_revisit");
    return false;
}

Routine BattleManager::SitOutStun(BattleUnitPtr unit) {
    // An automatic action leaves the turn armed, and the input lock can run out before a stun does.
    _playerTurnReady = false;
    co_await Pause(kStunPause);
    // Marked after the pause: a restart during the pause sits the stun out again, as nothing has
    // been spent yet.
    SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
    unit->TickStatusDurations();
    AdvanceTurn();
}

// The phase decides what a restart does: during the wind-up the turn is played anew, during the
// follow-through it is settled, because the blow has already been dispatched.
Routine BattleManager::PlayEnemyTurn(BattleUnitPtr unit) {
    SetState(BattleState::EnemyTurn);
    SetTurnRecoveryPhase(TurnRecoveryPhase::BeforeActionDispatch);
    co_await Pause(kEnemyWindUp);
    // A blow after a forced end could turn a reported victory into a defeat.
    if (IsOver()) co_return;

    SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
    // A fault in the enemy's action is reported and the turn still passes on.
    RunReporting("enemy_turn", [&] { EnemyTurn(*this, *unit).Execute(); });
    co_await Pause(kEnemyFollowThrough);
    if (IsOver()) co_return;
    unit->TickStatusDurations();
    AdvanceTurn();
}

// The end is checked first, so a decided fight keeps its turn number and active unit.
void BattleManager::FinishTurn() {
    CheckBattleEnd();
    if (!IsOver()) AdvanceTurn();
}

void BattleManager::AdvanceTurn() {
    // Written before the index and counter move, so the ledger still names the old turn and
    // BeginTurn opens a new entry for the next one.
    SetTurnRecoveryPhase(TurnRecoveryPhase::Settled);
    if (!turnOrder.empty()) {
        TurnMeter meter(turnOrder);
        // The unit that acted pays before the next actor is sought, and Store then writes the
        // meters back.
        if (GetActiveUnit()) meter.PayForAction(currentTurnIndex);
        const int next = meter.FindNextActor();
        meter.Store();
        // Without an actor from the meter the turn goes to the next in the list, wrapping round:
        // after index 3 of 4 comes 0.
        currentTurnIndex = next >= 0 ? next : (currentTurnIndex + 1) % Count(turnOrder);
    }
    ++_turnCounter;
    _watchdog->ResetStallWatchdogWindow();
}

BattleUnitPtr BattleManager::GetActiveUnit() const {
    return currentTurnIndex >= 0 && currentTurnIndex < Count(turnOrder) ? turnOrder[currentTurnIndex] : nullptr;
}

// Plays the coming turns through on a meter of its own and leaves out Store, which AdvanceTurn
// calls to keep the result. The living active unit comes first, and a unit can appear more than
// once.
BattleUnits BattleManager::GetTurnOrderPreview(int count) const {
    BattleUnits preview;
    TurnMeter meter(turnOrder);
    const BattleUnitPtr active = GetActiveUnit();
    int next = active && active->IsAlive() ? currentTurnIndex : meter.FindNextActor();
    while (next >= 0 && Count(preview) < count) {
        preview.push_back(turnOrder[next]);
        meter.PayForAction(next);
        next = meter.FindNextActor();
    }
    return preview;
}

float BattleManager::GetMeterTickFromSpeed(float effectiveSpeed) { return MeterTickFromSpeed(effectiveSpeed); }

void BattleManager::SetTurnRecoveryPhase(TurnRecoveryPhase phase) {
    _ledger = {phase, _turnCounter, currentTurnIndex, GetActiveUnit()};
}

// Turn number, index and unit must all agree; if one differs, the entry belongs to another turn
// and a fresh one begins.
void BattleManager::EnsureTurnRecoveryLedger() {
    if (_ledger.turn == _turnCounter && _ledger.index == currentTurnIndex && _ledger.unit == GetActiveUnit()) return;
    SetTurnRecoveryPhase(TurnRecoveryPhase::BeforeActionDispatch);
}

void BattleManager::SettleDispatchedTurnWithoutReplay(const BattleUnitPtr& unit, std::string_view reason) {
    Log::Warning("[BattleManager] settling dispatched turn without replay. unit={} turn={} reason={}",
                 unit ? unit->unitName : "null", _turnCounter, reason);
    TrackBattleStall("dispatched_turn_settled", {{"state", ToString(currentState)},
                                                 {"turn", _turnCounter},
                                                 {"active_unit", unit ? unit->unitName : ""},
                                                 {"intervention", reason}});
    _playerTurnReady = false;
    FinishTurn();
}

// The old routines are stopped first, so that two loops cannot drive the same turns. Restarting in
// mid-turn does not tick effects again, since BeginTurn remembers the last turn it started.
void BattleManager::RestartLoop(bool settleFirst) {
    StopAllRoutines();
    _playerTurnReady = false;
    ClearSelectedTarget();
    // Settling comes before the state is chosen, as it can hand the turn to another unit or end
    // the fight.
    if (settleFirst) SettleDispatchedTurnWithoutReplay(GetActiveUnit(), "resume_settle");
    if (!IsOver()) {
        const BattleUnitPtr active = GetActiveUnit();
        SetState(active && active->IsPlayer() ? BattleState::PlayerTurn : BattleState::EnemyTurn);
    }
    // Started even when the fight is over: the loop then plays no turn and goes on to dispatch the
    // completion.
    StartRoutine(RunBattle());
}

}  // namespace qv
