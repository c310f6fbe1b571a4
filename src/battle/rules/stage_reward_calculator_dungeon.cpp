// The rewards of the weekly dungeons.
#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/hard_dungeon_balance.h"

namespace qv {
namespace {

using enum ItemCategory;
using MaterialDrop = StageRewardCalculator::MaterialDrop;

// Read only by WithFinalStageBonus. The material brackets and the first-clear tables below spell
// out stage 10 on their own, so changing this constant does not move them.
constexpr int kFinalStage = 10;

// Both bounds are amounts that can drop; ComputeDungeonMaterialDrops rolls between them, ends
// included.
struct MaterialRoll {
    ItemCategory category;
    int lowest;
    int highest;
};

// The brackets are tested upwards, so each condition relies on the ones before it, and anything
// above 9 falls through to the last row. Stage 7, for example, gives 2 to 3 mythril shards and
// exactly 1 stardust.
std::vector<MaterialRoll> MaterialRolls(int stage) {
    if (stage <= 3) return {{UpgradeSteelIngot, 2, stage == 3 ? 5 : 4}};
    if (stage <= 5) return {{UpgradeSteelIngot, 2, 4}, {UpgradeMythrilShard, 1, 2}};
    if (stage == 6) return {{UpgradeSteelIngot, 2, 4}, {UpgradeMythrilShard, 2, 3}};
    if (stage <= 9) return {{UpgradeMythrilShard, 2, stage == 9 ? 4 : 3}, {UpgradeStardust, 1, stage == 7 ? 1 : 2}};
    return {{UpgradeMythrilShard, 3, 5}, {UpgradeStardust, 2, 3}};
}

struct FirstClear {
    int stage;
    MaterialDrop plain;
    MaterialDrop hard;
};

// The hard column pays one tome of the next rarity up. At stage 10 the plain column is legendary
// already, so there the count goes from 1 to 2 instead.
constexpr FirstClear kFirstClearTomes[] = {
    {2, {SkillTomeUncommon, 1}, {SkillTomeRare, 1}},
    {5, {SkillTomeRare, 1}, {SkillTomeEpic, 1}},
    {8, {SkillTomeEpic, 1}, {SkillTomeLegendary, 1}},
    {10, {SkillTomeLegendary, 1}, {SkillTomeLegendary, 2}},
};

// These stages interleave with those of the tomes, and only stage 10 has a row in both tables.
constexpr FirstClear kFirstClearRelicShards[] = {
    {1, {RelicShardUncommon, 3}, {RelicShardRare, 3}},
    {4, {RelicShardUncommon, 5}, {RelicShardRare, 5}},
    {7, {RelicShardRare, 3}, {RelicShardEpic, 3}},
    {10, {RelicShardEpic, 2}, {RelicShardLegendary, 2}},
};

// A stage without a row yields nothing. The hard column depends on the chapter alone, whereas
// gold, experience and materials turn hard only when FindHardAnchor finds an anchor.
std::optional<MaterialDrop> FindFirstClear(std::span<const FirstClear> table, const ChapterData* chapter, int stage) {
    const FirstClear* row = FindBy(table, &FirstClear::stage, stage);
    if (!row) return std::nullopt;
    return HardDungeonBalance::SupportsChapter(chapter) ? row->hard : row->plain;
}

// Stage 10 gold is 80 * 10 + 380 = 1180, times 1.5 = 1770; stage 9 keeps its plain 1100. Fractions
// are cut off, not rounded.
int WithFinalStageBonus(int amount, int stage) { return FloorToInt((stage == kFinalStage ? 1.5f : 1.0f) * amount); }

// The number in the stage data wins over the caller's stage when it is at least 1. Gold,
// experience, categories and drops all ask here, so that one dungeon stage is priced by the same
// campaign stage throughout.
std::optional<ContentBalanceAnchor> FindHardAnchor(const ChapterData* chapter, int stage, const StageData* stageData) {
    const int presentationStage = stageData && stageData->stageNumber >= 1 ? stageData->stageNumber : stage;
    return HardDungeonBalance::TryResolveAnchor(chapter, presentationStage);
}

}  // namespace

int StageRewardCalculator::GetDungeonGold(int stage) { return WithFinalStageBonus(80 * stage + 380, stage); }

int StageRewardCalculator::GetDungeonGold(const ChapterData* chapter, int stage, const StageData* stageData) {
    const auto anchor = FindHardAnchor(chapter, stage, stageData);
    // With an anchor the campaign's hard table replaces the linear formula, and the stage 10
    // factor of this file is not applied on top. The fallback uses the caller's stage, not the
    // number in the stage data.
    return anchor ? HardCampaignBalance::ComputeGoldReward(anchor->CampaignChapter, anchor->CampaignStage)
                  : GetDungeonGold(stage);
}

int StageRewardCalculator::GetDungeonXp(int stage) { return WithFinalStageBonus(35 * stage + 180, stage); }

int StageRewardCalculator::GetDungeonXp(const ChapterData* chapter, int stage, const StageData* stageData) {
    const auto anchor = FindHardAnchor(chapter, stage, stageData);
    return anchor ? HardCampaignBalance::ComputeXpReward(anchor->CampaignChapter, anchor->CampaignStage)
                  : GetDungeonXp(stage);
}

std::vector<ItemCategory> StageRewardCalculator::GetDungeonMaterialCategories(int stage) {
    std::vector<ItemCategory> categories;
    for (const MaterialRoll& roll : MaterialRolls(stage)) categories.push_back(roll.category);
    return categories;
}

std::vector<ItemCategory> StageRewardCalculator::GetDungeonMaterialCategories(const ChapterData* chapter, int stage,
                                                                              const StageData* stageData) {
    // Hard dungeons list the same pair at every stage, while their drops come from
    // ComputeHardMaterialDrops. A category added there has to be added here by hand.
    if (FindHardAnchor(chapter, stage, stageData)) return {UpgradeMythrilShard, UpgradeStardust};
    return GetDungeonMaterialCategories(stage);
}

std::vector<MaterialDrop> StageRewardCalculator::ComputeDungeonMaterialDrops(int stage) {
    MaterialDrops drops;
    for (const MaterialRoll& roll : MaterialRolls(stage)) {
        // The + 1 makes the highest amount reachable, as the upper end of the range is exclusive:
        // 2 to 5 is rolled as Range(2, 6).
        drops.push_back({roll.category, Random::Range(roll.lowest, roll.highest + 1)});
    }
    return drops;
}

std::vector<MaterialDrop> StageRewardCalculator::ComputeDungeonMaterialDrops(const ChapterData* chapter, int stage,
                                                                             const StageData* stageData) {
    const auto anchor = FindHardAnchor(chapter, stage, stageData);
    return anchor ? ComputeHardMaterialDrops(anchor->CampaignChapter, anchor->CampaignStage)
                  : ComputeDungeonMaterialDrops(stage);
}

std::optional<MaterialDrop> StageRewardCalculator::GetDungeonFirstClearTome(int stage) {
    // A null chapter stands for no particular dungeon; it is handed on to SupportsChapter, which
    // picks the column.
    return GetDungeonFirstClearTome(nullptr, stage);
}

std::optional<MaterialDrop> StageRewardCalculator::GetDungeonFirstClearTome(const ChapterData* chapter, int stage) {
    return FindFirstClear(kFirstClearTomes, chapter, stage);
}

std::optional<MaterialDrop> StageRewardCalculator::GetDungeonFirstClearRelicShards(int stage) {
    return GetDungeonFirstClearRelicShards(nullptr, stage);
}

std::optional<MaterialDrop> StageRewardCalculator::GetDungeonFirstClearRelicShards(const ChapterData* chapter,
                                                                                   int stage) {
    return FindFirstClear(kFirstClearRelicShards, chapter, stage);
}

std::optional<StageRewardCalculator::HeroReward> StageRewardCalculator::TryGetDungeonStageHeroReward(
    const ChapterData* chapter, int stage) {
    if (stage != 3 && stage != 6 && stage != 9) return std::nullopt;
    // The division comes first, so stages 3, 6 and 9 give 5, 10 and 15 shards.
    const int count = stage / 3 * 5;
    // Hard support is tested first and decides the hero for a chapter that meets both conditions.
    // A chapter that meets neither pays no hero shards.
    if (HardDungeonBalance::SupportsChapter(chapter)) return HeroReward{HeroShardEconomy::VESPERA, count};
    if (DungeonWeeklyRotation::IsPrimaryDungeonChapter(chapter)) return HeroReward{HeroShardEconomy::KRAGG, count};
    return std::nullopt;
}

}  // namespace qv
