// A relic boss as it is authored. Stages count from 1; art is held as catalogue keys.
#pragma once

#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/record.h"
#include "battle/rules/boss_ability_config.h"
#include "core/enums.h"

namespace qv {

struct ChapterData;

struct BossDefinition {
    // The latest stage at which a boss's own drop curve peaks, and the first whose relic shard is
    // certain.
    static constexpr int LegacyStageCount = 10;
    // Relic shard chances treat later stages as this one.
    static constexpr int ExtendedStageCount = 20;

    // Part of the key under which cleared stages are recorded, so changing it for a boss detaches
    // existing clears.
    std::string bossId = "GoblinKing";
    std::string displayName = "Goblin King";
    std::string title = "Warlord of the Wastes";
    std::string description = "Brutish ruler of the goblin horde.";
    std::string portrait;
    std::string cardArt;
    std::string battlePrefab;
    Element element = Element::Earth;

    // Lends the fight its background and the two waves that come before the boss.
    const ChapterData* backgroundChapter = nullptr;
    std::vector<std::string> battleParallaxLayers;
    std::vector<float> battleParallaxSpeeds;
    const ChapterData* commandCenterBackgroundChapter = nullptr;
    std::string commandCenterPedestal;
    Vec2 commandCenterArtOffset;
    float commandCenterArtScale = 1;

    // The campaign chapters whose last stage sets the recommended power of boss stages 1, 10 and 20.
    int stage1CampaignGateChapter = 0;
    int stageMaxCampaignGateChapter = 0;
    int stage20CampaignGateChapter = 0;
    bool stage20UsesHardCampaignGate = false;

    int baseHP = 12000;
    int baseAttack = 220;
    int baseDefense = 80;
    // Used for every stage, since GetCombatSpeed ignores its argument and lifts values below 1 to
    // 1.
    int baseSpeed = 70;
    // One for each stage.
    std::vector<float> stageStatMultipliers{1, 1.35f, 1.75f, 2.2f, 2.75f, 3.4f, 4.2f, 5.2f};
    std::vector<BossAbilityConfig> abilities;

    // Legendary gives legendary relic shards; every other tier, the default Rare included, gives
    // epic ones unless the override below is on.
    Rarity dropTier = Rarity::Rare;
    float baseDropChance = 0.35f;
    int dropAmountMin = 1;
    int dropAmountMax = 2;
    // While false, dropCategoryOverride has no effect on GetRelicShardCategory.
    bool useDropCategoryOverride = false;
    ItemCategory dropCategoryOverride = ItemCategory::RelicShardEpic;
    float stage1DropChance = 0;
    // At 0 or below the boss has no curve, whatever stage1DropChance holds.
    float stageMaxDropChance = 0;
    // A bonus shard needs this name, a chance above 0 and the exact stage; with the defaults no
    // stage has one.
    std::string bonusHeroShardName;
    float bonusHeroShardChance = 0;
    int bonusHeroShardAtStage = 10;
    int bonusHeroShardAmount = 1;

    // An inactive boss is left out of the command centre and pays no rewards.
    bool isActive = true;
    // The lowest level that may enter; a player exactly at it is let in.
    int requiredPlayerLevel = 1;
    int energyCost = 6;

    int TotalStages() const;
    float GetStatMultiplier(int stage) const;
    int GetCombatSpeed(int stage) const;
    // -1 when the boss has no curve of its own.
    float GetOverrideStageDropChance(int stage) const;
    bool HasBonusShardAtStage(int stage) const;
    ItemCategory GetRelicShardCategory() const;

    // Names each instance field above, so a new field belongs here as well.
    QV_RECORD(bossId, displayName, title, description, portrait, cardArt, battlePrefab, element, backgroundChapter,
              battleParallaxLayers, battleParallaxSpeeds, commandCenterBackgroundChapter, commandCenterPedestal,
              commandCenterArtOffset, commandCenterArtScale, stage1CampaignGateChapter, stageMaxCampaignGateChapter,
              stage20CampaignGateChapter, stage20UsesHardCampaignGate, baseHP, baseAttack, baseDefense, baseSpeed,
              stageStatMultipliers, abilities, dropTier, baseDropChance, dropAmountMin, dropAmountMax,
              useDropCategoryOverride, dropCategoryOverride, stage1DropChance, stageMaxDropChance, bonusHeroShardName,
              bonusHeroShardChance, bonusHeroShardAtStage, bonusHeroShardAmount, isActive, requiredPlayerLevel,
              energyCost)
};

}  // namespace qv
