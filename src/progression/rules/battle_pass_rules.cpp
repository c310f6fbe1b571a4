/*
 * Decides whether a tier's reward can be claimed, pays it into the profile, and sums up what the
 * premium track offers. Claim asks ClaimObstacle first, then calls Grant, then marks the tier on
 * the free or the premium track, so the two tracks of one tier are claimed separately. Grant
 * checks no eligibility itself, so code that calls it directly must have settled that before.
 * TakeBack lowers balances only and leaves the claim marks as they are.
 */
#include "progression/rules/battle_pass_rules.h"

#include <algorithm>

#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "progression/rules/claim_request_id.h"

namespace qv::BattlePassRules {

// An empty value gives "battle_pass_request" itself, which at 19 characters is neither padded nor
// cut.
std::string BuildRequestId(std::string_view value) { return CleanClaimRequestId(value, "battle_pass_request"); }

std::string BuildBattlePassRequestId(std::string_view seasonId, int tierNumber, bool premium) {
    return BuildRequestId("battle_pass_" + std::string(seasonId) + "_" + std::to_string(tierNumber) + "_" +
                          (premium ? "premium" : "free"));
}

// The order of the checks decides which code is reported when several apply: a player without the
// premium pass who asks for a locked premium tier gets "tier_locked", not "premium_required".
std::string ClaimObstacle(const PlayerProfile& profile, const BattlePassTier& tier, bool premium) {
    const BattlePassReward* reward = tier.RewardOf(premium);
    // A reward of 0 or less counts as no reward. The key check keeps Claim from passing an empty
    // key to AddItem or AddShards.
    if (!reward || !reward->IsValid() || (reward->NeedsKey() && reward->rewardItemKey.empty()))
        return "reward_unavailable";
    if (profile.battlePassXp < tier.xpRequired) return "tier_locked";
    if (premium && !profile.battlePassPremium) return "premium_required";
    if (premium ? profile.IsPremiumTierClaimed(tier.tierNumber) : profile.IsFreeTierClaimed(tier.tierNumber))
        return "already_claimed";
    return {};
}

// Every code not named here gets the last message, and so does an empty string, so ask only when
// there is an obstacle.
std::string MessageOf(std::string_view code) {
    if (code == "tier_locked") return "Battle Pass tier is not unlocked";
    if (code == "premium_required") return "Premium Battle Pass is required";
    if (code == "already_claimed") return "Battle Pass reward already claimed";
    return "Battle Pass reward unavailable";
}

void Grant(PlayerProfile& profile, const BattlePassReward& reward, bool unlockHeroes) {
    switch (reward.rewardType) {
        case BattlePassRewardType::Gold: profile.gold += reward.rewardAmount; break;
        case BattlePassRewardType::Gem: profile.gems += reward.rewardAmount; break;
        case BattlePassRewardType::Item: profile.AddItem(reward.rewardItemKey, reward.rewardAmount); break;
        case BattlePassRewardType::HeroShard:
            profile.AddShards(reward.rewardItemKey, reward.rewardAmount);
            // Must follow AddShards, so that the shards just granted count toward the unlock.
            if (unlockHeroes) profile.TryUnlockHeroFromShards(reward.rewardItemKey);
            break;
    }
}

bool Claim(PlayerProfile& profile, const BattlePassTier& tier, bool premium, bool unlockHeroes) {
    if (!ClaimObstacle(profile, tier, premium).empty()) return false;
    // ClaimObstacle has already refused a null reward, which is why the pointer is dereferenced
    // without a check.
    Grant(profile, *tier.RewardOf(premium), unlockHeroes);
    if (premium) {
        profile.MarkPremiumTierClaimed(tier.tierNumber);
    } else {
        profile.MarkFreeTierClaimed(tier.tierNumber);
    }
    return true;
}

// The type is matched by its exact name. The result depends on the type and the amount alone:
// taking 80 from 50 gold leaves 0 and returns true, while an unknown type returns false and
// changes nothing.
bool TakeBack(PlayerProfile& profile, std::string_view rewardType, std::string_view rewardKey, int amount) {
    // A negative amount becomes 0; otherwise the subtractions below would add to the balance.
    amount = std::max(0, amount);
    if (rewardType == "Gold") {
        profile.gold = std::max<int64_t>(0, profile.gold - amount);
    } else if (rewardType == "Gem") {
        profile.gems = std::max<int64_t>(0, profile.gems - amount);
    } else if (rewardType == "Item") {
        profile.SetItemCount(rewardKey, std::max(0, profile.GetItemCount(rewardKey) - amount));
    } else if (rewardType == "HeroShard") {
        profile.SetShardCount(rewardKey, std::max(0, profile.GetShardCount(rewardKey) - amount));
    } else {
        return false;
    }
    return amount > 0;
}

// Each limit can only shrink the credit, and a limit of 0 or less is not applied. With an amount
// of 50, 100 used of a daily 120 and 495 experience of 500, the credit goes from 50 to 20 to 5.
// Usage already past a limit gives 0, not a negative credit.
int CreditableXp(int amount, int currentXp, int xpMax, int dailyCap, int dailyUsed) {
    int credit = std::max(0, amount);
    if (dailyCap > 0) credit = std::min(credit, std::max(0, dailyCap - dailyUsed));
    if (xpMax > 0) credit = std::min(credit, std::max(0, xpMax - currentXp));
    return credit;
}

PremiumTrackSummary SummarizePremiumTrack(const BattlePassData& season, const PlayerProfile* profile,
                                          std::string_view heroKey) {
    PremiumTrackSummary summary{.ready = CountReadyPremiumRewards(season, profile)};
    for (const BattlePassTier& entry : season.tiers) {
        if (!entry.premiumReward || !entry.premiumReward->IsValid()) continue;
        const BattlePassReward& reward = *entry.premiumReward;
        ++summary.rewards;
        if (reward.rewardType == BattlePassRewardType::Gold) summary.gold += reward.rewardAmount;
        if (reward.rewardType == BattlePassRewardType::Gem) summary.gems += reward.rewardAmount;
        // Adds amounts, not entries: a reward of 3 adds 3. The test looks for "chest" anywhere in
        // the key, in any letter case, and does not ask for the reward type.
        if (ToLower(reward.rewardItemKey).find("chest") != std::string::npos) summary.chests += reward.rewardAmount;
        if (reward.rewardItemKey == heroKey) {
            summary.heroShards += reward.rewardAmount;
            summary.heroTiers.push_back(std::to_string(entry.tierNumber));
            // A matching reward without an icon leaves this empty, so the next one that has an
            // icon supplies it.
            if (summary.heroIcon.empty()) summary.heroIcon = reward.icon;
        }
    }
    return summary;
}

int CountReadyPremiumRewards(const BattlePassData& season, const PlayerProfile* profile) {
    if (!profile) return 0;
    const int xp = std::max(0, profile->battlePassXp);
    int ready = 0;
    for (const BattlePassTier& tier : season.tiers) {
        // Adds 1 or 0 for each tier. Owning the premium pass is not asked for, so the count also
        // tells a player without it what is waiting.
        ready += tier.premiumReward && tier.premiumReward->IsValid() && xp >= tier.xpRequired &&
                 !profile->IsPremiumTierClaimed(tier.tierNumber);
    }
    return ready;
}

}  // namespace qv::BattlePassRules
