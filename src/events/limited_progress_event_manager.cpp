/*
 * Keeps one process-wide record of the last status the backend confirmed, with its account and a
 * revision number, and judges online claims against it. GetStatus starts or joins a load, which
 * caches the backend's answer and returns a copy overlaid with claims still in the outbox. Claim
 * goes straight to the backend when offline; online it needs a trusted status for the same event,
 * so a successful load or confirmed claim has to come first. The outbox then reports back, which
 * either replaces the cached status or drops it, and both advance the revision.
 */
#include "events/limited_progress_event_manager.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "events/limited_progress_event_catalog.h"
#include "ui/common/localization_manager.h"

namespace qv {
namespace {

using Status = LimitedProgressEventStatus;
using ClaimResult = LimitedProgressEventClaimResult;

constexpr const char* kUnavailable = "limited_event.unavailable";
constexpr const char* kAccountChanged = "limited_event.account_changed";

// The in-flight load and the trusted status carry separate accounts, because a load may start for
// a new player while the cache still belongs to the previous one.
struct State {
    Task<Status> statusInFlight;
    AccountFence statusAccount;
    std::optional<Status> trustedStatus;
    AccountFence trustedAccount;
    int64_t trustedStatusRevision = 0;
} state;

Status FailStatus(std::string code, const char* messageKey) {
    return {.errorCode = std::move(code), .errorMessage = LocalizationManager::Get(messageKey)};
}

enum class Retry { No, Yes };

// A claim result extends the status, so the failure is built as a status and wrapped, then given
// the event id and the retry hint.
ClaimResult FailClaim(std::string eventId, std::string code, const char* messageKey, Retry retry) {
    ClaimResult result{FailStatus(std::move(code), messageKey)};
    result.eventId = std::move(eventId);
    result.retryable = retry == Retry::Yes;
    return result;
}

// Restarts at 1 rather than overflow.
void AdvanceRevision() {
    state.trustedStatusRevision = state.trustedStatusRevision == INT64_MAX ? 1 : state.trustedStatusRevision + 1;
}

// Status, account and revision change together here; storing a status without the other two would
// let IsTrusted accept it for the wrong player.
void CacheTrustedStatus(const AccountFence& account, const Status& status) {
    state.trustedStatus = status;
    state.trustedAccount = account;
    AdvanceRevision();
}

// Works on its own copy, so the cache keeps the backend's masks. With claimedMask 0b001,
// claimableMask 0b110 and a pending mask of 0b010, the result is claimed 0b011 and claimable
// 0b100, and milestone 1 is flagged as claimed.
Status BuildPresentedStatus(Status status, std::string_view playerId) {
    const int pending = OptimisticClaimCoordinator::GetPendingLimitedProgressEventMask(playerId, status.eventId);
    status.claimedMask = (status.claimedMask | pending) & LimitedProgressEventCatalog::kAllMilestonesMask;
    status.claimableMask &= ~pending;
    // Bounds the loop by both the list and the seven mask bits, so a short list is not overrun and
    // a long one is left alone past the seventh entry.
    const int count = std::min(Count(status.milestones), LimitedProgressEventCatalog::MaxMilestoneCount);
    for (int index = 0; index < count; ++index) {
        if ((pending & (1 << index)) == 0) continue;
        status.milestones[index].claimed = true;
        status.milestones[index].claimable = false;
    }
    return status;
}

Task<Status> LoadStatus(AccountFence account) {
    // Lets the callers of this frame share the load, however fast the backend answers.
    co_await NextFrame();
    Status status;
    try {
        status = co_await account.backend->GetLimitedProgressEventStatus();
    } catch (const std::exception& fault) {
        Log::Warning("[LimitedProgressEvent] Status failed: {}", fault.what());
        co_return FailStatus("status_failed", kUnavailable);
    }
    // The player may have changed while the request was out. The answer is then neither cached nor
    // shown, since it belongs to the earlier account.
    if (!account.IsCurrent()) co_return FailStatus("account_changed", kAccountChanged);
    if (!status.success) co_return status;
    // The backend's status is cached before the overlay, so pending claims never count as
    // confirmed. An unsuccessful answer has already returned above and leaves the older trusted
    // status in place.
    CacheTrustedStatus(account, status);
    co_return BuildPresentedStatus(std::move(status), account.playerId);
}

Task<ClaimResult> ClaimLocalAsync(AccountFence account, std::string eventId, int targetMask) {
    // The id depends only on event and mask, so a repeat of the same claim carries the same id.
    // Mask 127 gives the suffix "7F".
    const std::string requestId = fmt::format("lpe_{}_{:X}", eventId, targetMask);
    ClaimResult result;
    try {
        result = co_await account.backend->ClaimLimitedProgressEventRewards(eventId, targetMask, requestId);
    } catch (const std::exception& fault) {
        Log::Warning("[LimitedProgressEvent] Claim failed: {}", fault.what());
        co_return FailClaim(eventId, "claim_failed", kUnavailable, Retry::Yes);
    }
    // The backend may have granted the claim by now, but its result is withheld from a different
    // player and marked as not worth retrying.
    co_return account.IsCurrent() ? result : FailClaim(eventId, "account_changed", kAccountChanged, Retry::No);
}

// Whether the server vouched for this event's status to the player who is signed in now.
bool IsTrusted(std::string_view eventId) {
    // The optional is tested before it is read, so the order of these conditions matters.
    return GameServices::IsOnline() && state.trustedAccount.IsCurrent() && state.trustedAccount.OwnsProfile() &&
           state.trustedStatus && state.trustedStatus->eventId == eventId;
}

}  // namespace

Task<Status> LimitedProgressEventManager::GetStatus() {
    const AccountFence account = AccountFence::Capture();
    if (!account.backend) return FromResult(FailStatus("backend_unavailable", kUnavailable));
    // A running load is joined only if it was started for the current account; otherwise a new one
    // takes its place, so a player who has just signed in does not receive the previous player's
    // load.
    if (!state.statusInFlight.IsRunning() || !state.statusAccount.IsCurrent()) {
        state.statusAccount = account;
        state.statusInFlight = LoadStatus(account);
    }
    return state.statusInFlight;
}

Task<ClaimResult> LimitedProgressEventManager::Claim(std::string eventId, int targetMask) {
    const AccountFence account = AccountFence::Capture();
    if (!account.backend || eventId.empty() || targetMask <= 0) {
        return FromResult(FailClaim(eventId, "invalid_request", kUnavailable, Retry::No));
    }
    if (account.backend->IsOffline()) return ClaimLocalAsync(account, eventId, targetMask);

    // IsTrusted checks that there is a trusted status.
    // NOLINTBEGIN(bugprone-unchecked-optional-access)
    if (!IsTrusted(eventId) || !LimitedProgressEventCatalog::IsValidMask(targetMask) ||
        (targetMask & ~state.trustedStatus->claimableMask) != 0) {
        // Each requested bit has to be claimable. With a claimable mask of 0b0110, a target of
        // 0b0011 leaves 0b0001 over and is refused as stale, which the caller may retry after a
        // fresh status.
        return FromResult(FailClaim(eventId, "status_stale", kUnavailable, Retry::Yes));
    }
    // A copy, so the claim works on one fixed status even if the cache is replaced or reset
    // meanwhile.
    const Status snapshot = *state.trustedStatus;
    // NOLINTEND(bugprone-unchecked-optional-access)
    return FromResult(OptimisticClaimCoordinator::ClaimLimitedProgressEventInstant(snapshot, targetMask,
                                                                                   state.trustedStatusRevision));
}

Event<std::string, std::string, int, std::string>& LimitedProgressEventManager::InstantClaimProjectionRejected() {
    static Event<std::string, std::string, int, std::string> event;
    return event;
}

bool LimitedProgressEventManager::IsTrustedClaimContextCurrent(std::string_view playerId, std::string_view eventId,
                                                               int64_t revision) {
    // The revision catches a status that was replaced for the same player and event, which the two
    // ids alone would not reveal.
    return state.trustedAccount.playerId == playerId && revision == state.trustedStatusRevision && IsTrusted(eventId);
}

void LimitedProgressEventManager::ApplyConfirmedClaimStatus(std::string_view playerId, const ClaimResult& result) {
    const AccountFence account = AccountFence::Capture();
    // A confirmation can arrive after a change of player; it is cached only if the player who made
    // the claim is still the current one.
    if (result.success && !result.eventId.empty() && account.playerId == playerId && account.OwnsProfile()) {
        CacheTrustedStatus(account, result);
    }
}

void LimitedProgressEventManager::NotifyInstantProjectionRejected(const std::string& playerId,
                                                                  const std::string& eventId, int targetMask,
                                                                  const std::string& message) {
    // The cache is dropped before the handlers run, so a handler that claims again is told the
    // status is stale instead of being judged by the refused one. A rejection for another player
    // or event leaves the cache alone but is still announced.
    if (state.trustedAccount.playerId == playerId && state.trustedStatus && state.trustedStatus->eventId == eventId) {
        state.trustedStatus.reset();
        AdvanceRevision();
    }
    RunOrWarn("[LimitedProgressEvent] Projection rejection handler failed: ",
              [&] { InstantClaimProjectionRejected().RaiseOrThrow(playerId, eventId, targetMask, message); });
}

}  // namespace qv
