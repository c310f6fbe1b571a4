// The per-account journal of economy requests to the server: each is recorded before it is sent and resolved after the
// answer, so that one which was never confirmed can be finished later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"

namespace qv::DurablePendingEconomy {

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
    QV_RECORD(flow, action, itemId, requestId, payload, createdUtc, retryCount, lastAttemptClientUtc,
              nextAttemptClientUtc, lastErrorCode, accountSwitchSafeSuspended, quarantined, quarantineReason,
              quarantinedUtc)
};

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

void BindAccount(std::string_view playerId);
void ResetForAccountChange();

// An entry that is neither quarantined nor suspended.
bool HasBlockingPending();
std::optional<Entry> GetPending(std::string_view flow, std::string_view action);

void Put(std::string_view flow, std::string_view action, std::string_view itemId, std::string_view requestId,
         std::string_view payload);
void MarkActive(std::string_view flow, std::string_view requestId);
void Resolve(std::string_view flow, std::string_view requestId, const Outcome& outcome);
// The entry stays in the journal, but blocks nothing and is never sent again.
void Quarantine(const Entry& entry, std::string_view reason, std::string_view errorCode);
void QueueProjectionRepair(std::string_view flow, std::string_view action, std::string_view itemId,
                           std::string_view requestId, std::string_view errorCode);
void CompleteProjectionRepair(std::string_view flow, std::string_view requestId, std::string_view source,
                              int64_t latencyMs);

// Whether a refusal proves that the server changed nothing.
bool IsDefinitiveNoChange(std::string_view errorCode, std::string_view errorMessage);

}  // namespace qv::DurablePendingEconomy
