/*
 * Guards one battle start at a time: it tells whether a start is still current, gets it approved
 * and leads the player out of a failed one. Each flow carries an epoch, and beginning or
 * invalidating a start raises the guard's own, which makes older flows stale. BeginVerifiedBattle
 * uses an approval waiting in the gate or else asks the backend, and puts the seed into the
 * session. Failures pass through AbortUnverifiedBattleStart to a retry popup, or to the stage 2
 * route when the tutorial result was recovered. ShowFailure clears the gate, so no leftover
 * approval reaches the next attempt.
 */
#include "battle/scene/start/battle_start_guard.h"

#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/boot/boot_controller.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/scene/battle_approval_gate.h"
#include "battle/scene/battle_session.h"
#include "core/records/battle_records.h"
#include "engine/scene/scenes.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

using Status = BattleStartVerificationStatus;

constexpr const char* kCouldNotStart = "Battle could not start";

const char* RefusalMessage(const std::string& errorCode) {
    // Codes match in either letter case; an unknown or empty one gets the general message at the
    // end.
    const std::string code = ToLower(errorCode);
    if (code == "not_enough_energy") return "You do not have enough Energy to start this battle.";
    if (code == "ticket_expired") {
        return "The previous battle reservation expired safely. Try again to start a fresh battle.";
    }
    if (code == "upgrade_syncing") return "Your upgrades are still syncing. Please wait a moment, then retry.";
    if (code == "battle_result_pending") {
        return "Your previous battle is still syncing. Check your connection, then retry.";
    }
    return "We could not verify the battle start. Check your connection, then try again.";
}

// The approval's seed of the fight (empty when it gave none), or nothing when the start was refused.
Task<std::optional<std::string>> AskBackend(std::shared_ptr<IBackendService> backend, std::string stageId,
                                            std::vector<std::string> heroIds) {
    // Shared with the backend, which leaves the fight's seed in it; the seed is read only after
    // the call reports success.
    const auto submission = std::make_shared<BattleSubmission>();
    submission->stageId = std::move(stageId);
    submission->heroInstanceIds = std::move(heroIds);
    if (PvPContext::IsActiveMatch()) ArenaCombatSnapshotContract::PopulateCapabilities(*submission);
    try {
        if (co_await backend->BeginBattle(submission)) co_return submission->fightSeed;
    } catch (const std::exception& fault) {
        Log::Warning("[Battle] Battle verification failed before combat: {}", fault.what());
    }
    // Reached after a plain refusal and after an exception alike, so callers see a failed call as
    // a refusal.
    co_return std::nullopt;
}

void TrackTutorialRetry(const char* reason, bool success) {
    AnalyticsTracker::TrackTutorialRouting("battle_start_retry", "battle_1_1", reason, success,
                                           TutorialState::Current());
}

}  // namespace

std::string BattleStartFlowContext::StaleReason() const {
    // The order matters. A missing guard must be caught before it is read, and a recorded reason
    // must be returned before the epochs are compared, since invalidation also raises the epoch
    // and would otherwise show as "epoch_replaced".
    if (!guard) return "owner_destroyed";
    if (!guard->_battleStartInvalidationReason.empty()) return guard->_battleStartInvalidationReason;
    if (guard->_battleStartEpoch != epoch) return "epoch_replaced";
    if (!guard->IsActiveAndEnabled()) return "owner_inactive";
    if (Scenes::Active().id != sceneHandle) return "owner_scene_not_active";
    if (!manager) return "manager_destroyed";
    if (!manager->IsActiveAndEnabled()) return "manager_inactive";
    return manager == BattleManager::Instance() ? "" : "manager_replaced";
}

bool BattleStartFlowContext::ContinueBattleStartAfterAwait(const char* checkpoint) {
    const std::string reason = StaleReason();
    // The flag is set only when the flow is stale, so the first failed check is tracked and later
    // ones return false without another event.
    if (!reason.empty() && !std::exchange(discardTracked, true)) {
        AnalyticsTracker::Track("battle_start_continuation_discarded", {{"checkpoint", checkpoint},
                                                                        {"reason", reason},
                                                                        {"start_epoch", epoch},
                                                                        {"owner_scene_handle", sceneHandle}});
    }
    return reason.empty();
}

BattleStartFlow BattleStartGuard::BeginBattleStartFlow() {
    // An old reason left in place would make the new flow stale from its first check.
    _battleStartInvalidationReason.clear();
    // The guard's epoch is raised before it is copied: from 4, both become 5, and a flow still
    // holding 4 is stale.
    return std::make_shared<BattleStartFlowContext>(
        BattleStartFlowContext{this, BattleManager::Instance(), ++_battleStartEpoch, _session.sceneHandle});
}

void BattleStartGuard::InvalidateBattleStartLifetime(std::string reason) {
    _battleStartInvalidationReason = std::move(reason);
    // The next start clears the reason but not this step, so flows from before the invalidation
    // stay stale.
    ++_battleStartEpoch;
}

void BattleStartGuard::OnDestroy() {
    if (_battleStartFailureVisible) HidePopup();
}

Task<Status> BattleStartGuard::BeginVerifiedBattle(std::vector<std::string> heroIds, BattleStartFlow flow) {
    if (!flow->ContinueBattleStartAfterAwait("begin_verified_entry")) co_return Status::Stale;
    // A raid needs neither the gate nor the backend here, and its seed is left alone.
    if (flow->manager->raidMode) co_return Status::Approved;
    const auto backend = GameServices::ActiveBackend();
    const std::string stageId = _session.SubmittedStageId();
    if (!backend || stageId.empty()) {
        BattleApprovalGate::Clear();
        Log::Warning("[Battle] Cannot authorize reward battle without a backend and authoritative stage.");
        co_return Status::Rejected;
    }
    // The gate gets this with the stage, player and heroes to decide whether its approval fits
    // this start. It is 0 without a server.
    const int64_t generation = GameServices::Server() ? GameServices::Server()->AccountGeneration() : 0;
    if (const auto approvedId =
            BattleApprovalGate::TryConsumeApproved(stageId, backend->PlayerId(), generation, heroIds)) {
        // The approved id replaces the one resolved locally. The seed is read after the approval
        // has been consumed.
        _session.authorityStageId = *approvedId;
        _session.fightSeed = BattleApprovalGate::ConsumedFightSeed();
        co_return Status::Approved;
    }
    const std::optional<std::string> approvedSeed = co_await AskBackend(backend, stageId, heroIds);
    // Checked before the session is written, so a late answer cannot put its seed into a newer
    // start.
    if (!flow->ContinueBattleStartAfterAwait("begin_verified_backend_complete")) co_return Status::Stale;
    // The test is for an answer and not for its text: an approval with an empty seed still counts,
    // and it replaces the earlier seed.
    if (approvedSeed) _session.fightSeed = *approvedSeed;
    co_return approvedSeed ? Status::Approved : Status::Rejected;
}

void BattleStartGuard::HandleBattleSetupFailure(const std::string& errorCode, const std::exception* fault) {
    const std::string faultType = fault ? ExceptionTypeName(*fault) : "";
    Log::Error("[BattleUI] Battle setup recovery: {}{}", errorCode, fault ? " (" + faultType + ")" : "");
    AnalyticsTracker::Track("battle_setup_recovery", {{"error_code", errorCode},
                                                      {"exception_type", faultType},
                                                      {"first_tutorial_required", TutorialState::RequiresFirstBattle()},
                                                      {"first_tutorial_context", _session.isFirstTutorialBattle}});
    BattleManager* battle = BattleManager::Instance();
    // A setup that failed before combat has no units on either side, so there is nothing to abort.
    if (battle && !(battle->playerUnits.empty() && battle->enemyUnits.empty())) {
        // Wrapped so that a fault in the abort cannot keep the popup below from being shown.
        RunOrWarn("[BattleUI] Battle runtime abort failed safely: ",
                  [&] { battle->AbortBattleForClientFault(errorCode); });
    }
    AbortUnverifiedBattleStart(errorCode);
}

void BattleStartGuard::AbortUnverifiedBattleStart(const std::string& errorCodeOverride) {
    const auto server = GameServices::Server();
    // A code given by the caller wins over the server's last one. With neither, the code is empty
    // and the general message is used.
    const std::string code = OrElse(errorCodeOverride, server ? server->LastBattleStartErrorCode() : "");
    Log::Warning("[Battle] Combat was blocked because the server did not approve its ticket.");
    if (code != "tutorial_result_recovered") return ShowFailure(kCouldNotStart, RefusalMessage(code));
    // This route does not pass through ShowFailure, so the gate is cleared here.
    BattleApprovalGate::Clear();
    RetryRecoveredTutorialStage2Route();
}

void BattleStartGuard::ShowFailure(const std::string& title, const std::string& body) {
    BattleApprovalGate::Clear();
    ShowPopup(title, body, &BattleStartGuard::RetryUnverifiedBattleStart);
}

// A retry first hides the popup, so a second press finds nothing to do.
void BattleStartGuard::ShowPopup(const std::string& title, const std::string& body, void (BattleStartGuard::*retry)()) {
    _battleStartFailureVisible = true;
    // The popup may outlive the guard, so the callback holds a Ref and tests it before calling the
    // retry.
    SystemPopupController::ShowRetry(title, body, "RETRY", [self = Ref<BattleStartGuard>(this), retry] {
        if (self && self->_battleStartFailureVisible) (self.Get()->*retry)();
    });
}

void BattleStartGuard::HidePopup() {
    _battleStartFailureVisible = false;
    SystemPopupController::HideNetwork(SystemPopupController::BattleStartOwner);
}

void BattleStartGuard::RetryUnverifiedBattleStart() {
    if (!_battleStartFailureVisible) return;
    HidePopup();
    BattleApprovalGate::Clear();
    // The fight that is being left may have changed the time scale, and the next one must not
    // inherit it.
    Time::SetScale(1);
    // While the first battle is owed a plain reload is not used, because the tutorial route has to
    // bring the player there.
    if (_session.isFirstTutorialBattle || TutorialState::RequiresFirstBattle()) return RouteToTutorialBattle();
    Scenes::Load(SceneLoader::SCENE_BATTLE);
}

void BattleStartGuard::RouteToTutorialBattle() {
    // This records the press and not its outcome; a route that fails adds a second event marked
    // false.
    TrackTutorialRetry("manual_retry", true);
    if (BootController::TryRouteToTutorialBattle()) return;
    TrackTutorialRetry("tutorial_content_missing", false);
    ShowFailure(kCouldNotStart, "The first battle could not be loaded. Please try again.");
}

void BattleStartGuard::RetryRecoveredTutorialStage2Route() {
    HidePopup();
    if (BootController::TryRouteToStage2Select()) return;
    // The retry is this same method, so pressing it tries stage 2 again instead of restarting the
    // battle already won.
    ShowPopup("Tutorial could not continue",
              "Your first victory is safe, but Stage 2 could not be opened. Please retry.",
              &BattleStartGuard::RetryRecoveredTutorialStage2Route);
}

}  // namespace qv
