/*
 * Holds one trusted status for the whole process, together with the backend, player and account
 * generation it was read for. Caching, confirming a claim and rejecting a projection change it
 * under one mutex and advance the revision. A claim takes a snapshot with its revision and can
 * later ask whether both still stand. Readers capture the account first and then compare it with
 * the stored owner, so a status left by another account is refused.
 */
#include "events/weekly_arena_event_trusted_status.h"

#include <limits>
#include <mutex>

#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "events/weekly_arena_event_manager.h"

namespace qv {
namespace {

using Manager = WeeklyArenaEventManager;

struct Trusted {
    std::mutex sync;
    std::optional<WeeklyArenaEventStatus> status;
    std::shared_ptr<IBackendService> owner;
    std::string playerId;
    int64_t accountGeneration = -1;
    int64_t revision = 0;

    // Wraps to 1, never to 0, which is the starting value and the one a failed snapshot reports.
    void Advance() { revision = revision == std::numeric_limits<int64_t>::max() ? 1 : revision + 1; }
    // Call with `sync` held. The backend is compared by pointer, so a new backend object for the
    // same player does not match.
    bool Belongs(const AccountFence& context) const {
        return status && status->success && owner == context.backend && playerId == context.playerId &&
               accountGeneration == context.serverGeneration;
    }
};

Trusted& State() {
    static Trusted trusted;
    return trusted;
}

}  // namespace

// Returns a fence only when backend, profile and player id are present and agree with each other.
// The last check catches an account change during the earlier ones.
std::optional<AccountFence> WeeklyArenaEventTrustedStatus::TryCaptureContext() {
    AccountFence context = AccountFence::Capture();
    if (!context.backend || !context.profile || context.playerId.empty() || !context.OwnsProfile() ||
        context.backend->PlayerId() != context.playerId || !context.IsCurrent()) {
        return std::nullopt;
    }
    return context;
}

void WeeklyArenaEventTrustedStatus::Cache(const AccountFence& context, const WeeklyArenaEventStatus& status) {
    if (!status.success) return;
    Trusted& trusted = State();
    const std::lock_guard lock(trusted.sync);
    // Repeated under the lock, since the account may have changed while this thread waited for it.
    if (!context.IsCurrent()) return;
    trusted.owner = context.backend;
    trusted.playerId = context.playerId;
    trusted.accountGeneration = context.serverGeneration;
    trusted.status = status;
    trusted.Advance();
}

int64_t Manager::TrustedStatusRevision() {
    const std::lock_guard lock(State().sync);
    return State().revision;
}

// Both outputs are cleared first, so a refusal never leaves old values in them. Status and
// revision are copied under one lock and therefore belong together.
bool Manager::TryGetTrustedProgressSnapshot(std::string_view eventId, WeeklyArenaEventStatus& status,
                                            int64_t& revision) {
    status = {};
    revision = 0;
    const std::optional<AccountFence> context = WeeklyArenaEventTrustedStatus::TryCaptureContext();
    if (!context || context->backend->IsOffline()) return false;
    Trusted& trusted = State();
    const std::lock_guard lock(trusted.sync);
    if (!trusted.Belongs(*context) || trusted.status->eventId != eventId || !trusted.status->progressEnabled ||
        !trusted.status->canClaimProgress) {
        return false;
    }
    status = *trusted.status;
    revision = trusted.revision;
    return true;
}

// True only while nothing has touched the trusted status since the snapshot: a revision of 4 fails
// once a refresh has made it 5, even if the contents are equal.
bool Manager::IsTrustedProgressContextCurrent(std::string_view playerId, std::string_view eventId, int64_t revision) {
    const std::optional<AccountFence> context = WeeklyArenaEventTrustedStatus::TryCaptureContext();
    if (!context || context->backend->IsOffline() || context->playerId != playerId) return false;
    Trusted& trusted = State();
    const std::lock_guard lock(trusted.sync);
    return trusted.Belongs(*context) && revision == trusted.revision && trusted.status->eventId == eventId;
}

void Manager::ApplyConfirmedProgressClaim(std::string_view playerId, const WeeklyArenaProgressClaimResult& result) {
    if (!result.success || result.eventId.empty()) return;
    const std::optional<AccountFence> context = WeeklyArenaEventTrustedStatus::TryCaptureContext();
    if (!context || context->playerId != playerId) return;
    Trusted& trusted = State();
    const std::lock_guard lock(trusted.sync);
    if (!trusted.Belongs(*context) || trusted.status->eventId != result.eventId) return;
    // Battles only go up, so a response carrying 6 cannot lower a cached 8. The claimed mask is
    // taken from the server as it is, apart from a floor of 0.
    trusted.status->completedBattles = std::max(trusted.status->completedBattles, result.completedBattles);
    trusted.status->progressClaimedMask = std::max(0, result.progressClaimedMask);
    ReconcileMilestones(*trusted.status);
    trusted.Advance();
}

Event<const std::string&, const std::string&, int, const std::string&>& Manager::InstantProgressProjectionRejected() {
    static Event<const std::string&, const std::string&, int, const std::string&> event;
    return event;
}

// Drops the trusted status if it is for the rejected player and event, so another instant claim
// needs a fresh status first. Listeners are told either way.
void Manager::NotifyInstantProgressProjectionRejected(const std::string& playerId, const std::string& eventId,
                                                      int targetMask, const std::string& message) {
    {
        Trusted& trusted = State();
        const std::lock_guard lock(trusted.sync);
        if (trusted.playerId == playerId && trusted.status && trusted.status->eventId == eventId) {
            trusted.status.reset();
            trusted.Advance();
        }
    }
    // Raised after the lock is released: the mutex is not recursive, and a handler that asks for
    // the trusted status or its revision would otherwise block on it.
    try {
        InstantProgressProjectionRejected().RaiseOrThrow(playerId, eventId, targetMask, message);
    } catch (const std::exception& fault) {
        Log::Warning("[ArenaEvent] Projection rejection handler failed: {}", fault.what());
    }
}

}  // namespace qv
