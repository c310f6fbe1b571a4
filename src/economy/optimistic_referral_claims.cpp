// The referral family of the claim outbox: a milestone from the referral service's trusted board is frozen into a
// projection, journalled, shown on the profile at once and settled with the server, which confirms it or has it taken
// back. A provisional hero that it added is fenced out of battles until then.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_outbox.h"
#include "referral/referral_manager.h"
#include "referral/rules/referral_instant_claim_projection.h"
#include "ui/common/localization_manager.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

// Picks the referral entries out of the shared outbox, which also holds other kinds of claim.
constexpr const char* kKind = "referral_milestone";

using Projection = ReferralInstantClaimProjection;

// Gives nothing for an entry whose stored projection is not a JSON object, so callers test the
// result before using it.
std::optional<ReferralClaimProjection> ProjectionOf(const ClaimEntry& entry) {
    if (!entry.referralProjection.IsObject()) return std::nullopt;
    return FromJson<ReferralClaimProjection>(entry.referralProjection);
}

// Writes a copy into the entry. Later changes to the projection do not reach the outbox until it
// is stored again.
void Store(ClaimEntry& entry, const ReferralClaimProjection& projection) {
    entry.referralProjection = ToJson(projection);
}

ReferralClaimResult ReferralInstantFailure(const std::string& requestId, const ReferralInviteeStatus& invitee,
                                           const ReferralMilestoneStatus& status, std::string code,
                                           std::string_view key) {
    return {.requestId = requestId,
            .inviteeReference = invitee.inviteeReference,
            .milestoneId = status.id,
            .errorCode = code.empty() ? "client_unavailable" : std::move(code),
            .errorMessage = LocalizationManager::Get(key)};
}

// The cast finds out whether the current backend implements the referral interface at all; one
// without it gives null and the claim is refused.
bool OffersReferrals(const GameServices* services) {
    return services && services->Backend() && dynamic_cast<IReferralBackend*>(services->Backend().get());
}

// Reads the outbox without a null test, so callers run EnsureLoaded first.
std::shared_ptr<ClaimEntry> FirstReferralEntry() {
    for (const std::shared_ptr<ClaimEntry>& entry : State().outbox->entries) {
        if (entry && entry->kind == kKind) return entry;
    }
    return nullptr;
}

// The trusted board still shows this milestone as the same claim.
bool BoardStillMatches(PlayerProfile& profile, const std::string& owner, const ReferralClaimProjection& projection) {
    PlayerProfile* snapshotProfile = nullptr;
    std::string snapshotOwner;
    std::optional<ReferralInviteeStatus> invitee;
    std::optional<ReferralMilestoneStatus> status;
    if (!ReferralManager::TryGetTrustedClaimSnapshot(projection.inviteeReference, projection.milestoneId,
                                                     snapshotProfile, snapshotOwner, invitee, status) ||
        snapshotProfile != &profile || snapshotOwner != owner)
        return false;
    // Builds a second projection from the fresh snapshot under the same request id and compares
    // the two, so a change on the board shows up as a mismatch. It is dereferenced only once
    // TryCreate has returned true.
    std::optional<ReferralClaimProjection> again;
    std::string code;
    return Projection::TryCreate(&profile, owner, projection.requestId, &*invitee, &*status, again, code) &&
           Projection::ProjectionContractsMatch(&*again, &projection);
}

}  // namespace

// Keeps the order freeze, journal, recheck, apply, mark, drain. Until Apply succeeds, each failure
// returns with the profile unchanged by this function.
ReferralClaimResult ClaimReferralInstant(PlayerProfile& profile, const std::string& ownerPlayerId,
                                         const ReferralInviteeStatus& invitee, const ReferralMilestoneStatus& status,
                                         const std::string& requestId) {
    GameServices* services = GameServices::Instance();
    const auto fail = [&](std::string code, std::string_view key) {
        return ReferralInstantFailure(requestId, invitee, status, std::move(code), key);
    };
    // Compares the profile's address as well as its id, so a stale object for the same player is
    // refused too.
    if (!IsServerBackend() || !OffersReferrals(services) || services->CurrentPlayer().get() != &profile ||
        ownerPlayerId.empty() || ownerPlayerId != CurrentOwnerId() || profile.playerId != ownerPlayerId ||
        !ReferralManager::IsCurrentClaimOwner(ownerPlayerId, &profile))
        return fail("account_changed", "referral.account_changed");
    std::optional<ReferralClaimProjection> projection;
    std::string code;
    if (!Projection::TryCreate(&profile, ownerPlayerId, requestId, &invitee, &status, projection, code))
        return fail(code.empty() ? "reward_contract_invalid" : code, "referral.unavailable");
    if (IsKnownRejected(requestId)) {
        State().rejectionNeedsRefresh = true;
        RequestTrustedRefresh();
        return fail("claim_rejected", "referral.error_processing");
    }
    EnsureLoaded();
    // One referral claim is in flight at a time: any queued one, even for another milestone,
    // blocks a new claim and is pushed towards settlement instead.
    if (const std::shared_ptr<ClaimEntry> first = FirstReferralEntry()) {
        const std::optional<ReferralClaimProjection> held = ProjectionOf(*first);
        (void)DrainAsync();
        // A second tap on the claim already shown gets the same kind of success again, without
        // applying the reward twice. A different claim, or one not yet shown, is told to wait.
        if (first->projectionApplied && held && Projection::ProjectionContractsMatch(&*held, &*projection))
            return *Projection::BuildImmediateResult(&profile, &*held);
        return fail("referral_claim_syncing", "referral.error_processing");
    }
    // The entry's id is just the milestone; which invitee it belongs to is kept in the stored
    // projection.
    ClaimEntry entry{.kind = kKind, .requestId = requestId, .id = projection->milestoneId};
    Store(entry, *projection);
    Append(entry);
    // Saved before the profile changes, so that a shown reward has a record behind it. If saving
    // fails, the entry is removed again.
    if (!SaveOutbox()) {
        RemoveEntries(requestId);
        (void)SaveOutbox();
        return fail("local_journal_unavailable", "referral.unavailable");
    }
    // Owner and board are checked once more right before the reward is applied. On a mismatch the
    // entry stays queued, with nothing shown for it.
    if (!BoardStillMatches(profile, ownerPlayerId, *projection) ||
        !ReferralManager::IsCurrentClaimOwner(ownerPlayerId, &profile) || CurrentOwnerId() != ownerPlayerId) {
        (void)DrainAsync();
        return fail("account_changed", "referral.account_changed");
    }
    if (!Projection::Apply(&profile, &*projection)) {
        RemoveEntries(requestId);
        (void)SaveOutbox();
        return fail("projection_failed", "referral.unavailable");
    }
    // Append was given the local entry, so the outbox's own one has to be looked up before it can
    // be changed.
    const std::shared_ptr<ClaimEntry> journalled = FindEntry(requestId);
    // Stored a second time because Apply receives the projection through a non-const pointer and
    // may have filled in details that a rollback or the hero checks need.
    Store(*journalled, *projection);
    // Set before the drain, because the hero lookups below skip entries that are not marked as
    // applied.
    journalled->projectionApplied = true;
    ReferralManager::MarkInstantClaimProjected(ownerPlayerId, projection->inviteeReference, projection->milestoneId);
    (void)DrainAsync();
    return *Projection::BuildImmediateResult(&profile, &*projection);
}

bool HasPendingReferralClaims() {
    EnsureLoaded();
    return FirstReferralEntry() != nullptr;
}

// Lists invitee and milestone pairs for one owner. The owner is checked twice, against the current
// account and against the one frozen in each projection, so an entry made for someone else is left
// out.
std::vector<std::pair<std::string, std::string>> GetPendingReferralClaims(std::string_view ownerId) {
    std::vector<std::pair<std::string, std::string>> claims;
    if (ownerId.empty() || CurrentOwnerId() != ownerId) return claims;
    EnsureLoaded();
    for (const std::shared_ptr<ClaimEntry>& entry : State().outbox->entries) {
        if (!entry || entry->kind != kKind) continue;
        const std::optional<ReferralClaimProjection> projection = ProjectionOf(*entry);
        if (projection && projection->ownerPlayerId == ownerId)
            claims.emplace_back(projection->inviteeReference, projection->milestoneId);
    }
    return claims;
}

// True while a shown but unsettled claim has added a new hero to this very profile object. A claim
// that is just queued does not count, since its hero is not on the profile yet.
bool HasPendingReferralHeroProjection(const PlayerProfile* profile) {
    GameServices* services = GameServices::Instance();
    if (!profile || !services || services->CurrentPlayer().get() != profile || profile->playerId.empty() ||
        profile->playerId != CurrentOwnerId())
        return false;
    EnsureLoaded();
    return std::ranges::any_of(State().outbox->entries, [](const std::shared_ptr<ClaimEntry>& entry) {
        if (entry->kind != kKind || !entry->projectionApplied) return false;
        const std::optional<ReferralClaimProjection> projection = ProjectionOf(*entry);
        return projection && Projection::ProjectsNewHero(&*projection);
    });
}

// Narrows the check to a squad and names the hero concerned. With squad h1 and h2 and a pending
// hero h2, it returns true with h2 as the provisional instance.
bool TryGetPendingReferralHeroProjection(const PlayerProfile* profile, const std::vector<std::string>& squadIds,
                                         std::string& provisionalInstanceId, std::string& heroAssetId,
                                         std::string& rewardHeroId) {
    // Cleared before any early return, so that values from an earlier call are not mistaken for a
    // match.
    provisionalInstanceId.clear();
    heroAssetId.clear();
    rewardHeroId.clear();
    if (!HasPendingReferralHeroProjection(profile) || squadIds.empty()) return false;
    for (const std::shared_ptr<ClaimEntry>& entry : State().outbox->entries) {
        if (entry->kind != kKind || !entry->projectionApplied) continue;
        const std::optional<ReferralClaimProjection> projection = ProjectionOf(*entry);
        if (!projection || !Projection::ProjectsNewHero(&*projection)) continue;
        if (std::ranges::find(squadIds, projection->heroInstanceId) == squadIds.end()) continue;
        provisionalInstanceId = projection->heroInstanceId;
        heroAssetId = projection->heroAssetId;
        rewardHeroId = projection->frozenDefinition->reward.heroId;
        // The first match decides the result. If one of the three ids is empty the call returns
        // false although the others may be filled, so callers should go by the return value.
        return !provisionalInstanceId.empty() && !heroAssetId.empty() && !rewardHeroId.empty();
    }
    return false;
}

// Same test for callers that need just the yes or no; the three ids are thrown away.
bool HasPendingReferralHeroProjection(const PlayerProfile* profile, const std::vector<std::string>& squadIds) {
    std::string provisional, asset, reward;
    return TryGetPendingReferralHeroProjection(profile, squadIds, provisional, asset, reward);
}

}  // namespace qv::OptimisticClaimCoordinator
