// One fight of the campaign, a dungeon or a faction campaign as it is authored: its waves of enemies and its scenery.
// Art is held as catalogue keys.
#pragma once

#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/record.h"
#include "battle/rules/battle_types.h"
#include "core/definitions/skill_data.h"
#include "core/enums.h"

namespace qv {

QV_ENUM(AmbientParallaxAnimationMode, TextureDrift, RisingEmbers, DriftingMagicMotes, Fireflies, SnowFlurries);

// Health, attack and defence are weights: each enemy gets that share of its stage's budget.
struct EnemyDefinition {
    std::string enemyName = "Goblin";
    std::string portrait;
    int hp = 800;
    int attack = 80;
    int defense = 50;
    int speed = 90;
    std::string battlePrefab;
    bool isBoss = false;
    Element element = Element::Earth;
    std::string attackLaunchVfx;
    std::string attackImpactVfx;
    EnemyArchetype archetype = EnemyArchetype::Melee;
    std::vector<const SkillData*> skills;

    QV_RECORD(enemyName, portrait, hp, attack, defense, speed, battlePrefab, isBoss, element, attackLaunchVfx,
              attackImpactVfx, archetype, skills)
};

// In a file, an enemy is the key of its own definition ("Enemies/Forest/AshWolf") or is written in place.
QV_DECLARE_JSON_CODEC(EnemyDefinition);

struct EnemyWave {
    std::string waveName = "Wave 1";
    std::vector<EnemyDefinition> enemies;

    QV_RECORD(waveName, enemies)
};

struct StageData {
    static constexpr bool kNamedByKey = true;

    std::string name;  // of the asset
    std::string stageName = "Stage 1-1";
    int stageNumber = 1;
    std::string description = "First stage";
    // An override counts from 1.
    int gameplayStageNumberOverride = 0;
    int balanceChapterNumberOverride = 0;
    int balanceStageNumberOverride = 0;
    std::vector<EnemyWave> waves;
    // The one wave of a stage without `waves`.
    std::vector<EnemyDefinition> enemies;
    // Notes for the author: rewards come from StageRewardCalculator.
    int goldReward = 100;
    int xpReward = 50;
    float heroDropChance = 0.05f;
    // Replaces the computed power when above 0.
    int recommendedPower = 0;

    std::string battleBackgroundOverride;
    std::vector<std::string> parallaxLayersOverride;
    std::vector<float> parallaxSpeedsOverride;
    std::vector<Vec2> parallaxLayerOffsetsOverride;
    float parallaxHazeStrengthOverride = -1;
    float waveTransitionPanAmountOverride = -1;
    int ambientParallaxLayerIndex = -1;
    Vec2 ambientParallaxUvSpeed;
    float ambientParallaxSwayAmplitude = 0;
    float ambientParallaxSwayPeriod = 4;
    AmbientParallaxAnimationMode ambientParallaxAnimationMode = AmbientParallaxAnimationMode::TextureDrift;
    int ambientParallaxParticleCount = 28;

    int GameplayStageNumber() const;
    int ResolveBalanceChapterNumber(int activeChapterNumber) const;
    int BalanceStageNumber() const;
    bool HasBossEncounter() const;
    int GetWaveCount() const;
    // Empty past the last wave.
    const std::vector<EnemyDefinition>& GetWaveEnemies(int waveIndex) const;

    QV_RECORD(name, stageName, stageNumber, description, gameplayStageNumberOverride, balanceChapterNumberOverride,
              balanceStageNumberOverride, waves, enemies, goldReward, xpReward, heroDropChance, recommendedPower,
              battleBackgroundOverride, parallaxLayersOverride, parallaxSpeedsOverride, parallaxLayerOffsetsOverride,
              parallaxHazeStrengthOverride, waveTransitionPanAmountOverride, ambientParallaxLayerIndex,
              ambientParallaxUvSpeed, ambientParallaxSwayAmplitude, ambientParallaxSwayPeriod,
              ambientParallaxAnimationMode, ambientParallaxParticleCount)
};

}  // namespace qv
