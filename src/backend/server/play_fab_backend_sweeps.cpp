// Sweeps: a cleared stage replayed several times at once by the server, for its rewards.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {
namespace {

using request_frame::DirectCloudOutcome;
using request_frame::Failure;

// Limits a single attempt, not the whole sweep: a retry starts with a fresh 15 seconds.
constexpr int kSweepLimitMs = 15'000;

// Puts the request's id and stage into the failure, so that the caller can tell which sweep it
// belongs to.
ServerSweepResult SweepFailure(const SweepRequest& request, std::string code, std::string message) {
    auto result = Failure<ServerSweepResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    result.stageId = request.stageId;
    return result;
}

ServerSweepResult SweepAccountChanged(const SweepRequest& request) {
    return SweepFailure(request, "account_context_changed",
                        "The player account changed while the simulation was being verified");
}

// Turns a finished call into a result, trying the service error first, then the function's own
// result, then the script error. Time-outs must be dealt with before this, as RequestSweepAttempt
// does, because they are not told apart here.
ServerSweepResult ReadSweepAnswer(const SweepRequest& request, const DirectCloudOutcome& outcome) {
    // The service error's name becomes the code, which RequestSweep later uses to decide on a
    // retry.
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed)
        return SweepFailure(request, ToString(outcome.error.error), outcome.error.errorMessage);
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    if (answer.Received() && !answer.HasScriptError() && answer.HasFunctionResult()) {
        try {
            std::string error;
            // A record that parses is returned as it is, even when it says the sweep did not
            // succeed.
            if (auto result = FromJson<ServerSweepResult>(answer.FunctionResult(), &error)) return std::move(*result);
            // The three parse failures carry an empty code. They differ in their message alone:
            // the parser's text, the exception's text, or "Invalid sweep response" when the parser
            // gave no reason.
            if (!error.empty()) return SweepFailure(request, "", "Sweep parse error: " + error);
        } catch (const std::exception& fault) {
            return SweepFailure(request, "", std::string("Sweep parse error: ") + fault.what());
        }
        return SweepFailure(request, "", "Invalid sweep response");
    }
    // Reached when there is a script error or no function result. Without an error name the code
    // becomes "empty_response", so the log and the caller have something to go by.
    const std::string code = request_frame::Or(answer.ScriptErrorName(), "empty_response");
    const std::string message = answer.ScriptErrorMessage();
    Log::Warning("[PlayFab] Sweep failed [{}] after {} API calls: {}", code, answer.ApiRequestsIssued(),
                 request_frame::Or(message, "Empty sweep response"));
    // The player sees a calmer message, but the code is kept, because RequestSweep tests the same
    // code to decide whether to resume.
    if (PlayFabBackend::IsSettledCloudScriptRetryCode(code))
        return SweepFailure(request, code, "The simulation is still being confirmed. Please retry.");
    return SweepFailure(request, code, request_frame::Or(message, "Empty sweep response"));
}

// Reports a sweep that has already been decided. Standard exceptions are caught and logged here,
// so that a telemetry fault cannot cost the caller the result.
void TrackSweepCompleted(const SweepRequest& request, const ServerSweepResult& result) {
    try {
        // The server's stage id comes first; the requested one fills in when the answer has none,
        // as a failed answer may.
        const std::string stage = result.stageId.empty() ? request.stageId : result.stageId;
        const std::string errorCode = result.errorCode;
        // Shards and materials are reported as the number of entries, not as amounts: two entries
        // of 30 shards count as 2.
        AnalyticsTracker::Track("sweep_completed",
                                {{"stage_id", stage},
                                 {"success", result.success},
                                 {"already_processed", result.alreadyProcessed},
                                 {"battles_run", result.battlesRun},
                                 {"energy_spent", result.energySpent},
                                 {"gold", result.totalGold},
                                 {"xp", result.totalXp},
                                 {"common_tomes", result.commonTomesEarned},
                                 {"rare_tomes", result.rareTomesEarned},
                                 {"shard_kinds", static_cast<int>(result.shardsEarned.size())},
                                 {"material_kinds", static_cast<int>(result.materialsEarned.size())},
                                 {"faction_orders_spent", result.factionOrdersSpent},
                                 {"faction_tokens_earned", result.factionTokensEarned},
                                 {"faction_token_item", result.factionTokenItemTypeName},
                                 {"faction_wins_toward_next", result.factionWinsTowardNext},
                                 {"faction_wins_required", result.factionWinsRequired},
                                 {"faction_first_victory_bonus", result.factionFirstVictoryTokenAwarded},
                                 {"faction_weekly_stage_10_bonus", result.factionWeeklyStage10TokenAwarded},
                                 {"error_code", errorCode}});
        if (request_frame::IsFactionCampaignStageId(stage)) {
            request_frame::TrackFactionOrders("faction_war_order_sweep_result",
                                              {{"stage_id", stage},
                                               {"success", result.success},
                                               {"already_processed", result.alreadyProcessed},
                                               {"battles_run", result.battlesRun}},
                                              result, errorCode);
        }
        // An answer marked as already processed repeats an earlier sweep, so counting its gold
        // would record the same income twice.
        if (result.success && !result.alreadyProcessed && result.totalGold > 0) {
            // Without a loaded player the balance is reported as 0, and the gold is still tracked.
            const auto player = GameServices::Player();
            AnalyticsTracker::TrackCurrencyEarned("gold", result.totalGold, "sweep", player ? player->gold : 0, stage);
        }
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Sweep telemetry failed (ignored): {}", fault.what());
    }
}

}  // namespace

// Settles claims and upgrades first, then calls the server until it has a result worth keeping.
// The same request, with the same id, is sent in the retries and in the final resume. The account
// is checked again after the waits that follow the capture of the owner, since it may change
// during them.
Task<ServerSweepResult> PlayFabBackend::RequestSweep(SweepRequest request) {
    if (request.requestId.empty() || request.stageId.empty())
        co_return Failure<ServerSweepResult>("", "Invalid sweep request");
    if (!co_await WaitForInstantClaimSettlement("Sweep"))
        co_return SweepFailure(request, "reward_syncing", request_frame::kRewardSyncingMessage);
    const ResourceOwner owner = CaptureResourceOwner();
    if (!IsCurrent(owner)) co_return SweepAccountChanged(request);
    // Upgrades still on their way are settled before the sweep is sent. The wait can be long,
    // hence the account check after it.
    co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    if (!IsCurrent(owner)) co_return SweepAccountChanged(request);

    ServerSweepResult result;
    for (int attempt = 1;; ++attempt) {
        result = co_await RequestSweepAttempt(request, owner);
        // Must come before the result is read: an answer for the earlier account should lead
        // neither to a retry nor to telemetry.
        if (!IsCurrent(owner)) co_return SweepAccountChanged(request);
        // Success or the last permitted call ends the loop. A failure that breaks out here can
        // still be resumed below.
        if (attempt >= PLAYER_RESOURCE_MAX_TOTAL_CALLS || result.success) break;
        const std::optional<int> delayMs = TryGetPlayerResourceRetryDelay(result.errorCode, result.retryAfterMs);
        // An error without a retry delay is not contention, so repeating the call in this loop
        // would not help.
        if (!delayMs) break;
        AnalyticsTracker::Track("sweep_contention_auto_retry", {{"stage_id", request.stageId},
                                                                {"error_code", result.errorCode},
                                                                {"retry_delay_ms", *delayMs},
                                                                {"attempt", attempt + 1},
                                                                {"max_attempts", PLAYER_RESOURCE_MAX_TOTAL_CALLS}});
        co_await Delay(*delayMs);
        if (!IsCurrent(owner)) co_return SweepAccountChanged(request);
    }
    // A separate chance for errors that leave the outcome unknown. It comes after the loop and
    // does not count towards its limit, so a sweep can make one call more than
    // PLAYER_RESOURCE_MAX_TOTAL_CALLS. Whatever this call returns is final.
    if (!result.success && IsSettledCloudScriptRetryCode(result.errorCode)) {
        Log::Warning("[PlayFab] Sweep outcome was incomplete; safely resuming request {} once", request.requestId);
        co_await Delay(SettledCloudScriptBackoffMs());
        if (!IsCurrent(owner)) co_return SweepAccountChanged(request);
        result = co_await RequestSweepAttempt(request, owner);
        if (!IsCurrent(owner)) co_return SweepAccountChanged(request);
    }
    // Tracked once, for the final result, whether it succeeded or not. Earlier attempts and the
    // early returns above do not get here.
    TrackSweepCompleted(request, result);
    co_return result;
}

// Makes one call for the owner that RequestSweep captured. The owner is passed in, not captured
// again, so that a retry cannot quietly move to a new account.
Task<ServerSweepResult> PlayFabBackend::RequestSweepAttempt(SweepRequest request, ResourceOwner owner) {
    if (!IsCurrent(owner)) co_return SweepAccountChanged(request);
    const DirectCloudOutcome outcome =
        co_await request_frame::CallCloudScriptWithin("RequestSweep", ToJson(request), true, kSweepLimitMs);
    // Has to be caught before the answer is read, because a call that timed out has none.
    if (outcome.kind == DirectCloudOutcome::Kind::TimedOut)
        co_return SweepFailure(request, "timeout", "Sweep verification timed out");
    // The account may have changed during the call, so this is checked again before the answer is
    // turned into a result.
    if (!IsCurrentAccountOperation(owner.playerId, owner.generation)) co_return SweepAccountChanged(request);
    co_return ReadSweepAnswer(request, outcome);
}

}  // namespace qv
