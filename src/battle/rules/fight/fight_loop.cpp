// The battle loop: whose turn it is, and the pace of the fight on its own clock.
//
// The loop is a machine of steps, each a wait: it moves when a step of the clock ends the wait, and runs on through
// every wait that has ended. A wait never ends in the step that began it, as a frame's never does.
#include "base/collections.h"
#include "base/log.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/enemy_turn.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/fight/turn_meter.h"
#include "battle/rules/meter_tick.h"

namespace qv {
namespace {

// Seconds at normal speed.
constexpr double kOpeningPause = 0.5;
constexpr double kStunPause = 0.4;
constexpr double kEnemyWindUp = 0.8;
constexpr double kEnemyFollowThrough = 0.5;
constexpr double kAutoPlayPause = 0.6;
// Sums of frame times drift; a wait of exactly n frames' length must not take n + 1.
constexpr double kSlack = 1e-6;
// Far beyond what the action cap allows a fight that is moving.
constexpr int kMostSteps = 1'000'000;

}  // namespace

void Fight::Advance(double gameSeconds, double realSeconds) {
    ++_frame;
    _gameNow += std::max(0.0, gameSeconds);
    _realNow += std::max(0.0, realSeconds);
    // Also completes a fight whose loop is not running.
    if (currentState == BattleState::PlayerTurn || currentState == BattleState::EnemyTurn) CheckBattleEnd();
    while (StepLoop()) {
    }
    DispatchBattleCompletionOnce(_battleCompletionGeneration);
}

double Fight::NextPause() const {
    if (AwaitsPlayer()) return autoAttack ? 0 : std::max(0.0, _playerInputLockUntil - _realNow);
    const bool timed = _loop.step == LoopStep::Opening || _loop.step == LoopStep::Stun ||
                       _loop.step == LoopStep::AutoPause || _loop.step == LoopStep::EnemyWindUp ||
                       _loop.step == LoopStep::EnemyFollowThrough || _loop.step == LoopStep::Grace;
    if (timed) return std::max(0.0, _loop.deadline + kSlack - (_loop.realTime ? _realNow : _gameNow));
    if (_loop.step == LoopStep::Stopped && IsOver() && !_completion.dispatched) {
        return std::max(0.0, _completion.deadline - _realNow);
    }
    return 0;
}

void Fight::RunToEnd(double stepSeconds) {
    const auto ended = [&] {
        if (!IsOver() || _loop.step != LoopStep::Stopped) return false;
        return _completion.dispatched || (!OnBattleEnded.HasListeners() && _realNow >= _completion.deadline);
    };
    for (int steps = 0; !ended(); ++steps) {
        if (steps > kMostSteps) throw std::runtime_error("The fight stands still.");
        if (AwaitsPlayer() && !autoAttack) throw std::logic_error("The fight waits for the player.");
        Advance(stepSeconds > 0 ? stepSeconds : NextPause());
    }
}

void Fight::BeginLoop() {
    SetState(BattleState::PlayerTurn);
    StopLoop();
    _loop.generation = _battleCompletionGeneration;
    Wait(LoopStep::Opening, kOpeningPause / speedMultiplier);
}

void Fight::StopLoop() {
    _loop = {};
    ++_loopToken;
    LoopStopped();
}

void Fight::Halt() {
    _loop = {};
    ++_loopToken;
}

void Fight::Wait(LoopStep step, double seconds, bool realTime) {
    _loop.step = step;
    _loop.realTime = realTime;
    _loop.deadline = (realTime ? _realNow : _gameNow) + seconds - kSlack;
    _loop.startFrame = _frame;
}

bool Fight::IsDue() const {
    if (_frame == _loop.startFrame) return false;
    switch (_loop.step) {
        case LoopStep::Opening:
        case LoopStep::Stun:
        case LoopStep::AutoPause:
        case LoopStep::EnemyWindUp:
        case LoopStep::EnemyFollowThrough:
        case LoopStep::Grace: return (_loop.realTime ? _realNow : _gameNow) >= _loop.deadline;
        default: return true;
    }
}

// True when the loop moved and may move again in this step of the clock. A listener may stop the loop or begin
// another, so each step checks that the loop it began with is still the one running before it goes on.
bool Fight::StepLoop() {
    if (_loop.step == LoopStep::Stopped) return false;
    if (_loop.step != LoopStep::Pass && !IsDue()) return false;
    const int token = _loopToken;
    const BattleUnitPtr unit = _loop.unit;
    const auto thenNextFrame = [&] {
        if (token == _loopToken) Wait(LoopStep::NextFrame, 0);
        return false;
    };
    switch (_loop.step) {
        case LoopStep::Stopped: return false;
        case LoopStep::Opening:
        case LoopStep::NextFrame: _loop.step = LoopStep::Pass; return true;
        case LoopStep::Pass: return Pass();
        case LoopStep::Stun:
            SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
            unit->TickStatusDurations();
            AdvanceTurn();
            if (token == _loopToken) _loop.step = LoopStep::Pass;
            return token == _loopToken;
        case LoopStep::ManualWait:
            if (!IsOver() && _turnCounter == _loop.turn && _ledger.phase != TurnRecoveryPhase::ActionDispatchStarted) {
                if (!autoAttack) {
                    _loop.startFrame = _frame;
                    return false;
                }
                DispatchAutoAction(*unit, "auto_action_toggled");
            }
            return thenNextFrame();
        case LoopStep::AutoPause:
            if (currentState == BattleState::PlayerTurn && _turnCounter == _loop.turn && _playerTurnReady) {
                DispatchAutoAction(*unit, "auto_action");
            }
            if (token != _loopToken) return false;
            _loop.frames = 0;
            return AwaitAutoResolution(token);
        case LoopStep::AutoGrace: ++_loop.frames; return AwaitAutoResolution(token);
        case LoopStep::EnemyWindUp:
            // A blow after a forced end could turn a reported victory into a defeat.
            if (IsOver()) return thenNextFrame();
            SetTurnRecoveryPhase(TurnRecoveryPhase::ActionDispatchStarted);
            RunReporting("enemy_turn", [&] { EnemyTurn(*this, *unit).Execute(); });
            if (token == _loopToken) Wait(LoopStep::EnemyFollowThrough, kEnemyFollowThrough / speedMultiplier);
            return false;
        case LoopStep::EnemyFollowThrough:
            if (!IsOver()) {
                unit->TickStatusDurations();
                AdvanceTurn();
            }
            return thenNextFrame();
        case LoopStep::Grace: {
            const int generation = _loop.generation;
            _loop = {};
            DispatchBattleCompletionOnce(generation);
            return false;
        }
    }
    return false;
}

// An automatic action has a few frames to advance the turn; one that has not done so by then is closed.
bool Fight::AwaitAutoResolution(int token) {
    if (_loop.frames < AUTO_RESOLVE_GRACE_FRAMES && _turnCounter == _loop.turn) {
        Wait(LoopStep::AutoGrace, 0);
        return false;
    }
    if (_turnCounter == _loop.turn && !IsOver()) ResolveStuckAutoTurn(*_loop.unit);
    if (token == _loopToken) Wait(LoopStep::NextFrame, 0);
    return false;
}

// One pass of the loop: the next actor's turn begins.
bool Fight::Pass() {
    if (!CanFightOn()) {
        EndLoop();
        return false;
    }
    const int generation = _loop.generation;
    const int token = _loopToken;
    const BattleUnitPtr unit = GetActiveUnit();
    const bool acts = BeginTurn(*unit);
    // A listener may have aborted the fight or begun the next.
    if (generation != _battleCompletionGeneration || token != _loopToken) return false;
    if (!acts) return true;

    _loop.unit = unit;
    if (unit->IsStunned()) {
        // An automatic action leaves the turn armed, and the input lock can run out before a stun does.
        _playerTurnReady = false;
        Wait(LoopStep::Stun, kStunPause / speedMultiplier);
    } else if (unit->IsPlayer()) {
        BeginPlayerTurn(unit);
    } else {
        BeginEnemyTurn(unit);
    }
    return false;
}

void Fight::EndLoop() {
    if (const double grace = _completion.deadline - _realNow; grace > 0) {
        Wait(LoopStep::Grace, grace, true);
        _loop.deadline = _completion.deadline;
        return;
    }
    const int generation = _loop.generation;
    _loop = {};
    DispatchBattleCompletionOnce(generation);
}

void Fight::BeginPlayerTurn(const BattleUnitPtr& unit) {
    SetState(BattleState::PlayerTurn);
    _playerTurnReady = true;
    if (!std::exchange(_inputArmedPhaseRecorded, true)) PhaseReached("input_armed");
    PlayerTurnBeginning(*unit);
    RecordAutoOnPhaseIfNeeded();
    _loop.turn = _turnCounter;
    if (autoAttack) {
        SetTurnRecoveryPhase(TurnRecoveryPhase::BeforeActionDispatch);
        Wait(LoopStep::AutoPause, kAutoPlayPause / speedMultiplier);
    } else {
        SetTurnRecoveryPhase(TurnRecoveryPhase::AwaitingPlayerInput);
        Wait(LoopStep::ManualWait, 0);
    }
}

void Fight::BeginEnemyTurn(const BattleUnitPtr& unit) {
    SetState(BattleState::EnemyTurn);
    SetTurnRecoveryPhase(TurnRecoveryPhase::BeforeActionDispatch);
    Wait(LoopStep::EnemyWindUp, kEnemyWindUp / speedMultiplier);
}

void Fight::TurnCapReached() const { Log::Warning("[BattleManager] Combat action cap reached; resolving as defeat."); }

bool Fight::CanFightOn() {
    if (IsOver()) return false;
    if (_turnCounter >= MAX_COMBAT_ACTIONS) {
        TurnCapReached();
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
bool Fight::BeginTurn(BattleUnit& unit) {
    if (!unit.IsAlive()) {
        AdvanceTurn();
        return false;
    }
    EnsureTurnRecoveryLedger();

    // A loop that is resumed in the middle of a turn does not start that turn again.
    const bool fresh = std::exchange(_lastStartedTurn, _turnCounter) != _turnCounter;
    if (fresh) RunReporting("tick_status_effects", [&] { unit.TickStatusEffects(); });
    if (!unit.IsAlive()) {
        AnnounceIfDead(unit);
        FinishTurn();
        return false;
    }
    if (fresh) OnTurnStart.RaiseReporting(Reporter("on_turn_start"), unit);
    if (IsOver()) return false;

    if (_ledger.phase != TurnRecoveryPhase::ActionDispatchStarted) return true;
    SettleDispatchedTurnWithoutReplay(unit.shared_from_this(), "loop_revisit");
    return false;
}

void Fight::FinishTurn() {
    CheckBattleEnd();
    if (!IsOver()) AdvanceTurn();
}

void Fight::AdvanceTurn() {
    SetTurnRecoveryPhase(TurnRecoveryPhase::Settled);
    if (!turnOrder.empty()) {
        TurnMeter meter(turnOrder);
        if (GetActiveUnit()) meter.PayForAction(currentTurnIndex);
        const int next = meter.FindNextActor();
        meter.Store();
        currentTurnIndex = next >= 0 ? next : (currentTurnIndex + 1) % Count(turnOrder);
    }
    ++_turnCounter;
    TurnAdvanced();
}

BattleUnitPtr Fight::GetActiveUnit() const {
    return currentTurnIndex >= 0 && currentTurnIndex < Count(turnOrder) ? turnOrder[currentTurnIndex] : nullptr;
}

BattleUnits Fight::GetTurnOrderPreview(int count) const {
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

float Fight::GetMeterTickFromSpeed(float effectiveSpeed) { return MeterTickFromSpeed(effectiveSpeed); }

void Fight::SetTurnRecoveryPhase(TurnRecoveryPhase phase) {
    _ledger = {phase, _turnCounter, currentTurnIndex, GetActiveUnit()};
}

void Fight::EnsureTurnRecoveryLedger() {
    if (_ledger.turn == _turnCounter && _ledger.index == currentTurnIndex && _ledger.unit == GetActiveUnit()) return;
    SetTurnRecoveryPhase(TurnRecoveryPhase::BeforeActionDispatch);
}

void Fight::SettleDispatchedTurnWithoutReplay(const BattleUnitPtr& unit, std::string_view reason) {
    Log::Warning("[BattleManager] settling dispatched turn without replay. unit={} turn={} reason={}",
                 unit ? unit->unitName : "null", _turnCounter, reason);
    TurnClosed("dispatched_turn_settled", unit.get(), reason);
    _playerTurnReady = false;
    FinishTurn();
}

void Fight::RestartLoop(bool settleFirst) {
    StopLoop();
    _loop.generation = _battleCompletionGeneration;
    _playerTurnReady = false;
    ClearSelectedTarget();
    if (settleFirst) SettleDispatchedTurnWithoutReplay(GetActiveUnit(), "resume_settle");
    if (!IsOver()) {
        const BattleUnitPtr active = GetActiveUnit();
        SetState(active && active->IsPlayer() ? BattleState::PlayerTurn : BattleState::EnemyTurn);
    }
    Wait(LoopStep::Opening, kOpeningPause / speedMultiplier);
}

}  // namespace qv
