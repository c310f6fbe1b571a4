// The per-account journal of economy requests to the server: each is recorded before it is sent and resolved after the
// answer, so that one which was never confirmed can be finished later. A request that the server committed but the
// device could not apply leaves a projection repair, which a read-back of the server's profile settles.
//
// All of it is static, on the main thread, and saved to the preference store before any operation returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/record.h"

namespace qv::DurablePendingEconomy {

inline constexpr const char* PrefsPrefix = "durable_economy_outbox_v1_";
inline constexpr int JournalVersion = 2;
inline constexpr int MaxEntries = 24;
inline constexpr int MaxProjectionRepairEntries = 24;
inline constexpr int MaxResolutionRecords = 48;
inline constexpr int ForegroundMutationGraceSeconds = 15;
inline constexpr int InFlightLeaseSeconds = 45;

struct Entry {
    std::string flow;
    std::string action;
    std::string itemId;
    std::string requestId;
    std::string payload;  // the request record as JSON, replayed unchanged
    std::string createdUtc;
    int retryCount = 0;
    std::string lastAttemptClientUtc;
    std::string nextAttemptClientUtc;
    std::string lastErrorCode;
    bool accountSwitchSafeSuspended = false;
    bool quarantined = false;
    std::string quarantineReason;
    std::string quarantinedUtc;
    // A quarantined entry stays for the record, but once a trusted profile was read after its quarantine the
    // server's state is known and the entry blocks nothing any more.
    std::string settledByReadbackUtc;
    QV_RECORD(flow, action, itemId, requestId, payload, createdUtc, retryCount, lastAttemptClientUtc,
              nextAttemptClientUtc, lastErrorCode, accountSwitchSafeSuspended, quarantined, quarantineReason,
              quarantinedUtc, settledByReadbackUtc)
};

// A committed request whose result still waits for the server's profile.
struct ProjectionRepairEntry {
    std::string flow;
    std::string action;
    std::string itemId;
    std::string requestId;
    std::string createdUtc;
    int retryCount = 0;
    std::string nextAttemptClientUtc;
    std::string lastErrorCode;
    bool quarantined = false;
    std::string quarantineReason;
    std::string quarantinedUtc;
    QV_RECORD(flow, action, itemId, requestId, createdUtc, retryCount, nextAttemptClientUtc, lastErrorCode, quarantined,
              quarantineReason, quarantinedUtc)
};

// How a request was resolved, kept a while so that a late or repeated answer is recognised.
struct ResolutionRecord {
    std::string flow;
    std::string requestId;
    std::string status;
    std::string resolvedUtc;
    QV_RECORD(flow, requestId, status, resolvedUtc)
};

struct Journal {
    int version = JournalVersion;
    std::vector<std::shared_ptr<Entry>> entries;
    std::vector<std::shared_ptr<ProjectionRepairEntry>> projectionRepairs;
    std::vector<ResolutionRecord> resolutions;
    QV_RECORD(version, entries, projectionRepairs, resolutions)
};

using EntryRef = std::shared_ptr<const Entry>;
using RepairRef = std::shared_ptr<const ProjectionRepairEntry>;

// How a request ended.
struct Outcome {
    bool committed = false;
    bool alreadyProcessed = false;
    bool profileSyncPending = false;
    std::string errorCode;
    std::string errorMessage;
    int64_t latencyMs = 0;
    bool retainAfterCommit = false;  // the server committed it, but the device could not apply the result
};

// A server's answer that committed the request: kept until the server's profile confirms what the device shows, unless
// that profile has been `applied` already (and then its sync is pending only as the answer said).
template <typename Answer>
Outcome CommittedOutcome(const Answer& answer, int64_t latencyMs, bool applied = false, bool syncPending = true) {
    return {.committed = true,
            .alreadyProcessed = answer.alreadyProcessed,
            .profileSyncPending = syncPending || !applied,
            .errorCode = answer.errorCode,
            .errorMessage = answer.errorMessage,
            .latencyMs = latencyMs,
            .retainAfterCommit = !applied};
}

// A committed answer that the device could not apply: kept, as "client_apply_pending", until the server's profile
// repairs what the device shows.
inline Outcome UnappliedOutcome(bool alreadyProcessed, std::string message, int64_t latencyMs = 0) {
    return {.committed = true,
            .alreadyProcessed = alreadyProcessed,
            .profileSyncPending = true,
            .errorCode = "client_apply_pending",
            .errorMessage = std::move(message),
            .latencyMs = latencyMs,
            .retainAfterCommit = true};
}

// Binding. An account's journal stays under its own key when another account is bound.
void BindAccount(std::string_view playerId);
void ResetForAccountChange();
std::string OwnerToken();
bool IsCurrentOwner(std::string_view ownerToken);
// "sha256:" and the digest of "economy-owner:" and the trimmed id; empty for a blank id.
std::string OwnerTokenFor(std::string_view playerId);

// Pending state. These four never bind.
bool HasPending();
// An entry that is neither quarantined nor suspended.
bool HasBlockingPending();
bool HasProjectionRepairPending();
bool HasRecoverablePending();

// Look-ups. Quarantined and suspended entries are seen too, until a trusted read-back has settled a quarantine.
std::string GetPendingRequestId(std::string_view flow, std::string_view action, std::string_view itemId);
std::optional<Entry> GetPending(std::string_view flow, std::string_view action);
std::vector<EntryRef> Snapshot();
std::vector<RepairRef> ProjectionRepairSnapshot();
// This very entry is still in the journal.
bool IsCurrentEntry(const EntryRef& entry);
bool IsMutationDue(const EntryRef& entry, DateTime now);
bool IsProjectionRepairDue(const RepairRef& repair, DateTime now);
// A request was recorded less than 15 s ago and has not failed yet: a screen may still be waiting for its answer.
bool HasForegroundMutationLease(DateTime now);
// The earliest next attempt of any live entry or repair; DateTime::Max() when there is none.
DateTime NextAutomaticRecoveryUtc(DateTime now);

// Changes.
void Put(std::string_view flow, std::string_view action, std::string_view itemId, std::string_view requestId,
         std::string_view payload);
void Resolve(std::string_view flow, std::string_view requestId, const Outcome& outcome);
// Keeps the next attempt 45 s away while a recovery attempt is in flight. False when the entry cannot be attempted.
bool MarkRecoveryAttempt(const EntryRef& entry, std::string_view ownerToken, DateTime now);
// Wakes a suspended entry; it becomes due 15 s later.
void MarkActive(std::string_view flow, std::string_view requestId);
// The entry stays in the journal, but blocks nothing and is never sent again.
void Quarantine(const Entry& entry, std::string_view reason, std::string_view errorCode);
void QueueProjectionRepair(std::string_view flow, std::string_view action, std::string_view itemId,
                           std::string_view requestId, std::string_view errorCode);
void ResolveProjectionRepairPass(std::string_view ownerToken, const std::vector<RepairRef>& attempted,
                                 bool readbackApplied, std::string_view errorCode, int64_t latencyMs);
void CompleteProjectionRepair(std::string_view flow, std::string_view requestId, std::string_view source,
                              int64_t latencyMs);

// Whether a refusal proves that the server changed nothing.
bool IsDefinitiveNoChange(std::string_view errorCode, std::string_view errorMessage);
bool IsAmbiguous(std::string_view errorCode, std::string_view errorMessage);

}  // namespace qv::DurablePendingEconomy
