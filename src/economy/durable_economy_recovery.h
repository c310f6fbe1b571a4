// Replays the journalled economy requests that were sent but never confirmed, under the request id and payload of
// their first send, and settles the committed ones whose result has not reached the profile by reading the server's
// profile back. One pass runs at a time; when work remains it wakes itself later.
#pragma once

#include <cstdint>
#include <string>

#include "base/date_time.h"
#include "economy/durable_pending_economy.h"
#include "engine/async/task.h"

namespace qv {

class GameServices;
struct TrustedProfileSnapshot;

namespace DurableEconomyRecovery {

inline constexpr int MaxMutationRequestsPerPass = 4;
inline constexpr int MaxProjectionReadbacksPerPass = 1;
inline constexpr int BacklogContinuationDelaySeconds = 30;
inline constexpr int MaxDeferredWakeSeconds = 900;

// Runs one pass, or asks the running pass for another.
Task<> RunAsync(bool notifyPlayer);
bool IsRunning();

// The parts of a pass.
Task<bool> RepairProjectionOutboxAsync(GameServices* services, std::string ownerToken);
// True when the entry was settled: committed, refused in a way that proves no change, or already in the profile.
Task<bool> RecoverOneAsync(GameServices* services, DurablePendingEconomy::EntryRef entry);
bool RecoveryContextIsCurrent(const std::string& ownerToken);
bool RecoveryContextIsCurrent(const GameServices* services);
void ScheduleDeferredWake();
// The delay of the next wake for the journal's next attempt.
int DeferredWakeDelaySeconds(DateTime now, DateTime nextAttempt);

// How a replay is recorded.
bool ResolveCommitted(GameServices* services, const DurablePendingEconomy::Entry& entry, bool alreadyProcessed,
                      bool reportedProfilePending, const std::shared_ptr<TrustedProfileSnapshot>& snapshot,
                      const std::string& errorCode, const std::string& errorMessage, DateTime started);
// Applies the server's profile to the current one unless the upgrade queue holds it back.
bool ApplyTrusted(GameServices* services, const std::shared_ptr<TrustedProfileSnapshot>& snapshot);
// True when the failure proves that nothing changed.
bool ResolveFailure(const DurablePendingEconomy::Entry& entry, const std::string& errorCode,
                    const std::string& errorMessage, DateTime started);
bool ResolveCorrupt(const DurablePendingEconomy::Entry& entry);
bool ResolveMismatch(const DurablePendingEconomy::Entry& entry);
int64_t ElapsedMs(DateTime started);

}  // namespace DurableEconomyRecovery
}  // namespace qv
