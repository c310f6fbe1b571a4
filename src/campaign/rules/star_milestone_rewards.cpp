// What each chapter milestone grants.
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/star_milestones.h"
#include "economy/rules/skill_upgrade_rules.h"

namespace qv::ChapterStarRewardManager {
namespace {

// Entry 0 belongs to chapter 1. Chapters 6 and 7 share a hero, as do 8 and 9; GetShardHero keeps
// the index inside the list.
constexpr std::array ShardHeroesByChapter{"Diza",      "Dedadev",   "Cassian", "Ruvo",   "Garrik",
                                          "Seraphine", "Seraphine", "Duzoror", "Duzoror"};

bool IsStoryChapter(int chapter) { return chapter >= FirstMainCampaignChapter && chapter <= LastMainCampaignChapter; }
bool IsDungeonChapter(int chapter) {
    return chapter == DungeonChapterNumber || chapter == SunkenSunDungeonChapterNumber;
}

ChapterStarReward Stardust(int amount) { return Item("UpgradeStardust", "Stardust", amount); }
ChapterStarReward MythrilShards(int amount) { return Item("UpgradeMythrilShard", "Mythril Shard", amount); }

Rewards StoryRewards(int chapter, int threshold, int maxStars) {
    // Tested before the steps, so the last milestone grants the full set whatever its number is.
    // Chapter 3 gives 44 gems, 2550 gold, 3 Steel and 7 Cassian shards.
    if (threshold >= maxStars) {
        return {Gems(8 * chapter + 20), Gold(450 * chapter + 1200),
                MaterialReward(chapter, std::max(chapter / 2, 1) + 2, true),
                Shards(GetShardHero(chapter), chapter + 4)};
    }
    // Integer division turns the threshold into a step number; one below the first step counts as
    // step 1.
    switch (std::max(threshold / MilestoneStep, 1)) {
        case 1: return {Energy(chapter == 1 ? 15 : 8)};
        case 2: return {Gems(4 * chapter + 10)};
        case 3:
            // The amount is only the input to MaterialReward, which halves it from chapter 3 on:
            // chapter 4 passes 9 and grants 4 Steel, while chapter 2 grants the full 25 Iron Ore.
            if (chapter <= 2) return {MaterialReward(chapter, chapter == 1 ? 12 : 25, false)};
            return {MaterialReward(chapter, chapter + 5, false)};
        case 4:
            // Chapter 2 grants two tomes here, an uncommon and a rare one; UsesChestIcon has a
            // matching exception for its threshold 20.
            if (chapter == 2) return {TwentyStarTomeReward(chapter), Tome(Rarity::Rare)};
            return {TwentyStarTomeReward(chapter)};
        default:
            if (chapter == 2 && threshold == 25) return {Shards("Cassian", 5), Tome(Rarity::Uncommon)};
            // Rounded up before the 4 is added: chapter 3 gives 1.95, then 2, so 6 shards.
            return {Shards(GetShardHero(chapter), CeilToInt(0.65f * chapter) + 4)};
    }
}

Rewards DungeonRewards(int chapter, int threshold) {
    // Other thresholds grant nothing. The three valid ones give 5, 10 and 15 shards.
    if (threshold != 10 && threshold != 20 && threshold != 30) return {};
    return {Shards(chapter == DungeonChapterNumber ? "Vazada" : "Corvin", threshold / 2)};
}

ChapterStarReward FactionTokens(int chapter, int amount) {
    const std::string key = StageRewardCalculator::FactionTokenKeyForChapter(chapter);
    return Item(key, StageRewardCalculator::FactionTokenDisplayName(key), amount);
}

Rewards CoreFactionPrize(int chapter, int threshold) {
    // Chapters 21 and 22 share one hero, 23 and 24 the other. GetFactionCampaignRewards sends only
    // core chapters here.
    const char* hero = chapter <= FactionCampaignProgression::CoreUndeadChapter ? "Vaelith" : "Ysolde";
    switch (threshold) {
        case 10: return {Shards(hero, 10)};
        case 20: return {Shards(hero, 15), Tome(Rarity::Epic)};
        case 30: return {Shards(hero, 20), Gems(30), Stardust(3)};
        default: return {};
    }
}

Rewards AscendantFactionPrize(int threshold) {
    switch (threshold) {
        case 10: return {MythrilShards(12)};
        case 20: return {Stardust(8)};
        case 30: return {Gems(60), MythrilShards(20), Stardust(10)};
        default: return {};
    }
}

// The count starts lower again whenever the rarity rises: chapters 1 to 3 give 4 to 6 rare, 4 to 6
// give 3 to 5 epic, and later ones start at 2 legendary. The formulas rely on the caller having
// checked for a story chapter.
ChapterStarReward HardRelicShards(int chapter) {
    if (chapter <= 3) return Item("RelicShardRare", "Rare Relic Shard", chapter + 3);
    if (chapter <= 6) return Item("RelicShardEpic", "Epic Relic Shard", chapter - 1);
    return Item("RelicShardLegendary", "Legendary Relic Shard", chapter - 5);
}

ChapterStarReward HardTome(int chapter) {
    if (chapter <= 3) return Tome(Rarity::Rare);
    return Tome(chapter < LastMainCampaignChapter ? Rarity::Epic : Rarity::Legendary);
}

}  // namespace

bool SupportsChapterStarRewards(int chapterNumber) {
    return IsStoryChapter(chapterNumber) || IsDungeonChapter(chapterNumber) || IsFactionCampaignChapter(chapterNumber);
}

bool IsFactionCampaignChapter(int chapterNumber) { return FactionCampaignProgression::IsFactionChapter(chapterNumber); }

Rewards GetRewards(int chapterNumber, int threshold, int maxStars, ContentDifficultyTier tier) {
    // The tier is decided before the chapter kind, so a dungeon or faction chapter asked for with
    // Tier2 gets an empty list and not its normal rewards. maxStars plays no part in this tier.
    if (tier == ContentDifficultyTier::Tier2) return GetHardCampaignRewards(chapterNumber, threshold);
    if (IsStoryChapter(chapterNumber)) return StoryRewards(chapterNumber, threshold, maxStars);
    if (IsDungeonChapter(chapterNumber)) return DungeonRewards(chapterNumber, threshold);
    // Chapters of no known kind end here too and receive an empty list.
    return GetFactionCampaignRewards(chapterNumber, threshold);
}

Rewards GetHardCampaignRewards(int chapterNumber, int threshold) {
    if (!IsStoryChapter(chapterNumber)) return {};
    switch (threshold) {
        case 10: return {MythrilShards(2 * chapterNumber + 8)};
        case 20: return {Stardust(chapterNumber + 3)};
        case 30: return {HardRelicShards(chapterNumber), HardTome(chapterNumber), Gems(5 * chapterNumber + 15)};
        default: return {};
    }
}

Rewards GetFactionCampaignRewards(int chapterNumber, int threshold) {
    if (!IsFactionCampaignChapter(chapterNumber)) return {};
    // Integer division gives 1, 2 and 3 tokens for 5, 15 and 25. These thresholds are handled
    // first because the prize functions below know only 10, 20 and 30.
    if (threshold == 5 || threshold == 15 || threshold == 25) return {FactionTokens(chapterNumber, threshold / 10 + 1)};
    return FactionCampaignProgression::IsCoreChapter(chapterNumber) ? CoreFactionPrize(chapterNumber, threshold)
                                                                    : AscendantFactionPrize(threshold);
}

bool UsesChestIcon(int chapterNumber, int threshold, int maxStars) {
    if (IsDungeonChapter(chapterNumber) || !SupportsChapterStarRewards(chapterNumber)) return false;
    // The test for at least one star matters: with maxStars 0, every threshold from 0 up would
    // count as the final one.
    return (maxStars >= 1 && threshold >= maxStars) || (chapterNumber == 2 && threshold == 20);
}

std::string GetRewardSummary(int chapterNumber, int threshold, int maxStars, ContentDifficultyTier tier) {
    return RewardSummary(GetRewards(chapterNumber, threshold, maxStars, tier), "Reward");
}

std::string RewardSummary(const Rewards& rewards, std::string_view whenEmpty) {
    std::vector<std::string> labels;
    for (const ChapterStarReward& reward : rewards) labels.push_back(reward.ShortLabel());
    // The fallback replaces an empty text. The ascendant prize at 30 reads "60 gems + 20 Mythril
    // Shard + 10 Stardust".
    return OrElse(Join(labels, " + "), whenEmpty);
}

ChapterStarReward Gold(int amount) { return {ChapterStarRewardType::Gold, "gold", "Gold", amount}; }
ChapterStarReward Gems(int amount) { return {ChapterStarRewardType::Gems, "gems", "Gems", amount}; }
ChapterStarReward Energy(int amount) { return {ChapterStarRewardType::Energy, "energy", "Energy", amount}; }

ChapterStarReward Item(std::string id, std::string displayName, int amount) {
    return {ChapterStarRewardType::Item, std::move(id), std::move(displayName), amount};
}

ChapterStarReward Tome(Rarity rarity) {
    const ItemCategory tome = SkillUpgradeManager::GetRequiredTome(rarity);
    // The id is the name of the tome's category, so renaming that enumerator would change the id
    // of the reward.
    return Item(ToString(tome), SkillUpgradeManager::GetTomeItemName(tome), 1);
}

ChapterStarReward Shards(std::string heroName, int amount) {
    // The hero's name serves as both id and label, since shards are identified by the hero.
    return {ChapterStarRewardType::HeroShards, heroName, heroName, amount};
}

// Picks the material by chapter, highest bracket first, then adjusts the amount. A premium reward
// keeps the amount for Steel and Mythril, while a plain one is halved with a minimum, so a small
// amount never rounds down to nothing.
ChapterStarReward MaterialReward(int chapterNumber, int amount, bool premium) {
    const int half = amount / 2;
    // Stardust is halved even when premium: chapter 9's final milestone passes 6 and grants 3. A
    // plain reward is 1 whatever the amount.
    if (chapterNumber >= 9) return Stardust(premium ? std::max(half, 2) : 1);
    if (chapterNumber >= 5) return Item("UpgradeMythrilShard", "Mythril", premium ? amount : std::max(half, 2));
    if (chapterNumber >= 3) return Item("UpgradeSteelIngot", "Steel", premium ? amount : std::max(half, 3));
    return Item("UpgradeIronOre", "Iron Ore", premium ? amount + 4 : amount);
}

ChapterStarReward TwentyStarTomeReward(int chapterNumber) {
    if (chapterNumber >= 9) return Tome(Rarity::Epic);
    // Chapter 1 gets a rare tome, better than the uncommon ones of chapters 2 to 4; chapters 5 to
    // 8 are rare again.
    return Tome(chapterNumber >= 2 && chapterNumber <= 4 ? Rarity::Uncommon : Rarity::Rare);
}

std::string GetShardHero(int chapterNumber) {
    // Numbers outside the list take the nearest end: 0 gives the hero of chapter 1, and 12 the
    // hero of chapter 9.
    return ShardHeroesByChapter[Clamp(chapterNumber, 1, Count(ShardHeroesByChapter)) - 1];
}

}  // namespace qv::ChapterStarRewardManager
