// The claim half of the battle pass tracker: a tier's reward claimed, and an online claim confirmed by a later state.
#include "analytics/gameplay_events.h"
#include "app/audio_manager.h"
#include "app/connectivity_monitor.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "progression/battle_pass_database.h"
#include "progression/pass/battle_pass_tracker_state.h"
#include "progression/rules/battle_pass_rules.h"
#include "ui/common/toast.h"

namespace qv::BattlePassXpTracker {
namespace {

using detail::State;

const char* SourceOf(bool premium) { return premium ? "battle_pass_premium" : "battle_pass_free"; }

void TrackLocalReward(const PlayerProfile& profile, const BattlePassReward& reward, int tierNumber, bool premium) {
    const std::string type = ToString(reward.rewardType);
    // Rewards without an item key, as currency may be, are reported under their type name.
    const std::string key = reward.rewardItemKey.empty() ? type : reward.rewardItemKey;
    const std::string context = "tier_" + std::to_string(tierNumber);
    AnalyticsTracker::TrackRewardClaimed(SourceOf(premium), type, key, reward.rewardAmount, context);
    if (reward.rewardType == BattlePassRewardType::Gem) {
        // The balance is the one after the reward, because TryClaimLocal calls this once the claim
        // has been applied to the profile.
        AnalyticsTracker::TrackCurrencyEarned("gems", reward.rewardAmount, SourceOf(premium), profile.gems, context);
    } else if (reward.rewardType == BattlePassRewardType::Gold) {
        AnalyticsTracker::TrackCurrencyEarned("gold", reward.rewardAmount, SourceOf(premium), profile.gold, context);
    } else {
        AnalyticsTracker::TrackItemEarned(key, reward.rewardAmount, SourceOf(premium));
    }
}

// The counterpart for online claims. It reads the result, whose type is already text, and is
// called when the claim is confirmed rather than when it is made.
void TrackServerReward(const PlayerProfile& profile, const BattlePassClaimResult& result) {
    const std::string context = "tier_" + std::to_string(result.tierNumber);
    const char* source = SourceOf(result.premium);
    AnalyticsTracker::TrackRewardClaimed(source, result.rewardType, result.rewardKey, result.rewardAmount, context);
    if (result.rewardType == "Gold") {
        AnalyticsTracker::TrackCurrencyEarned("gold", result.rewardAmount, source, profile.gold, context);
    } else if (result.rewardType == "Gem") {
        AnalyticsTracker::TrackCurrencyEarned("gems", result.rewardAmount, source, profile.gems, context);
    } else {
        AnalyticsTracker::TrackItemEarned(result.rewardKey, result.rewardAmount, source);
    }
}

// What one look at a pending claim found. observed means the question is answered and the entry
// can go; confirmed means the claim stands. Neither set means wait for a later state; observed
// alone drops the entry with no event.
struct Finalized {
    bool confirmed = false;
    bool observed = false;
};

// Checks one pending claim against the current profile. Online it counts the profile's claimed
// mark only after the authority generation has moved past the one noted at the claim, since before
// that the mark may be just the local projection.
Finalized TryFinalizeInstantClaim(const detail::PendingInstantClaimConfirmation& pending) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!pending.tier || !pending.season || !profile || !GameServices::ActiveBackend()) return {};
    const int number = pending.tier->tierNumber;
    const bool claimed = pending.premium ? profile->IsPremiumTierClaimed(number) : profile->IsFreeTierClaimed(number);
    // Offline the profile itself is the authority, so its claimed mark is the final answer.
    if (GameServices::IsOffline()) return {claimed, true};
    std::string requestId = pending.projectedResult ? pending.projectedResult->requestId : std::string();
    // The id is built by the same function as in TryClaimInstant, so that it finds the generation
    // stored there.
    if (requestId.empty())
        requestId = BattlePassRules::BuildBattlePassRequestId(pending.season->seasonId, number, pending.premium);
    detail::TrackerState& state = State();
    const auto generation = state.projectedClaimAuthorityGenerations.find(requestId);
    // A claim noted at generation 4 is left waiting while the generation is 4 and judged from 5
    // on. It also waits while the season cannot be interacted with or the tier is not part of it.
    if (generation == state.projectedClaimAuthorityGenerations.end() ||
        generation->second >= state.authorityGeneration || !CanInteract(*pending.season) ||
        !TierBelongsToSeason(pending.tier, pending.season))
        return {};
    // Removing the note makes this judgement happen once, so the analytics below are not sent
    // twice for one claim.
    state.projectedClaimAuthorityGenerations.erase(generation);
    const BattlePassReward* reward = pending.tier->RewardOf(pending.premium);
    if (!claimed || !reward || reward->rewardAmount <= 0) return {false, true};
    // The result is shared through a pointer, so these writes reach it although the pending entry
    // is const.
    BattlePassClaimResult& result = *pending.projectedResult;
    result.requestId = requestId;
    result.success = true;
    result.seasonId = pending.season->seasonId;
    result.premium = pending.premium;
    result.tierNumber = number;
    result.rewardType = ToString(reward->rewardType);
    result.rewardKey = reward->rewardItemKey;
    result.rewardAmount = reward->rewardAmount;
    TrackServerReward(*profile, result);
    return {true, true};
}

// Waits for the outstanding claims to settle, refreshes from the server and then checks the whole
// pending list. One pump runs at a time. If settlement does not come in time the entries stay, and
// a later claim, a settled outbox or a restored connection tries again.
Task<> FinalizePendingInstantClaimsAsync() {
    detail::TrackerState& state = State();
    if (state.instantClaimConfirmationPumpInFlight || state.pendingInstantClaimConfirmations.empty()) co_return;
    state.instantClaimConfirmationPumpInFlight = true;
    const int generation = state.instantClaimConfirmationGeneration;
    try {
        const bool settled = co_await OptimisticClaimCoordinator::WaitForSettlementAsync(15'000);
        // The generation is compared after each wait, because ResetClaimBookkeeping may have run
        // meanwhile and the list may then belong to a new state.
        if (settled && generation == state.instantClaimConfirmationGeneration) {
            (void)co_await RefreshFromServerAsync(nullptr);
            if (generation == state.instantClaimConfirmationGeneration) ProcessPendingInstantClaimConfirmations();
        }
    } catch (const std::exception& error) {
        Log::Warning("[BattlePass] Instant claim confirmation deferred: {}", error.what());
    }
    // A pump overtaken by a reset must leave the flag alone. If it began at 3 and the reset made
    // it 4, the flag may already be held by a new pump.
    if (generation == state.instantClaimConfirmationGeneration) state.instantClaimConfirmationPumpInFlight = false;
}

void OnSettledOrRestored() {
    if (!State().pendingInstantClaimConfirmations.empty()) (void)FinalizePendingInstantClaimsAsync();
}

// The owner of the two settlement subscriptions, for as long as they are installed.
Lifetime& HookOwner() {
    // Both subscriptions hang on this one static owner, so they can be removed without keeping a
    // handle for either.
    static Lifetime owner;
    return owner;
}

}  // namespace

// Removing first makes repeated calls harmless: TryClaimInstant calls this for each claim, and
// without the removal the handlers would pile up.
void detail::EnsureInstantClaimSettlementHooks() {
    RemoveInstantClaimSettlementHooks();
    OptimisticClaimCoordinator::OutboxSettled().Subscribe(HookOwner(), [] { OnSettledOrRestored(); });
    ConnectivityMonitor::ConnectionRestored().Subscribe(HookOwner(), [] { OnSettledOrRestored(); });
    State().instantClaimSettlementHooksInstalled = true;
}

void detail::RemoveInstantClaimSettlementHooks() {
    OptimisticClaimCoordinator::OutboxSettled().Unsubscribe(HookOwner());
    ConnectivityMonitor::ConnectionRestored().Unsubscribe(HookOwner());
    State().instantClaimSettlementHooksInstalled = false;
}

// Forgets the claims still waiting for confirmation. The raised generation tells a pump that is
// still suspended to process nothing and to leave the cleared flag alone.
void detail::ResetClaimBookkeeping() {
    TrackerState& state = State();
    state.projectedClaimAuthorityGenerations.clear();
    state.pendingInstantClaimConfirmations.clear();
    state.instantClaimConfirmationPumpInFlight = false;
    ++state.instantClaimConfirmationGeneration;
}

// Carries owner id, season id, tier number, premium flag and reward, in that order. It is raised
// for online claims once a later server state shows them as claimed.
Event<std::string, std::string, int, bool, BattlePassReward>& InstantClaimConfirmed() {
    static Event<std::string, std::string, int, bool, BattlePassReward> event;
    return event;
}

bool TierBelongsToSeason(const BattlePassTier* tier, const BattlePassData* season) {
    if (!tier || !season) return false;
    for (const BattlePassTier& entry : season->tiers) {
        // Compares addresses, not tier numbers. A tier from another copy of the season does not
        // belong, even with equal contents.
        if (&entry == tier) return true;
    }
    return false;
}

// Applies a claim to the given profile if no rule stands in the way. With authoritative set it
// also reports and saves the reward; without it the claim is a local projection, and analytics
// wait for the server's confirmation.
bool TryClaimLocal(const BattlePassTier& tier, bool premium, PlayerProfile& profile, bool authoritative) {
    const std::string obstacle = BattlePassRules::ClaimObstacle(profile, tier, premium);
    if (!obstacle.empty()) {
        // An item or a hero's shards that name nothing would be lost: the tier stays unclaimed.
        const BattlePassReward* reward = tier.RewardOf(premium);
        if (obstacle == "reward_unavailable" && reward && reward->IsValid())
            Log::Warning("[BattlePass] Tier {} {} reward names no {}; not claimed", tier.tierNumber,
                         premium ? "premium" : "free",
                         reward->rewardType == BattlePassRewardType::HeroShard ? "hero" : "item");
        return false;
    }
    // Copied before the claim, so the report below describes the reward as it stood then. The
    // dereference relies on the obstacle check above having turned away a tier without one.
    const BattlePassReward reward = *tier.RewardOf(premium);
    BattlePassRules::Claim(profile, tier, premium, authoritative);
    if (authoritative) {
        TrackLocalReward(profile, reward, tier.tierNumber, premium);
        // The save takes the current player's profile, so it is skipped when the claim was made on
        // a different profile object.
        if (const auto backend = GameServices::ActiveBackend(); backend && GameServices::Player().get() == &profile)
            (void)backend->SavePlayerProfile(GameServices::Player());
    }
    AudioManager::PlayLevelUp();
    return true;
}

bool ClaimLocalInstant(const BattlePassTier& tier, bool premium, PlayerProfile& profile) {
    // When the server decides, or no backend is active, the tier must be part of the authoritative
    // season and that season must be open to interaction. Otherwise the rules in TryClaimLocal
    // decide alone.
    if (UsesServer() || !GameServices::ActiveBackend()) {
        const BattlePassData* season = BattlePassDatabase::GetBySeasonId(AuthoritativeSeasonId());
        if (!season || !CanInteract(*season) || !TierBelongsToSeason(&tier, season)) return false;
    }
    return TryClaimLocal(tier, premium, profile, GameServices::IsOffline());
}

// Claims through the coordinator and, online, records the claim so that a later server state can
// confirm it. The returned success lets the screen show the reward at once; the confirmation
// arrives separately through InstantClaimConfirmed.
BattlePassClaimResult TryClaimInstant(const BattlePassTier* tier, bool premium, const BattlePassData* season) {
    detail::EnsureInstantClaimSettlementHooks();
    BattlePassClaimResult result = OptimisticClaimCoordinator::ClaimBattlePassInstant(tier, premium, season);
    if (!result.success || !tier || !season) return result;
    if (result.requestId.empty())
        result.requestId = BattlePassRules::BuildBattlePassRequestId(season->seasonId, tier->tierNumber, premium);
    if (!UsesServer()) return result;
    detail::TrackerState& state = State();
    // Notes the generation in which the claim was projected. TryFinalizeInstantClaim waits for a
    // higher one before it believes the profile.
    state.projectedClaimAuthorityGenerations[result.requestId] = state.authorityGeneration;
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    const std::string ownerId = backend ? backend->PlayerId() : std::string();
    bool known = false;
    for (const detail::PendingInstantClaimConfirmation& pending : state.pendingInstantClaimConfirmations) {
        // The same claim made again for the same owner keeps its existing entry, which prevents a
        // second confirmation event.
        known = known || (pending.projectedResult && pending.projectedResult->requestId == result.requestId &&
                          pending.ownerId == ownerId);
    }
    if (!known) {
        // The entry keeps plain pointers to season and tier, so both must stay in place until it
        // is processed or dropped.
        state.pendingInstantClaimConfirmations.push_back(
            {ownerId, season->seasonId, season, tier, premium, std::make_shared<BattlePassClaimResult>(result)});
    }
    (void)FinalizePendingInstantClaimsAsync();
    return result;
}

Task<bool> TryClaimAsync(const BattlePassTier* tier, bool premium, const BattlePassData* season) {
    const BattlePassClaimResult result = TryClaimInstant(tier, premium, season);
    if (result.success) co_return true;
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive to the end of the function.
    const std::string& code = result.errorCode.empty() ? std::string("retryable") : result.errorCode;
    // These three refusals stay silent here, and the caller learns of them only through the false
    // result.
    if (code != "already_claimed" && code != "tier_locked" && code != "premium_required")
        Toast::Show(result.errorMessage.empty() ? "Could not claim reward. Please try again." : result.errorMessage,
                    2.5f);
    co_return false;
}

// Claims what the player's XP has reached in the active season and returns the number of rewards,
// not of tiers. With 250 XP and tiers at 100, 200 and 300, two tiers qualify, which gives up to 2
// rewards, or 4 with premium. Where the server decides it does nothing.
int ClaimAllAvailable() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const BattlePassData* season = BattlePassDatabase::GetActive();
    if (!GameServices::ActiveBackend() || UsesServer() || !profile || !season) return 0;
    // Done before the XP is read, so that progress from an earlier season does not unlock tiers of
    // this one.
    profile->ResetBattlePassIfNewSeason(season->seasonId);
    int claimed = 0;
    for (const BattlePassTier& tier : season->tiers) {
        if (profile->battlePassXp < tier.xpRequired) continue;
        if (!profile->IsFreeTierClaimed(tier.tierNumber) && TryClaimLocal(tier, false, *profile, true)) ++claimed;
        if (profile->battlePassPremium && !profile->IsPremiumTierClaimed(tier.tierNumber) &&
            TryClaimLocal(tier, true, *profile, true))
            ++claimed;
    }
    return claimed;
}

// Goes through the pending claims once none is outstanding and the authority is ready. The backend
// and the profile must name the same player, or one account's claims would be judged by another's
// profile.
void ProcessPendingInstantClaimConfirmations() {
    detail::TrackerState& state = State();
    if (state.pendingInstantClaimConfirmations.empty() || OptimisticClaimCoordinator::HasPendingClaims() ||
        state.authority.status != BattlePassAuthorityStatus::Ready)
        return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    if (!profile || !backend || GameServices::IsOffline() || backend->PlayerId().empty() ||
        backend->PlayerId() != profile->playerId)
        return;
    auto& pending = state.pendingInstantClaimConfirmations;
    // Running from the end keeps the indices still to come valid when an entry is erased. It also
    // means that the newest claim is announced first.
    for (std::size_t i = pending.size(); i-- > 0;) {
        // A copy, because the entry is still used after it has been erased from the list.
        const detail::PendingInstantClaimConfirmation entry = pending[i];
        if (entry.ownerId != backend->PlayerId() || entry.seasonId != state.authority.seasonId) {
            // A claim of another account or season can no longer be confirmed here, so its
            // generation note goes with it and no event is raised.
            if (entry.projectedResult) state.projectedClaimAuthorityGenerations.erase(entry.projectedResult->requestId);
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const Finalized finalized = TryFinalizeInstantClaim(entry);
        if (!finalized.observed) continue;
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        if (!finalized.confirmed) continue;
        // The entry is already gone from the list at this point, so a subscriber that throws is
        // logged and the claim is not announced again.
        InstantClaimConfirmed().RaiseReporting(
            [](const std::exception& error) {
                Log::Warning("[BattlePass] Confirmed-claim presentation failed: {}", error.what());
            },
            entry.ownerId, entry.seasonId, entry.tier->tierNumber, entry.premium, *entry.tier->RewardOf(entry.premium));
    }
}

}  // namespace qv::BattlePassXpTracker
