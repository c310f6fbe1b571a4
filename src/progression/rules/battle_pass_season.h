// A battle pass season: numbered tiers that unlock at amounts of pass experience, each with a free and a premium
// reward.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/enum.h"
#include "base/record.h"

namespace qv {

QV_ENUM(BattlePassRewardType, Gold, Gem, Item, HeroShard);

struct BattlePassReward {
    std::string displayName = "Reward";
    std::string icon;
    BattlePassRewardType rewardType = BattlePassRewardType::Gold;
    int rewardAmount = 100;
    std::string rewardItemKey;  // the item's key for Item, the hero's id for HeroShard

    bool IsValid() const { return rewardAmount > 0; }
    // An item or a hero's shards name what they grant.
    bool NeedsKey() const {
        return rewardType == BattlePassRewardType::Item || rewardType == BattlePassRewardType::HeroShard;
    }

    QV_RECORD(displayName, icon, rewardType, rewardAmount, rewardItemKey)
};

struct BattlePassTier {
    int tierNumber = 1;
    int xpRequired = 100;  // cumulative; an amount equal to it unlocks the tier
    std::optional<BattlePassReward> freeReward;
    std::optional<BattlePassReward> premiumReward;

    const BattlePassReward* RewardOf(bool premium) const {
        const std::optional<BattlePassReward>& reward = premium ? premiumReward : freeReward;
        return reward ? &*reward : nullptr;
    }

    QV_RECORD(tierNumber, xpRequired, freeReward, premiumReward)
};

struct BattlePassData {
    std::string seasonId = "season_1";
    std::string seasonName = "Season 1: Gloam Trials";
    std::string seasonEndUtc;
    int xpPerBattleWin = 10;
    int premiumPriceGems = 500;  // never sold for gems
    std::vector<BattlePassTier> tiers;

    // The experience at which the last tier unlocks, which is also the ceiling; 0 without tiers.
    int MaxXp() const;
    // The highest tier number unlocked at that experience; tiers need not be sorted. 0 when none is.
    int CurrentTierForXp(int xp) const;
    const BattlePassTier* TierByNumber(int tierNumber) const;

    QV_RECORD(seasonId, seasonName, seasonEndUtc, xpPerBattleWin, premiumPriceGems, tiers)
};

}  // namespace qv
