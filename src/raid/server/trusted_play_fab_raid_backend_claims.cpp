// A raid claim: the service pays; the device keeps the claim's request id until the service has answered it, so that
// a claim cut off by a kill is sent again under the same id and paid once.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "platform/prefs.h"
#include "raid/raid_boss_definition.h"
#include "raid/server/raid_server_contract.h"
#include "raid/server/trusted_play_fab_raid_backend.h"

namespace qv {
namespace {

using namespace RaidServerContract;

RaidClaimResult ClaimFailure(std::string summary) { return {.success = false, .summary = std::move(summary)}; }

// Amounts of zero send no event, and without a boss the raid id is empty. The gold total must be
// the one after the payment, so the caller applies the profile snapshot first.
void TrackClaimRewards(const RaidCloud::ClaimResult& a, const RaidBossDefinition* boss, int64_t goldAfter) {
    const std::string raidId = boss ? boss->raidId : "";
    if (a.gold > 0) {
        AnalyticsTracker::TrackCurrencyEarned("gold", a.gold, "raid_claim", goldAfter, raidId);
        AnalyticsTracker::TrackRewardClaimed("raid_claim", "Gold", "Gold", a.gold, raidId);
    }
    if (a.epic > 0) AnalyticsTracker::TrackRewardClaimed("raid_claim", "Item", "RelicShardEpic", a.epic, raidId);
    if (a.leg > 0) AnalyticsTracker::TrackRewardClaimed("raid_claim", "Item", "RelicShardLegendary", a.leg, raidId);
    if (a.duzoror > 0) AnalyticsTracker::TrackRewardClaimed("raid_claim", "HeroShard", "Duzoror", a.duzoror, raidId);
    if (a.heroShards > 0 && !a.heroId.empty())
        AnalyticsTracker::TrackRewardClaimed("raid_claim", "HeroShard", a.heroId, a.heroShards, raidId);
}

}  // namespace

std::optional<std::string> TrustedPlayFabRaidBackend::ClaimRequestId(const AccountScope& scope) {
    if (scope.claimPrefsKey.empty()) return std::nullopt;
    std::string stored = Prefs::GetString(scope.claimPrefsKey);
    // A valid stored id means that an earlier claim was not settled, so it is used again. Anything
    // else, an empty string included, is replaced by a fresh id that is saved before it is
    // returned and so before it can be sent.
    if (IsValidClaimRequestId(stored)) return stored;
    std::string fresh = NewClaimRequestId();
    Prefs::SetString(scope.claimPrefsKey, fresh);
    Prefs::Save();
    return fresh;
}

void TrustedPlayFabRaidBackend::DeleteClaimRequestId(const AccountScope& scope, const std::string& requestId) {
    if (!Prefs::HasKey(scope.claimPrefsKey)) return;
    // An id that no longer matches the stored one leaves the store alone, so a late answer cannot
    // remove the id of a newer claim.
    if (IsValidClaimRequestId(requestId) && Prefs::GetString(scope.claimPrefsKey) != requestId) return;
    Prefs::DeleteKey(scope.claimPrefsKey);
    Prefs::Save();
}

void TrustedPlayFabRaidBackend::ForgetEntitlement(const std::string& ownerHash) {
    // The entitlement was remembered by GetStatusAsync for one account; a claim of another account
    // must not clear it.
    if (_nextPendingEntitlementOwnerHash != ownerHash) return;
    _nextPendingEntitlementId.clear();
    _nextPendingEntitlementOwnerHash.clear();
}

RaidClaimResult TrustedPlayFabRaidBackend::ApplyClaim(const AccountScope& scope, const RaidCloud::ClaimResult& a,
                                                      const RaidBossDefinition* boss) {
    // By now the service has accepted the claim, so the failures here and below only mean that
    // this device does not apply the result to the signed-in profile.
    if (!IsAccountScopeCurrent(scope)) return ClaimFailure("Raid rewards were saved for the previous account");
    const auto profile = GameServices::Player();
    if (!profile || profile->playerId != scope.playerId)
        return ClaimFailure("Raid rewards were claimed; refresh the profile");
    ForgetEntitlement(scope.ownerHash);
    // The snapshot goes in before the tracking below, which reports profile->gold as the balance
    // after the claim.
    if (auto snapshot = FromJson<TrustedProfileSnapshot>(a.trustedProfile); snapshot && a.trustedProfile.IsObject())
        profile->ApplyTrustedSnapshot(*snapshot, true, false);
    // A repeat that the service had already processed still refreshes the profile but sends no
    // second set of reward events.
    if (!a.alreadyProcessed) TrackClaimRewards(a, boss, profile->gold);
    // A kill bonus alone is a success even with 0 tiers claimed; with neither, the result is a
    // failure that still carries the summary.
    return {.success = a.tiersClaimed >= 1 || a.killBonus,
            .tiersClaimed = a.tiersClaimed,
            .killBonusClaimed = a.killBonus,
            .summary = BuildSummary(a)};
}

Task<RaidClaimResult> TrustedPlayFabRaidBackend::ClaimRewardsAsync(const RaidBossDefinition* boss) {
    const auto self = shared_from_this();
    const auto scope = CaptureAccountScope();
    if (!scope) co_return ClaimFailure("Raid claim account could not be verified");
    co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    // The request id is read or created under this scope's key, so the account is tested again
    // after the wait.
    if (!IsAccountScopeCurrent(*scope)) co_return ClaimFailure("Account changed before the raid claim started");
    const std::optional<std::string> requestId = ClaimRequestId(*scope);
    if (!requestId) co_return ClaimFailure("Could not safely stage the raid claim");
    if (!IsAccountScopeCurrent(*scope)) co_return ClaimFailure("Account changed before the raid claim started");

    Json request = Json::Object({{"requestId", *requestId}});
    // The entitlement is named only if the last status was read for this same account; otherwise
    // the request carries the request id alone.
    if (_nextPendingEntitlementOwnerHash == scope->ownerHash && !_nextPendingEntitlementId.empty())
        request.Set("entitlementId", _nextPendingEntitlementId);
    const auto answer = Read<RaidCloud::ClaimResult>("RaidClaim", co_await CallAsync("RaidClaim", std::move(request)));
    // Taken once for all the branches below. The stored id is cleaned up through the scope's own
    // key even after an account switch, while the messages and the remembered entitlement depend
    // on this flag.
    const bool current = IsAccountScopeCurrent(*scope);
    // The request id stays stored, so the next claim repeats this one under the same id.
    if (!answer)
        co_return ClaimFailure(current ? "Could not reach the raid server"
                                       : "Account changed while claiming raid rewards");
    if (!answer->ok) {
        // This is the one refusal that ends the claim and frees its id; after others the id is
        // kept for the next try.
        if (answer->ErrorName() == "NothingToClaim") {
            DeleteClaimRequestId(*scope, *requestId);
            if (current) ForgetEntitlement(scope->ownerHash);
        }
        co_return ClaimFailure(current ? answer->Message("Nothing new to claim")
                                       : "Account changed while claiming raid rewards");
    }
    // The id goes before the result is applied, because ApplyClaim can return early and the
    // service has already settled this request.
    DeleteClaimRequestId(*scope, *requestId);
    co_return ApplyClaim(*scope, *answer, boss);
}

}  // namespace qv
