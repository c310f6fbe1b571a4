// The referral service's reading half: the owner of each operation, the cache of the program and of the board with
// its fence, refreshing and paging, the final-reward cap, the badge and the player texts of error codes.
#include "referral/referral_manager.h"

#include <algorithm>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "backend/server_session.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "referral/referral_manager_state.h"
#include "referral/rules/referral_client_safety.h"
#include "referral/rules/referral_error_keys.h"
#include "ui/common/localization_manager.h"

namespace qv::ReferralManager {
namespace Detail {

// One state for the whole process, created on first use, so it does not depend on the order in
// which other statics are initialized.
State& S() {
    static State state;
    return state;
}

namespace {

// Gives -1 for a backend without a server session, the same value that the cleared cache and
// refresh records use.
int64_t GenerationOf(const std::shared_ptr<IBackendService>& backend) {
    const auto* session = dynamic_cast<const IServerSession*>(backend.get());
    return session ? session->AccountGeneration() : -1;
}

bool IsServerClient(const IBackendService* backend) { return dynamic_cast<const IServerSession*>(backend) != nullptr; }

}  // namespace

// Takes a snapshot of who an operation runs for, or nothing unless services, backend, profile and
// sign-in agree on one player. Coroutines keep it across their waits and pass it to IsCurrent
// before they store a result.
std::optional<OwnerContext> TryCapture() {
    GameServices* services = GameServices::Instance();
    if (!services || !services->IsInitialized()) return std::nullopt;
    const std::shared_ptr<IBackendService>& backend = services->Backend();
    const std::shared_ptr<PlayerProfile>& profile = services->CurrentPlayer();
    // A dynamic_cast of a null pointer yields null, so the backend itself can be tested on the
    // next line.
    auto* referral = dynamic_cast<IReferralBackend*>(backend.get());
    if (!backend || !profile || !referral || !backend->IsAuthenticated()) return std::nullopt;
    const std::string playerId = backend->PlayerId();
    if (IsBlank(playerId) || playerId != profile->playerId) return std::nullopt;
    OwnerContext owner{.services = services,
                       .gameBackend = backend,
                       .referralBackend = referral,
                       .profile = profile,
                       .playerId = playerId,
                       .accountGeneration = GenerationOf(backend)};
    if (!IsCurrent(owner)) return std::nullopt;
    return owner;
}

// Compares the live services with the snapshot by object and by player id. For a server session
// the account generation must match too, which tells a later session of the same player on the
// same backend from the earlier one.
bool IsCurrent(const OwnerContext& owner) {
    GameServices* services = GameServices::Instance();
    if (!owner.services || services != owner.services || !services->IsInitialized()) return false;
    if (services->Backend() != owner.gameBackend || services->CurrentPlayer() != owner.profile) return false;
    if (!owner.gameBackend->IsAuthenticated() || owner.gameBackend->PlayerId() != owner.playerId ||
        owner.profile->playerId != owner.playerId)
        return false;
    return !IsServerClient(owner.gameBackend.get()) || GenerationOf(owner.gameBackend) == owner.accountGeneration;
}

bool IsOfflineBackend(const OwnerContext& owner) { return owner.gameBackend && owner.gameBackend->IsOffline(); }

// The cache accessors call this first, so a board of a previous player is dropped on the next read
// without a sign-out hook. With neither program nor board cached it leaves the state alone,
// including the last error.
void InvalidateStaleCache() {
    State& s = S();
    if (!s._program && !s._overview) return;
    GameServices* services = GameServices::Instance();
    const std::shared_ptr<IBackendService> backend = services ? services->Backend() : nullptr;
    if (backend && backend.get() == s._cacheBackend && backend->PlayerId() == s._cachePlayerId &&
        (!IsServerClient(backend.get()) || GenerationOf(backend) == s._cacheAccountGeneration))
        return;
    s._program.reset();
    s._overview.reset();
    s._lastError.clear();
    s._cachePlayerId.clear();
    s._pendingBindCode.clear();
    s._pendingBindRequestId.clear();
    s._cacheBackend = nullptr;
    s._cacheAccountGeneration = -1;
    s.PendingClaimRequestIds.clear();
    s._instantSettlementRefreshPending = false;
    s._claimMutationVersion = 0;
}

// Stamps the cache with its owner. It has to accompany newly stored data, because
// InvalidateStaleCache drops data whose stamp does not fit the current backend and player.
void AdoptOwner(const OwnerContext& owner) {
    S()._cachePlayerId = owner.playerId;
    S()._cacheBackend = owner.gameBackend.get();
    S()._cacheAccountGeneration = owner.accountGeneration;
}

std::string Text(std::string_view key) { return LocalizationManager::Get(key); }

std::string SafeError(std::string_view errorCode, std::string_view errorMessage) {
    return Text(ReferralErrorKeys::KeyFor(errorCode, errorMessage));
}

std::string ProgramUnavailableMessage(std::string_view status) {
    return Text(ReferralErrorKeys::ProgramStatusKey(status));
}

// A listener that throws a standard exception is logged here, so it cannot break off the refresh
// or claim that raised the event.
void NotifyChanged() {
    try {
        Changed().RaiseOrThrow();
    } catch (const std::exception& fault) {
        Log::Warning("[Referral] UI refresh listener failed: {}", fault.what());
    }
}

void NotifyInstantClaimProjectionRejected(const std::string& owner, const std::string& reference,
                                          const std::string& milestone, const std::string& message) {
    try {
        InstantClaimProjectionRejected().RaiseOrThrow(owner, reference, milestone, message);
    } catch (const std::exception& fault) {
        Log::Warning("[Referral] Projection rejection listener failed: {}", fault.what());
    }
}

// Prefers the definition linked to the status and otherwise looks the id up in the cached program.
// With neither available the answer is false.
bool IsFinalMilestone(const ReferralMilestoneStatus* status) {
    if (!status) return false;
    if (status->definition) return status->definition->finalReward;
    if (IsBlank(status->id) || !S()._program) return false;
    return std::ranges::any_of(S()._program->milestones, [&](const ReferralMilestoneDefinition& definition) {
        return definition.finalReward && definition.id == status->id;
    });
}

void DisableFinalMilestoneEligibility() {
    if (!S()._overview) return;
    for (ReferralInviteeStatus& invitee : S()._overview->invitees) {
        for (ReferralMilestoneStatus& status : invitee.milestones) {
            if (IsFinalMilestone(&status)) status.eligible = false;
        }
    }
}

// Shows a milestone as taken on the cached board for the first matching invitee that has it. The
// final-reward count rises only on the change from unclaimed to claimed, so repeating the call
// does not count twice. With a cap of 3 and a count of 2, a final claim gives 3, and the remaining
// final milestones then lose their eligibility.
void MarkClaimed(const std::string& inviteeReference, const std::string& milestoneId) {
    State& s = S();
    if (!s._overview || s._overview->invitees.empty()) return;
    for (ReferralInviteeStatus& invitee : s._overview->invitees) {
        if (!ReferralClientSafety::ReferencesMatch(invitee.inviteeReference, inviteeReference)) continue;
        const auto found = std::ranges::find(invitee.milestones, milestoneId, &ReferralMilestoneStatus::id);
        if (found == invitee.milestones.end()) continue;
        const bool wasClaimed = found->claimed;
        // A refresh or page request compares this number after its wait. Raising it makes an
        // answer that was requested before the claim be discarded, so that it cannot show the
        // milestone as open again.
        ++s._claimMutationVersion;
        const bool final = IsFinalMilestone(&*found);
        found->eligible = false;
        found->claimed = true;
        if (final && !wasClaimed) {
            const int cap = FinalRewardClaimCap();
            s._overview->finalRewardsClaimed = std::min(cap, s._overview->finalRewardsClaimed + 1);
            if (s._program) s._program->finalRewardsClaimed = std::min(cap, s._program->finalRewardsClaimed + 1);
        }
        if (final && IsFinalRewardCapReached()) DisableFinalMilestoneEligibility();
        return;
    }
}

std::string NewRequestId(std::string_view operation) { return fmt::format("referral_{}_{}", operation, Guid::New()); }

// The reference is put in upper case, so "ab12" and "AB12" give the same key. Line breaks keep the
// three parts apart.
std::string ClaimRequestKey(std::string_view ownerPlayerId, std::string_view inviteeReference,
                            std::string_view milestoneId) {
    return fmt::format("{}\n{}\n{}", ownerPlayerId, ToUpper(inviteeReference), milestoneId);
}

}  // namespace Detail

using namespace Detail;

namespace {

// Rows are matched by invitee reference, because an invitee may appear again on a later page: a
// known row is replaced in place and a new one is appended. Paging position and reward counts are
// taken from the newest page.
void MergeOverviewPage(ReferralOverviewResult& target, const ReferralOverviewResult& page) {
    for (const ReferralInviteeStatus& invitee : page.invitees) {
        const auto row =
            std::ranges::find(target.invitees, invitee.inviteeReference, &ReferralInviteeStatus::inviteeReference);
        if (row != target.invitees.end())
            *row = invitee;
        else
            target.invitees.push_back(invitee);
    }
    target.nextOffset = page.nextOffset;
    target.hasMore = page.hasMore;
    target.finalRewardsClaimed = page.finalRewardsClaimed;
    target.maxFinalRewardsPerReferrer = page.maxFinalRewardsPerReferrer;
}

// A claim that the outbox still holds was shown as taken; a board that the server sent before it settled, after a
// restart too, shows it taken as well, and the outbox pays it once.
void ShowPendingClaims(const OwnerContext& owner) {
    for (const auto& [reference, milestone] : OptimisticClaimCoordinator::GetPendingReferralClaims(owner.playerId))
        MarkClaimed(reference, milestone);
}

bool RefreshBelongsTo(const OwnerContext& owner) {
    return S()._refreshBackend == owner.gameBackend.get() && S()._refreshPlayerId == owner.playerId &&
           S()._refreshAccountGeneration == owner.accountGeneration;
}

// Only the latest refresh may clear the shared record. If refresh 4 ends after refresh 5 has
// started, it returns here, and the loading flag and task of 5 stay.
void EndRefresh(int serial) {
    State& s = S();
    if (serial != s._refreshSerial) return;
    s._loading = false;
    s._refreshTask.reset();
    s._refreshBackend = nullptr;
    s._refreshPlayerId.clear();
    s._refreshAccountGeneration = -1;
    NotifyChanged();
}

// Steps 2 to 8 of a refresh: what it stores, and whether program and first page are both there.
Task<bool> LoadProgramAndFirstPage(OwnerContext owner, int version) {
    State& s = S();
    const ReferralProgramResult program = co_await owner.referralBackend->GetReferralProgramAsync();
    // Checked after each wait: if the player changed or a claim was marked meanwhile, the answer
    // is dropped before it touches the cache.
    if (!IsCurrent(owner) || s._claimMutationVersion != version) co_return false;
    if (!program.success) {
        s._lastError = SafeError(program.errorCode, program.errorMessage);
        co_return false;
    }
    std::optional<ReferralOverviewResult> overview;
    // A disabled program is not asked for a board. The empty overview then replaces the cached one
    // below.
    if (program.enabled) {
        overview = co_await owner.referralBackend->GetReferralOverviewAsync({.offset = 0, .pageSize = 5});
        if (!IsCurrent(owner) || s._claimMutationVersion != version) co_return false;
        if (!overview->success) s._lastError = SafeError(overview->errorCode, overview->errorMessage);
    }
    AdoptOwner(owner);
    // Program and board are stored with no wait between them, so readers do not see one from this
    // refresh beside one from the last. A failed overview is stored as well, which is why readers
    // test its success flag.
    s._program = program;
    s._overview = overview;
    // Must follow the two assignments, since MarkClaimed works on the cached board and looks up
    // final milestones in the cached program.
    ShowPendingClaims(owner);
    if (overview && overview->success)
        s._lastError.clear();
    else if (!program.enabled)
        s._lastError = ProgramUnavailableMessage(program.status);
    co_return program.enabled&& overview && overview->success;
}

// Turns a standard exception into a false result, so the refresh record is still closed by
// EndRefresh. The error text is set only if the player is still the same.
Task<bool> RefreshCoreAsync(OwnerContext owner, int serial, int version) {
    S()._loading = true;
    NotifyChanged();
    bool loaded = false;
    try {
        loaded = co_await LoadProgramAndFirstPage(owner, version);
    } catch (const std::exception& fault) {
        if (IsCurrent(owner)) {
            Log::Warning("[Referral] Status refresh failed safely: {}", fault.what());
            S()._lastError = Text("referral.unavailable");
        }
    }
    EndRefresh(serial);
    co_return loaded;
}

Task<bool> LoadPage(OwnerContext owner, int version, int offset) {
    State& s = S();
    const ReferralOverviewResult page =
        co_await owner.referralBackend->GetReferralOverviewAsync({.offset = offset, .pageSize = 5});
    if (!IsCurrent(owner) || s._claimMutationVersion != version) co_return false;
    if (!page.success) {
        s._lastError = SafeError(page.errorCode, page.errorMessage);
        co_return false;
    }
    // A refresh may have replaced the board with an empty one during the wait, and the merge needs
    // a board to add to.
    if (!s._overview) co_return false;
    MergeOverviewPage(*s._overview, page);
    ShowPendingClaims(owner);
    s._lastError.clear();
    co_return true;
}

Task<bool> LoadMoreCore(OwnerContext owner, int offset) {
    State& s = S();
    s._loading = true;
    // Read before listeners are notified, so a claim that one of them marks during the
    // notification also makes this page outdated.
    const int version = s._claimMutationVersion;
    NotifyChanged();
    bool merged = false;
    try {
        merged = co_await LoadPage(owner, version, offset);
    } catch (const std::exception& fault) {
        if (IsCurrent(owner)) {
            Log::Warning("[Referral] Next page failed safely: {}", fault.what());
            s._lastError = Text("referral.unavailable");
        }
    }
    s._loading = false;
    NotifyChanged();
    co_return merged;
}

}  // namespace

Event<>& Changed() {
    static Event<> event;
    return event;
}

Event<std::string, std::string, std::string, std::string>& InstantClaimProjectionRejected() {
    static Event<std::string, std::string, std::string, std::string> event;
    return event;
}

const ReferralProgramResult* Program() {
    InvalidateStaleCache();
    return S()._program ? &*S()._program : nullptr;
}

const ReferralOverviewResult* Overview() {
    InvalidateStaleCache();
    return S()._overview ? &*S()._overview : nullptr;
}

std::string LastError() {
    InvalidateStaleCache();
    return S()._lastError;
}

bool IsLoading() { return S()._loading; }

bool IsLoaded() {
    InvalidateStaleCache();
    return S()._program.has_value();
}

// The program's cap counts if it is at least 1, otherwise the board's, and the result is never
// below 1. Program 5 with board 3 gives 5, program 0 with board 3 gives 3, and with nothing cached
// it is 1.
int FinalRewardClaimCap() {
    const int program = S()._program ? S()._program->maxFinalRewardsPerReferrer : 0;
    const int overview = S()._overview ? S()._overview->maxFinalRewardsPerReferrer : 0;
    return std::max(1, program >= 1 ? program : overview);
}

bool IsFinalRewardCapReached() {
    // Takes the larger of the two counts, so the cap holds as soon as either source has reached
    // it.
    const int claimed = std::max(S()._overview ? S()._overview->finalRewardsClaimed : 0,
                                 S()._program ? S()._program->finalRewardsClaimed : 0);
    return claimed >= FinalRewardClaimCap();
}

// A final milestone does not count once the cap is reached, even if the board still marks it
// eligible, so the badge does not point to a reward that is closed.
bool HasClaimableReward() {
    InvalidateStaleCache();
    const auto& overview = S()._overview;
    if (!overview || !overview->success) return false;
    const bool capReached = IsFinalRewardCapReached();
    for (const ReferralInviteeStatus& invitee : overview->invitees) {
        for (const ReferralMilestoneStatus& status : invitee.milestones) {
            if (status.eligible && !status.claimed && !(capReached && IsFinalMilestone(&status))) return true;
        }
    }
    return false;
}

// Without force, a cached program is enough to answer true, whether or not a board came with it.
// Otherwise it joins the running refresh of the same owner or starts a new one under the next
// serial.
Task<bool> RefreshAsync(bool force) {
    InvalidateStaleCache();
    State& s = S();
    if (!force && s._program) return FromResult(true);
    const std::optional<OwnerContext> owner = TryCapture();
    if (!owner) {
        s._lastError = Text("referral.unavailable");
        NotifyChanged();
        return FromResult(false);
    }
    if (s._refreshTask && s._refreshTask->IsRunning() && RefreshBelongsTo(*owner)) return *s._refreshTask;
    const int serial = ++s._refreshSerial;
    // The owner is recorded before the coroutine starts, because a call made from a change
    // listener during the start already compares against it.
    s._refreshBackend = owner->gameBackend.get();
    s._refreshPlayerId = owner->playerId;
    s._refreshAccountGeneration = owner->accountGeneration;
    Task<bool> task = RefreshCoreAsync(*owner, serial, s._claimMutationVersion);
    // A refresh that answered at once has already cleared its own record.
    if (!task.IsCompleted() && serial == s._refreshSerial) s._refreshTask = task;
    return task;
}

// Refuses while something is loading, when no good board is cached, or when the board has no
// further page. A negative next offset also counts as no page.
Task<bool> LoadMoreAsync() {
    InvalidateStaleCache();
    State& s = S();
    if (s._loading || !s._overview || !s._overview->success || !s._overview->hasMore || s._overview->nextOffset < 0)
        return FromResult(false);
    const std::optional<OwnerContext> owner = TryCapture();
    if (!owner) return FromResult(false);
    return LoadMoreCore(*owner, s._overview->nextOffset);
}

// Replaces the whole state at once. The two events are separate statics and keep their listeners.
void ResetForTests() { S() = State{}; }

}  // namespace qv::ReferralManager
