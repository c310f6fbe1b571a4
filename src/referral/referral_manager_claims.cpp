// The referral service's changing half: binding to a friend's code, claiming a milestone (instantly through the claim
// outbox with the server client, server first otherwise), and what the outbox reports back when a claim settles.
#include <algorithm>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "referral/referral_manager.h"
#include "referral/referral_manager_state.h"
#include "referral/rules/referral_client_safety.h"
#include "referral/rules/referral_code_input.h"
#include "referral/rules/referral_instant_claim_projection.h"

namespace qv::ReferralManager {

using namespace Detail;

namespace {

// Counts the first call too, so one bind reaches the server at most three times.
constexpr int kBindAttempts = 3;

// Bind failures made on the device share one code, so only the message tells them apart. The
// request id is filled in only when the call itself threw.
ReferralBindResult BindFailure(std::string message, std::string requestId = {}) {
    return {.requestId = std::move(requestId), .errorCode = "client_unavailable", .errorMessage = std::move(message)};
}

// An empty code falls back to client_unavailable; ClaimAsync passes status_stale and
// projection_failed where the caller should be able to tell the cause.
ReferralClaimResult ClaimFailure(std::string message, std::string requestId = {}, std::string reference = {},
                                 std::string milestone = {}, std::string code = {}) {
    return {.requestId = std::move(requestId),
            .inviteeReference = std::move(reference),
            .milestoneId = std::move(milestone),
            .errorCode = code.empty() ? "client_unavailable" : std::move(code),
            .errorMessage = std::move(message)};
}

// Why nothing can be bound without an owner: signed out, or a backend without the program.
std::string NoOwnerBindText() {
    GameServices* services = GameServices::Instance();
    const auto backend = services ? services->Backend() : nullptr;
    // Without services the backend is null as well, so the first test ends the chain before
    // services is dereferenced.
    if (!backend || !backend->IsAuthenticated() || IsBlank(backend->PlayerId()) || !services->CurrentPlayer())
        return Text("referral.sign_in_required");
    return Text("referral.unavailable");
}

// Nobody awaits this task, so a failed refresh is caught and logged here. The link itself has
// already succeeded by then and its result must not depend on the refresh.
Task<> RefreshWithoutWaiting() {
    try {
        co_await RefreshAsync(true);
    } catch (const std::exception& fault) {
        Log::Warning("[Referral] Refresh after linking failed: {}", fault.what());
    }
}

// Writes the new link into the cached program at once, so listeners redraw with a referrer before
// the server is asked again. The pending code and id go first because that request is finished; a
// later bind gets a fresh id.
void AdoptBinding() {
    State& s = S();
    s._pendingBindCode.clear();
    s._pendingBindRequestId.clear();
    if (s._program) {
        s._program->canBindReferral = false;
        s._program->hasReferrer = true;
    }
    s._lastError.clear();
    NotifyChanged();
    (void)RefreshWithoutWaiting();
}

// Steps 4 to 8 of a bind.
Task<ReferralBindResult> SendBind(OwnerContext owner, ReferralBindRequest request) {
    ReferralBindResult answer;
    // The same request, under the same id, is sent again while the answer says the index is
    // pending. Each wait follows the server's hint held to 250 to 5000 ms, so a hint of 0 waits
    // 250. Pending, pending, success makes two waits and adopts the link; three pending answers
    // make three waits and return the last one as a failure.
    for (int call = 1;; ++call) {
        answer = co_await owner.referralBackend->BindReferralAsync(request);
        // The account may have changed during the call. This comes before any look at the answer,
        // so even a success is dropped rather than written into another player's state.
        if (!IsCurrent(owner)) co_return BindFailure(Text("referral.account_changed"));
        if (answer.success || !answer.indexPending) break;
        // The index is given its time after every pending answer, the last one too, so that a link shown as
        // still being secured has had its full wait.
        co_await Delay(std::clamp(answer.retryAfterMs, 250, 5000));
        // The wait is a second suspension, so the owner is checked again before the next send.
        if (!IsCurrent(owner)) co_return BindFailure(Text("referral.account_changed"));
        if (call >= kBindAttempts) break;
    }
    // An answer without an id is accepted; one that names a different request is not.
    if (!answer.requestId.empty() && answer.requestId != request.requestId)
        co_return BindFailure(Text("referral.invalid_response"));
    if (!answer.success) answer.errorMessage = SafeError(answer.errorCode, answer.errorMessage);
    // Success alone is not enough to adopt the link: the answer must also say that it is bound now
    // or was bound before.
    if (answer.success && (answer.bound || answer.alreadyBound)) AdoptBinding();
    co_return answer;
}

// Brings the profile up to date first and the board second. The owner is checked before each step,
// because the account can change while the profile is loading.
Task<> SynchronizeAfterClaimAsync(OwnerContext owner) {
    try {
        if (IsCurrent(owner)) co_await owner.services->RefreshTrustedProfileAsync(true);
        if (IsCurrent(owner)) co_await RefreshAsync(true);
    } catch (const std::exception& fault) {
        Log::Warning("[Referral] Post-claim synchronization will retry on the next popup open: {}", fault.what());
    }
}

// Looking up a new key creates an empty entry, which is then given an id. Until the entry is
// erased, each claim with that key gets the same id, so a retry reaches the server as the same
// request. The result refers into the map; callers copy it, since the entry may be erased while
// they still need the id.
std::string& RequestIdFor(const std::string& key) {
    std::string& id = S().PendingClaimRequestIds[key];
    if (id.empty()) id = NewRequestId("claim");
    return id;
}

// A field the server left empty passes; a filled one has to match what was sent.
bool EchoesClaim(const ReferralClaimResult& answer, const ReferralClaimRequest& request) {
    return (answer.requestId.empty() || answer.requestId == request.requestId) &&
           (answer.inviteeReference.empty() ||
            ReferralClientSafety::ReferencesMatch(answer.inviteeReference, request.inviteeReference)) &&
           (answer.milestoneId.empty() || answer.milestoneId == request.milestoneId);
}

// Here the board is marked only after the server has agreed, unlike the instant path, which shows
// the claim first.
Task<ReferralClaimResult> ClaimServerFirstAsync(OwnerContext owner, std::string reference, std::string milestone) {
    const std::string key = ClaimRequestKey(owner.playerId, reference, milestone);
    const ReferralClaimRequest request{
        .inviteeReference = reference, .milestoneId = milestone, .requestId = RequestIdFor(key)};
    try {
        ReferralClaimResult answer = co_await owner.referralBackend->ClaimReferralMilestoneAsync(request);
        // Leaving here, or on a mismatch or a refusal below, keeps the request id in the map, so
        // the next attempt repeats the same request.
        if (!IsCurrent(owner)) co_return ClaimFailure(Text("referral.account_changed"));
        if (!EchoesClaim(answer, request)) co_return ClaimFailure(Text("referral.invalid_response"));
        // A milestone that was claimed earlier is as settled as a fresh claim and goes on to be
        // marked.
        if (!answer.success && !answer.alreadyClaimed) {
            answer.errorMessage = SafeError(answer.errorCode, answer.errorMessage);
            co_return answer;
        }
        // The claim is settled, so its id is retired. Marking comes before the notification,
        // because listeners redraw from the cached board.
        S().PendingClaimRequestIds.erase(key);
        MarkClaimed(reference, milestone);
        S()._lastError.clear();
        NotifyChanged();
        (void)SynchronizeAfterClaimAsync(owner);
        co_return answer;
    } catch (const std::exception& fault) {
        Log::Warning("[Referral] Claim failed safely: {}", fault.what());
        co_return ClaimFailure(Text("referral.unavailable"), request.requestId, reference, milestone);
    }
}

// Needs a cached overview. Two entries that match the same reference give null, as does none, so a
// claim is not attached to a guess. The pointer leads into the cache and is good only until the
// board is replaced or dropped.
const ReferralInviteeStatus* FindUniqueInvitee(const std::string& reference) {
    const ReferralInviteeStatus* found = nullptr;
    for (const ReferralInviteeStatus& invitee : S()._overview->invitees) {
        if (!ReferralClientSafety::ReferencesMatch(invitee.inviteeReference, reference)) continue;
        if (found) return nullptr;
        found = &invitee;
    }
    return found;
}

const ReferralMilestoneStatus* FindUniqueMilestone(const ReferralInviteeStatus& invitee, const std::string& id) {
    // With exactly one match established, the search on the next line cannot run off the end.
    if (std::ranges::count(invitee.milestones, id, &ReferralMilestoneStatus::id) != 1) return nullptr;
    return &*std::ranges::find(invitee.milestones, id, &ReferralMilestoneStatus::id);
}

// The status must be unclaimed, eligible and carry a definition with its own id. Reaching the cap
// blocks just the final milestone; earlier ones can still be claimed.
bool IsClaimable(const ReferralMilestoneStatus& status) {
    return !status.claimed && status.eligible && status.definition && status.id == status.definition->id &&
           !(IsFinalMilestone(&status) && IsFinalRewardCapReached());
}

Task<> RefreshAfterSettlementAsync(OwnerContext owner) {
    try {
        // A refresh that is already running may have been asked before the claims settled, so it
        // is allowed to finish and a new one is then forced.
        if (S()._refreshTask && S()._refreshTask->IsRunning()) co_await *S()._refreshTask;
        if (IsCurrent(owner)) co_await RefreshAsync(true);
    } catch (const std::exception& fault) {
        Log::Warning("[Referral] Post-settlement overview refresh will retry on the next popup open: {}", fault.what());
    }
}

}  // namespace

// Normalizes the code before anything else, so two ways of typing one code count as the same
// pending request.
Task<ReferralBindResult> BindAsync(std::string referralCode) {
    const std::string code = ReferralCodeInput::Normalize(referralCode);
    if (code.empty()) co_return BindFailure(Text("referral.invalid_code"));
    const std::optional<OwnerContext> owner = TryCapture();
    if (!owner) co_return BindFailure(NoOwnerBindText());
    State& s = S();
    // Trying the same code again after a failure reuses its request id; another code starts a new
    // request. The code is not empty here, so it cannot equal the cleared value left by a
    // successful bind.
    if (code != s._pendingBindCode) {
        s._pendingBindCode = code;
        s._pendingBindRequestId = NewRequestId("bind");
    }
    const ReferralBindRequest request{.referralCode = code, .requestId = s._pendingBindRequestId};
    try {
        co_return co_await SendBind(*owner, request);
    } catch (const std::exception& fault) {
        Log::Warning("[Referral] Bind failed safely: {}", fault.what());
        co_return BindFailure(Text("referral.unavailable"), request.requestId);
    }
}

// Picks between the two ways of claiming. Offline the server-first way is taken, since the
// snapshot needed for an instant claim is refused there.
Task<ReferralClaimResult> ClaimAsync(std::string inviteeReference, std::string milestoneId) {
    // A blank argument skips the capture and ends in the same failure as a missing owner.
    const std::optional<OwnerContext> owner =
        IsBlank(inviteeReference) || IsBlank(milestoneId) ? std::nullopt : TryCapture();
    if (!owner) co_return ClaimFailure(Text("referral.unavailable"));
    if (IsOfflineBackend(*owner)) co_return co_await ClaimServerFirstAsync(*owner, inviteeReference, milestoneId);
    PlayerProfile* profile = nullptr;
    std::string ownerId;
    std::optional<ReferralInviteeStatus> invitee;
    std::optional<ReferralMilestoneStatus> milestone;
    // The snapshot captures the owner for itself, so it is compared with the one captured above:
    // both must mean the same player and the same profile object.
    if (!TryGetTrustedClaimSnapshot(inviteeReference, milestoneId, profile, ownerId, invitee, milestone) ||
        profile != owner->profile.get() || ownerId != owner->playerId) {
        co_return ClaimFailure(Text("referral.error_processing"), {}, inviteeReference, milestoneId, "status_stale");
    }
    const std::string key = ClaimRequestKey(ownerId, inviteeReference, milestoneId);
    // This has to be a copy, because the map entry may be erased below while the id is still
    // needed for the failure result.
    const std::string requestId = RequestIdFor(key);
    std::optional<ReferralClaimResult> answer =
        OptimisticClaimCoordinator::ClaimReferralInstant(*profile, ownerId, *invitee, *milestone, requestId);
    // A failed projection ends the request, so its id goes. After a success the id stays until
    // OnInstantClaimSettled removes it.
    if (!answer || !answer->success) S().PendingClaimRequestIds.erase(key);
    if (!answer) {
        co_return ClaimFailure(Text("referral.unavailable"), requestId, inviteeReference, milestoneId,
                               "projection_failed");
    }
    co_return *answer;
}

bool TryGetTrustedClaimSnapshot(const std::string& inviteeReference, const std::string& milestoneId,
                                PlayerProfile*& profile, std::string& ownerPlayerId,
                                std::optional<ReferralInviteeStatus>& inviteeSnapshot,
                                std::optional<ReferralMilestoneStatus>& milestoneSnapshot) {
    // The outputs are cleared first, so an early false leaves nothing from a former call. The last
    // ownership check can still return false with them filled, so they count only when the result
    // is true.
    profile = nullptr;
    ownerPlayerId.clear();
    inviteeSnapshot.reset();
    milestoneSnapshot.reset();
    // Runs before the cache is read, so the tests below see the state it leaves.
    InvalidateStaleCache();
    const State& s = S();
    if (IsBlank(inviteeReference) || IsBlank(milestoneId) || !s._program || !s._program->success ||
        !s._program->enabled || !s._overview || !s._overview->success)
        return false;
    const std::optional<OwnerContext> owner = TryCapture();
    if (!owner || IsOfflineBackend(*owner)) return false;
    const ReferralInviteeStatus* invitee = FindUniqueInvitee(inviteeReference);
    const ReferralMilestoneStatus* status = invitee ? FindUniqueMilestone(*invitee, milestoneId) : nullptr;
    if (!status || !IsClaimable(*status)) return false;
    // The caller gets a plain pointer and no share in the profile; ClaimAsync keeps it alive
    // through its own captured owner.
    profile = owner->profile.get();
    ownerPlayerId = owner->playerId;
    // Copied out of the cache, so a later refresh cannot alter a claim under way. IsClaimable has
    // already made sure that the definition is present.
    milestoneSnapshot =
        ReferralMilestoneStatus{.id = status->id,
                                .eligible = status->eligible,
                                .claimed = status->claimed,
                                .definition = ReferralInstantClaimProjection::CloneDefinition(&*status->definition)};
    // The copy of the friend carries just the milestone being claimed, not the whole list.
    inviteeSnapshot = ReferralInviteeStatus{.inviteeReference = invitee->inviteeReference,
                                            .displayName = invitee->displayName,
                                            .playerLevel = invitee->playerLevel,
                                            .verifiedActiveDays = invitee->verifiedActiveDays,
                                            .accountAgeDays = invitee->accountAgeDays,
                                            .milestones = {*milestoneSnapshot}};
    return IsCurrent(*owner);
}

// The profile is compared by address, so another profile object for the same player does not count
// as the same owner.
bool IsCurrentClaimOwner(const std::string& ownerPlayerId, const PlayerProfile* profile) {
    const std::optional<OwnerContext> owner = TryCapture();
    return owner && owner->profile.get() == profile && owner->playerId == ownerPlayerId;
}

void MarkInstantClaimProjected(const std::string& ownerPlayerId, const std::string& inviteeReference,
                               const std::string& milestoneId) {
    const std::optional<OwnerContext> owner = TryCapture();
    if (!owner || owner->playerId != ownerPlayerId) return;
    MarkClaimed(inviteeReference, milestoneId);
    S()._lastError.clear();
    NotifyChanged();
}

void OnInstantClaimSettled(const std::string& ownerPlayerId, const ReferralClaimProjection* projection,
                           const ReferralClaimResult*, bool serverClaimed, bool projectionRetained,
                           const std::string& rejectionCode) {
    // Without a projection there is nothing to settle. The signed-in player, the reported owner
    // and the projection's owner must all agree, or the report is ignored.
    const std::optional<OwnerContext> owner = projection ? TryCapture() : std::nullopt;
    if (!owner || owner->playerId != ownerPlayerId || projection->ownerPlayerId != ownerPlayerId) return;
    State& s = S();
    // Read before the overview may be dropped below, which could otherwise make a loaded board
    // look as if it had never been there.
    const bool anythingCached = s._program || s._overview;
    s.PendingClaimRequestIds.erase(
        ClaimRequestKey(ownerPlayerId, projection->inviteeReference, projection->milestoneId));
    if (serverClaimed) {
        MarkClaimed(projection->inviteeReference, projection->milestoneId);
        s._lastError.clear();
    } else {
        // The board may show a claim the server has not confirmed, so it is dropped whole instead
        // of being patched. The version moves on because boards fetched before this point no
        // longer count.
        s._overview.reset();
        ++s._claimMutationVersion;
        s._lastError = SafeError(rejectionCode, "");
    }
    // The player is told of a refusal only when the shown claim was not retained and a reason was
    // given.
    if (!projectionRetained && !rejectionCode.empty()) {
        NotifyInstantClaimProjectionRejected(ownerPlayerId, projection->inviteeReference, projection->milestoneId,
                                             SafeError(rejectionCode, ""));
    }
    // Only noted here; the refresh itself waits until the outbox reports that it is empty.
    s._instantSettlementRefreshPending = anythingCached;
    NotifyChanged();
}

void RefreshAfterInstantClaimsSettled(const std::string& ownerPlayerId) {
    if (!S()._instantSettlementRefreshPending) return;
    const std::optional<OwnerContext> owner = TryCapture();
    // For another account the flag stays set, and nothing is fetched.
    if (!owner || owner->playerId != ownerPlayerId) return;
    // Cleared before the refresh starts, so a second report does not start another one.
    S()._instantSettlementRefreshPending = false;
    (void)RefreshAfterSettlementAsync(*owner);
}

}  // namespace qv::ReferralManager
