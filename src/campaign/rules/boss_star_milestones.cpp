// What the relic bosses' star milestones grant: one every five stars, with rewards that grow with the rarity of the
// boss's relic, and the stars that count towards them.
#include "campaign/rules/boss_star_milestones.h"

#include <optional>

#include "base/format.h"
#include "base/math.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/star_milestones.h"
#include "core/heroes/hero_shard_economy.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_reward_calculator.h"

namespace qv::BossStarRewardManager {
namespace {

namespace Stars = ChapterStarRewardManager;

// The maximum of a boss with ten stages. It keeps its bundle on the longer tracks.
constexpr int kLegacyFinalThreshold = 30;

// For gold, materials and relic shards.
float TierFactor(Rarity rarity) {
    // Rarities without a case of their own, Uncommon among them, stay at the base amounts.
    switch (rarity) {
        case Rarity::Rare: return 1.4f;
        case Rarity::Epic: return 2.0f;
        case Rarity::Legendary: return 3.0f;
        default: return 1.0f;
    }
}

float GemFactor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return 1.25f;
        case Rarity::Epic: return 1.5f;
        case Rarity::Legendary: return 2.0f;
        default: return 1.0f;
    }
}

// Epic and Legendary have their own materials, and every other rarity gets steel. Stardust is paid
// at half the amount: a Legendary boss's third milestone asks for 8 * 3 = 24 and grants 12. The
// lower bound keeps an amount of 1 from being halved to nothing.
ChapterStarReward TierMaterial(Rarity rarity, int amount) {
    if (rarity == Rarity::Epic) return Stars::Item("UpgradeMythrilShard", "Mythril", amount);
    if (rarity == Rarity::Legendary) return Stars::Item("UpgradeStardust", "Stardust", std::max(amount / 2, 1));
    return Stars::Item("UpgradeSteelIngot", "Steel", amount);
}

ChapterStarReward RelicShards(ItemCategory category, int amount) {
    return Stars::Item(ToString(category), BossRewardCalculator::GetRelicShardDisplayName(category), amount);
}

// Replaces the general steps for one boss. 30 has no case because GetRewards settles that
// threshold before it asks here; a threshold without a case falls back to the general steps.
std::optional<ChapterStarReward> IceGolemReward(int threshold) {
    switch (threshold) {
        case 5: return Stars::Gold(600);
        case 10: return Stars::Gems(12);
        case 15: return TierMaterial(Rarity::Uncommon, 8);
        case 20: return Stars::Tome(Rarity::Uncommon);
        case 25: return RelicShards(ItemCategory::RelicShardUncommon, 3);
        case 35: return TierMaterial(Rarity::Uncommon, 15);
        case 40: return TierMaterial(Rarity::Epic, 4);
        case 45: return Stars::Gems(15);
        case 50: return RelicShards(ItemCategory::RelicShardUncommon, 4);
        case 55: return Stars::Tome(Rarity::Rare);
        default: return std::nullopt;
    }
}

}  // namespace

int GetMaxStars(const BossDefinition* boss) { return Stars::MaxStarsForStages(boss ? boss->TotalStages() : 0); }

int CountEarnedStars(const BossDefinition* boss, const PlayerProfile& profile) {
    if (!boss) return 0;
    // A definition that states no stages is counted over the legacy number instead.
    const int stageCount = boss->TotalStages() > 0 ? boss->TotalStages() : BossDefinition::LegacyStageCount;
    int stars = 0;
    for (int stage = 1; stage <= stageCount; ++stage) {
        // The key must match the one under which the stars were stored, such as "Boss_IceGolem_3".
        // Its stages count from 1.
        stars += CampaignDifficultyProgression::GetStarsForKey(profile, fmt::format("Boss_{}_{}", boss->bossId, stage));
    }
    return stars;
}

std::vector<int> GetMilestones(const BossDefinition* boss) { return Stars::MilestonesUpTo(GetMaxStars(boss)); }

std::vector<ChapterStarReward> GetRewards(const BossDefinition* boss, int threshold, int maxStars) {
    if (!boss) return {};
    const ItemCategory shard = boss->GetRelicShardCategory();
    // The boss has no rarity of its own here: it follows from the category of its relic shards,
    // and both factors follow from it.
    const Rarity rarity = HeroShardEconomy::RelicCategoryToHeroRarity(shard);
    const float tierFactor = TierFactor(rarity);
    const float gemFactor = GemFactor(rarity);

    // Tested first, so that neither the fixed table nor the steps below apply to a final bundle.
    // On a track of 60 stars both 30 and 60 pay it. For an Epic relic it is 30 * 1.5 = 45 gems, 6
    // * 2 = 12 shards and an Epic tome.
    if (threshold == kLegacyFinalThreshold || threshold >= maxStars) {
        return {Stars::Gems(RoundToInt(30 * gemFactor)), RelicShards(shard, RoundToInt(6 * tierFactor)),
                Stars::Tome(rarity)};
    }
    if (boss->bossId == "IceGolem") {
        if (const auto fixed = IceGolemReward(threshold)) return {*fixed};
    }
    // Thresholds become step numbers by whole division: 15 is step 3, and anything below 5 is
    // raised to step 1. From step 5 on, all share the last case, so a Rare boss pays 15 * 1.4 = 21
    // steel at 25 and at 35 alike.
    switch (std::max(1, threshold / Stars::MilestoneStep)) {
        case 1: return {Stars::Gold(RoundToInt(600 * tierFactor))};
        case 2: return {Stars::Gems(RoundToInt(12 * gemFactor))};
        case 3: return {TierMaterial(rarity, RoundToInt(8 * tierFactor))};
        case 4: return {Stars::Tome(rarity)};
        default: return {TierMaterial(rarity, RoundToInt(15 * tierFactor))};
    }
}

std::string GetRewardSummary(const BossDefinition* boss, int threshold, int maxStars) {
    return Stars::RewardSummary(GetRewards(boss, threshold, maxStars), "Reward");
}

void Pay(PlayerProfile& profile, const ChapterStarReward& reward) {
    // Such a reward is dropped silently; the caller gets no sign that nothing was credited.
    if (reward.amount < 1 || reward.type == ChapterStarRewardType::Energy) return;
    Stars::Credit(profile, reward);
}

}  // namespace qv::BossStarRewardManager
