/*
 * Turns a stage number into rewards. The chance, gold and experience methods are fixed formulas of
 * the stage; Compute combines them with random rolls into one result, while the reward text
 * describes the same odds without rolling. Up to stage 9 a relic shard is a matter of chance, from
 * stage 10 one is certain, and a second grows likelier until stage 20.
 */
#include "events/boss/rules/boss_reward_calculator.h"

#include "base/format.h"
#include "base/math.h"
#include "base/random.h"
#include "core/heroes/hero_shard_economy.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

constexpr int kFirstGuaranteedStage = BossDefinition::LegacyStageCount;
constexpr std::string_view kTomeBossId = "Demon02";
constexpr float kTomeChance = 0.1f;

// Stage 0 counts as 1 and stage 25 as 20, which bounds the chances below.
int ShardStage(int stage) { return Clamp(stage, 1, BossDefinition::ExtendedStageCount); }

// A certain outcome draws nothing.
bool Roll(float chance) { return chance >= 1 || (chance > 0 && Random::Value() < chance); }

// The second shard is rolled after the first succeeds, so the result is 0, 1 or 2.
int RollRelicShards(int stage) {
    if (!Roll(BossRewardCalculator::GetRelicShardDropChance(stage))) return 0;
    return Roll(BossRewardCalculator::GetBonusRelicShardDropChance(stage)) ? 2 : 1;
}

void RollHeroShards(const BossDefinition& boss, BossDropPreview& rewards) {
    const Rarity rarity = HeroShardEconomy::RelicCategoryToHeroRarity(boss.GetRelicShardCategory());
    // Draws a number even when the chance is 0, unlike Roll.
    if (Random::Value() >= HeroShardEconomy::GetBossTierHeroDropChance(static_cast<int>(rarity))) return;
    rewards.heroShardName = HeroShardEconomy::GetRandomRelicBossHero(boss.bossId);
    if (!rewards.heroShardName.empty()) rewards.heroShardAmount = Random::Range(1, 3);
}

}  // namespace

float BossRewardCalculator::GetRelicShardDropChance(int stage) {
    // Stage 1 gives 0.55, stage 9 gives 0.95.
    return stage < kFirstGuaranteedStage ? 0.5f + 0.05f * ShardStage(stage) : 1.0f;
}

int BossRewardCalculator::GetGuaranteedRelicShardCount(int stage) { return stage >= kFirstGuaranteedStage ? 1 : 0; }

float BossRewardCalculator::GetBonusRelicShardDropChance(int stage) {
    // Negative below stage 10, hence the clamp to 0; stage 15 gives 0.5 and stage 20 gives 1.
    return Clamp01((ShardStage(stage) - kFirstGuaranteedStage) * 0.1f);
}

float BossRewardCalculator::GetExpectedRelicShardCount(int stage) {
    // The plain sum holds because the bonus is 0 wherever the first shard is uncertain. Stage 15
    // gives 1 + 0.5 = 1.5.
    return GetRelicShardDropChance(stage) + GetBonusRelicShardDropChance(stage);
}

int BossRewardCalculator::GetGoldReward(int stage) {
    // Stage 10 pays 500 + 2500 = 3000; a negative stage pays the base 500, and a huge one stops at
    // the integer limit instead of wrapping.
    return SaturatingAdd(500, SaturatingMultiply(250, std::max(0, stage)));
}

int BossRewardCalculator::GetXpReward(int stage) {
    return SaturatingAdd(200, SaturatingMultiply(100, std::max(0, stage)));
}

std::string BossRewardCalculator::GetRelicShardRewardText(int stage) {
    if (stage < kFirstGuaranteedStage) return Percent(GetRelicShardDropChance(stage)) + " x1";
    const float bonus = GetBonusRelicShardDropChance(stage);
    if (bonus <= 0) return "x1 GUARANTEED";
    return bonus >= 1 ? "x2 GUARANTEED" : fmt::format("x1 + {} x1", Percent(bonus));
}

std::string BossRewardCalculator::GetRelicShardDisplayName(ItemCategory category) {
    switch (category) {
        case ItemCategory::RelicShardUncommon: return "Uncommon Relic Shard";
        case ItemCategory::RelicShardRare: return "Rare Relic Shard";
        case ItemCategory::RelicShardEpic: return "Epic Relic Shard";
        case ItemCategory::RelicShardLegendary: return "Legendary Relic Shard";
        case ItemCategory::SkillTomeEpic: return "Epic Skill Tome";
        default: return ToString(category);
    }
}

BossDropPreview BossRewardCalculator::Compute(const BossDefinition* boss, int stage) {
    if (!boss || !boss->isActive) return {};
    BossDropPreview rewards{.gold = GetGoldReward(stage), .xp = GetXpReward(stage)};
    if (const int shards = RollRelicShards(stage)) rewards.drops.push_back({boss->GetRelicShardCategory(), shards});
    RollHeroShards(*boss, rewards);
    // Rolled apart from the shards, so one win can bring both.
    if (boss->bossId == kTomeBossId && Roll(kTomeChance)) rewards.drops.push_back({ItemCategory::SkillTomeEpic, 1});
    return rewards;
}

}  // namespace qv
