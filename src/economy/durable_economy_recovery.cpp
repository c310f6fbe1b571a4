/*
 * Drives a recovery pass from its claim to its follow-up. RunAsync takes the shared Running slot,
 * sends due journal entries oldest first, then reads the server's profile back for the repairs
 * still queued, and ends by starting a further pass or setting a timer. The account can change
 * while a coroutine waits, so code that resumes asks RecoveryContextIsCurrent whether the same
 * owner, backend and profile are in place before it records anything. The Resolve helpers are the
 * endings that flow replays share for recording an answer.
 */
#include "economy/durable_economy_recovery.h"

#include <algorithm>
#include <cmath>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/durable_economy_recovery_flows.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene/application.h"
#include "ui/common/toast.h"

namespace qv::DurableEconomyRecovery {
namespace {

namespace Journal = DurablePendingEconomy;
using Journal::EntryRef;

constexpr const char* kLogTag = "[EconomyRecovery] ";

// The identity that a pass started under. The backend and profile pointers own their objects, so
// neither can be freed and its address reused during the pass, which would let the comparison in
// RecoveryContextIsCurrent accept a different object.
struct RunningPass {
    bool running = false;
    std::string ownerToken;
    const GameServices* services = nullptr;
    std::shared_ptr<IBackendService> backend;
    std::shared_ptr<PlayerProfile> profile;
};

RunningPass& Running() {
    static RunningPass pass;
    return pass;
}
// Counts calls to RunAsync, including those that return at once, so that a running pass can tell
// another was asked for meanwhile.
int64_t& RunRequestSerial() {
    static int64_t serial = 0;
    return serial;
}
// Names the latest timer. Setting a new one raises the number, and a sleeper that wakes with an
// older number ends without running.
int& DeferredWakeGeneration() {
    static int generation = 0;
    return generation;
}

bool HasWork() { return Journal::HasBlockingPending() || Journal::HasProjectionRepairPending(); }

// Oldest first, as recorded.
std::vector<EntryRef> OldestFirst() {
    // The snapshot holds its own pointers, so a replay may erase its entry from the journal while
    // the caller still loops over this list.
    std::vector<EntryRef> entries = Journal::Snapshot();
    StableSort(entries, [](const EntryRef& a, const EntryRef& b) { return a->createdUtc < b->createdUtc; });
    return entries;
}

Task<bool> ReplayDueEntriesAsync(GameServices* services, std::string ownerToken) {
    bool settledAny = false;
    int replayed = 0;
    for (const EntryRef& entry : OldestFirst()) {
        // Skipped entries do not count towards the limit: of six due entries four are sent and two
        // wait for a later pass.
        if (replayed >= MaxMutationRequestsPerPass || !RecoveryContextIsCurrent(ownerToken)) break;
        const DateTime now = Clock::UtcNow();
        // The mark comes last in the chain, so an attempt is noted just for an entry that passed
        // the other tests, and an entry that cannot be marked is not sent.
        if (!entry || entry->requestId.empty() || !Journal::IsMutationDue(entry, now) ||
            !Journal::MarkRecoveryAttempt(entry, ownerToken, now))
            continue;
        ++replayed;
        if (co_await RecoverOneAsync(services, entry)) settledAny = true;
    }
    co_return settledAny;
}

Task<bool> RunPassAsync(GameServices* services, std::string ownerToken) {
    bool settledAny = co_await ReplayDueEntriesAsync(services, ownerToken);
    // The readback follows the replays so that repairs they queued can be considered in the same
    // pass. It is left out while a foreground mutation holds the lease.
    if (RecoveryContextIsCurrent(ownerToken) && !Journal::HasForegroundMutationLease(Clock::UtcNow())) {
        if (co_await RepairProjectionOutboxAsync(services, ownerToken)) settledAny = true;
    }
    co_return settledAny;
}

Task<> WakeAfterDelayAsync(std::string ownerToken, int generation, int delaySeconds) {
    co_await Delay(std::max(1, delaySeconds) * 1000);
    // Tested after the sleep, since a newer timer, a quit, a loss of focus or another account may
    // have come in between.
    if (generation != DeferredWakeGeneration() || Application::IsQuitRequested() || !Application::IsFocused() ||
        !Journal::IsCurrentOwner(ownerToken))
        co_return;
    co_await RunAsync(false);
}

}  // namespace

Task<> RunAsync(bool notifyPlayer) {
    // Raised before the early returns, because a call that finds a pass running leaves its wish
    // behind in this number alone.
    const int64_t serial = ++RunRequestSerial();
    if (Running().running || !HasWork()) co_return;
    GameServices* services = GameServices::Instance();
    if (!services || !services->Backend() || !services->CurrentPlayer() || services->Backend()->IsOffline()) co_return;
    const std::string ownerToken = Journal::OwnerToken();
    if (ownerToken.empty()) co_return;

    // Claimed before the first co_await; a second call that arrives while this one waits then sees
    // the slot taken.
    Running() = {true, ownerToken, services, services->Backend(), services->CurrentPlayer()};
    bool settledAny = false;
    try {
        settledAny = co_await RunPassAsync(services, ownerToken);
    } catch (...) {
        Running() = {};
        throw;
    }
    // Released before the follow-up below, which would otherwise return at the running check.
    Running() = {};
    if (notifyPlayer && settledAny) Toast::Show("Previous purchase rewards recovered.", 3.5f);
    // A pass that began as request 5 and now reads 6 was asked for again while it ran, so it
    // starts over at once if work remains. Otherwise the next attempt is left to the timer.
    if (RunRequestSerial() != serial && HasWork()) {
        RunAsync(notifyPlayer);
    } else {
        ScheduleDeferredWake();
    }
}

bool IsRunning() { return Running().running; }

// False once the pass has ended, the account has been rebound, or the services, backend or profile
// object has been replaced. A replay that gets false leaves its entry in the journal.
bool RecoveryContextIsCurrent(const std::string& ownerToken) {
    const RunningPass& pass = Running();
    GameServices* services = GameServices::Instance();
    return pass.running && !ownerToken.empty() && ownerToken == pass.ownerToken &&
           Journal::IsCurrentOwner(ownerToken) && services && services == pass.services &&
           services->Backend() == pass.backend && services->CurrentPlayer() == pass.profile;
}

bool RecoveryContextIsCurrent(const GameServices* services) {
    return services && services == Running().services && RecoveryContextIsCurrent(Running().ownerToken);
}

int DeferredWakeDelaySeconds(DateTime now, DateTime nextAttempt) {
    if (nextAttempt <= now) return BacklogContinuationDelaySeconds;
    // Rounded up so that the timer does not fire just before the entry is due: 12.2 seconds become
    // 13 and 0.4 becomes 1. Two hours, 7200 seconds, are cut to 900, after which a new delay is
    // worked out. An attempt already due waits the 30 seconds of a backlog.
    const double seconds = std::ceil((nextAttempt - now).TotalSeconds());
    return static_cast<int>(std::clamp(seconds, 1.0, static_cast<double>(MaxDeferredWakeSeconds)));
}

void ScheduleDeferredWake() {
    if (!Journal::HasRecoverablePending()) return;
    const DateTime now = Clock::UtcNow();
    const DateTime next = Journal::NextAutomaticRecoveryUtc(now);
    // The maximum date stands for no automatic attempt, so no timer is set.
    if (next == DateTime::Max()) return;
    WakeAfterDelayAsync(Journal::OwnerToken(), ++DeferredWakeGeneration(), DeferredWakeDelaySeconds(now, next));
}

Task<bool> RepairProjectionOutboxAsync(GameServices* services, std::string ownerToken) {
    const DateTime now = Clock::UtcNow();
    std::vector<Journal::RepairRef> due;
    for (const auto& repair : Journal::ProjectionRepairSnapshot()) {
        if (Journal::IsProjectionRepairDue(repair, now)) due.push_back(repair);
    }
    // One readback serves all due repairs, since the profile it fetches covers the whole account.
    if (due.empty() || !services) co_return false;
    bool applied = false;
    std::string errorCode;
    try {
        applied = co_await services->RefreshTrustedProfileAsync(true);
        if (!applied) errorCode = "trusted_readback_unavailable";
    } catch (const std::exception& fault) {
        if (!RecoveryContextIsCurrent(ownerToken)) co_return false;
        errorCode = "trusted_readback_exception";
        Log::Warning("{}Projection readback failed: {}", kLogTag, fault.what());
    }
    if (!RecoveryContextIsCurrent(ownerToken)) co_return false;
    // Failed readbacks are reported here too, with their error code, so that the journal hears of
    // the attempt either way.
    Journal::ResolveProjectionRepairPass(ownerToken, due, applied, errorCode, ElapsedMs(now));
    co_return applied;
}

Task<bool> RecoverOneAsync(GameServices* services, EntryRef entry) {
    const DateTime started = Clock::UtcNow();
    try {
        // Awaited inside the try block, because returning the task itself would let its exceptions
        // pass this handler by.
        co_return co_await ReplayByFlowAsync(services, entry, started);
    } catch (const std::exception& fault) {
        if (!RecoveryContextIsCurrent(services)) co_return false;
        // A flow may have resolved the entry before it threw. Resolving it again would just be
        // reported as a duplicate answer.
        if (Journal::IsCurrentEntry(entry)) {
            Journal::Resolve(
                entry->flow, entry->requestId,
                {.errorCode = "recovery_exception", .errorMessage = fault.what(), .latencyMs = ElapsedMs(started)});
        }
        Log::Warning("{}{} recovery failed: {}", kLogTag, entry->flow, fault.what());
        co_return false;
    }
}

bool ApplyTrusted(GameServices* services, const std::shared_ptr<TrustedProfileSnapshot>& snapshot) {
    if (!services || !snapshot || !snapshot->success || !services->CurrentPlayer()) return false;
    PlayerProfile& profile = *services->CurrentPlayer();
    // A deferred snapshot counts as not applied, so the caller leaves the projection repair
    // queued.
    if (OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(profile, *snapshot)) return false;
    profile.ApplyTrustedSnapshot(*snapshot, true, false);
    return true;
}

bool ResolveCommitted(GameServices* services, const Journal::Entry& entry, bool alreadyProcessed,
                      bool reportedProfilePending, const std::shared_ptr<TrustedProfileSnapshot>& snapshot,
                      const std::string& errorCode, const std::string& errorMessage, DateTime started) {
    // Copied first because Resolve takes the entry out of the journal.
    const std::string flow = entry.flow, requestId = entry.requestId;
    // The commit is recorded with a queued repair before the profile is touched. If applying the
    // snapshot throws or is deferred, the repair remains and a later readback brings the profile
    // up to date; the request itself is not sent again.
    Journal::Resolve(flow, requestId,
                     {.committed = true,
                      .alreadyProcessed = alreadyProcessed,
                      .profileSyncPending = true,
                      .errorCode = errorCode,
                      .errorMessage = errorMessage,
                      .latencyMs = ElapsedMs(started),
                      .retainAfterCommit = true});
    try {
        if (ApplyTrusted(services, snapshot) && !reportedProfilePending)
            Journal::CompleteProjectionRepair(flow, requestId, "trusted_response", ElapsedMs(started));
    } catch (const std::exception& fault) {
        Log::Warning("{}Mutation committed; projection remains queued: {}", kLogTag, fault.what());
    }
    return true;
}

bool ResolveFailure(const Journal::Entry& entry, const std::string& errorCode, const std::string& errorMessage,
                    DateTime started) {
    const std::string flow = entry.flow, requestId = entry.requestId;
    Journal::Resolve(flow, requestId,
                     {.errorCode = errorCode, .errorMessage = errorMessage, .latencyMs = ElapsedMs(started)});
    // The same rule by which Classify drops an entry as rejected. Any other failure leaves the
    // entry to be retried or quarantined.
    return Journal::IsDefinitiveNoChange(errorCode, errorMessage);
}

bool ResolveCorrupt(const Journal::Entry& entry) {
    // Quarantine keeps the entry as evidence, and false tells the pass that nothing was settled.
    Journal::Quarantine(entry, "journal_payload_invalid", "journal_payload_invalid");
    return false;
}

bool ResolveMismatch(const Journal::Entry& entry) {
    Journal::Quarantine(entry, "response_identity_mismatch", "response_mismatch");
    return false;
}

int64_t ElapsedMs(DateTime started) {
    // The wall clock can be set back during a call: a start at 12:00:05 and an end at 12:00:03
    // give 0, not -2000.
    return std::max<int64_t>(0, static_cast<int64_t>((Clock::UtcNow() - started).TotalMilliseconds()));
}

}  // namespace qv::DurableEconomyRecovery
