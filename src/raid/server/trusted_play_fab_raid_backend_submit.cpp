// A fought attempt's damage: journaled before it is sent, sent once at a time for a ticket, and kept until the service
// has decided on it. A refusal that the service wants reviewed holds the journal back until the player releases it.
#include "base/clock.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"
#include "raid/raid_context.h"
#include "raid/server/raid_cloud_caps.h"
#include "raid/server/raid_server_contract.h"
#include "raid/server/trusted_play_fab_raid_backend.h"

namespace qv {
namespace {

using namespace RaidServerContract;
using Disposition = RaidSubmitFailureDisposition;

// Tests whether a journal read back from preferences may still be used. The empty owner hash is
// refused on its own because two empty hashes would compare equal. LoadPendingAttemptSubmission
// deletes a record that fails here, so a stricter test also discards journals that players have
// already stored.
bool IsKeptSubmission(const TrustedPlayFabRaidBackend::PendingAttemptSubmission& r, const std::string& ownerHash) {
    return r.schemaVersion == 1 && r.ownerHash == ownerHash && !ownerHash.empty() && IsValidTicket(r.ticket) &&
           IsValidParty(NormalizeHeroIds(r.heroIdsUsed));
}

// The answer to a send comes after a wait, and by then the context may hold another attempt.
// Comparing the tickets keeps a late answer from completing that newer one.
void CompleteContextAttempt(const std::string& ticket) {
    if (RaidContext::AttemptTicket() == ticket) RaidContext::CompleteAttempt();
}

// Ticket and submit count come from the record as passed in, so a failure built after the count
// was raised includes the send it reports on.
RaidAttemptOutcome Failure(const TrustedPlayFabRaidBackend::PendingAttemptSubmission& record, std::string code,
                           std::string message, Disposition disposition, const std::string& origin,
                           int retryAfterMs = 0) {
    return TrustedPlayFabRaidBackend::NewFailure(record.ticket, std::move(code), std::move(message), disposition,
                                                 retryAfterMs, origin, record.submitAttempts);
}

}  // namespace

// Reading also cleans up: a record that cannot be parsed, has another schema version or belongs to
// another owner is deleted here. An empty result therefore means that there is nothing to send,
// and callers that only ask a question can still change the preferences.
std::optional<TrustedPlayFabRaidBackend::PendingAttemptSubmission>
TrustedPlayFabRaidBackend::LoadPendingAttemptSubmission(const AccountScope& scope) const {
    if (!Prefs::HasKey(scope.attemptPrefsKey)) return std::nullopt;
    std::string error;
    auto record = FromJsonText<PendingAttemptSubmission>(Prefs::GetString(scope.attemptPrefsKey), &error);
    if (!record) Log::Warning("[RaidV4] Discarded unreadable pending raid attempt: {}", error);
    if (!record || !IsKeptSubmission(*record, scope.ownerHash)) {
        Prefs::DeleteKey(scope.attemptPrefsKey);
        Prefs::Save();
        return std::nullopt;
    }
    return record;
}

// Refuses to write a record under another owner's key, and turns a standard exception from the
// store into false. Callers treat false as "not journaled" and do not go on to send.
bool TrustedPlayFabRaidBackend::SavePendingAttemptSubmission(const AccountScope& scope,
                                                             const PendingAttemptSubmission& record) const {
    if (record.ownerHash != scope.ownerHash) return false;
    try {
        return SaveStoredRecord(scope.attemptPrefsKey, record);
    } catch (const std::exception& fault) {
        Log::Warning("[RaidV4] Could not stage raid attempt: {}", fault.what());
        return false;
    }
}

// Removes the journal only when it belongs to the given ticket, so settling one attempt cannot
// erase the damage of another.
void TrustedPlayFabRaidBackend::ClearPendingAttemptSubmission(const AccountScope& scope,
                                                              const std::string& ticket) const {
    if (!Prefs::HasKey(scope.attemptPrefsKey)) return;
    const auto record = LoadPendingAttemptSubmission(scope);
    if (record && record->ticket != ticket) return;
    // The load above deletes a record it rejects, so the key can already be gone at this point.
    if (!Prefs::HasKey(scope.attemptPrefsKey)) return;
    Prefs::DeleteKey(scope.attemptPrefsKey);
    Prefs::Save();
}

// Builds a record that passes the same owner, ticket and party checks as a load, so what is staged
// now is not thrown away on the next read. The party is normalized before it is checked and stored
// in that form. Negative damage becomes zero: -5 is stored as 0.
std::optional<TrustedPlayFabRaidBackend::PendingAttemptSubmission> TrustedPlayFabRaidBackend::BuildPendingAttempt(
    const std::string& ownerHash, const std::string& ticket, int64_t damage, const std::vector<std::string>& heroes,
    const FightLog& fightLog) {
    const std::vector<std::string> party = NormalizeHeroIds(heroes);
    if (ownerHash.empty() || !IsValidTicket(ticket) || !IsValidParty(party)) return std::nullopt;
    return PendingAttemptSubmission{.ownerHash = ownerHash,
                                    .ticket = ticket,
                                    .damageDealt = std::max<int64_t>(0, damage),
                                    .heroIdsUsed = party,
                                    .stagedUtcTicks = Clock::UtcNow().Ticks(),
                                    .fightLog = fightLog};
}

// Counts a begin intent as well, since an attempt that was begun but never staged also has to be
// settled by RecoverPendingAttemptAsync.
bool TrustedPlayFabRaidBackend::HasPendingAttemptSubmission() const {
    const auto scope = CaptureAccountScope();
    return scope && (LoadPendingAttemptSubmission(*scope) || LoadPendingBeginIntent(*scope));
}

bool TrustedPlayFabRaidBackend::HasQuarantinedAttemptSubmission() const {
    const auto scope = CaptureAccountScope();
    if (!scope) return false;
    const auto record = LoadPendingAttemptSubmission(*scope);
    return record && record->quarantined;
}

// The first result staged for a ticket stands. If 500 is staged and the call is repeated with 700
// for the same ticket, it returns true and the journal still says 500. A journal of another ticket
// makes it return false and stays untouched.
bool TrustedPlayFabRaidBackend::StageAttemptSubmission(const std::string& ticket, int64_t damage,
                                                       const std::vector<std::string>& heroes,
                                                       const FightLog& fightLog) {
    const auto scope = CaptureAccountScope();
    if (!scope || !IsValidTicket(ticket)) return false;
    if (const auto stored = LoadPendingAttemptSubmission(*scope)) {
        if (stored->ticket != ticket) return false;
    } else {
        const auto record = BuildPendingAttempt(scope->ownerHash, ticket, damage, heroes, fightLog);
        if (!record || !SavePendingAttemptSubmission(*scope, *record)) return false;
    }
    // The begin intent goes only after the attempt journal is known to be stored. In the reverse
    // order, a kill between the two steps would leave neither record to recover from.
    ClearPendingBeginIntent(*scope, ticket);
    return true;
}

// The begin journal stays until the attempt is staged or sent, so that a kill during the battle is closed by the
// recovery; the acknowledgement only reads it, which drops an unreadable one.
void TrustedPlayFabRaidBackend::AcknowledgeAttemptBegin(const std::string&) {
    if (const auto scope = CaptureAccountScope()) LoadPendingBeginIntent(*scope);
}

// Lifts the hold in the journal but sends nothing itself; the next RecoverPendingAttemptAsync
// finds an ordinary record and submits it. Returns false when there is no held record or when the
// change could not be saved. Ticket, damage and submit count stay as they were.
bool TrustedPlayFabRaidBackend::ReleaseQuarantinedAttemptForRetry() {
    const auto scope = CaptureAccountScope();
    if (!scope) return false;
    auto record = LoadPendingAttemptSubmission(*scope);
    if (!record || !record->quarantined) return false;
    record->quarantined = false;
    record->quarantineError.clear();
    return SavePendingAttemptSubmission(*scope, *record);
}

// Takes the ticket from the raid context at the time of the call; the overload below is for
// callers that hold the ticket themselves.
Task<RaidAttemptOutcome> TrustedPlayFabRaidBackend::SubmitAttemptAsync(int64_t damage,
                                                                       std::vector<std::string> heroes) {
    return SubmitAttemptWithOriginAsync(RaidContext::AttemptTicket(), damage, std::move(heroes), "foreground");
}

Task<RaidAttemptOutcome> TrustedPlayFabRaidBackend::SubmitAttemptAsync(std::string ticket, int64_t damage,
                                                                       std::vector<std::string> heroes) {
    return SubmitAttemptWithOriginAsync(std::move(ticket), damage, std::move(heroes), "foreground");
}

// Makes sure a journal exists for the ticket before the shared send starts. The text and list
// parameters are taken by value because the coroutine still needs them after it has been
// suspended.
Task<RaidAttemptOutcome> TrustedPlayFabRaidBackend::SubmitAttemptWithOriginAsync(std::string ticket, int64_t damage,
                                                                                 std::vector<std::string> heroes,
                                                                                 std::string origin) {
    // Holds a reference to the backend so that it outlives the waits in this coroutine.
    const auto self = shared_from_this();
    origin = NormalizeRecoveryOrigin(origin);
    const auto scope = CaptureAccountScope();
    if (!scope || !IsValidTicket(ticket))
        co_return TrustedPlayFabRaidBackend::NewFailure(ticket, "InvalidTicket", "Raid attempt was not authorized",
                                                        Disposition::Terminal, 0, origin);
    // A stored record wins over the arguments: damage and heroes passed in are used only when
    // nothing is journaled yet. A fight staged with 500 is sent as 500 even if this call says 0.
    std::optional<PendingAttemptSubmission> record = LoadPendingAttemptSubmission(*scope);
    if (!record) {
        record = BuildPendingAttempt(scope->ownerHash, ticket, damage, heroes);
        if (!record)
            co_return TrustedPlayFabRaidBackend::NewFailure(ticket, "InvalidPayload", "Raid attempt result is invalid",
                                                            Disposition::Terminal, 0, origin);
        // Without a stored journal a kill during the request would lose the damage, so nothing is
        // sent. The failure is retryable because the result itself was valid.
        if (!SavePendingAttemptSubmission(*scope, *record))
            co_return TrustedPlayFabRaidBackend::NewFailure(
                ticket, "OutboxUnavailable", "Could not safely save raid damage", Disposition::Retryable, 0, origin);
    } else if (record->ticket != ticket) {
        // An account scope has one journal slot. Writing the new ticket into it would destroy the
        // earlier result, so that one has to be settled first.
        co_return TrustedPlayFabRaidBackend::NewFailure(ticket, "PendingAttempt",
                                                        "Reconnect to save the previous raid attempt first",
                                                        Disposition::Retryable, 0, origin);
    }
    ClearPendingBeginIntent(*scope, ticket);
    co_return co_await SubmitPendingAttemptCoalesced(*scope, *record, origin);
}

// One send at a time for a ticket: a second caller waits on the running one.
Task<RaidAttemptOutcome> TrustedPlayFabRaidBackend::SubmitPendingAttemptCoalesced(AccountScope scope,
                                                                                  PendingAttemptSubmission record,
                                                                                  std::string origin) {
    // Ticket, owner and account generation must all match before a caller shares the running task.
    // The same ticket under a later generation gets a send of its own.
    if (_activeAttemptSubmission.IsRunning() && _activeAttemptTicket == record.ticket &&
        _activeAttemptOwnerHash == scope.ownerHash && _activeAttemptOwnerGeneration == scope.generation)
        return _activeAttemptSubmission;
    // The identity is set before the send is created, so that a send finishing at once finds its
    // own values to clear.
    _activeAttemptTicket = record.ticket;
    _activeAttemptOwnerHash = scope.ownerHash;
    _activeAttemptOwnerGeneration = scope.generation;
    _activeAttemptSubmission =
        SubmitPendingAttemptAndReleaseAsync(std::move(scope), std::move(record), std::move(origin));
    return _activeAttemptSubmission;
}

// Wraps the send so that the shared slot is freed whether it returns or throws. The exception is
// kept, the slot is released, and then it is thrown again for those who wait on the task.
Task<RaidAttemptOutcome> TrustedPlayFabRaidBackend::SubmitPendingAttemptAndReleaseAsync(AccountScope scope,
                                                                                        PendingAttemptSubmission record,
                                                                                        std::string origin) {
    const auto self = shared_from_this();
    const std::string ticket = record.ticket, owner = scope.ownerHash;
    const int64_t generation = scope.generation;
    std::optional<RaidAttemptOutcome> outcome;
    std::exception_ptr fault;
    try {
        outcome = co_await SubmitPendingAttemptAsync(scope, record, origin);
    } catch (...) {
        fault = std::current_exception();
    }
    // While this send was waiting, one for another ticket or account may have taken the slot.
    // Clearing it without this comparison would let a second caller start a duplicate of that
    // newer send.
    if (_activeAttemptTicket == ticket && _activeAttemptOwnerHash == owner &&
        _activeAttemptOwnerGeneration == generation) {
        _activeAttemptTicket.clear();
        _activeAttemptOwnerHash.clear();
        _activeAttemptOwnerGeneration = 0;
        _activeAttemptSubmission = {};
    }
    if (fault) std::rethrow_exception(fault);
    co_return *outcome;
}

// Sends one journaled attempt and settles the journal by the answer. Acceptance and a terminal
// refusal remove it; a missing answer, a quarantine and other refusals leave it in place.
Task<RaidAttemptOutcome> TrustedPlayFabRaidBackend::SubmitPendingAttemptAsync(AccountScope scope,
                                                                              PendingAttemptSubmission record,
                                                                              std::string origin) {
    const auto self = shared_from_this();
    if (!IsAccountScopeCurrent(scope))
        co_return Failure(record, "StaleAccount", "Account changed while saving raid damage", Disposition::StaleAccount,
                          origin);
    // The raised count is saved before the request, so it survives a kill while the request is
    // under way. A stored 2 becomes 3, and a negative stored value counts as zero and becomes 1.
    record.submitAttempts = std::max(0, record.submitAttempts) + 1;
    if (!SavePendingAttemptSubmission(scope, record))
        co_return Failure(record, "OutboxUnavailable", "Could not safely update raid recovery state",
                          Disposition::Retryable, origin);
    ClearPendingBeginIntent(scope, record.ticket);
    Json heroes = Json::Array();
    for (const std::string& id : record.heroIdsUsed) heroes.Push(id);
    const Json request = Json::Object({{"ticket", record.ticket},
                                       {"damageDealt", std::max<int64_t>(0, record.damageDealt)},
                                       {"heroIdsUsed", heroes},
                                       {"fightLog", ToJson(record.fightLog)}});
    const auto answer =
        Read<RaidCloud::AttemptResult>("RaidSubmitAttempt", co_await CallAsync("RaidSubmitAttempt", request));
    // The account can change during the call, so it is checked again before the result is applied
    // to the raid context.
    const bool current = IsAccountScopeCurrent(scope);
    // Without a readable answer it is unknown whether the service took the damage. The journal
    // stays, and a later try sends the same ticket again.
    if (!answer) {
        co_return current
            ? Failure(record, "NetworkError", "Could not reach the raid server", Disposition::Retryable, origin)
            : Failure(record, "StaleAccount", "Account changed while saving raid damage", Disposition::StaleAccount,
                      origin);
    }
    if (!answer->ok) co_return RefusedOutcome(scope, record, *answer, origin);
    // The key comes from the captured scope, so an accepted attempt is cleared for the account
    // that fought it even after a switch. The raid context below is touched only while that
    // account is still current.
    ClearPendingAttemptSubmission(scope, record.ticket);
    if (!current)
        co_return Failure(record, "StaleAccount", "Raid damage saved for the previous account",
                          Disposition::StaleAccount, origin);
    CompleteContextAttempt(record.ticket);
    co_return AcceptedOutcome(*answer, record, origin);
}

// Reports the service's figures and not the journal's: if 900 was sent and 600 accepted,
// damageDealt is 600. From the record come just the ticket key and the submit count.
RaidAttemptOutcome TrustedPlayFabRaidBackend::AcceptedOutcome(const RaidCloud::AttemptResult& a,
                                                              const PendingAttemptSubmission& record,
                                                              const std::string& origin) const {
    RaidAttemptOutcome o;
    o.success = true;
    o.ticketKey = TicketKey(record.ticket);
    o.damageDealt = a.acceptedDamage;
    o.newPersonalTotal = a.newPersonalTotal;
    o.newRemainingHP = a.remainingHP;
    o.bossDefeated = a.bossDefeated;
    o.newTiersUnlocked = a.newTiersUnlocked;
    o.guildXpAwarded = a.guildXpAwarded;
    RaidCloud::ReadCaps(a, o);
    o.personalDamageBefore = std::max<int64_t>(0, a.personalDamageBefore);
    o.personalDamageRemainingBefore = std::max<int64_t>(0, a.personalDamageRemainingBefore);
    // Either flag in the answer is enough to report the damage as cut by the personal cap.
    o.personalCapClipped = a.personalCapClipped || a.personalCapClamped;
    o.recoveryOrigin = origin;
    o.submitAttempts = std::max(0, record.submitAttempts);
    return o;
}

// Sorts a refusal into three cases: held for review with the journal flagged, terminal with the
// journal removed, or retryable with the journal left as it is. A changed account overrides the
// reported disposition, but the journal of the captured scope is still updated.
RaidAttemptOutcome TrustedPlayFabRaidBackend::RefusedOutcome(const AccountScope& scope, PendingAttemptSubmission record,
                                                             const RaidCloud::AttemptResult& answer,
                                                             const std::string& origin) {
    const std::string error = answer.ErrorName();
    const bool current = IsAccountScopeCurrent(scope);
    if (IsQuarantineError(error)) {
        record.quarantined = true;
        record.quarantineError = error;
        const bool saved = SavePendingAttemptSubmission(scope, record);
        // If the flag could not be stored, the journal on disk is still an unheld one that
        // recovery would send again. The outcome therefore says retryable and not quarantined.
        if (!saved)
            return current ? Failure(record, "OutboxUnavailable", "Could not safely preserve raid review state",
                                     Disposition::Retryable, origin)
                           : Failure(record, "StaleAccount", "Account changed while saving raid damage",
                                     Disposition::StaleAccount, origin);
        return current ? Failure(record, error, answer.Message("Raid attempt needs support review"),
                                 Disposition::Quarantined, origin, answer.retryAfterMs)
                       : Failure(record, "StaleAccount", "Raid attempt needs review for the previous account",
                                 Disposition::StaleAccount, origin);
    }
    const bool terminal = IsTerminalSubmissionError(error);
    if (terminal) {
        // A terminal refusal would only be repeated for this ticket, and a kept journal would
        // block staging the next attempt.
        ClearPendingAttemptSubmission(scope, record.ticket);
        if (current) CompleteContextAttempt(record.ticket);
    }
    // The stale account is tested first, so after a switch the caller sees StaleAccount even when
    // the refusal was terminal and the journal is already gone.
    const Disposition disposition = !current   ? Disposition::StaleAccount
                                    : terminal ? Disposition::Terminal
                                               : Disposition::Retryable;
    return Failure(record, error, answer.Message("Could not save raid damage"), disposition, origin,
                   answer.retryAfterMs);
}

// Looks at the attempt journal before the begin intent, because a fought result must not be
// replaced by the zero-damage close of RecoverBeginAsync. A null result means there was no account
// or nothing to recover.
Task<std::shared_ptr<RaidAttemptOutcome>> TrustedPlayFabRaidBackend::RecoverPendingAttemptAsync(std::string origin) {
    const auto self = shared_from_this();
    origin = NormalizeRecoveryOrigin(origin);
    const auto scope = CaptureAccountScope();
    if (!scope) co_return nullptr;
    if (const auto record = LoadPendingAttemptSubmission(*scope)) {
        // A held record is reported with its stored error and not sent;
        // ReleaseQuarantinedAttemptForRetry has to lift the hold first.
        if (record->quarantined)
            co_return std::make_shared<RaidAttemptOutcome>(Failure(*record, record->quarantineError,
                                                                   "Raid attempt needs support review",
                                                                   Disposition::Quarantined, origin));
        co_return std::make_shared<RaidAttemptOutcome>(co_await SubmitPendingAttemptCoalesced(*scope, *record, origin));
    }
    if (auto begin = LoadPendingBeginIntent(*scope)) co_return co_await RecoverBeginAsync(*scope, *begin);
    co_return nullptr;
}

// An attempt begun and never staged closes with nothing dealt, under the ticket it had or one asked for again.
Task<std::shared_ptr<RaidAttemptOutcome>> TrustedPlayFabRaidBackend::RecoverBeginAsync(AccountScope scope,
                                                                                       PendingBeginIntent record) {
    const auto self = shared_from_this();
    const std::string origin = "begin_recovery";
    std::string ticket = record.resolvedTicket;
    RaidAttemptTicket begun;
    // A ticket that the intent already carries is reused. Only without a valid one is a new begin
    // requested, for the same heroes, and an unusable answer leaves the ticket empty.
    if (!IsValidTicket(ticket)) {
        begun = co_await BeginWithScope(scope, record.heroIds);
        ticket = begun.success && IsValidTicket(begun.ticket) ? begun.ticket : "";
    }
    // Going through the normal submit path journals the zero damage first and only then clears the
    // begin intent, so a kill here can still be recovered.
    if (!ticket.empty())
        co_return std::make_shared<RaidAttemptOutcome>(
            co_await SubmitAttemptWithOriginAsync(ticket, 0, record.heroIds, origin));
    // The intent is read again after the begin request. If it is still there a later recovery can
    // try once more; if it is gone nothing is left to retry, and the failure is terminal.
    const bool stillJournaled = static_cast<bool>(LoadPendingBeginIntent(scope));
    co_return std::make_shared<RaidAttemptOutcome>(TrustedPlayFabRaidBackend::NewFailure(
        "", "PendingBegin", begun.message.empty() ? "Could not recover the reserved raid party" : begun.message,
        stillJournaled ? Disposition::Retryable : Disposition::Terminal, 0, origin));
}

}  // namespace qv
