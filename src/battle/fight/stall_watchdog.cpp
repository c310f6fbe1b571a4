/*
 * Times how long a battle has stood still, reports it, and later offers the player a prompt. Watch
 * runs the clock and starts a probe for the report first and another for the prompt. A probe takes
 * a snapshot of the battle, and a routine compares it with the battle one frame later; only a
 * snapshot that still matches may open the prompt. The prompt's answers carry that snapshot and
 * must claim the prompt before they continue, resume or retreat. Counters for the window, the
 * generation and the prompt show a late routine or answer that it is stale.
 */
#include "battle/fight/stall_watchdog.h"

#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/time.h"
#include "battle/rules/fight/battle_presenter.h"
#include "battle/rules/fight/battle_unit.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

// Asked both by the clock and by a probe's second check, so a game out of focus or at time scale 0
// neither counts as stalled nor gets a prompt.
bool IsPlayerWatching() { return Application::IsFocused() && Time::Scale() > 0; }

std::string Describe(const BattleUnitPtr& unit) {
    if (!unit) return "null";
    return fmt::format("{} alive={} hp={}/{} player={} stunned={}", unit->unitName, BoolText(unit->IsAlive()),
                       unit->currentHP, unit->maxHP, BoolText(unit->IsPlayer()), BoolText(unit->IsStunned()));
}

// Chooses the words alone; ShowStallPrompt adds the handlers. The first battle's cancel button
// does not speak of retreat because both buttons then lead to Proceed.
StallPrompt WordPrompt(bool inputWait, bool firstBattle) {
    const char* cancel = firstBattle ? "Keep Fighting" : "Retreat";
    if (inputWait) {
        return {"Waiting for You",
                firstBattle
                    ? "Your turn is still waiting. Continue when you're ready to finish your first battle."
                    : "Your turn is waiting for an action. Continue when you're ready, or retreat to leave the battle.",
                "Continue", cancel};
    }
    return {"Battle Stuck",
            firstBattle
                ? "The battle has not advanced for a few seconds. Resume continues safely so you can finish your first "
                  "battle."
                : "The battle has not advanced for a few seconds. Resume continues safely. Retreat leaves the battle.",
            "Resume", cancel};
}

void Append(EventBody& fields, const EventBody& more) {
    for (const auto& [key, value] : more.Members()) fields.Set(key, value);
}

}  // namespace

void TrackBattleStall(std::string_view phase, const EventBody& details) {
    const std::string battleId = AnalyticsTracker::CurrentBattleId();
    EventBody fields{{"phase", phase}, {"battle_id", battleId}, {"battle_session_id", battleId}};
    Append(fields, details);
    AnalyticsTracker::Track("battle_stall", fields);
}

// To a tenth of a second: 8.26 becomes 82.6, rounds to 83 and gives 8.3.
double StallWatchdog::StallRecoveryContext::RoundedSeconds() const { return RoundToInt(StalledSeconds * 10.0) / 10.0; }

// The raised token tells a probe from the old window that its flags are gone. inputWait falls back
// to false too, so during a player's wait the next check in Watch sees a change, resets once more
// and then sets it.
void StallWatchdog::ResetStallWatchdogWindow() { _window = {.token = _window.token + 1, .start = Time::UnscaledNow()}; }

// The raised generation makes the snapshots taken so far fail their check: a probe still waiting
// for its frame ends as cancelled, and an old answer is merely logged and tracked.
void StallWatchdog::StandDown() {
    DismissOwnedStallPrompt();
    ++_stallRecoveryGeneration;
    ResetStallWatchdogWindow();
}

void StallWatchdog::DismissOwnedStallPrompt() {
    ++_stallPromptToken;
    // The flag is lowered before the call, and the presenter is asked to close a prompt only if
    // this watchdog had one open.
    if (std::exchange(_stallPromptOpen, false)) _battle.Presenter().CloseStallPrompt();
}

void StallWatchdog::Watch() {
    // The prompt can go away without an answer being claimed. The flag would then stay up and
    // block later prompts, so it is cleared here and the time starts again.
    if (_stallPromptOpen && !_battle.Presenter().IsStallPromptShowing()) {
        DismissOwnedStallPrompt();
        ResetStallWatchdogWindow();
    }
    // Resetting on each resting frame means the whole time must pass again afterwards: 4 seconds
    // of stall, a pause, then another 5 until the report.
    if (IsResting()) return ResetStallWatchdogWindow();
    // While a probe waits for its frame no second one starts, but the window's start stays, so
    // that time still counts.
    if (_battle.currentState == BattleState::Setup || _battle.turnOrder.empty() || _stallRecoveryPending) return;

    // The two kinds of wait have different limits, so time spent in one must not count towards the
    // other. The flag is set after the reset, which clears it.
    if (const bool inputWait = IsWaitingForInput(); inputWait != _window.inputWait) {
        ResetStallWatchdogWindow();
        _window.inputWait = inputWait;
    }
    const float stalled = Time::UnscaledNow() - _window.start;
    // At most one probe a frame, the report first. If one long frame takes a loop stall from 4 to
    // 9 seconds, the report's probe starts now and the prompt's has to wait until that one is
    // done.
    if (!_window.reported && stalled >= (_window.inputWait ? INPUT_WAIT_REPORT : STALL_TIMEOUT)) {
        _window.reported = true;
        Probe(false, stalled);
    } else if (!_window.prompted && !_stallPromptOpen &&
               stalled >= (_window.inputWait ? INPUT_WAIT_PROMPT : STALL_PROMPT_TIMEOUT)) {
        _window.prompted = true;
        Probe(true, stalled);
    }
}

// Time in the background, in the pause menu or under the tutorial's instructions is no stall.
bool StallWatchdog::IsResting() const {
    return !IsPlayerWatching() ||
           (TutorialPopup::IsShowingSequence("battle_1_1") && TutorialDirector::IsFirstBattleContext());
}

// Under auto attack, or before the turn is ready, no tap is expected, so a stand-still in the
// player's turn is then a loop stall, with limits of 5 and 8 seconds instead of 30 and 60.
bool StallWatchdog::IsWaitingForInput() const {
    if (_battle.currentState != BattleState::PlayerTurn || _battle.autoAttack || !_battle.PlayerTurnReady())
        return false;
    const BattleUnitPtr active = _battle.GetActiveUnit();
    return active && active->IsAlive() && active->IsPlayer();
}

void StallWatchdog::Probe(bool forPrompt, float stalledSeconds) {
    const BattleUnitPtr active = _battle.GetActiveUnit();
    // Must come before the snapshot reads the ledger's phase, since the later check compares the
    // whole ledger with these values.
    if (active) _battle.EnsureTurnRecoveryLedger();
    const StallRecoveryContext context{.Generation = _stallRecoveryGeneration,
                                       .State = _battle.currentState,
                                       .Turn = _battle.TurnCount(),
                                       .TurnIndex = _battle.currentTurnIndex,
                                       .ActiveUnit = active,
                                       .Phase = _battle.Ledger().phase,
                                       .InputWaitTimeout = _window.inputWait,
                                       .IsPromptProbe = forPrompt,
                                       .ProbeToken = _window.token,
                                       .StalledSeconds = stalledSeconds,
                                       .SceneHandle = Scenes::Active().id,
                                       .BattleSessionId = AnalyticsTracker::CurrentBattleId()};
    // Sent before the second check, so "detected" alone does not mean a confirmed stall; the
    // routine follows it with "confirmed" or "cancelled".
    if (!forPrompt) ReportDetected(context);
    _battle.StartRoutine(RecoverStallNextFrame(context));
}

void StallWatchdog::ReportDetected(const StallRecoveryContext& context) const {
    const BattleUnitPtr& active = context.ActiveUnit;
    Log::Warning("[BattleManager] STALL WATCHDOG {}s\n"
                 "  State={} AutoAttack={} Speed={}x\n"
                 "  Turn={} currentTurnIndex={}/{}\n"
                 "  Active={}",
                 Fixed(context.StalledSeconds, 1), context.State, BoolText(_battle.autoAttack), _battle.speedMultiplier,
                 context.Turn, context.TurnIndex, _battle.turnOrder.size(), Describe(active));
    TrackBattleStall(
        "detected", {{"state", ToString(context.State)},
                     {"stall_seconds", context.RoundedSeconds()},
                     {"turn", context.Turn},
                     {"auto_attack", _battle.autoAttack},
                     {"speed_multiplier", _battle.speedMultiplier},
                     {"active_unit", active ? active->unitName : ""},
                     {"active_is_player", active && active->IsPlayer()},
                     {"active_alive", active && active->IsAlive()},
                     {"side_matches_state", active && active->IsPlayer() == (context.State == BattleState::PlayerTurn)},
                     {"player_turn_ready", _battle.PlayerTurnReady()},
                     {"input_wait_timeout", context.InputWaitTimeout},
                     {"turn_index", context.TurnIndex},
                     {"turn_order_count", Count(_battle.turnOrder)}});
}

// Takes the context by value because the routine outlives Probe's local one.
Routine StallWatchdog::RecoverStallNextFrame(StallRecoveryContext context) {
    _stallRecoveryPending = true;
    co_await NextFrame();
    _stallRecoveryPending = false;

    const bool valid = IsStallRecoveryContextCurrent(context) && IsPlayerWatching();
    const bool showPrompt = valid && context.IsPromptProbe && !_stallPromptOpen;
    // A valid probe that opens nothing is either a report or a prompt probe that found a prompt
    // already open.
    const char* withoutPrompt = context.IsPromptProbe ? "prompt_suppressed" : "report_only";
    TrackBattleStall(valid ? "confirmed" : "cancelled",
                     {{"state", ToString(context.State)},
                      {"stall_seconds", context.RoundedSeconds()},
                      {"turn", context.Turn},
                      {"context_valid", valid},
                      {"turn_unchanged", valid},
                      {"auto_attack", _battle.autoAttack},
                      {"state_now", ToString(_battle.currentState)},
                      {"player_turn_ready", _battle.PlayerTurnReady()},
                      {"input_wait_timeout", context.InputWaitTimeout},
                      {"probe", context.IsPromptProbe ? "prompt" : "report"},
                      {"intervention", showPrompt ? "prompt" : (valid ? withoutPrompt : "none")}});
    if (!valid) ReArmStaleProbeBudget(context);
    if (showPrompt) ShowStallPrompt(context);
}

// A snapshot without an active unit is never current. Comparing the ledger as well catches a phase
// that moved on within the same turn.
bool StallWatchdog::IsStallRecoveryContextCurrent(const StallRecoveryContext& context) const {
    const BattleManager::TurnRecoveryLedger ledger{context.Phase, context.Turn, context.TurnIndex, context.ActiveUnit};
    return context.Generation == _stallRecoveryGeneration && context.State == _battle.currentState &&
           context.Turn == _battle.TurnCount() && context.TurnIndex == _battle.currentTurnIndex && context.ActiveUnit &&
           context.ActiveUnit == _battle.GetActiveUnit() && context.SceneHandle == Scenes::Active().id &&
           context.BattleSessionId == AnalyticsTracker::CurrentBattleId() && ledger == _battle.Ledger();
}

void StallWatchdog::ReArmStaleProbeBudget(const StallRecoveryContext& context) {
    // Gives a cancelled probe its turn back within the same window. If the token differs, the
    // window has been replaced and its flags belong to newer probes.
    if (context.ProbeToken == _window.token) (context.IsPromptProbe ? _window.prompted : _window.reported) = false;
}

void StallWatchdog::ShowStallPrompt(StallRecoveryContext context) {
    _stallPromptOpen = true;
    // The token must be in the context before the answers are made, as each of them copies the
    // context.
    context.PromptToken = ++_stallPromptToken;
    const auto answer = [&](void (StallWatchdog::*handler)(const StallRecoveryContext&)) {
        // Holds the watchdog weakly, so an answer that comes after its end does nothing. This
        // needs the watchdog to be owned by a shared_ptr.
        return [watchdog = weak_from_this(), handler, context] {
            if (const auto self = watchdog.lock()) (*self.*handler)(context);
        };
    };
    const bool firstBattle = TutorialDirector::IsFirstBattleContext();
    StallPrompt prompt = WordPrompt(context.InputWaitTimeout, firstBattle);
    prompt.onConfirm = answer(&StallWatchdog::Proceed);
    prompt.onCancel = answer(firstBattle ? &StallWatchdog::Proceed : &StallWatchdog::RetreatFromStall);
    _battle.Presenter().ShowStallPrompt(std::move(prompt));
}

bool StallWatchdog::TryClaimStallPrompt(const StallRecoveryContext& context, const std::string& action) {
    if (IsStallRecoveryContextCurrent(context) && _stallPromptOpen && context.PromptToken == _stallPromptToken &&
        _battle.Presenter().IsStallPromptShowing()) {
        // The popup closes itself after its answer.
        _stallPromptOpen = false;
        // With the flag already down, this does not ask the presenter to close the prompt. It
        // still raises both counters, so a second answer from the same prompt is refused.
        StandDown();
        return true;
    }
    Log::Warning("[BattleManager] ignored stale stall prompt callback: {}", action);
    TrackBattleStall("stale_prompt_callback", {{"classification", context.Classification()},
                                               {"input_wait_timeout", context.InputWaitTimeout},
                                               {"intervention", action + "_stale"},
                                               {"turn", context.Turn},
                                               {"turn_now", _battle.TurnCount()},
                                               {"turn_index", context.TurnIndex},
                                               {"turn_index_now", _battle.currentTurnIndex},
                                               {"state_now", ToString(_battle.currentState)}});
    return false;
}

// For an input wait the battle itself is left alone: claiming the prompt has restarted the clock,
// and the player gets the full wait again. A loop stall restarts the loop.
void StallWatchdog::Proceed(const StallRecoveryContext& context) {
    if (!context.InputWaitTimeout) {
        if (TryClaimStallPrompt(context, "resume")) ResumeFromStallAccepted(context);
    } else if (TryClaimStallPrompt(context, "continue_input_wait")) {
        ReportResolved(context, "continue_input_wait", true);
    }
}

void StallWatchdog::RetreatFromStall(const StallRecoveryContext& context) {
    if (!TryClaimStallPrompt(context, "retreat")) return;
    // Asked again although ShowStallPrompt chose the handler by it, as the answer may have changed
    // while the prompt was open. A loop stall is then resumed instead of being left standing.
    if (TutorialDirector::IsFirstBattleContext()) {
        ReportResolved(context, "tutorial_retreat_blocked", context.InputWaitTimeout);
        if (!context.InputWaitTimeout) ResumeFromStallAccepted(context);
        return;
    }
    // Reported first, so that the state and the battle's id are read before GiveUp runs.
    ReportResolved(context, "retreat", false);
    _battle.Presenter().GiveUp("stall_retreat");
}

// An action that was sent may already have changed the battle, so it is never played again.
void StallWatchdog::ResumeFromStallAccepted(const StallRecoveryContext& context) {
    // Any phase other than BeforeActionDispatch counts as sent, Unknown included, so in doubt the
    // action is not repeated.
    const bool sent = context.Phase != TurnRecoveryPhase::BeforeActionDispatch;
    // A probe stopped before its second half cannot lower the pending flag itself, and Watch would
    // then keep returning early.
    ForgetProbe();
    _battle.RestartLoop(sent);
    ReportResolved(context, "resume", true, sent ? "settle_without_replay" : "restart_before_dispatch");
}

void StallWatchdog::ReportResolved(const StallRecoveryContext& context, const char* intervention, bool withTurnOrder,
                                   const char* recoveryMode) const {
    EventBody fields{{"classification", context.Classification()},
                     {"input_wait_timeout", context.InputWaitTimeout},
                     {"intervention", intervention}};
    if (recoveryMode) Append(fields, {{"recovery_mode", recoveryMode}});
    Append(fields, {{"stall_seconds", context.RoundedSeconds()},
                    {"turn", context.Turn},
                    {"state_now", ToString(_battle.currentState)}});
    if (withTurnOrder) {
        Append(fields, {{"turn_index", _battle.currentTurnIndex}, {"turn_order_count", Count(_battle.turnOrder)}});
    }
    TrackBattleStall("resolved", fields);
}

}  // namespace qv
