// The limited progress events (the expedition and ascension events): the current event's status, and the claim of
// its milestones, which applies the server's trusted profile itself, fetching it when the server is catching up.
#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "core/profile/player_profile.h"
#include "core/records/limited_event_records.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv {
namespace {

using request_frame::Failure;

constexpr int kEventLimitMs = 15'000;
constexpr const char* kClaimInterrupted = "Event reward claim interrupted";
// Both bounds are inclusive: 127 is the seven lowest bits together, so masks 0 and 128 are refused
// before a call is made.
constexpr int kLowestMask = 1;
constexpr int kHighestMask = 127;

// Repeats the event, mask and request id in the failure, so that the caller can match it to its
// claim. The retryable flag keeps its default here; the two factories in the claim below set it.
LimitedProgressEventClaimResult ClaimFailure(const std::string& eventId, int targetMask, const std::string& requestId,
                                             std::string code, std::string message) {
    auto result = Failure<LimitedProgressEventClaimResult>(std::move(code), std::move(message));
    result.eventId = eventId;
    result.targetMask = targetMask;
    result.requestId = requestId;
    return result;
}

// Takes the code as the call reported it. An empty code counts as retryable; anything beyond the
// two listed names, such as "account_changed", does not.
bool IsRetryableClaimCode(const std::string& code) {
    return code.empty() || code == "retryable" || code == "resource_busy";
}

// Applies the snapshot to the owner's profile, or leaves it for later while the upgrade queue shows its own.
void ApplyOrDefer(LimitedProgressEventClaimResult& result, PlayerProfile& profile,
                  const TrustedProfileSnapshot& snapshot) {
    // A deferred snapshot is not lost: it stays in the result's trustedProfile, and the pending
    // flag tells the caller that the profile has not taken it yet.
    if (OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(profile, snapshot)) {
        result.profileSyncPending = true;
        return;
    }
    PlayFabBackend::ApplyTrustedProfile(profile, snapshot, true);
    result.profileSyncPending = false;
}

}  // namespace

// Unlike the claim, this call asks to wait for optimistic upgrades, and it neither captures the
// account nor touches the profile.
Task<LimitedProgressEventStatus> PlayFabBackend::GetLimitedProgressEventStatus() {
    return request_frame::CallFunction<LimitedProgressEventStatus>(
        *this,
        {
            .functionName = "GetLimitedProgressEventStatus",
            .parameter = Json::Object({{"schemaVersion", 1}}),
            .failureFactory =
                [] { return Failure<LimitedProgressEventStatus>("retryable", "Event status request interrupted"); },
            .timeoutMs = kEventLimitMs,
            .label = "Limited progress event status",
            .generatePlayStreamEvent = false,
            .waitForOptimisticUpgrades = true,
        });
}

Task<LimitedProgressEventClaimResult> PlayFabBackend::ClaimLimitedProgressEventRewards(std::string eventId,
                                                                                       int targetMask,
                                                                                       std::string requestId) {
    if (eventId.empty() || requestId.empty() || targetMask < kLowestMask || targetMask > kHighestMask)
        co_return ClaimFailure(eventId, targetMask, requestId, "invalid_request", "Invalid event reward claim");
    // Captured before the first suspension, so that the later IsCurrent checks compare against the
    // account that made the claim. The shared pointer likewise keeps this profile alive across the
    // waits; when it is null the claim is still sent, but nothing is applied.
    const ResourceOwner owner = CaptureResourceOwner();
    const std::shared_ptr<PlayerProfile> profile = owner.services ? owner.services->CurrentPlayer() : nullptr;
    LimitedProgressEventClaimResult result = co_await request_frame::CallFunction<LimitedProgressEventClaimResult>(
        *this,
        {
            .functionName = "ClaimLimitedProgressEventRewards",
            .parameter = Json::Object(
                {{"schemaVersion", 1}, {"eventId", eventId}, {"targetMask", targetMask}, {"requestId", requestId}}),
            .requestId = requestId,
            .failureFactory =
                [=] {
                    auto failure = ClaimFailure(eventId, targetMask, requestId, "retryable", kClaimInterrupted);
                    failure.retryable = true;
                    return failure;
                },
            .timeoutMs = kEventLimitMs,
            .label = "Limited progress event claim",
            .generatePlayStreamEvent = true,
            .detailedFailureFactory =
                [=](std::string code, std::string message) {
                    // Worked out before the next statement moves the code away; tested afterwards,
                    // a moved-from string could pass for an empty, retryable code.
                    const bool retryable = IsRetryableClaimCode(code);
                    auto failure =
                        ClaimFailure(eventId, targetMask, requestId, request_frame::OrRetryable(std::move(code)),
                                     request_frame::Or(std::move(message), kClaimInterrupted));
                    failure.retryable = retryable;
                    return failure;
                },
            .waitForOptimisticUpgrades = false,
        });
    // Comes before any use of the answer: after an account switch even a successful claim is
    // reported as account_changed, and no profile is written.
    if (!IsCurrent(owner)) {
        co_return ClaimFailure(eventId, targetMask, requestId, "account_changed",
                               "Event reward claim stopped because the player account changed");
    }
    if (!result.success || !profile) co_return result;
    if (result.trustedProfile && result.trustedProfile->success) {
        ApplyOrDefer(result, *profile, *result.trustedProfile);
        co_return result;
    }
    // Here the flag is still as the call returned it; when false, the claim is done without a
    // fetch.
    if (!result.profileSyncPending) co_return result;
    const std::shared_ptr<TrustedProfileSnapshot> snapshot = co_await FetchTrustedProfileSnapshot();
    if (!IsCurrent(owner)) {
        co_return ClaimFailure(eventId, targetMask, requestId, "account_changed",
                               "Event reward refresh stopped because the player account changed");
    }
    // The claim itself has succeeded, so a failed refresh does not turn it into a failure. The
    // result goes back with profileSyncPending still true, which tells the caller that the profile
    // lags behind.
    if (!snapshot || !snapshot->success) co_return result;
    result.trustedProfile = snapshot;
    ApplyOrDefer(result, *profile, *snapshot);
    co_return result;
}

}  // namespace qv
