// The battle start: what the server must see first is settled, then "BeginBattle" approves the battle with a ticket,
// which becomes the server client's active battle context. One start flow at a time; an identical start joins it.
#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "analytics/battle_telemetry.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene/scenes.h"

namespace qv {
namespace {

// The first request and at most two automatic retries.
constexpr int kMaximumAttempts = 3;
// Applies to each coordinator's wait on its own, so a start that has to wait for both an upgrade
// and a claim can take up to 30 seconds before it is refused.
constexpr int kSettlementLimitMs = 15'000;
constexpr const char* kInProgressMessage = "Another battle start is already being verified";

// Only these codes lead to another attempt inside the same start. Any other code ends the flow in
// RunBattleStartAttempts at once and stays readable as the last error.
bool IsSafeAutomaticBattleStartRetry(std::string_view code) {
    return code == "player_resource_processing" || code == "player_resource_lock_unavailable" ||
           code == "economy_recovery_pending" || code == "resource_recovery_pending";
}

// Without a hint the wait is 1200 ms. A given hint is held between 500 and 5000 ms: 200 becomes
// 500, 3000 stays as it is and 9000 becomes 5000.
int AutomaticRetryBaseMs(int retryAfterMs) {
    if (retryAfterMs <= 0) return 1200;
    return std::clamp(retryAfterMs, 500, 5000);
}

}  // namespace

// Two starts count as identical when these keys are equal. The order of the heroes matters, and a
// null submission has a key of its own. The ticket is left out, so writing one into the submission
// does not turn it into a different request.
std::string PlayFabBackend::BattleStartRequestKey(const BattleSubmission* submission) {
    if (submission == nullptr) return "<null>";
    // Separators keep neighbouring values apart: the squads "ab", "c" and "a", "bc" would
    // otherwise give the same key.
    constexpr char kField = '\x1e';
    constexpr char kHero = '\x1f';
    std::string key = std::to_string(submission->schemaVersion) + kField + submission->stageId + kField;
    for (size_t i = 0; i < submission->heroInstanceIds.size(); ++i) {
        if (i > 0) key += kHero;
        key += submission->heroInstanceIds[i];
    }
    for (const int value : {submission->battlePlausibilitySchemaVersion, submission->arenaTicketSchemaVersion}) {
        key += kField + std::to_string(value);
    }
    key += kField + submission->arenaSnapshotRevision + kField + submission->arenaCombatRevision + kField +
           std::to_string(submission->arenaChallengeRulesVersion);
    return key;
}

std::string PlayFabBackend::LastBattleStartErrorCode() const { return _lastBattleStartErrorCode; }
std::string PlayFabBackend::LastBattleStartErrorMessage() const { return _lastBattleStartErrorMessage; }

// Code, message and wait are replaced together, so a hint from an earlier error is not left
// behind. Empty strings with 0 clear the error, and a negative hint is stored as 0.
void PlayFabBackend::SetBattleStartError(std::string code, std::string message, int retryAfterMs) {
    _lastBattleStartErrorCode = std::move(code);
    _lastBattleStartErrorMessage = std::move(message);
    _lastBattleStartRetryAfterMs = std::clamp(retryAfterMs, 0, PLAYER_RESOURCE_MAX_RETRY_DELAY_MS);
}

// The order of the checks matters: first a start with no usable approval behind it, then an
// approved battle that was left, then a conflicting request. What remains is the recorded request
// itself, which joins the running flow or is handed the ticket it already has.
Task<bool> PlayFabBackend::BeginBattle(std::shared_ptr<BattleSubmission> submission) {
    const std::string owner = PlayerId();
    const int64_t generation = _accountGeneration;
    // Must come before the key is built, because the key reads the arena fields of the submission.
    if (submission && IsArenaStage(submission->stageId)) ArenaCombatSnapshotContract::PopulateCapabilities(*submission);
    const std::string key = BattleStartRequestKey(submission.get());

    // A finished flow can be reused only while its ticket is still open and no result waits to be
    // settled. A refused start that left no ticket therefore does not block the next call, which
    // begins a new flow.
    if (!_battleStartFlowTask ||
        (_battleStartFlowTask.IsCompleted() && (HasPendingBattleResult() || _activeBattleTicket.empty()))) {
        _battleStartFlowOwner = owner;
        _battleStartFlowAccountGeneration = generation;
        _battleStartFlowRequestKey = key;
        _battleStartFlowTask = BeginBattleTracked(submission, owner, generation);
        return _battleStartFlowTask;
    }
    // The same request after a left battle normally falls through and gets its old ticket back. It
    // goes this way only if the result of that fight is already in the journal.
    if (ApprovedBattleWasLeft(owner, generation) &&
        (_battleStartFlowRequestKey != key || LeftFightResultIsJournalled(owner))) {
        Log::Info("[PlayFab] The approved battle of {} was left unsettled; it is settled before {} starts",
                  _activeBattleStageId, submission ? submission->stageId : "");
        // Owner and generation are not stored again, since ApprovedBattleWasLeft has just found
        // them equal to the recorded ones.
        _battleStartFlowRequestKey = key;
        _battleStartFlowTask = BeginBattleAfterGivingUpLeftBattle(submission, owner, generation);
        return _battleStartFlowTask;
    }
    // A different request, or another account, must not receive the recorded flow's task: its
    // approval would belong to another stage, squad or player.
    if (_battleStartFlowOwner != owner || _battleStartFlowAccountGeneration != generation ||
        _battleStartFlowRequestKey != key) {
        SetBattleStartError("battle_start_in_progress", kInProgressMessage, 0);
        return FromResult(false);
    }
    if (_battleStartFlowTask.IsRunning()) return _battleStartFlowTask;
    // The flow is finished and its ticket still open. The caller may have built a new submission
    // object with equal contents, so the ticket and the plausibility data are written into this
    // one without another request.
    if (submission) {
        submission->ticket = _activeBattleTicket;
        ApplyActiveBattlePlausibilitySnapshot(*submission);
    }
    return FromResult(true);
}

// Holds only for the same account and generation that got the approval. A flow still running, an
// empty ticket or a fight in progress each make it false.
bool PlayFabBackend::ApprovedBattleWasLeft(const std::string& owner, int64_t generation) const {
    return _battleStartFlowTask.IsCompleted() && !_activeBattleTicket.empty() && _battleStartFlowOwner == owner &&
           _battleStartFlowAccountGeneration == generation && _activeBattleOwner == owner &&
           !FightOfApprovedBattleIsRunning();
}

// The approved ladder fight ended and its result waits in the journal: its ticket is spent, so even a start of the
// same request must settle that result before it is given a ticket again.
bool PlayFabBackend::LeftFightResultIsJournalled(const std::string& owner) const {
    // The empty ticket is ruled out here so that it cannot match a journalled result whose ticket
    // is empty too.
    if (!IsArenaStage(_activeBattleStageId) || _activeBattleTicket.empty()) return false;
    const std::optional<PendingLadderAttackSubmission> pending = LoadPendingLadderResult(owner);
    return pending && pending->ticket == _activeBattleTicket;
}

// The stored id is that of the scene in which the start was prepared. With 7 stored, scene 7
// counts as running, and so does scene 8 if it is the battle scene; scene 8 under another name, or
// scene 9, means the fight was left.
bool PlayFabBackend::FightOfApprovedBattleIsRunning() const {
    const Scene& active = Scenes::Active();
    if (active.id == _activeBattleSceneId) return true;
    return active.id == _activeBattleSceneId + 1 && active.name == SceneLoader::SCENE_BATTLE;
}

Task<bool> PlayFabBackend::BeginBattleAfterGivingUpLeftBattle(std::shared_ptr<BattleSubmission> submission,
                                                              std::string owner, int64_t generation) {
    if (IsArenaStage(_activeBattleStageId)) {
        if (!co_await GiveUpLeftArenaBattle(owner, generation)) co_return false;
    } else {
        co_await SettleAbandonedBattle();
    }
    // The ticket is still open although no result is pending, so the left battle was not closed
    // and a new start would overwrite its context. A pending result is let through, because the
    // tracked start settles it before it resets the context.
    if (!HasPendingBattleResult() && !_activeBattleTicket.empty() && IsCurrentAccountOperation(owner, generation)) {
        SetBattleStartError("battle_start_in_progress", kInProgressMessage, 0);
        co_return false;
    }
    co_return co_await BeginBattleTracked(submission, owner, generation);
}

// A ladder fight that ended has its result in the journal, which is sent again under the fight's ticket; one left
// unfinished is lost, as a retreat from it would be, and that defeat is journalled and sent the same way. While the
// service has not taken the result, no other battle starts.
Task<bool> PlayFabBackend::GiveUpLeftArenaBattle(std::string owner, int64_t generation) {
    // Taken before the first co_await, since settling the result may close the battle context that
    // holds the stage id, while the submission and the log below still need the target.
    const std::string target = _activeBattleStageId.substr(ArenaCombatSnapshotContract::kStagePrefix.size());
    LadderAttackResult result = co_await SettlePendingLadderResult(owner, generation, _battleContextGeneration);
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    // A definitive answer for the fight's own result has closed its battle context.
    if (!HasPendingLadderResultFor(owner) && IsArenaStage(_activeBattleStageId) && !_activeBattleTicket.empty()) {
        // Nothing is journalled and the ticket is still open, so this fight has no result yet;
        // false reports it as lost.
        result = co_await SubmitLadderAttack(target, false);
        if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    }
    // The journal decides, not the returned result: once no entry for this owner remains, the next
    // start may go on.
    if (!HasPendingLadderResultFor(owner)) co_return true;
    Log::Warning("[PlayFab] The left Arena battle against {} is not settled yet ({}); its result stays pending", target,
                 result.errorCode.empty() ? "unknown" : result.errorCode);
    SetBattleStartError(result.errorCode.empty() ? "arena_result_pending" : result.errorCode,
                        "The previous Arena result is still being verified. Please try again.", 0);
    co_return false;
}

// Wraps the whole start so that approval, refusal and exception each report one outcome with the
// time taken, including the time spent on settling earlier work.
Task<bool> PlayFabBackend::BeginBattleTracked(std::shared_ptr<BattleSubmission> submission, std::string owner,
                                              int64_t generation) {
    const float started = Time::Realtime();
    const std::string stageId = submission ? submission->stageId : "";
    bool approved = false;
    std::string outcome;
    try {
        approved = co_await BeginBattleAfterPendingResultRecovery(submission, owner, generation);
        // A start that stops because the account changed may leave no error code; it is then
        // reported as "unknown_failure".
        outcome = approved ? "" : request_frame::Or(_lastBattleStartErrorCode, "unknown_failure");
    } catch (const std::exception& fault) {
        // After an account change the error fields belong to the new account's start, so they are
        // left alone.
        if (IsCurrentAccountOperation(owner, generation))
            SetBattleStartError("client_exception", "The battle request could not be completed", 0);
        Log::Warning("[PlayFab] BeginBattle threw before resolving: {}", fault.what());
        AnalyticsTracker::TrackBattleStartOutcome(stageId, false, "client_exception", Time::Realtime() - started,
                                                  false);
        // Passed on after tracking, so whoever awaits the flow sees the exception and not a plain
        // refusal.
        throw;
    }
    AnalyticsTracker::TrackBattleStartOutcome(stageId, approved, outcome, Time::Realtime() - started,
                                              outcome == "timeout");
    co_return approved;
}

// Runs the settlements one after another and stops at the first that fails, which normally has set
// the error to show. The battle context is replaced only after the last one, and then the requests
// begin.
Task<bool> PlayFabBackend::BeginBattleAfterPendingResultRecovery(std::shared_ptr<BattleSubmission> submission,
                                                                 std::string owner, int64_t generation) {
    SetBattleStartError("", "", 0);
    _lastBattleStartCloudScriptRevision = 0;
    if (!IsCurrentAccountOperation(owner, generation)) {
        SetBattleStartError("not_authenticated", "The player account changed before the battle could start", 0);
        co_return false;
    }
    const std::string expectedStage = submission ? submission->stageId : "";
    const std::vector<std::string> squad = submission ? submission->heroInstanceIds : std::vector<std::string>();
    std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
    // Captured before the first co_await, so it describes the squad as it was when the start was
    // asked for.
    const std::shared_ptr<ReferralHeroInstanceFence> referralFence =
        CaptureSelectedReferralHeroFence(profile.get(), squad, owner, generation);

    if (!co_await SettlePendingEnergyReward(owner, generation)) co_return false;
    if (!co_await SettlePendingUpgrades(owner, generation)) co_return false;
    if (referralFence && !co_await SettleSelectedReferralHero(submission, referralFence, owner, generation))
        co_return false;
    if (!co_await SettleEarlierBattleResult(owner, generation)) co_return false;
    if (IsArenaStage(expectedStage) && !co_await SettleEarlierArenaResult(owner, generation)) co_return false;
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;

    // From here on the old battle is given up. A refusal further up returns before this point, so
    // these lines do not wipe a ticket that an unsettled result still needs.
    _activeBattleTicket.clear();
    // The new number makes attempts of an earlier battle context stale; RunBattleStartAttempts
    // compares it after each wait.
    const int64_t battleGeneration = ++_battleContextGeneration;
    _activeBattleStageId = expectedStage;
    _activeBattlePartySnapshotId.clear();
    _activeBattlePlausibilitySchemaVersion = 0;
    _activeBattleOwner = owner;
    // FightOfApprovedBattleIsRunning later compares the active scene with this id to tell whether
    // the player has left.
    _activeBattleSceneId = Scenes::Active().id;
    _activeArenaMatch.reset();
    _activeBattleHeroInstanceIds = squad;
    if (IsArenaStage(expectedStage)) PvPContext::ClearAuthoritativeArenaMatchTicket();
    co_return co_await RunBattleStartAttempts(submission, owner, generation, battleGeneration);
}

Task<bool> PlayFabBackend::SettlePendingEnergyReward(std::string owner, int64_t generation) {
    std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
    bool settled = true;
    if (OptimisticUpgradeCoordinator::HasPendingEnergyCredit(profile.get())) {
        settled = co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync(kSettlementLimitMs,
                                                                                "battle_pending_energy_reward");
    }
    // The co_await stands before "&& settled" on purpose: the claims are waited for even if the
    // upgrade wait has already failed, and that failure is still kept.
    if (OptimisticClaimCoordinator::HasPendingEnergyCredit(profile.get()))
        settled = co_await OptimisticClaimCoordinator::WaitForSettlementAsync(kSettlementLimitMs) && settled;
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    // Fetched again, because the profile may have been replaced during the waits.
    profile = CurrentOwnedProfile(owner, generation);
    // A finished wait is not enough; the start is also refused while either coordinator still
    // lists an Energy credit for the profile.
    if (!settled || OptimisticUpgradeCoordinator::HasPendingEnergyCredit(profile.get()) ||
        OptimisticClaimCoordinator::HasPendingEnergyCredit(profile.get())) {
        SetBattleStartError("energy_reward_syncing", "Your Energy reward is still syncing. Please retry.", 0);
        co_return false;
    }
    co_return true;
}

Task<bool> PlayFabBackend::SettlePendingUpgrades(std::string owner, int64_t generation) {
    const bool settled =
        co_await OptimisticUpgradeCoordinator::WaitForSettlementBeforeFightAsync("battle_pending_upgrades");
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    // HasPending is asked again, so an upgrade queued during the wait also holds the start back.
    if (!settled || OptimisticUpgradeCoordinator::HasPending()) {
        SetBattleStartError("upgrade_syncing", "Your upgrades are still syncing. Please retry.", 0);
        co_return false;
    }
    co_return true;
}

Task<bool> PlayFabBackend::SettleEarlierBattleResult(std::string owner, int64_t generation) {
    if (!HasPendingBattleResult()) co_return true;
    const std::optional<BattleResult> earlier = co_await RecoverPendingBattleResultForAccount(owner, generation);
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    // The recovery may come back without an answer, so the pending mark decides whether the
    // earlier battle is closed.
    if (HasPendingBattleResult()) {
        SetBattleStartError("battle_result_pending",
                            "The previous battle result is still being verified. Please retry.", 0);
        co_return false;
    }
    // The result is settled here, yet the start is refused: the recovered victory moves the player
    // on to Stage 2, so the battle just requested is not started.
    if (earlier && IsRecoveredFirstTutorialVictory(*earlier)) {
        RecoverFirstTutorialVictory(*earlier, owner, generation);
        SetBattleStartError("tutorial_result_recovered", "Your first victory was recovered. Continuing to Stage 2.", 0);
        co_return false;
    }
    co_return true;
}

Task<bool> PlayFabBackend::RunBattleStartAttempts(std::shared_ptr<BattleSubmission> submission, std::string owner,
                                                  int64_t generation, int64_t battleGeneration) {
    // Both numbers must still match: the first catches an account change, the second a newer
    // battle context for the same account.
    const auto current = [&] {
        return IsCurrentAccountOperation(owner, generation) && _battleContextGeneration == battleGeneration;
    };
    for (int attempt = 1; attempt <= kMaximumAttempts && current(); ++attempt) {
        _beginBattleTask = BeginBattleInternal(submission, owner, generation, battleGeneration);
        if (co_await _beginBattleTask) co_return true;
        // The third failure ends the flow, as does a code that is not on the retry list.
        if (!current() || attempt > 2 || !IsSafeAutomaticBattleStartRetry(_lastBattleStartErrorCode)) co_return false;
        const int base = AutomaticRetryBaseMs(_lastBattleStartRetryAfterMs);
        // The random part spreads out clients that were turned away together. Without a hint the
        // delay is at least 1275 ms; with a hint of 9000 the base is 5000 and the delay lies
        // between 5075 and 5250.
        const int delay = std::min(base + Random::Range(75, 251), 5250);
        AnalyticsTracker::Track("battle_start_auto_retry", {{"stage_id", submission ? submission->stageId : ""},
                                                            {"error_code", _lastBattleStartErrorCode},
                                                            {"retry_after_ms", base},
                                                            {"retry_delay_ms", delay},
                                                            {"attempt", attempt + 1},
                                                            {"max_attempts", kMaximumAttempts}});
        co_await Delay(delay);
        if (!current()) co_return false;
        const int revision = _lastBattleStartCloudScriptRevision;
        // Cleared so that the next attempt is not judged by the code of the one before it.
        SetBattleStartError("", "", 0);
        _lastBattleStartCloudScriptRevision = revision;
    }
    co_return false;
}

}  // namespace qv
