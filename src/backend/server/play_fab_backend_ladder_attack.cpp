// A ladder battle's result reported to the server. The result is journalled before it is sent and removed only when
// the server's answer is definitive, so that a result whose fate is uncertain is sent again with the same ticket, by
// the next report or by the next battle start. One submission runs at a time; a report of the same result joins it.
#include <array>

#include "arena/pvp_context.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"

namespace qv {
namespace {

using request_frame::DirectCloudOutcome;
using Submission = PlayFabBackend::PendingLadderAttackSubmission;

// Each kind of retry has its own budget, spent over one whole submission. With 5, 1 and 1, a
// result is sent at most 8 times: the first call and seven repeats.
constexpr int kBusyRetries = 5;
constexpr int kEarlyRetries = 1;
constexpr int kUncertainRetries = 1;
constexpr int kLongestEarlyWaitMs = 10'100;

// These codes must also stand in kRetryableCodes. The retry loop tests that list first, and a code
// absent from it ends the submission and clears the journal before any wait is considered.
constexpr std::array<std::string_view, 4> kBusyCodes = {"arena_processing", "player_resource_processing",
                                                        "raid_processing", "raid_storage_unavailable"};
// A code listed here leaves the result in the journal; any other error code counts as the server's
// final word and removes it. Being listed does not by itself cause an immediate repeat:
// transport_error, for one, is kept but not sent again by the loop.
constexpr std::array<std::string_view, 16> kRetryableCodes = {"timeout",
                                                              "transport_transient",
                                                              "transport_error",
                                                              "cloudscript_error",
                                                              "parse_error",
                                                              "account_changed",
                                                              "arena_processing",
                                                              "arena_lock_unavailable",
                                                              "arena_result_too_early",
                                                              "player_resource_processing",
                                                              "player_resource_lock_unavailable",
                                                              "economy_recovery_pending",
                                                              "resource_recovery_pending",
                                                              "user_data_throttle",
                                                              "raid_processing",
                                                              "raid_storage_unavailable"};
// The outcomes after which the server may or may not have counted the battle. They too must be a
// subset of kRetryableCodes.
constexpr std::array<std::string_view, 4> kUncertainCodes = {"timeout", "transport_transient", "cloudscript_error",
                                                             "parse_error"};

template <size_t N>
bool IsOneOf(std::string_view code, const std::array<std::string_view, N>& codes) {
    return std::ranges::find(codes, code) != codes.end();
}

// Builds the stage id that ties a ticket to its opponent: target "A1" gives "PvP_A1". Stored
// records and the active battle are both compared with this form, so changing it would invalidate
// results already journalled.
std::string StageFor(const std::string& target) { return "PvP_" + target; }

// Compares the battle, not the ticket; callers that need the same ticket compare it themselves.
// Version 1 records carry no envelope to validate, so they skip that test.
bool SameBattle(const Submission& record, const std::string& owner, const std::string& target, bool won,
                const std::string& stage) {
    return record.ownerPlayerId == owner && record.targetPlayerId == target && record.attackerWon == won &&
           record.stageId == stage && (record.version == 1 || PlayFabBackend::ValidArenaPendingEnvelope(&record));
}

Json SubmissionParameter(const Submission& record) {
    // Version 1 records send schema version 0 and null for the revisions and the hash, so all keys
    // are present whatever the record's age.
    const bool enveloped = record.version >= 2;
    return Json::Object({{"targetPlayerId", record.targetPlayerId},
                         {"attackerWon", record.attackerWon},
                         {"ticket", record.ticket},
                         {"arenaTicketSchemaVersion", enveloped ? record.arenaTicketSchemaVersion : 0},
                         {"arenaSnapshotRevision", enveloped ? Json(record.arenaSnapshotRevision) : Json(nullptr)},
                         {"arenaCombatRevision", enveloped ? Json(record.arenaCombatRevision) : Json(nullptr)},
                         {"matchHash", enveloped ? Json(record.matchHash) : Json(nullptr)},
                         {"fightLog", ToJson(record.fightLog)}});
}

// The wait grows by 250 ms per retry, counted from 1, plus a random part of up to 150 ms. The
// first retry waits at least 100 ms, the fifth at least 1100 ms. The random part keeps clients
// from retrying in step.
int BusyDelayMs(int retry) { return 100 + 250 * (retry - 1) + Random::Range(0, 150); }

}  // namespace

// No owner gives no key; the readers below take the empty key to mean that nothing is pending.
std::string PlayFabBackend::PendingLadderResultKey(const std::string& owner) {
    return owner.empty() ? std::string() : PENDING_LADDER_RESULT_PREFIX + owner;
}

bool PlayFabBackend::HasPendingLadderResultForCurrentAccount() const { return HasPendingLadderResultFor(_playerId); }

// Looks only for the key and does not read the record, so it can be true for a record that
// LoadPendingLadderResult would then discard.
bool PlayFabBackend::HasPendingLadderResultFor(const std::string& owner) const {
    const std::string key = PendingLadderResultKey(owner);
    return !key.empty() && Prefs::HasKey(key);
}

// Returns the owner's journalled result, or nothing. Reading has a side effect: a record that
// fails a check is deleted at once, since HasPendingLadderResultFor would otherwise go on
// reporting it.
std::optional<Submission> PlayFabBackend::LoadPendingLadderResult(const std::string& owner) {
    const std::string key = PendingLadderResultKey(owner);
    if (key.empty() || !Prefs::HasKey(key)) return std::nullopt;
    std::string error;
    std::optional<Submission> record = FromJsonText<Submission>(Prefs::GetString(key), &error);
    if (!record && !error.empty()) Log::Warning("[PlayFab] Pending Arena result could not be parsed: {}", error);
    // Versions 1 to 4 are accepted, though new records are written as 4. The owner inside the
    // record must match the owner in the key, and the stage must be the one derived from the
    // target.
    const bool valid = record && record->version >= 1 && record->version <= 4 && record->ownerPlayerId == owner &&
                       !record->ticket.empty() && !record->targetPlayerId.empty() &&
                       record->stageId == StageFor(record->targetPlayerId) &&
                       (record->version == 1 || ValidArenaPendingEnvelope(&*record));
    if (valid) return record;
    Log::Warning("[PlayFab] Discarding an invalid pending Arena result for {}", owner);
    Prefs::DeleteKey(key);
    Prefs::Save();
    return std::nullopt;
}

// Each owner has one slot, so writing replaces what was there. SubmitLadderAttack writes only
// after it has found the slot empty.
void PlayFabBackend::PersistPendingLadderResult(const Submission& record) {
    if (record.ownerPlayerId.empty()) return;
    Prefs::SetString(PendingLadderResultKey(record.ownerPlayerId), ToJsonText(record));
    Prefs::Save();
}

void PlayFabBackend::ClearPendingLadderResult(const Submission& expected) {
    const std::optional<Submission> stored = LoadPendingLadderResult(expected.ownerPlayerId);
    // The slot is cleared only if it still holds this very submission, ticket included. A late
    // answer for an older battle thus can't remove a newer result.
    if (!stored || stored->ticket != expected.ticket ||
        !SameBattle(*stored, expected.ownerPlayerId, expected.targetPlayerId, expected.attackerWon, expected.stageId)) {
        return;
    }
    Prefs::DeleteKey(PendingLadderResultKey(expected.ownerPlayerId));
    Prefs::Save();
}

// True when the running task is submitting exactly this result. Both generations take part, so the
// same ticket under another sign-in or battle context does not join it.
bool PlayFabBackend::ActiveLadderTaskMatches(const Submission& record, int64_t accountGeneration,
                                             int64_t battleGeneration) const {
    return _activeLadderAttackTask.IsRunning() && _activeLadderAttackTaskOwner == record.ownerPlayerId &&
           _activeLadderAttackTaskAccountGeneration == accountGeneration &&
           _activeLadderAttackTaskBattleGeneration == battleGeneration &&
           _activeLadderAttackTaskTicket == record.ticket && _activeLadderAttackTaskStageId == record.stageId &&
           _activeLadderAttackTaskTargetId == record.targetPlayerId && _activeLadderAttackTaskWon == record.attackerWon;
}

Task<LadderAttackResult> PlayFabBackend::StartOrReusePendingLadderResult(Submission record, int64_t accountGeneration,
                                                                         int64_t battleGeneration) {
    if (ActiveLadderTaskMatches(record, accountGeneration, battleGeneration)) return _activeLadderAttackTask;
    if (_activeLadderAttackTask.IsRunning()) {
        // Another result is refused rather than queued, because the fields below describe a single
        // task.
        return FromResult(LadderAttackFailure("arena_result_pending", "Another Arena result is still being submitted"));
    }
    // These fields are the running task's identity for ActiveLadderTaskMatches. They are copied
    // before the record is moved into the coroutine below; afterwards its strings could no longer
    // be relied on.
    _activeLadderAttackTaskOwner = record.ownerPlayerId;
    _activeLadderAttackTaskAccountGeneration = accountGeneration;
    _activeLadderAttackTaskBattleGeneration = battleGeneration;
    _activeLadderAttackTaskTicket = record.ticket;
    _activeLadderAttackTaskStageId = record.stageId;
    _activeLadderAttackTaskTargetId = record.targetPlayerId;
    _activeLadderAttackTaskWon = record.attackerWon;
    _activeLadderAttackTask = SubmitLadderAttackWithRetry(std::move(record), accountGeneration, battleGeneration);
    // The starter and any later caller with the same result hold the same task and get the same
    // answer.
    return _activeLadderAttackTask;
}

// Sends a journalled result again without a new report. With nothing stored it completes at once
// with a default result; otherwise it joins or starts a submission under the usual one-at-a-time
// rule.
Task<LadderAttackResult> PlayFabBackend::SettlePendingLadderResult(std::string owner, int64_t generation,
                                                                   int64_t battleGeneration) {
    const std::optional<Submission> record = LoadPendingLadderResult(owner);
    if (!record) return FromResult(LadderAttackResult{});
    return StartOrReusePendingLadderResult(*record, generation, battleGeneration);
}

// Builds a record from the active battle alone; the caller supplies only owner, target and
// outcome. The refusal is written only when nothing is returned.
std::optional<Submission> PlayFabBackend::NewLadderSubmission(const std::string& owner, const std::string& target,
                                                              bool won, LadderAttackResult& refusal) const {
    const std::string stage = StageFor(target);
    // The ticket is used only if the active battle belongs to this owner and this opponent;
    // otherwise it stays empty and the report is refused.
    const bool ownBattle = _activeBattleOwner == owner && _activeBattleStageId == stage;
    const std::string ticket = ownBattle ? _activeBattleTicket : std::string();
    if (ticket.empty()) {
        refusal = LadderAttackFailure("missing_ticket", "Missing verified Arena battle ticket");
        return std::nullopt;
    }
    const std::optional<ArenaMatchTicketSnapshot>& match = _activeArenaMatch;
    // The match snapshot must describe the same ticket and stage as the battle, or the record
    // would pair one fight's ticket with another's revisions and hash.
    if (!match || match->schemaVersion != 2 || match->ticket != ticket || match->stageId != stage ||
        match->matchHash.empty()) {
        refusal = LadderAttackFailure("missing_arena_snapshot", "Missing verified Arena match snapshot");
        return std::nullopt;
    }
    // The match data is copied into the record so that it can be sent again after a restart, when
    // the active battle context is gone.
    return Submission{.version = 4,
                      .ownerPlayerId = owner,
                      .ticket = ticket,
                      .targetPlayerId = target,
                      .attackerWon = won,
                      .stageId = stage,
                      .arenaTicketSchemaVersion = match->schemaVersion,
                      .arenaSnapshotRevision = match->snapshotRevision,
                      .arenaCombatRevision = match->combatRevision,
                      .matchHash = match->matchHash,
                      .attackerPower = match->AttackerPower(),
                      .defenderPower = match->DefenderPower(),
                      .powerModelVersion = 2,
                      .minimumWinRatioBp = 6500,
                      .attackerRankAtStart = match->attackerRankAtStart,
                      .opponentRankAtStart = match->opponentRankAtStart,
                      .challengeKind = match->challengeKind,
                      .arenaEventId = match->arenaEventId,
                      .arenaEventScoringVersion = match->arenaEventScoringVersion,
                      .arenaEventBountyPoints = match->arenaEventBountyPoints};
}

// Checks in order: a running submission, then a journalled result, then a new record. Only the
// last path writes the journal, so an unsettled result is never overwritten by another battle's.
Task<LadderAttackResult> PlayFabBackend::SubmitLadderAttack(std::string targetPlayerId, bool attackerWon,
                                                            FightLog fightLog) {
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    // Remembered so that the final clean-up can tell whether a newer battle context has replaced
    // this one.
    const int64_t battleGeneration = _battleContextGeneration;
    const std::string stage = StageFor(targetPlayerId);
    if (!IsCurrentAccountOperation(owner, generation)) {
        return FromResult(LadderAttackFailure("not_authenticated", "The Arena result has no authenticated owner"));
    }
    const std::optional<Submission> pending = LoadPendingLadderResult(owner);
    const bool samePending = pending && SameBattle(*pending, owner, targetPlayerId, attackerWon, stage);
    if (_activeLadderAttackTask.IsRunning()) {
        // Joining needs both a journalled record of this battle and a running task that matches
        // it; otherwise the caller is told to wait.
        if (samePending && ActiveLadderTaskMatches(*pending, generation, battleGeneration))
            return _activeLadderAttackTask;
        return FromResult(LadderAttackFailure("arena_result_pending", "Another Arena result is still being submitted"));
    }
    if (pending) {
        // The stored record is sent as it stands, with its own ticket and fight log; the log
        // passed to this call is not used.
        if (samePending) return StartOrReusePendingLadderResult(*pending, generation, battleGeneration);
        return FromResult(
            LadderAttackFailure("arena_result_pending", "A previous Arena result must be verified first"));
    }
    LadderAttackResult refusal;
    std::optional<Submission> record = NewLadderSubmission(owner, targetPlayerId, attackerWon, refusal);
    if (!record) return FromResult(refusal);
    record->fightLog = std::move(fightLog);
    // On disk before the first call, so that a kill before the answer still leaves it for the next battle start.
    PersistPendingLadderResult(*record);
    return StartOrReusePendingLadderResult(*record, generation, battleGeneration);
}

// Tells whether the result must stay in the journal. No result or an empty error code counts as
// retryable, so an unexplained failure never discards a battle. Success and unlisted codes are
// final.
bool PlayFabBackend::IsRetryableLadderResult(const LadderAttackResult* result) {
    if (!result) return true;
    if (result->success) return false;
    return result->errorCode.empty() || IsOneOf(result->errorCode, kRetryableCodes);
}

// Narrower than IsRetryableLadderResult: it picks the failures worth one immediate repeat, not all
// those kept for later.
bool PlayFabBackend::ShouldAutomaticallyRetryUncertainLadderResult(const LadderAttackResult& result) {
    return result.errorCode.empty() || IsOneOf(result.errorCode, kUncertainCodes);
}

// Submits until the answer is final or the matching retry budget is spent. The journal and battle
// context are cleared only for a final answer; every other exit keeps the record.
Task<LadderAttackResult> PlayFabBackend::SubmitLadderAttackWithRetry(Submission record, int64_t accountGeneration,
                                                                     int64_t battleGeneration) {
    const auto accountChanged = [] {
        return LadderAttackFailure("account_changed", "The Arena result is saved for its original account");
    };
    const std::string owner = record.ownerPlayerId;
    int busy = 0;
    int early = 0;
    int uncertain = 0;
    for (;;) {
        // Checked before each call, as the account may have changed during the wait, and again
        // after it, so that an answer for a former account clears nothing.
        if (!IsCurrentAccountOperation(owner, accountGeneration)) co_return accountChanged();
        // The record is copied, not moved, because each repeat and the clean-up need it whole,
        // with the same ticket.
        LadderAttackResult result = co_await SubmitLadderAttackOnce(record, accountGeneration);
        if (!IsCurrentAccountOperation(owner, accountGeneration)) co_return accountChanged();
        if (!IsRetryableLadderResult(&result)) {
            ClearPendingLadderResult(record);
            ClearActiveLadderBattleContext(record, accountGeneration, battleGeneration);
            co_return result;
        }
        int waitMs = 0;
        if (IsOneOf(result.errorCode, kBusyCodes) && busy < kBusyRetries) {
            waitMs = BusyDelayMs(++busy);
        } else if (result.errorCode == "arena_result_too_early" && result.retryAfterMs >= 0 && early < kEarlyRetries) {
            ++early;
            waitMs = std::clamp(result.retryAfterMs + 100, 100, kLongestEarlyWaitMs);
        } else if (ShouldAutomaticallyRetryUncertainLadderResult(result) && uncertain < kUncertainRetries) {
            ++uncertain;
            // One repeat after 650 ms and a random part of up to 250 ms. An empty error code also
            // comes this way.
            waitMs = 650 + Random::Range(0, 250);
        } else {
            co_return result;  // kept in the journal, for a later report with the same ticket
        }
        // Reached only after one of the budgets was charged, which is what bounds the loop.
        co_await Delay(waitMs);
    }
}

// Makes one call with no retry of its own. The code "timeout" given to the timeout is in both the
// retryable and the uncertain list, so a slow answer is kept and repeated once.
Task<LadderAttackResult> PlayFabBackend::SubmitLadderAttackOnce(Submission record, int64_t accountGeneration) {
    if (record.ticket.empty())
        return FromResult(LadderAttackFailure("missing_ticket", "Missing verified Arena battle ticket"));
    // The parameter is built from the record here, before the next statement moves the record into
    // the reader.
    auto call = request_frame::CallCloudScript("SubmitLadderAttack", SubmissionParameter(record), true);
    return WithLadderTimeout(ReadLadderAttackAnswer(std::move(call), std::move(record), accountGeneration),
                             LadderAttackFailure("timeout", "Arena result timed out"), "SubmitLadderAttack");
}

// Turns every outcome into a LadderAttackResult whose error code steers the retry loop. Changing a
// code here changes whether the result is repeated, kept or dropped.
Task<LadderAttackResult> PlayFabBackend::ReadLadderAttackAnswer(Task<DirectCloudOutcome> call, Submission record,
                                                                int64_t accountGeneration) {
    const DirectCloudOutcome outcome = co_await call;
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Error("[PlayFab] SubmitLadderAttack failed: {}",
                   request_frame::Or(outcome.error.report, "no error details"));
        // The distinction matters: transport_transient is repeated by the loop, while
        // transport_error only stays in the journal.
        co_return LadderAttackFailure(
            IsTransientPlayFabError(&outcome.error) ? "transport_transient" : "transport_error",
            request_frame::Or(outcome.error.errorMessage, "The Arena service could not be reached"));
    }
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    // An answer without a usable function result leaves open whether the battle was counted, so it
    // gets a code that keeps the record.
    if (!answer.Received() || answer.HasScriptError() || !answer.HasFunctionResult()) {
        co_return LadderAttackFailure("cloudscript_error", request_frame::Or(answer.ScriptErrorMessage(),
                                                                             "The Arena service returned no result"));
    }
    try {
        std::string error;
        const std::optional<LadderAttackResult> accepted =
            TryParseValidatedLadderAttackResponse(ReadCloudScriptObject(answer.FunctionResult()), record, error);
        if (!accepted) {
            co_return LadderAttackFailure("parse_error",
                                          request_frame::Or(error, "Arena result failed integrity validation"));
        }
        // A negative count leaves the profile's value unchanged; 0 is a real value and is stored.
        if (accepted->attemptsRemaining >= 0) {
            // If the account has changed, no profile is updated. The result is still returned, and
            // the retry loop replaces it with account_changed.
            if (const auto profile = CurrentOwnedProfile(record.ownerPlayerId, accountGeneration))
                profile->pvpDailyAttacks = accepted->attemptsRemaining;
        }
        co_return *accepted;
    } catch (const std::exception& fault) {
        co_return LadderAttackFailure("parse_error", std::string("Arena result parse error: ") + fault.what());
    }
}

// Forgets the battle whose result was settled, so its ticket can't serve for a second new
// submission.
void PlayFabBackend::ClearActiveLadderBattleContext(const Submission& record, int64_t accountGeneration,
                                                    int64_t battleGeneration) {
    // A newer battle context is never cleared.
    if (!IsCurrentAccountOperation(record.ownerPlayerId, accountGeneration) ||
        battleGeneration != _battleContextGeneration || _activeBattleOwner != record.ownerPlayerId ||
        _activeBattleTicket != record.ticket || _activeBattleStageId != record.stageId) {
        return;
    }
    // Ticket, stage, owner and match snapshot go together, here and in PvPContext, because
    // NewLadderSubmission requires them to agree.
    _activeBattleTicket.clear();
    _activeBattleStageId.clear();
    _activeBattleOwner.clear();
    _activeArenaMatch.reset();
    PvPContext::ClearAuthoritativeArenaMatchTicket();
    // A start that gave this fight up to begin another one goes on.
    if (_battleStartFlowTask.IsRunning()) return;
    // With no start running, its tasks are reset along with the owner, generation and request key
    // that describe them.
    _beginBattleTask = {};
    _battleStartFlowTask = {};
    _battleStartFlowOwner.clear();
    _battleStartFlowAccountGeneration = 0;
    _battleStartFlowRequestKey.clear();
}

}  // namespace qv
