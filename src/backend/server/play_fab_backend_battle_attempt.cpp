// One "BeginBattle" call and its answer: an approval installs the ticket as the active battle, an arena approval only
// with a valid match ticket; every callback acts only while its account and battle context are current.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "arena/rules/arena_ticket_codec.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/log.h"
#include "base/time.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

// Milliseconds that BeginBattleInternal waits for an answer. Reaching the limit ends the wait, not
// the request.
constexpr int kBeginBattleLimitMs = 15'000;

// Every key is sent for every stage, and the stage kind decides which half carries values. An
// arena stage sends plausibility version 0 with its arena versions and revisions; any other stage
// sends its plausibility version with arena versions 0 and revisions null.
Json BeginBattleParameter(const BattleSubmission& submission) {
    const bool arena = PlayFabBackend::IsArenaStage(submission.stageId);
    // The ids are copied, not moved out of the submission, because ApproveArenaBattle checks the
    // arena ticket against the same list when the answer comes.
    std::vector<Json> heroes(submission.heroInstanceIds.begin(), submission.heroInstanceIds.end());
    return Json::Object({
        {"schemaVersion", submission.schemaVersion},
        {"stageId", submission.stageId},
        {"heroInstanceIds", Json::Array(std::move(heroes))},
        {"battlePlausibilitySchemaVersion", arena ? 0 : submission.battlePlausibilitySchemaVersion},
        {"arenaTicketSchemaVersion", arena ? submission.arenaTicketSchemaVersion : 0},
        {"arenaSnapshotRevision", arena ? Json(submission.arenaSnapshotRevision) : Json(nullptr)},
        {"arenaCombatRevision", arena ? Json(submission.arenaCombatRevision) : Json(nullptr)},
        {"arenaChallengeRulesVersion", arena ? submission.arenaChallengeRulesVersion : 0},
    });
}

}  // namespace

// The parameters are taken by value because the coroutine reads them again after its wait, when
// the caller's own strings may be gone. The task yields true only when an answer within the limit
// installed a ticket; a refusal, an outdated attempt and a timeout all yield false.
Task<bool> PlayFabBackend::BeginBattleInternal(std::shared_ptr<BattleSubmission> submission, std::string owner,
                                               int64_t generation, int64_t battleGeneration) {
    const BattleAttempt attempt{owner, generation, battleGeneration};
    // The error is recorded only for a current attempt, so an outdated call cannot overwrite the
    // error shown for a newer battle.
    if (!submission || submission->stageId.empty()) {
        if (IsCurrentAttempt(attempt)) SetBattleStartError("invalid_request", "No battle was selected", 0);
        co_return false;
    }
    const std::string expectedStage = submission->stageId;
    // Must run before BeginBattleParameter below, which reads the arena versions and revisions
    // from this submission.
    if (IsArenaStage(expectedStage)) ArenaCombatSnapshotContract::PopulateCapabilities(*submission);
    TrackBeginBattleRequested(*submission, battleGeneration);

    const CompletionSource<bool> done;
    // The callbacks hold this pointer, so the backend stays alive until the service has let go of
    // them, even if its other owners drop it first.
    const auto self = std::static_pointer_cast<PlayFabBackend>(shared_from_this());
    ServiceClient::Get().Call(
        ServiceOperation::ExecuteCloudScript,
        request_frame::CloudScriptRequest("BeginBattle", BeginBattleParameter(*submission), true),
        [self, attempt, submission, done](const Json& response) {
            // The handler finishes its state changes before its return value completes the task,
            // so whoever awaits the start finds the ticket installed or the error set when it
            // resumes.
            done.TrySetResult(self->OnBeginBattleAnswer(attempt, submission, response));
        },
        [self, attempt, done](const ServiceError& error) {
            done.TrySetResult(self->OnBeginBattleError(attempt, error));
        });
    const Task<bool> answer = done.GetTask();
    if (co_await CompletesWithin(answer, kBeginBattleLimitMs)) co_return answer.Result();
    // The late answer still runs under its own guards: an approval that comes after the limit installs its ticket.
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    // Together with the account check above this is the test of IsCurrentAttempt. If another
    // battle has taken over the context, the timeout is not reported against it.
    if (_battleContextGeneration == battleGeneration)
        SetBattleStartError("timeout", "The battle took too long to respond", 0);
    co_return false;
}

// An attempt is current while both the login and the battle context are the ones it began with.
// For example, an attempt that began at battle generation 4 is outdated once
// ClearActiveBattleContextAfterTerminalResult has raised the counter to 5, even though the account
// is the same.
bool PlayFabBackend::IsCurrentAttempt(const BattleAttempt& attempt) const {
    return IsCurrentAccountOperation(attempt.owner, attempt.generation) &&
           _battleContextGeneration == attempt.battleGeneration;
}

void PlayFabBackend::TrackBeginBattleRequested(const BattleSubmission& submission, int64_t battleGeneration) {
    ++_beginBattleRequestSeq;
    // Compared before the last stage is overwritten below; afterwards the two would always be
    // equal.
    const bool sameStage = submission.stageId == _lastBeginBattleStageId;
    const float now = Time::Realtime();
    // Seconds since the previous request, or -1 when none is recorded, with a stored time of 0
    // counting as none. A previous request at 100.0 and one now at 103.5 give 3.5.
    const double sinceLast = _lastBeginBattleRealtime > 0 ? now - _lastBeginBattleRealtime : -1.0;
    _lastBeginBattleStageId = submission.stageId;
    _lastBeginBattleRealtime = now;
    AnalyticsTracker::Track("battle_begin_requested",
                            {{"stage_id", submission.stageId},
                             {"hero_count", static_cast<int>(submission.heroInstanceIds.size())},
                             {"request_seq", _beginBattleRequestSeq},
                             {"battle_generation", battleGeneration},
                             {"same_stage_repeat", sameStage},
                             {"since_last_seconds", sinceLast}});
}

// Returns true only when the answer installed a ticket. Each check that fails returns early with
// its own error code, except the first: an outdated answer changes nothing and sets no error.
bool PlayFabBackend::OnBeginBattleAnswer(const BattleAttempt& attempt, std::shared_ptr<BattleSubmission> submission,
                                         const Json& response) {
    if (!IsCurrentAttempt(attempt) || _activeBattleOwner != attempt.owner) return false;
    const request_frame::CloudScriptAnswer answer{response};
    if (!answer.Received()) {
        // Without an answer there is no revision to read, so the one from an earlier start is
        // dropped rather than left to be taken for this one.
        _lastBattleStartCloudScriptRevision = 0;
        SetBattleStartError("cloudscript_error", "The battle service returned no result", 0);
        return false;
    }
    // Stored before the error checks, so that a refusal further down logs the revision that really
    // answered.
    _lastBattleStartCloudScriptRevision = answer.Revision();
    if (answer.HasScriptError() || !answer.HasFunctionResult()) {
        SetBattleStartError("cloudscript_error",
                            request_frame::Or(answer.ScriptErrorMessage(), "The battle service returned no result"), 0);
        return false;
    }
    const std::string expectedStage = submission->stageId;
    Json object;
    // A result that cannot be read counts as a refused start, and the exception must not leave the
    // service callback.
    try {
        object = ReadCloudScriptObject(answer.FunctionResult());
    } catch (const std::exception& fault) {
        SetBattleStartError("parse_error", "The battle response could not be read", 0);
        ReportBattleStartResponseFault("mandatory_fields", &fault, false);
        return false;
    }
    const bool success = ReadBattleBool(object["success"], false);
    const std::string ticket = ReadBattleString(object["ticket"], "");
    // Approval needs a success flag, a ticket, an echo of the requested stage and an active stage
    // that is still the same. A successful answer with a ticket for "1-2" to a request for "1-1"
    // is therefore refused, and without texts from the server it reads "battle_rejected" and "The
    // battle ticket was incomplete".
    const bool approved = success && !ticket.empty() && ReadBattleString(object["stageId"], "") == expectedStage &&
                          _activeBattleStageId == expectedStage;
    if (!approved) return RefuseBattleStart(object, success, expectedStage);

    _lastBattleStartRetryAfterMs = 0;
    // Arena starts leave here, so the party snapshot fields below are set only for other stages.
    if (IsArenaStage(expectedStage)) return ApproveArenaBattle(attempt, submission, object, ticket);
    const int version = ReadBattleInt(object["battlePlausibilitySchemaVersion"], 0);
    const std::string reference = ReadBattleString(object["serverPartySnapshotId"], "");
    // Version and reference are stored as a pair or not at all: version 2 with a well-formed
    // reference still gives 0 and an empty id. Both are set before AcceptBattleStart, which
    // applies the active plausibility snapshot to the submission.
    const bool hasSnapshot = version == 1 && IsOpaqueSha256Reference(reference);
    _activeBattlePlausibilitySchemaVersion = hasSnapshot ? 1 : 0;
    _activeBattlePartySnapshotId = hasSnapshot ? reference : "";
    return AcceptBattleStart(attempt, submission, object, ticket);
}

// The success flag only picks the fallback message: an answer that claimed success yet got here
// lacked a usable ticket or matching stage, while any other was turned down by the server.
bool PlayFabBackend::RefuseBattleStart(const Json& object, bool success, const std::string& expectedStage) {
    const std::string code = request_frame::Or(ReadBattleString(object["errorCode"], ""), "battle_rejected");
    const std::string message =
        request_frame::Or(ReadBattleString(object["errorMessage"], ""),
                          success ? "The battle ticket was incomplete" : "The battle was rejected");
    // The one start error in this flow that carries a retry wait from the server; the others pass
    // 0.
    SetBattleStartError(code, message, ReadBattleInt(object["retryAfterMs"], 0));
    Log::Warning("[PlayFab] BeginBattle rejected by CloudScript revision {} for stage '{}': {} - {}",
                 _lastBattleStartCloudScriptRevision, expectedStage, code, message);
    if (code == "invalid_stage") {
        // The refusal is already recorded and logged, so a telemetry fault is caught here and
        // cannot change the outcome.
        try {
            AnalyticsTracker::Track("battle_start_contract_mismatch",
                                    {{"stage_id", expectedStage},
                                     {"cloudscript_revision", _lastBattleStartCloudScriptRevision},
                                     {"error_code", code}});
        } catch (const std::exception& fault) {
            Log::Warning("[PlayFab] Battle contract telemetry failed (ignored): {}", fault.what());
        }
    }
    return false;
}

// Last step of both the arena and the ordinary approval. The ticket goes into the backend as well
// as the submission, because SubmitBattleResult falls back to the active ticket when a result for
// the same stage arrives without one.
bool PlayFabBackend::AcceptBattleStart(const BattleAttempt& attempt, std::shared_ptr<BattleSubmission> submission,
                                       const Json& object, const std::string& ticket) {
    _activeBattleTicket = ticket;
    submission->ticket = ticket;
    submission->fightSeed = ReadBattleString(object["fightSeed"], "");
    ApplyActiveBattlePlausibilitySnapshot(*submission);
    // The ticket is already installed, so a fault in the profile part is reported and the battle
    // still starts.
    try {
        const std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(attempt.owner, attempt.generation);
        ApplyBeginBattleOptionalProfileProjection(object, profile.get(), submission->stageId);
    } catch (const std::exception& fault) {
        ReportBattleStartResponseFault("profile_projection", &fault, true);
    }
    return true;
}

// Three checks must pass in order: the ticket parses and fits this attempt, the rules versions
// agree, and PvPContext takes the match. Only then does AcceptBattleStart install the ticket; each
// failure sets an error and calls ForgetArenaApproval.
bool PlayFabBackend::ApproveArenaBattle(const BattleAttempt& attempt, std::shared_ptr<BattleSubmission> submission,
                                        const Json& object, const std::string& ticket) {
    const std::string& expectedStage = submission->stageId;
    ArenaTicketReading reading;
    if (object["arenaTicket"].IsObject()) {
        // The ticket is held against what this client asked for: stage, own account, heroes and
        // target. The target player is the stage id with the arena prefix cut off, so the id must
        // be at least as long as the prefix, or substr throws.
        reading = ArenaTicketCodec::TryParseAndValidate(
            object["arenaTicket"],
            {.ticket = ticket,
             .stageId = expectedStage,
             .targetPlayerId = expectedStage.substr(ArenaCombatSnapshotContract::kStagePrefix.size()),
             .attackerOwnerId = attempt.owner,
             .attackerHeroIds = submission->heroInstanceIds});
    } else {
        // With no match set, this case falls through to the shared refusal at the end.
        reading.errorCode = "arena_ticket_missing";
        reading.errorMessage = "The Arena response did not contain its mandatory ticket";
    }
    // A missing version counts as 1. If the response omits it and the ticket says 2, the start is
    // refused with "arena_challenge_rules_mismatch".
    const int rulesVersion = ReadBattleInt(object["arenaChallengeRulesVersion"], 1);
    if (reading.match && (rulesVersion == 1 || rulesVersion == 2) &&
        rulesVersion == reading.match->arenaChallengeRulesVersion) {
        std::string error;
        if (PvPContext::ApplyAuthoritativeArenaMatchTicket(*reading.match, expectedStage, submission->heroInstanceIds,
                                                           error)) {
            // Kept only after PvPContext has accepted the ticket, so the two never hold different
            // matches from this step.
            _activeArenaMatch = reading.match;
            return AcceptBattleStart(attempt, submission, object, ticket);
        }
        const std::string message =
            request_frame::Or(std::move(error), "The Arena ticket no longer matches the selected battle");
        Log::Warning("[Arena] Mandatory ticket was valid but could not be applied: {}", message);
        SetBattleStartError("arena_ticket_context_mismatch", message, 0);
        ForgetArenaApproval();
        return false;
    }
    // A match that gets this far failed only the rules version check, so the mismatch replaces
    // whatever error the reading held.
    if (reading.match) {
        reading.errorCode = "arena_challenge_rules_mismatch";
        reading.errorMessage = "The Arena response challenge rules do not match its signed ticket";
    }
    const std::string code = request_frame::Or(reading.errorCode, "arena_ticket_invalid");
    const std::string message = request_frame::Or(reading.errorMessage, "The Arena ticket could not be verified");
    Log::Warning("[Arena] BeginBattle rejected an invalid mandatory ticket: {} - {}", code, message);
    SetBattleStartError(code, message, 0);
    ForgetArenaApproval();
    return false;
}

// The three are cleared together so that no part of an arena approval outlives the others. Stage,
// owner and generation stay, which leaves the attempt itself current.
void PlayFabBackend::ForgetArenaApproval() {
    PvPContext::ClearAuthoritativeArenaMatchTicket();
    _activeArenaMatch.reset();
    _activeBattleTicket.clear();
}

// Runs when the call itself failed and no script answer exists. Each empty field of the error gets
// its own fallback, so the recorded code and message are never blank.
bool PlayFabBackend::OnBeginBattleError(const BattleAttempt& attempt, const ServiceError& error) {
    if (!IsCurrentAttempt(attempt)) return false;
    SetBattleStartError(request_frame::Or(error.errorName, "transport_error"),
                        request_frame::Or(error.errorMessage, "The battle service could not be reached"), 0);
    Log::Warning("[PlayFab] BeginBattle failed: {}", request_frame::Or(error.report, "no error details"));
    return false;
}

}  // namespace qv
