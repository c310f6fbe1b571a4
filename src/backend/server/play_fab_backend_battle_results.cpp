// The battle result: journalled per account before it is sent, settled by the server, sent once more when the
// verdict is retryable, and replayed after a restart until a verdict ends the battle.
#include <algorithm>
#include <array>

#include "analytics/analytics_tracker.h"
#include "arena/pvp_context.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "base/strings.h"
#include "battle/rules/stage_reward_calculator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "platform/prefs.h"

namespace qv {
namespace {

// The player id is appended, so player "A1" has the key "playfab_pending_battle_result_v1_A1". A
// changed prefix would leave results already stored under the old one unfound.
constexpr const char* kPendingBattleResultPrefix = "playfab_pending_battle_result_v1_";
// The first send gets 14 seconds and the second 9, so the two calls take at most 23 seconds,
// besides the waits before and between them.
constexpr int kFirstAttemptLimitMs = 14'000;
constexpr int kSecondAttemptLimitMs = 9'000;
// Applies only to a result without a ticket whose battle start is still known as a task.
constexpr int kStartWaitMs = 3000;
constexpr const char* kChangedDuring = "The player account changed while the result was being verified";
constexpr const char* kChangedBefore = "The player account changed before the result was verified";
// Looked for in error messages and stack traces, whatever its letter case, to recognise a write
// limit that arrives as a general script error.
constexpr std::string_view kWriteLimitMarker = "UserDataValueUpdatesPer15Seconds";

// Codes after which sending the same ticket again is pointless: ClearTerminalPendingBattle deletes
// the stored result and closes the battle, so adding a code here gives up results that would
// otherwise stay pending. The array size must equal the number of entries, because a spare slot
// would be an empty text and match a result with no code.
constexpr std::array<std::string_view, 12> kTerminalCodes = {"arena_result_endpoint_mismatch",
                                                             "invalid_ticket",
                                                             "ticket_expired",
                                                             "schema_mismatch",
                                                             "invalid_victory",
                                                             "invalid_telemetry",
                                                             "missing_ticket",
                                                             "dungeon_rotation_ended",
                                                             "request_mismatch",
                                                             "invalid_team",
                                                             "battle_integrity_review",
                                                             "invalid_stage"};
// Codes that earn one more send within the same submission. None of them is terminal, so a second
// failure keeps the stored result. A code in neither list is not sent again at once, but its
// result also stays stored for a later recovery.
constexpr std::array<std::string_view, 18> kRetryableCodes = {"timeout",
                                                              "transport_transient",
                                                              "transport_error",
                                                              "network_error",
                                                              "cloudscript_error",
                                                              "empty_response",
                                                              "parse_error",
                                                              "completion_too_fast",
                                                              "battle_result_too_early",
                                                              "user_data_throttle",
                                                              "player_resource_processing",
                                                              "player_resource_lock_unavailable",
                                                              "economy_recovery_pending",
                                                              "resource_recovery_pending",
                                                              "arena_processing",
                                                              "arena_lock_unavailable",
                                                              "raid_processing",
                                                              "raid_storage_unavailable"};

template <size_t N>
bool IsOneOf(std::string_view code, const std::array<std::string_view, N>& codes) {
    return std::ranges::find(codes, code) != codes.end();
}

// An item that is not a string becomes an empty text instead of being dropped, so that names and
// counts still match by position: ["a", 5] gives "a" and "".
std::vector<std::string> ReadTexts(const Json& token) {
    std::vector<std::string> texts;
    for (const Json& item : token.IsArray() ? token.Items() : std::vector<Json>()) {
        texts.push_back(item.IsString() ? item.AsString() : std::string());
    }
    return texts;
}

// Unreadable items become 0 for the same reason, and a token that is no array gives an empty list.
std::vector<int> ReadCounts(const Json& token) {
    std::vector<int> counts;
    for (const Json& item : token.IsArray() ? token.Items() : std::vector<Json>()) {
        counts.push_back(PlayFabBackend::ReadBattleInt(item, 0));
    }
    return counts;
}

// Absent and unreadable records both give null, so a bad optional part does not spoil the rest of
// the answer.
template <class Record>
std::shared_ptr<Record> ReadShared(const Json& token) {
    if (!token.HasValue()) return nullptr;
    std::optional<Record> record = FromJson<Record>(token);
    return record ? std::make_shared<Record>(std::move(*record)) : nullptr;
}

}  // namespace

BattleResult PlayFabBackend::BattleResultFailure(std::string stageId, std::string code, std::string message) {
    BattleResult result;
    result.stageId = std::move(stageId);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

// An empty player id gives an empty key, which the callers take to mean that there is no journal,
// so results never land under the bare prefix.
std::string PlayFabBackend::PendingBattleResultKeyFor(const std::string& playerId) {
    return playerId.empty() ? "" : kPendingBattleResultPrefix + playerId;
}

bool PlayFabBackend::HasPendingBattleResult() const {
    const std::string key = PendingBattleResultKey();
    return !key.empty() && Prefs::HasKey(key);
}

bool PlayFabBackend::IsTerminalBattleFailure(std::string_view code) { return IsOneOf(code, kTerminalCodes); }

// A missing result or an empty code counts as retryable, because neither says that the server
// reached a verdict.
bool PlayFabBackend::IsRetryableBattleResult(const BattleResult* result) {
    if (!result || result->errorCode.empty()) return true;
    return IsOneOf(result->errorCode, kRetryableCodes) || IsSettledCloudScriptRetryCode(result->errorCode);
}

bool PlayFabBackend::ContainsUserDataWriteThrottle(std::string_view text) {
    return !text.empty() && ContainsIgnoreCase(text, kWriteLimitMarker);
}

bool PlayFabBackend::IsUserDataWriteThrottle(const BattleResult* result) {
    return result && (result->errorCode == "user_data_throttle" || ContainsUserDataWriteThrottle(result->errorMessage));
}

// A too-early result waits as long as the server asks, held between 1 and 60,000 ms, plus 100 ms
// of margin: 2,500 gives 2,600 and 90,000 gives 60,100. Without such a wait, a write limit gives
// 16 seconds and anything else one second.
int PlayFabBackend::BattleResultRetryDelayMs(const BattleResult* result) {
    if (result && result->errorCode == "battle_result_too_early" && result->retryAfterMs > 0)
        return std::min(60'000, std::max(1, result->retryAfterMs)) + 100;
    return IsUserDataWriteThrottle(result) ? 16'000 : 1000;
}

// Lets one submission run at a time. A repeat for the same ticket and login gets the task already
// running, a different battle gets a failure at once, and only an idle backend starts a new one.
Task<BattleResult> PlayFabBackend::SubmitBattleResult(std::shared_ptr<BattleSubmission> submission) {
    const std::string owner = PlayerId();
    const int64_t generation = _accountGeneration;
    const std::string stageId = submission ? submission->stageId : "";
    if (!IsCurrentAccountOperation(owner, generation))
        return FromResult(
            BattleResultFailure(stageId, "not_authenticated", "The battle result has no authenticated owner"));
    std::string ticket = submission ? submission->ticket : "";
    // The active ticket is borrowed only for the same stage, so a result cannot pick up the ticket
    // of another battle.
    if (ticket.empty() && submission && submission->stageId == _activeBattleStageId) ticket = _activeBattleTicket;

    if (!_activeBattleSubmissionTask.IsRunning()) {
        if (submission && !ticket.empty()) {
            // Written before the internal call, because PersistPendingBattleResult stores nothing
            // for a submission without a ticket.
            submission->ticket = ticket;
            ApplyActiveBattlePlausibilitySnapshot(*submission);
        }
        // These three identify the running task and are set before it starts, so that a repeated
        // call made while it runs is compared with the right battle.
        _activeBattleSubmissionTicket = ticket;
        _activeBattleSubmissionOwner = owner;
        _activeBattleSubmissionAccountGeneration = generation;
        _activeBattleSubmissionTask = SubmitBattleResultInternal(submission, owner, generation);
        return _activeBattleSubmissionTask;
    }
    // An empty ticket never joins, since two results without tickets could belong to different
    // battles.
    if (!ticket.empty() && ticket == _activeBattleSubmissionTicket && owner == _activeBattleSubmissionOwner &&
        generation == _activeBattleSubmissionAccountGeneration) {
        Log::Info("[PlayFab] Reusing the in-flight battle result request for {}", stageId);
        return _activeBattleSubmissionTask;
    }
    return FromResult(BattleResultFailure(stageId, "battle_result_submission_in_progress",
                                          "Another battle result is still being verified"));
}

// Stores the result, waits for open upgrades, sends once and, after a retryable failure, once
// more. Only the final result is used to clear the journal and to report telemetry.
Task<BattleResult> PlayFabBackend::SubmitBattleResultInternal(std::shared_ptr<BattleSubmission> submission,
                                                              std::string owner, int64_t generation) {
    const std::string stageId = submission ? submission->stageId : "";
    // Stored before the first wait, so that a result whose app is closed in the middle can be sent
    // again by RecoverPendingBattleResult.
    PersistPendingBattleResult(submission.get(), owner);
    // The outcome of this wait is not looked at: the result is sent even if the upgrades have not
    // settled. The account may have changed meanwhile, hence the check that follows.
    co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync(15'000, "economy");
    if (!IsCurrentAccountOperation(owner, generation))
        co_return BattleResultFailure(stageId, "account_context_changed", kChangedBefore);
    BattleResult result = co_await SubmitBattleResultAttempt(submission, owner, generation, kFirstAttemptLimitMs);
    // A validated result is final even when success is false, so it is not sent again.
    if (!result.success && !result.validated && IsRetryableBattleResult(&result)) {
        Log::Warning("[PlayFab] Battle result was not verified ({}); safely resuming the same ticket once",
                     request_frame::Or(result.errorCode, "unknown"));
        co_await Delay(BattleResultRetryDelayMs(&result));
        // No account check is needed after the delay, because the attempt begins with one.
        result = co_await SubmitBattleResultAttempt(submission, owner, generation, kSecondAttemptLimitMs);
    }
    // Clears only after a validated result or a terminal code; any other failure leaves the entry
    // for the next recovery.
    ClearTerminalPendingBattle(result, submission.get(), owner, generation);
    TrackFactionBattleResult(result);
    co_return result;
}

// One send of the result: settle which ticket applies, store the submission with it, call the
// server and read the answer. It can run twice for one submission, so each step has to bear
// repetition.
Task<BattleResult> PlayFabBackend::SubmitBattleResultAttempt(std::shared_ptr<BattleSubmission> submission,
                                                             std::string owner, int64_t generation, int timeoutMs) {
    if (!submission || submission->stageId.empty()) {
        BattleResult missing;
        missing.errorMessage = "Missing battle submission";
        co_return missing;
    }
    const std::string stageId = submission->stageId;
    if (!IsCurrentAccountOperation(owner, generation))
        co_return BattleResultFailure(stageId, "account_context_changed", kChangedBefore);
    if (submission->ticket.empty() && _beginBattleTask) {
        // The member may be reset while this waits, so a copy of the task is awaited. The result
        // is read only after the task is known to have finished without a fault.
        const Task<bool> start = _beginBattleTask;
        if (!co_await CompletesWithin(start, kStartWaitMs) || !start.Succeeded() || !start.Result())
            co_return BattleResultFailure(stageId, "battle_start_unverified", "Battle verification did not start");
    }
    // Taken when the backend has no ticket for this stage. The submission's own ticket and stage
    // then become the active ones; without a ticket of its own the result cannot be verified and
    // fails.
    if (submission->stageId != _activeBattleStageId || _activeBattleTicket.empty()) {
        if (submission->ticket.empty())
            co_return BattleResultFailure(stageId, "missing_ticket", "Missing verified battle ticket");
        _activeBattleStageId = submission->stageId;
        _activeBattleTicket = submission->ticket;
    }
    // When the stage already has an active ticket, that one wins over the submission's.
    submission->ticket = _activeBattleTicket;
    // Keeps the identity of the running task in step, so that a repeated call with a ticket
    // learned only now still joins it.
    _activeBattleSubmissionTicket = _activeBattleTicket;
    ApplyActiveBattlePlausibilitySnapshot(*submission);
    // Stored again because the ticket may have become known only during the wait above, in which
    // case the earlier store did nothing.
    PersistPendingBattleResult(submission.get(), owner);

    const request_frame::DirectCloudOutcome outcome = co_await request_frame::CallCloudScriptWithin(
        "SubmitBattleResult", ToJson(*submission), true, std::max(1000, timeoutMs));
    // Reported before the account is checked. The code is retryable, and the next attempt checks
    // the account before it sends.
    if (outcome.kind == request_frame::DirectCloudOutcome::Kind::TimedOut)
        co_return BattleResultFailure(stageId, "timeout", "Battle verification timed out");
    // An answer meant for a former account is dropped before anything is read from it.
    if (!IsCurrentAccountOperation(owner, generation))
        co_return BattleResultFailure(stageId, "account_context_changed", kChangedDuring);
    BattleResult result = ReadBattleResultAnswer(*submission, outcome);
    // Telemetry sorts results by stage, so a stage left empty by the answer is filled from the
    // submission.
    if (result.stageId.empty()) result.stageId = stageId;
    co_return result;
}

// Turns each way the call can fail into a result with a code: "network_error" for the service, the
// script's own error name or "empty_response" for the script, and "parse_error" for a result that
// cannot be read. The caller then decides about a retry by code alone.
BattleResult PlayFabBackend::ReadBattleResultAnswer(const BattleSubmission& submission,
                                                    const request_frame::DirectCloudOutcome& outcome) {
    if (outcome.kind == request_frame::DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Error("[PlayFab] SubmitBattleResult failed: {}", outcome.error.report);
        return BattleResultFailure(submission.stageId, "network_error", outcome.error.errorMessage);
    }
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    if (!answer.Received() || answer.HasScriptError() || !answer.HasFunctionResult()) {
        std::string code = request_frame::Or(answer.ScriptErrorName(), "empty_response");
        const std::string message = request_frame::Or(answer.ScriptErrorMessage(), "Empty server response");
        // The write limit overrides the script's error name so that BattleResultRetryDelayMs waits
        // 16 seconds instead of one. It has to be recognised here, because the stack trace is not
        // carried into the result.
        if (ContainsUserDataWriteThrottle(message) || ContainsUserDataWriteThrottle(answer.ScriptErrorStackTrace()))
            code = "user_data_throttle";
        return BattleResultFailure(submission.stageId, std::move(code), message);
    }
    try {
        BattleResult result = ReadBattleResultObject(ReadCloudScriptObject(answer.FunctionResult()), submission);
        EnsureFactionTokenRewardPresentation(result);
        return result;
    } catch (const std::exception& fault) {
        return BattleResultFailure(submission.stageId, "parse_error", std::string("Parse error: ") + fault.what());
    }
}

// Missing fields fall back to false, 0 or empty, and a missing stage to the submitted one. An
// answer with neither flags nor an error code therefore reads as not validated and retryable, not
// as a verdict.
BattleResult PlayFabBackend::ReadBattleResultObject(const Json& object, const BattleSubmission& submission) {
    BattleResult result;
    result.success = ReadBattleBool(object["success"], false);
    result.validated = ReadBattleBool(object["validated"], false);
    result.stageId = ReadBattleString(object["stageId"], submission.stageId);
    result.tutorialAdvanceToStep = ReadBattleInt(object["tutorialAdvanceToStep"], 0);
    result.goldEarned = ReadBattleInt(object["goldEarned"], 0);
    result.xpEarned = ReadBattleInt(object["xpEarned"], 0);
    result.starsEarned = ReadBattleInt(object["starsEarned"], 0);
    result.firstClear = ReadBattleBool(object["firstClear"], false);
    result.alreadyProcessed = ReadBattleBool(object["alreadyProcessed"], false);
    result.energyRefunded = ReadBattleBool(object["energyRefunded"], false);
    result.dungeonProgressSuperseded = ReadBattleBool(object["dungeonProgressSuperseded"], false);
    result.factionOrdersSpent = ReadBattleInt(object["factionOrdersSpent"], 0);
    result.factionTokensEarned = ReadBattleInt(object["factionTokensEarned"], 0);
    result.factionTokenItemTypeName = ReadBattleString(object["factionTokenItemTypeName"], "");
    result.factionWinsTowardNext = ReadBattleInt(object["factionWinsTowardNext"], 0);
    result.factionWinsRequired = ReadBattleInt(object["factionWinsRequired"], 0);
    result.factionFirstVictoryTokenAwarded = ReadBattleBool(object["factionFirstVictoryTokenAwarded"], false);
    result.factionWeeklyStage10TokenAwarded = ReadBattleBool(object["factionWeeklyStage10TokenAwarded"], false);
    // Null when the answer has no readable profile; RecoverFirstTutorialVictory then requests a
    // refresh instead of applying a snapshot.
    result.trustedProfile = ReadShared<TrustedProfileSnapshot>(object["trustedProfile"]);
    if (object["levelReward"].HasValue())
        result.levelReward = FromJson<ServerLevelRewardSummary>(object["levelReward"]);
    result.errorCode = ReadBattleString(object["errorCode"], "");
    result.errorMessage = ReadBattleString(object["errorMessage"], "");
    result.retryAfterMs = ReadBattleInt(object["retryAfterMs"], 0);
    // Names and counts belong together by index, which EnsureFactionTokenRewardPresentation relies
    // on and repairs when the counts are too few.
    result.dropHeroIds = ReadTexts(object["dropHeroIds"]);
    result.dropItemNames = ReadTexts(object["dropItemNames"]);
    result.dropItemCounts = ReadCounts(object["dropItemCounts"]);
    return result;
}

// Makes sure that earned tokens appear once in the drop list, under their display name. Running it
// again changes nothing, since the entry is then found by that name and its count is already high
// enough.
void PlayFabBackend::EnsureFactionTokenRewardPresentation(BattleResult& result) {
    if (result.factionTokensEarned < 1 || result.factionTokenItemTypeName.empty()) return;
    const std::string displayName = StageRewardCalculator::FactionTokenDisplayName(result.factionTokenItemTypeName);
    auto& names = result.dropItemNames;
    auto& counts = result.dropItemCounts;
    // The server may list the tokens under the type name or the display name, and either counts as
    // the existing entry.
    const auto found = std::ranges::find_if(
        names, [&](const std::string& name) { return name == result.factionTokenItemTypeName || name == displayName; });
    if (found == names.end()) {
        // Missing counts are filled with 0 first, so that the new count lands beside its name.
        // With 3 tokens, one name and no counts, the counts become {0, 3}.
        if (counts.size() < names.size()) counts.resize(names.size(), 0);
        names.push_back(displayName);
        counts.push_back(result.factionTokensEarned);
        return;
    }
    const size_t index = static_cast<size_t>(found - names.begin());
    if (counts.size() <= index) counts.resize(index + 1, 0);
    *found = displayName;
    // The larger number is kept instead of the sum, because both describe the same tokens: a
    // listed 2 with 3 earned gives 3, and a listed 5 stays 5.
    counts[index] = std::max(counts[index], result.factionTokensEarned);
}

// Runs once per submission, not once per send, and reports failures as well as wins. A telemetry
// fault is caught here, so the caller still gets its battle result.
void PlayFabBackend::TrackFactionBattleResult(const BattleResult& result) {
    if (!request_frame::IsFactionCampaignStageId(result.stageId)) return;
    try {
        request_frame::TrackFactionOrders("faction_war_order_battle_result",
                                          {{"stage_id", result.stageId},
                                           {"success", result.success},
                                           {"validated", result.validated},
                                           {"already_processed", result.alreadyProcessed}},
                                          result, result.errorCode);
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Faction result telemetry failed (ignored): {}", fault.what());
    }
}

}  // namespace qv
