// The recovery of journaled raid submissions: one flight for the installed backend, whoever asks, and the outcome it
// settled kept for the lobby to show once.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "raid/raid_backend.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "raid/raid_manager.h"
#include "raid/raid_manager_state.h"

namespace qv {
namespace {

// An empty result means that the submission is still open, and RecordRecoveredAttempt then ignores
// it.
std::string OutcomeKind(const RaidAttemptOutcome& outcome) {
    if (outcome.success) return "success";
    if (outcome.failureDisposition == RaidSubmitFailureDisposition::Quarantined) return "quarantined";
    if (outcome.failureDisposition == RaidSubmitFailureDisposition::Terminal) return "terminal";
    return "";
}

// Joins the parts as owner|ticket|kind. The kind belongs to it because one ticket can be delivered
// twice with different results: first quarantined, later a success. If any part is missing there
// is no identity.
std::string RecoveryIdentity(const std::string& ownerHash, const std::string& ticketKey, const std::string& kind) {
    if (ownerHash.empty() || ticketKey.empty() || kind.empty()) return {};
    return ownerHash + "|" + ticketKey + "|" + kind;
}

void RecordRecoveredAttempt(const RaidAttemptOutcome& outcome, const std::string& playerId) {
    const std::string kind = OutcomeKind(outcome);
    if (kind.empty() || (kind == "quarantined" && outcome.ticketKey.empty())) return;
    RaidManager::RecoveryState& state = RaidManager::Recovery();
    const std::string owner = RaidManager::RecoveryOwnerHash(playerId);
    const std::string identity = RecoveryIdentity(owner, outcome.ticketKey, kind);
    // The insert succeeds only the first time, so a ticket that is quarantined again on each retry
    // is announced once, while its later success is announced too. Without an identity repeats
    // cannot be recognised, and the outcome is always kept.
    if (identity.empty() || state.RecordedRecoveryDeliveries.insert(identity).second) {
        state._recoveredAttempt = outcome;
        state._hasUnseenRecoveredAttempt = true;
        AnalyticsTracker::ClearActiveBattle();
    }
    // Outside the condition, so it runs for repeats too; the set only holds back the lobby's
    // notice.
    RaidManager::StageRecoveryTelemetry(outcome, playerId, owner, kind);
}

// The recovery belongs to the account that was signed in when it began, or to nobody in particular.
bool RecoveryAccountIsCurrent(const std::string& capturedPlayerId) {
    return capturedPlayerId.empty() || capturedPlayerId == RaidManager::CaptureRecoveryPlayerId();
}

// Holding the backend by shared pointer keeps the journal alive through the await, even if another
// backend is installed meanwhile. The caller has already made sure that the cast succeeds.
Task<std::shared_ptr<RaidAttemptOutcome>> RecoverPendingAttemptCoreAsync(std::shared_ptr<IRaidBackend> backend,
                                                                         std::string origin, std::string playerId) {
    auto* journal = dynamic_cast<IRaidSubmissionRecoveryBackend*>(backend.get());
    std::shared_ptr<RaidAttemptOutcome> outcome;
    try {
        outcome = co_await journal->RecoverPendingAttemptAsync(origin);
    } catch (const std::exception& fault) {
        Log::Warning("[Raid] Pending attempt recovery failed: {}", fault.what());
        // Callers cannot tell this from having nothing to recover. The task still completes, so
        // the next request starts a new flight.
        co_return nullptr;
    }
    // Those who wait still get the outcome, but it is not kept for the lobby, because the recovery
    // state now belongs to another backend.
    if (RaidManager::Backend() != backend) co_return outcome;
    if (outcome && RecoveryAccountIsCurrent(playerId)) RecordRecoveredAttempt(*outcome, playerId);
    co_return outcome;
}

}  // namespace

RaidManager::RecoveryState& RaidManager::Recovery() {
    // One instance, built on first use and shared with SetBackend, which clears it.
    static RecoveryState state;
    return state;
}

std::string RaidManager::RecoveryOwnerHash(const std::string& playerId) {
    if (playerId.empty()) return {};
    return AnalyticsTracker::HashSensitiveTelemetryId("raid-owner:" + playerId);
}

std::string RaidManager::CaptureRecoveryPlayerId() {
    if (const auto backend = GameServices::ActiveBackend(); backend && !backend->IsOffline()) {
        if (std::string id = backend->PlayerId(); !id.empty()) return id;
    }
    const auto profile = GameServices::Player();
    return profile ? profile->playerId : "";
}

// While this holds, recovery is put off, so that it does not touch an entry of the fight in
// progress. A live combat controller decides alone, by whether its submission is ready to hand
// over. Without one, an active raid in hero selection or battle counts as live.
bool RaidManager::LiveAttemptOwnsPendingJournal() {
    if (const RaidCombatController* live = RaidCombatController::Active()) return !live->SubmissionHandoffReady();
    const std::string& scene = Scenes::ActiveName();
    return RaidContext::IsActive() && (scene == "HeroSelect" || scene == "Battle");
}

Task<std::shared_ptr<RaidAttemptOutcome>> RaidManager::RecoverPendingAttemptAsync(std::string origin) {
    // The telemetry journals are flushed before any early return, so they go out even when no
    // recovery can run.
    FlushPendingCombatSummaryTelemetry();
    FlushPendingRecoveryTelemetry();
    if (LiveAttemptOwnsPendingJournal()) return FromResult(std::shared_ptr<RaidAttemptOutcome>());
    // Must come before the lock: offline, Backend() may install the local backend, and SetBackend
    // takes the same gate.
    const std::shared_ptr<IRaidBackend> backend = Backend();
    if (!dynamic_cast<IRaidSubmissionRecoveryBackend*>(backend.get()))
        return FromResult(std::shared_ptr<RaidAttemptOutcome>());
    // Captured before the flight starts, so that a change of account during it can be noticed at
    // the end.
    std::string playerId = CaptureRecoveryPlayerId();
    RecoveryState& state = Recovery();
    const std::lock_guard gate(state._recoveryGate);
    // A new flight starts when the backend differs, when there was none, or when the last one is
    // over. Otherwise the caller joins the running flight, and its own origin and player id go
    // unused.
    if (state._recoveryBackend != backend || !state._recoveryTask || state._recoveryTask.IsCompleted()) {
        state._recoveryBackend = backend;
        state._recoveryTask = RecoverPendingAttemptCoreAsync(backend, std::move(origin), std::move(playerId));
    }
    return state._recoveryTask;
}

Task<std::shared_ptr<RaidAttemptOutcome>> RaidManager::RetryQuarantinedAttemptAsync() {
    auto* journal = dynamic_cast<IRaidSubmissionRecoveryBackend*>(Backend().get());
    // The release has to come first, and when it reports nothing released no recovery is started.
    // After it the entry takes the ordinary route, including the wait for a live attempt.
    if (!journal || !journal->ReleaseQuarantinedAttemptForRetry())
        return FromResult(std::shared_ptr<RaidAttemptOutcome>());
    return RecoverPendingAttemptAsync("outbox_recovery");
}

bool RaidManager::TryConsumeRecoveredAttempt(RaidAttemptOutcome& outcome) {
    RecoveryState& state = Recovery();
    // On false the caller's outcome is left untouched.
    if (!state._hasUnseenRecoveredAttempt || !state._recoveredAttempt) return false;
    outcome = *state._recoveredAttempt;
    // Only the flag is cleared; the stored outcome stays until another replaces it or the backend
    // changes.
    state._hasUnseenRecoveredAttempt = false;
    return true;
}

}  // namespace qv
