/*
 * Turns the stages of a battle into analytics events and keeps the stored breadcrumb in step with
 * them. A start writes the breadcrumb under the active key, phase changes update it, and a
 * completion or exit removes it and takes the battle's id and session from it. A breadcrumb still
 * there in a later session means that the battle never closed, and ReportInterruptedBattleIfNeeded
 * sends it and deletes it once delivered. Every step that reads the breadcrumb for an event
 * compares its owner hash with the signed-in account first.
 */
#include "analytics/battle_telemetry.h"

#include <algorithm>
#include <set>

#include "analytics/analytics_consent.h"
#include "analytics/battle_breadcrumb.h"
#include "analytics/session_end_reporter.h"
#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/math.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

using telemetry::RoundNonNegative;

// Reports handed over but not yet delivered or failed, so that repeated checks do not send one
// twice. The set lives in memory only: after a restart the stored breadcrumb decides again.
std::set<std::string>& InterruptedBattleInFlight() {
    static std::set<std::string> reports;
    return reports;
}

std::optional<BattleBreadcrumb> OwnActiveBattle() {
    const auto owner = AnalyticsTracker::TryCaptureAuthenticatedOwner();
    if (!owner) return std::nullopt;
    auto active = BattleBreadcrumb::Load(ActiveBattlePref);
    return active && active->ownerHash == owner->ownerHash ? active : std::nullopt;
}

// The end of a battle that the signed-in account may report.
struct Ending {
    AuthenticatedOwner owner;
    BattleBreadcrumb crumb;  // without a stored one for this battle: only the expected id and the current session
};

// Deletes the battle's breadcrumb. Another account's battle is never closed or reported.
std::optional<Ending> TryCloseBattle(std::string_view expectedBattleId, std::string_view capturedOwnerPlayerId) {
    // With no expected id, the account's own active battle is closed, whichever it is. With one,
    // say "b2" while "b1" is stored, "b1" stays untouched and the code below decides whether "b2"
    // may still be reported.
    const auto active = BattleBreadcrumb::Load(ActiveBattlePref);
    const auto owner = AnalyticsTracker::TryCaptureAuthenticatedOwner();
    if (!owner) return std::nullopt;
    if (active && active->ownerHash == owner->ownerHash &&
        (expectedBattleId.empty() || active->id == expectedBattleId)) {
        BattleBreadcrumb::Clear(ActiveBattlePref);
        return Ending{*owner, *active};
    }
    // Without a stored match, a caller that names no battle is let through only if nothing is
    // stored, so a breadcrumb of another account blocks it. A caller that names one must bring the
    // player id captured earlier, and that player must still be signed in.
    const bool allowed = expectedBattleId.empty() ? !active : Trim(capturedOwnerPlayerId) == owner->playerId;
    if (!allowed) return std::nullopt;
    return Ending{*owner, {.id = std::string(expectedBattleId), .sessionId = SessionEndReporter::CurrentSessionId()}};
}

// The battle's own session goes out as the previous session, and the session that makes the report
// as the current one. In the start, completion and exit events the session id is the breadcrumb's
// instead.
EventBody InterruptedBody(const BattleBreadcrumb& crumb) {
    return {{"breadcrumb_id", crumb.id},
            {"battle_id", crumb.id},
            {"battle_session_id", crumb.id},
            {"session_id", SessionEndReporter::CurrentSessionId()},
            {"previous_session_id", crumb.sessionId},
            {"battle_type", crumb.battleType},
            {"stage_id", crumb.stageId},
            {"gameplay_stage_id", crumb.GameplayStageId()},
            {"boss_id", crumb.bossId},
            {"chapter", crumb.chapter},
            {"stage", crumb.stage},
            {"boss_stage", crumb.bossStage},
            {"started_client_utc", crumb.startedClientUtc},
            {"last_phase", crumb.lastPhase},
            {"last_phase_client_utc", crumb.lastPhaseClientUtc},
            {"seconds_since_start", telemetry::AgeOf(crumb.startedClientUtc, kTicksPerSecond)},
            {"seconds_since_last_phase", telemetry::AgeOf(crumb.lastPhaseClientUtc, kTicksPerSecond)},
            {"breadcrumb_schema_version", crumb.schemaVersion},
            {"classification", "interrupted"}};
}

void EmitInterruptedBattle(const BattleBreadcrumb& crumb, std::string_view storageKey,
                           const AuthenticatedOwner& owner) {
    // The storage key is part of the entry, so the same battle under the other key counts as a
    // separate report.
    const std::string flight = fmt::format("{}|{}|{}", storageKey, owner.ownerHash, crumb.id);
    if (!InterruptedBattleInFlight().insert(flight).second) return;
    EventDelivery delivery = AnalyticsTracker::BoundTo(owner);
    // A failure keeps the breadcrumb and only frees the entry, so a later check can send the
    // report again.
    delivery.onFailed = [flight] { InterruptedBattleInFlight().erase(flight); };
    // The breadcrumb is copied because delivery may come after the caller's is gone. The storage
    // key is kept as a view, so it must outlive the delivery, as the two key constants do.
    delivery.onDelivered = [flight, crumb, storageKey] {
        InterruptedBattleInFlight().erase(flight);
        crumb.DeleteFrom(storageKey);
    };
    AnalyticsTracker::TrackInternal("battle_interrupted", InterruptedBody(crumb), std::move(delivery));
}

}  // namespace

// Does nothing without an authenticated owner. The new id made here links the later events to this
// start.
void AnalyticsTracker::TrackBattleStarted(const BattleStart& start) {
    const auto owner = TryCaptureAuthenticatedOwner();
    if (!owner) return;
    const std::string now = Clock::UtcNow().ToIso();
    const BattleBreadcrumb crumb{.schemaVersion = BattleBreadcrumbSchemaVersion,
                                 .ownerHash = owner->ownerHash,
                                 .id = Guid::New(),
                                 .sessionId = SessionEndReporter::CurrentSessionId(),
                                 .battleType = start.battleType,
                                 .stageId = start.stageId,
                                 .gameplayStageId = OrElse(start.gameplayStageId, start.stageId),
                                 .bossId = start.bossId,
                                 .chapter = start.chapter,
                                 .stage = start.stage,
                                 .bossStage = start.bossStage,
                                 .startedClientUtc = now,
                                 .lastPhase = std::string(kBattlePhaseStarted),
                                 .lastPhaseClientUtc = now};
    // This replaces what the active key held. A battle of an earlier session is lost to the
    // interruption report unless ReportInterruptedBattleIfNeeded has moved it away first. Without
    // consent nothing is stored, so later calls find no battle in progress.
    if (AnalyticsConsent::IsOptedIn()) crumb.SaveAs(ActiveBattlePref);
    TrackInternal("battle_started",
                  {{"battle_id", crumb.id},
                   {"battle_session_id", crumb.id},
                   {"session_id", crumb.sessionId},
                   {"battle_type", crumb.battleType},
                   {"stage_id", crumb.stageId},
                   {"gameplay_stage_id", crumb.gameplayStageId},
                   {"chapter", crumb.chapter},
                   {"stage", crumb.stage},
                   {"boss_id", crumb.bossId},
                   {"boss_stage", crumb.bossStage},
                   {"player_units", start.playerUnits},
                   {"enemy_units", start.enemyUnits}},
                  BoundTo(*owner));
}

void AnalyticsTracker::UpdateActiveBattlePhase(std::string_view phase) {
    const std::string trimmed = Trim(phase);
    if (!AnalyticsConsent::IsOptedIn() || !IsAllowedBattlePhase(trimmed)) return;
    auto crumb = OwnActiveBattle();
    // Repeating the current phase writes nothing, so the phase time stays that of its first
    // report. Going from paused to active and back to paused does set a new time.
    if (!crumb || crumb->lastPhase == trimmed) return;
    crumb->lastPhase = trimmed;
    crumb->lastPhaseClientUtc = Clock::UtcNow().ToIso();
    crumb->SaveAs(ActiveBattlePref, "[Analytics] Battle phase breadcrumb write failed (SaveFailed).");
}

// The battle type and stage come from the caller, the id and session from the breadcrumb, so the
// event is usable even when no breadcrumb was stored. The gameplay stage is the caller's, then the
// breadcrumb's, then the plain stage id. A second completion that names the same battle passes
// only with the captured player id, as the first has deleted the breadcrumb.
void AnalyticsTracker::TrackBattleCompleted(const BattleCompletion& completion) {
    const auto ending = TryCloseBattle(completion.expectedBattleId, completion.capturedOwnerPlayerId);
    if (!ending) return;
    const BattleBreadcrumb& crumb = ending->crumb;
    TrackInternal(
        "battle_completed",
        {{"battle_id", crumb.id},
         {"battle_session_id", crumb.id},
         {"session_id", crumb.sessionId},
         {"battle_type", completion.battleType},
         {"stage_id", completion.stageId},
         {"gameplay_stage_id", OrElse(completion.gameplayStageId, OrElse(crumb.gameplayStageId, completion.stageId))},
         {"victory", completion.victory},
         {"stars", completion.stars},
         {"gold_earned", completion.goldEarned},
         {"xp_earned", completion.xpEarned},
         {"duration_seconds", std::max(0, RoundToInt(completion.durationSeconds))}},
        BoundTo(ending->owner));
}

// All battle details here come from the breadcrumb. If only the expected id was known, the type,
// stage, start time and last phase go out empty.
void AnalyticsTracker::TrackBattleExit(std::string_view action, std::string_view expectedBattleId,
                                       std::string_view capturedOwnerPlayerId) {
    const auto ending = TryCloseBattle(expectedBattleId, capturedOwnerPlayerId);
    if (!ending) return;
    const BattleBreadcrumb& crumb = ending->crumb;
    TrackInternal("battle_exit",
                  {{"action", action},
                   {"battle_type", crumb.battleType},
                   {"stage_id", crumb.stageId},
                   {"gameplay_stage_id", crumb.GameplayStageId()},
                   {"battle_id", crumb.id},
                   {"battle_session_id", crumb.id},
                   {"session_id", crumb.sessionId},
                   {"started_client_utc", crumb.startedClientUtc},
                   {"last_phase", crumb.lastPhase}},
                  BoundTo(ending->owner));
}

// Reads the store on each call, and so may delete an invalid breadcrumb on the way.
std::string AnalyticsTracker::CurrentBattleId() {
    const auto crumb = OwnActiveBattle();
    return crumb ? crumb->id : "";
}

std::string AnalyticsTracker::CaptureActiveBattleOwnerPlayerId(const std::string& expectedBattleId) {
    // The check for an empty id is needed: with no battle in progress CurrentBattleId is empty
    // too, and the two would match.
    return !expectedBattleId.empty() && CurrentBattleId() == expectedBattleId ? ResolveExactAuthenticatedPlayerId()
                                                                              : "";
}

void AnalyticsTracker::ClearActiveBattle() {
    if (OwnActiveBattle()) BattleBreadcrumb::Clear(ActiveBattlePref);
}

void AnalyticsTracker::ReportInterruptedBattleIfNeeded() {
    // Without consent, breadcrumbs stored earlier are deleted and not reported.
    if (!AnalyticsConsent::IsOptedIn()) return ForgetBattleBreadcrumbs();
    const auto interrupted = BattleBreadcrumb::Load(InterruptedBattlePref);
    const auto active = BattleBreadcrumb::Load(ActiveBattlePref);
    const auto owner = TryCaptureAuthenticatedOwner();
    if (!owner) return;
    // The report stays under its key until delivered, so each call tries it again unless it is in
    // flight.
    if (interrupted && interrupted->ownerHash == owner->ownerHash) {
        EmitInterruptedBattle(*interrupted, InterruptedBattlePref, *owner);
    }
    if (!active || active->ownerHash != owner->ownerHash) return;
    // A battle of the current session is still being played and is no interruption.
    if (active->sessionId == SessionEndReporter::CurrentSessionId()) return;
    // The second key is taken, perhaps by another account's battle, and must not be overwritten.
    // The battle is sent from the active key instead. If a new battle replaces it there before
    // delivery, DeleteFrom sees a different id and leaves the new one alone.
    if (interrupted) return EmitInterruptedBattle(*active, ActiveBattlePref, *owner);
    // Moved out of the way of the next battle's start.
    if (!active->SaveAs(InterruptedBattlePref)) return;
    // Deleted only after the copy is saved, so a failed write leaves the battle where it was.
    active->DeleteFrom(ActiveBattlePref);
    EmitInterruptedBattle(*active, InterruptedBattlePref, *owner);
}

// Unlike ClearActiveBattle, this removes the breadcrumbs of any account.
void AnalyticsTracker::ForgetBattleBreadcrumbs() {
    BattleBreadcrumb::Clear(ActiveBattlePref);
    BattleBreadcrumb::Clear(InterruptedBattlePref);
}

void AnalyticsTracker::TrackBattleStartOutcome(std::string_view stageId, bool success, std::string_view errorCode,
                                               float elapsedSeconds, bool timedOut) {
    const auto player = GameServices::Player();
    Track("battle_start_outcome", {{"stage_id", stageId},
                                   {"success", success},
                                   {"error_code", errorCode},
                                   {"timed_out", timedOut},
                                   {"elapsed_seconds", RoundNonNegative(elapsedSeconds, 2)},
                                   {"tutorial_step_value", player ? player->tutorialStep : 0},
                                   {"first_tutorial_battle", TutorialState::RequiresFirstBattle()}});
}

void AnalyticsTracker::TrackBattleResultConfirmation(const BattleResultConfirmation& result) {
    // Settled takes both flags: a successful answer that was not validated is reported as
    // rejected.
    const bool settled = result.success && result.validated;
    const bool expired = EqualsIgnoreCase(result.errorCode, "ticket_expired");
    const char* settledState = result.alreadyProcessed ? "already_processed" : "confirmed";
    const char* rejectedState = expired ? "ticket_expired" : "terminal_rejected";
    // Expiry outranks a timeout. Without expiry, an unsettled result with a timeout and a pending
    // outbox gives the state "terminal_rejected", the class "timeout" and the recovery
    // "outbox_replay_pending".
    const char* failureClass = expired ? "ticket_lifecycle" : (result.timedOut ? "timeout" : "terminal_rejection");
    // The recovery does not depend on settlement, so a confirmed result with a pending outbox
    // still names the replay.
    const char* recovery = expired ? "new_ticket_required" : (result.pendingOutbox ? "outbox_replay_pending" : "none");
    const double seconds = RoundNonNegative(result.elapsedSeconds, 2);
    Track("battle_result_confirmation",
          {{"schema", "qv-battle-result-confirmation-v2"},
           {"battle_id", result.battleId.empty() ? CurrentBattleId() : result.battleId},
           {"stage_id", result.stageId},
           {"battle_type", result.battleType},
           {"reported_victory", result.reportedVictory},
           {"success", result.success},
           {"validated", result.validated},
           {"error_code", result.errorCode},
           {"timed_out", result.timedOut},
           {"elapsed_seconds", seconds},
           {"first_tutorial_battle", result.tutorialBattle},
           {"already_processed", result.alreadyProcessed},
           {"pending_outbox", result.pendingOutbox},
           {"recovered_outbox", result.recoveredOutbox},
           {"settlement_source", OrElse(result.settlementSource, result.recoveredOutbox ? "recovery" : "live")},
           {"settlement_state", settled ? settledState : rejectedState},
           {"settlement_failure_class", settled ? "none" : failureClass},
           {"ticket_expired", expired},
           {"recovery_action", recovery},
           {"settlement_id", result.settlementId},
           {"submitted_client_utc", result.submittedClientUtc},
           {"settlement_wall_seconds", seconds}});
}

// The battle id is empty if the signed-in account has no stored battle.
void AnalyticsTracker::TrackBattleOsInterruption(std::string_view phase, std::string_view trigger,
                                                 float durationSeconds, bool tutorialBattle,
                                                 std::string_view battleState) {
    Track("battle_os_interruption", {{"phase", OrElse(phase, "unknown")},
                                     {"trigger", OrElse(trigger, "unknown")},
                                     {"duration_seconds", RoundNonNegative(durationSeconds, 2)},
                                     {"first_tutorial_battle", tutorialBattle},
                                     {"battle_state", battleState},
                                     {"battle_id", CurrentBattleId()}});
}

}  // namespace qv
