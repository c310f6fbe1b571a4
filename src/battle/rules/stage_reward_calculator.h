// The one source of stage reward numbers, for previews, sweeps and offline settlement.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums.h"

namespace qv {

struct ChapterData;
struct HeroData;
struct OwnedHero;
struct StageData;

class StageRewardCalculator {
public:
    struct MaterialDrop {
        ItemCategory category;
        int amount = 0;

        bool operator==(const MaterialDrop&) const = default;
    };
    using MaterialDrops = std::vector<MaterialDrop>;

    struct StageRewardPreview {
        int gold = 0;
        int xp = 0;
        float commonTomeChance = 0;
        float rareTomeChance = 0;
        float commonGearChance = 0;
        float uncommonGearChance = 0;
        float rareGearChance = 0;
        float epicGearChance = 0;
        float shardChance = 0;
        bool isBoss = false;
        int recommendedPower = 0;
        MaterialDrops materialDrops;

        bool HasTome() const;
        bool HasGear() const;
        bool HasShard() const { return shardChance > 0; }
        bool HasMaterials() const { return !materialDrops.empty(); }
    };

    struct HeroReward {
        std::string heroName;
        int count = 0;
    };

    // Both roll the materials. A chapter or stage pointer may be null throughout this class.
    static StageRewardPreview Compute(int chapterNumber, int stageNumber, const StageData* stageData = nullptr);
    static StageRewardPreview ComputeForChapter(const ChapterData* chapter, int stageNumber,
                                                const StageData* stageData = nullptr);
    // The same at the stage's own tier, which a settlement knows from the stage: the tier chosen on the device is the
    // game's alone, and the service, which settles every player's stages, has none.
    static StageRewardPreview Compute(ContentDifficultyTier tier, int chapterNumber, int stageNumber,
                                      const StageData* stageData = nullptr);
    static StageRewardPreview ComputeForChapter(ContentDifficultyTier tier, const ChapterData* chapter, int stageNumber,
                                                const StageData* stageData);
    static MaterialDrops ComputeMaterialDrops(int chapter, int stage, bool isBoss);
    static MaterialDrops ComputeHardMaterialDrops(int chapter, int stage);
    // What ComputeMaterialDrops gives of one material on average; 0 for one that the stage does not drop.
    static float ExpectedMaterialAmount(int chapter, int stage, bool isBoss, ItemCategory category);
    static std::vector<ItemCategory> GetExpectedMaterialCategories(int chapter, bool isBoss);
    // No stage drops relic shards.
    static std::optional<ItemCategory> GetExpectedRelicShardCategory(int chapter, bool isBoss);
    static Rarity GetTopGearRarity(const StageRewardPreview& preview);

    // The forms with a chapter give a hard dungeon's rewards for a hard dungeon.
    static int GetDungeonGold(int stage);
    static int GetDungeonGold(const ChapterData* chapter, int stage, const StageData* stageData = nullptr);
    static int GetDungeonXp(int stage);
    static int GetDungeonXp(const ChapterData* chapter, int stage, const StageData* stageData = nullptr);
    static std::vector<ItemCategory> GetDungeonMaterialCategories(int stage);
    static std::vector<ItemCategory> GetDungeonMaterialCategories(const ChapterData* chapter, int stage,
                                                                  const StageData* stageData = nullptr);
    static MaterialDrops ComputeDungeonMaterialDrops(int stage);
    static MaterialDrops ComputeDungeonMaterialDrops(const ChapterData* chapter, int stage,
                                                     const StageData* stageData = nullptr);
    static std::optional<MaterialDrop> GetDungeonFirstClearTome(int stage);
    static std::optional<MaterialDrop> GetDungeonFirstClearTome(const ChapterData* chapter, int stage);
    static std::optional<MaterialDrop> GetDungeonFirstClearRelicShards(int stage);
    static std::optional<MaterialDrop> GetDungeonFirstClearRelicShards(const ChapterData* chapter, int stage);
    static std::optional<HeroReward> TryGetDungeonStageHeroReward(const ChapterData* chapter, int stage);

    static int ComputeRecommendedPower(int chapter, int stage);
    static int ComputePartyPower(const std::vector<OwnedHero>& heroes);
    static int ComputeBestOwnedPartyPower();

    static std::vector<const HeroData*> GetPossibleShardHeroes();
    // A hero's display name; empty when there is no candidate.
    static std::string PickShardRecipient(int chapter);
    static std::string PickShardRecipient();

    // Empty for a chapter without a token.
    static std::string FactionTokenKeyForChapter(int chapter);
    static std::string FactionTokenDisplayName(std::string_view tokenKey);
};

}  // namespace qv
