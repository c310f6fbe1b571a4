// What a battle start settles before it asks the server: a referral hero that the device showed before the server made
// it, an earlier arena result, and an earlier battle result that turns out to be the first tutorial victory.
#include <algorithm>

#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "base/log.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/player_level_manager.h"
#include "tutorial/tutorial_director.h"

namespace qv {

// A hero that an instant referral claim gave the squad under an instance id of the device's own, until the server's
// copy of it is known.
struct ReferralHeroInstanceFence {
    // Owner and generation tie the fence to one login; CaptureSelectedReferralHeroFence drops it
    // when either differs.
    std::string ownerPlayerId;
    int64_t accountGeneration = 0;
    // The id the squad carries until RemapAndValidateSelectedReferralHero swaps it for the
    // server's.
    std::string provisionalInstanceId;
    // Must be the name of the definition that rewardHeroId resolves to, or no canonical hero is
    // looked for.
    std::string heroAssetId;
    std::string rewardHeroId;
    std::string canonicalInstanceId;  // empty until found
};

namespace {

constexpr int kSettlementLimitMs = 15'000;

bool SquadContains(const std::vector<std::string>& squad, const std::string& instanceId) {
    return std::ranges::find(squad, instanceId) != squad.end();
}

// Heroes without an instance id are skipped, so an empty id in a squad never counts as owned.
bool OwnsInstance(const PlayerProfile& profile, const std::string& instanceId) {
    return std::ranges::any_of(profile.ownedHeroes, [&](const OwnedHeroData& hero) {
        return !hero.instanceId.empty() && hero.instanceId == instanceId;
    });
}

}  // namespace

// The fence outlives the call because the coordinator may stop listing a claim while the squad
// still carries the provisional id. A stored fence is then returned again, with any canonical id
// already found. Null means that the squad needs no swap.
std::shared_ptr<ReferralHeroInstanceFence> PlayFabBackend::CaptureSelectedReferralHeroFence(
    const PlayerProfile* profile, const std::vector<std::string>& squad, const std::string& owner, int64_t generation) {
    if (_referralHeroInstanceFence && (_referralHeroInstanceFence->ownerPlayerId != owner ||
                                       _referralHeroInstanceFence->accountGeneration != generation))
        _referralHeroInstanceFence.reset();
    std::string provisional;
    std::string asset;
    std::string reward;
    if (OptimisticClaimCoordinator::TryGetPendingReferralHeroProjection(profile, squad, provisional, asset, reward)) {
        // A projection that is still pending replaces the stored fence and starts with no
        // canonical id, so the next settlement waits and refreshes again.
        _referralHeroInstanceFence = std::make_shared<ReferralHeroInstanceFence>(
            ReferralHeroInstanceFence{owner, generation, provisional, asset, reward, ""});
    }
    if (_referralHeroInstanceFence && SquadContains(squad, _referralHeroInstanceFence->provisionalInstanceId))
        return _referralHeroInstanceFence;
    return nullptr;
}

// Finds the server's copy only when exactly one owned hero fits; with two copies of the same hero
// it returns null rather than guess. The result points into the profile's hero list, so it is good
// only while that profile lives and the list is unchanged.
const OwnedHeroData* PlayFabBackend::TryFindUniqueCanonicalReferralHero(const PlayerProfile* profile,
                                                                        const ReferralHeroInstanceFence* fence) {
    if (!profile || !fence || fence->heroAssetId.empty() || fence->rewardHeroId.empty()) return nullptr;
    const HeroData* definition = HeroDatabase::Resolve(fence->rewardHeroId);
    if (!definition || definition->name != fence->heroAssetId) return nullptr;
    const OwnedHeroData* found = nullptr;
    for (const OwnedHeroData& hero : profile->ownedHeroes) {
        if (hero.instanceId.empty()) continue;
        // An owned hero may be recorded under the reward id, the asset name or the definition's
        // heroName, and any of the three counts.
        if (hero.heroId != fence->rewardHeroId && hero.heroId != fence->heroAssetId &&
            hero.heroId != definition->heroName)
            continue;
        if (found) return nullptr;
        found = &hero;
    }
    return found;
}

// With a provisional id p1 and a canonical id c9, the squad {p1, h2} becomes {c9, h2}. Every id
// must then be owned, not just the new one, before the fence records c9 as found.
bool PlayFabBackend::RemapAndValidateSelectedReferralHero(const PlayerProfile& profile, BattleSubmission& submission,
                                                          ReferralHeroInstanceFence& fence,
                                                          const OwnedHeroData& canonical) {
    bool replaced = false;
    for (std::string& id : submission.heroInstanceIds) {
        if (id != fence.provisionalInstanceId) continue;
        id = canonical.instanceId;
        replaced = true;
    }
    if (!replaced) return false;
    for (const std::string& id : submission.heroInstanceIds) {
        if (!OwnsInstance(profile, id)) return false;
    }
    fence.canonicalInstanceId = canonical.instanceId;
    return true;
}

// Each wait is followed by an account check, and a changed account ends the work without an error,
// since the message would reach the wrong player.
Task<bool> PlayFabBackend::SettleSelectedReferralHero(std::shared_ptr<BattleSubmission> submission,
                                                      std::shared_ptr<ReferralHeroInstanceFence> fence,
                                                      std::string owner, int64_t generation) {
    // A hero found by an earlier start needs neither the wait nor the refresh, only the swap in
    // this new submission.
    const bool known = !fence->canonicalInstanceId.empty();
    const bool settled = known || co_await OptimisticClaimCoordinator::WaitForSettlementAsync(kSettlementLimitMs);
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    bool refreshed = known;
    if (!known && settled) {
        GameServices* services = GameServices::Instance();
        // The refresh goes through GameServices, so it counts only if this backend is still the
        // one in use there.
        refreshed =
            services && services->Backend().get() == this && co_await services->RefreshTrustedProfileAsync(true);
    }
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    // Fetched after the refresh, so that the search sees the new hero list; the pointer also keeps
    // the found hero alive through the swap.
    const std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
    const OwnedHeroData* canonical =
        refreshed ? TryFindUniqueCanonicalReferralHero(profile.get(), fence.get()) : nullptr;
    // The order matters: a canonical hero exists only if the profile does, so the profile is not
    // dereferenced when null. A claim that is still pending blocks the start even after a good
    // swap.
    const bool ready = canonical && RemapAndValidateSelectedReferralHero(*profile, *submission, *fence, *canonical) &&
                       settled && !OptimisticClaimCoordinator::HasPendingReferralClaims();
    if (!ready) SetBattleStartError("referral_hero_syncing", "Your referred hero is still syncing. Please retry.", 0);
    co_return ready;
}

// The pending record decides, not the returned result: the start may go on once no result is left
// for this owner, whatever code the settlement gave.
Task<bool> PlayFabBackend::SettleEarlierArenaResult(std::string owner, int64_t generation) {
    if (!HasPendingLadderResultFor(owner)) co_return true;
    const LadderAttackResult result = co_await SettlePendingLadderResult(owner, generation, _battleContextGeneration);
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    if (!HasPendingLadderResultFor(owner)) co_return true;
    SetBattleStartError(result.errorCode.empty() ? "arena_result_pending" : result.errorCode,
                        "The previous Arena result is still being verified. Please try again.", 0);
    co_return false;
}

// The tutorial flag and the reported victory come from the stored submission, copied in by
// RecoverPendingBattleResultForAccount; the rest is the server's verdict. A validated win with 0
// stars does not count.
bool PlayFabBackend::IsRecoveredFirstTutorialVictory(const BattleResult& result) {
    return result.analyticsFirstTutorialBattle && result.reportedVictory && result.success && result.validated &&
           result.starsEarned > 0 && result.stageId == "1-1";
}

void PlayFabBackend::RecoverFirstTutorialVictory(const BattleResult& result, const std::string& owner,
                                                 int64_t generation) {
    const std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
    if (!profile) return;
    bool applied = false;
    // A snapshot that the upgrade coordinator wants deferred is not applied, and the refresh at
    // the end takes its place.
    if (result.trustedProfile && result.trustedProfile->success &&
        !OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(*profile, *result.trustedProfile)) {
        try {
            PlayerLevelManager::ApplyAuthoritativeSnapshot(*result.trustedProfile, result.levelReward);
            applied = true;
        } catch (const std::exception& fault) {
            Log::Warning("[PlayFab] Recovered tutorial snapshot deferred to refresh: {}", fault.what());
        }
    }
    // Applying the snapshot runs other code, so the tutorial goes on only if the same profile
    // object is still the owned one.
    if (CurrentOwnedProfile(owner, generation) != profile) return;
    bool routed = false;
    try {
        routed =
            TutorialDirector::OnServerConfirmedBattleResult(result.stageId, result, "battle_start_pending_recovery");
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Recovered tutorial routing reconciliation failed: {}", fault.what());
    }
    // Fallback when the snapshot was applied but the routing did nothing or threw.
    if (applied && !routed) {
        try {
            TutorialDirector::ReconcileServerConfirmedProgress("battle_start_pending_profile", false);
        } catch (const std::exception& fault) {
            Log::Warning("[PlayFab] Recovered tutorial profile reconciliation failed: {}", fault.what());
        }
    }
    // Without an applied snapshot the profile lacks the server's progress, so a refresh is
    // requested, even when the tutorial was routed.
    if (GameServices* services = GameServices::Instance(); !applied && services)
        services->RequestTrustedProfileRefreshAfterProgression();
}

}  // namespace qv
