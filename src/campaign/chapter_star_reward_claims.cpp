// Putting a milestone's rewards into the profile, and the refusals that every kind of star claim shares.
#include "analytics/analytics_tracker.h"
#include "campaign/chapter_star_reward_manager.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"

namespace qv::ChapterStarRewardManager {

using Type = ChapterStarRewardType;

// This and AccountContextChangedFailure are built with TryAgain, because they describe a passing
// state and not a fault in the request. The other four shared refusals use Refused.
ChapterStarRewardClaimResult StateUnavailableFailure() {
    return ChapterStarRewardClaimResult::TryAgain("state_unavailable",
                                                  "Reward state is unavailable. Please try again.");
}

// Claim's answer to an online request that did not come with `instant`.
ChapterStarRewardClaimResult ServerClaimRequiredFailure() {
    return ChapterStarRewardClaimResult::Refused("server_claim_required", "Reward must be verified by the server");
}

ChapterStarRewardClaimResult AccountContextChangedFailure() {
    return ChapterStarRewardClaimResult::TryAgain("account_context_changed", "Account changed. Please try again.");
}

ChapterStarRewardClaimResult InvalidRequestFailure() {
    return ChapterStarRewardClaimResult::Refused("invalid_request", "Reward unavailable");
}

ChapterStarRewardClaimResult AlreadyClaimedFailure() {
    return ChapterStarRewardClaimResult::Refused("already_claimed", "Already claimed");
}

// RefuseHardClaim uses the same "not_enough_stars" code with its own wording, so code that
// branches on it treats both tiers alike.
ChapterStarRewardClaimResult NotEnoughStarsFailure() {
    return ChapterStarRewardClaimResult::Refused("not_enough_stars", "Earn more stars first");
}

// An amount below 1 is neither paid nor reported. Paying comes first because TrackGranted reads
// the balances from the profile and should see them with the reward included.
void Grant(PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source, std::string_view context) {
    if (reward.amount < 1) return;
    Pay(profile, reward);
    TrackGranted(profile, reward, source, context);
}

// Sends two events for a reward: one for the currency or item earned, then one for the claim
// itself, whatever the type. It changes no balance, and `requiredPlayerId` goes along with both
// events.
void TrackGranted(const PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source,
                  std::string_view context, std::string_view requiredPlayerId) {
    using namespace AnalyticsTracker;
    const std::string_view owner = requiredPlayerId;
    switch (reward.type) {
        case Type::Gold: TrackCurrencyEarned("gold", reward.amount, source, profile.gold, reward.id, owner); break;
        case Type::Gems: TrackCurrencyEarned("gems", reward.amount, source, profile.gems, reward.id, owner); break;
        case Type::Item: TrackItemEarned(reward.id, reward.amount, source, owner); break;
        // Shards share the item event, so the prefix keeps a hero's id apart from an item's: id
        // "x" is reported as "HeroShard:x".
        case Type::HeroShards: TrackItemEarned("HeroShard:" + reward.id, reward.amount, source, owner); break;
        case Type::Energy: TrackCurrencyEarned("energy", reward.amount, source, profile.energy, {}, owner); break;
    }
    TrackRewardClaimed(source, ToString(reward.type), reward.id, reward.amount, context, owner);
}

// The online counterpart of Grant. It sends no earned or claimed event, only one for the
// projection, so a reward still waiting for the server is not counted as granted.
void ProjectReward(PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source,
                   std::string_view context) {
    if (reward.amount < 1) return;
    Credit(profile, reward);
    // Comes after Credit, so that anyone who reacts to the notice finds the new energy in the
    // profile.
    if (reward.type == Type::Energy) EnergyManager::NotifyAuthoritativeChanged();
    // The fixed flags tell this event apart from a grant: the balance has already moved, yet the
    // server's settlement is still to come.
    AnalyticsTracker::Track("reward_projection_applied", {{"source", source},
                                                          {"context", context},
                                                          {"reward_type", ToString(reward.type)},
                                                          {"reward_key", reward.id},
                                                          {"amount", reward.amount},
                                                          {"deterministic", true},
                                                          {"projection_scope", "spendable_pending"},
                                                          {"canonical_balance_mutated", true},
                                                          {"pending_server_settlement", true}});
}

}  // namespace qv::ChapterStarRewardManager
