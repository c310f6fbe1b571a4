/*
 * Turns a stage's authored enemies into battle units whose strength follows a computed budget.
 * StageTotals derives health, attack and defense for the stage as a whole, AuthoredSums adds up
 * what the data gives its enemies, and BuildWave hands each enemy the part of the total that
 * matches its part of the sum. Authored numbers therefore set the proportions between enemies,
 * while the budget sets the level. Speed is scaled apart from this.
 */
#include "battle/rules/enemy_budget.h"

#include "base/collections.h"
#include "base/math.h"
#include "battle/rules/campaign_enemy_scaling.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/stage_data.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/power_model.h"

namespace qv {
namespace {

constexpr int kBossStage = 10;
// From chapter 1; chapters past the end use the last factor.
constexpr float kChapterFactors[] = {1.2f, 1.25f, 1.3f, 1.35f, 1.38f, 1.41f, 1.35f, 1.3f, 1.25f};
constexpr float kHardChapterFactor = 1.25f;
constexpr float kPartyFactors[] = {1.05f, 1.15f, 1.3f};
constexpr float kDefenseShare = 0.05f;

struct Stats {
    int hp = 0;
    int attack = 0;
    int defense = 0;
};

// Both kinds of balance fill the same fields, and what one does not use stays at 1: hard balance
// leaves the profile alone, the campaign leaves the shapes. StageTotals can thus multiply
// everything without asking which one applies.
struct Curve {
    float budget;
    float chapterFactor;
    float strength;
    CampaignEnemyScaling::Profile profile;
    float attackShape = 1;
    float enduranceShape = 1;
};

Curve CurveOf(const EnemyBudget& balance) {
    const int chapter = balance.chapter;
    const int stage = balance.stage;
    if (balance.hardBalance) {
        return {.budget = static_cast<float>(HardCampaignBalance::ComputeEnemyBudgetCP(chapter, stage)),
                .chapterFactor = kHardChapterFactor,
                .strength = HardCampaignBalance::EnemyStrengthMultiplier(chapter, stage),
                .attackShape = HardCampaignBalance::EnemyAttackShapeMultiplier(chapter, stage),
                .enduranceShape = HardCampaignBalance::EnemyEnduranceShapeMultiplier(chapter, stage)};
    }
    return {
        .budget = static_cast<float>(PowerModel::ComputeEnemyBudgetCP(chapter, stage)),
        .chapterFactor = kChapterFactors[Clamp(chapter, 1, Count(kChapterFactors)) - 1],
        .strength = CampaignEnemyScaling::For(chapter) *
                    CampaignEnemyScaling::StageRamp(chapter, stage, balance.plainCampaign, balance.normalMainCampaign),
        .profile = CampaignEnemyScaling::StageProfile(chapter, stage)};
}

// The boss stage is tested first, so its share holds in every chapter. The shares are separate
// weights and need not add up to 1 with those of health and defense.
float AttackShare(int chapter, int stage) {
    if (stage == kBossStage) return 0.2f;
    if (chapter > 8) return 0.24f;
    return chapter == 8 ? 0.27f : 0.3f;
}

Stats StageTotals(const EnemyBudget& balance) {
    const Curve curve = CurveOf(balance);
    // Indexed by party size from 1: three or more heroes get 1.3, and a size below 1 counts as
    // one.
    const float party = kPartyFactors[Clamp(balance.partySize, 1, Count(kPartyFactors)) - 1];
    const float strength = curve.strength * balance.dungeonStrength * balance.dungeonPressure;
    // With one hero, a chapter factor of 1.2, a budget of 1000, a share of 0.92, a strength of 1.1
    // and all else 1, the total is 1.05 * 1.2 * 920 * 1.1 = 1275.12, rounded to 1275.
    const auto total = [&](float share, float profile, float shape, float ascendant) {
        return RoundToInt(party * (curve.chapterFactor * (share * profile * curve.budget)) * strength * shape *
                          ascendant);
    };
    return {total(balance.stage == kBossStage ? 0.93f : 0.92f, curve.profile.health, curve.enduranceShape,
                  balance.ascendantShape.hpMultiplier),
            total(AttackShare(balance.chapter, balance.stage), curve.profile.attack, curve.attackShape,
                  balance.ascendantShape.attackMultiplier),
            total(kDefenseShare, 1, curve.enduranceShape, 1)};
}

Stats AuthoredSums(const StageData& stage, int waveIndex) {
    Stats sums;
    const auto add = [&](const std::vector<EnemyDefinition>& enemies) {
        for (const EnemyDefinition& enemy : enemies) {
            sums = {SaturatingAdd(sums.hp, enemy.hp), SaturatingAdd(sums.attack, enemy.attack),
                    SaturatingAdd(sums.defense, enemy.defense)};
        }
    };
    // Sums every wave and not just the one being built, so the stage's total is divided among all
    // its waves. Additions saturate, so large authored values cannot overflow.
    for (const EnemyWave& wave : stage.waves) add(wave.enemies);
    // Where the waves add up to no health, the enemies that are about to be built supply it, so
    // that their shares have a sum to refer to.
    if (sums.hp <= 0) add(stage.GetWaveEnemies(waveIndex));
    return sums;
}

// For a total of 1200 and an authored sum of 300, an enemy authored with 100 gets 400. A sum below
// 1 leaves the authored value as it is, which also avoids dividing by zero.
int ShareOf(int total, int authoredSum, int authored) {
    const float factor = authoredSum < 1 ? 1.0f : static_cast<float>(total) / authoredSum;
    return RoundToInt(factor * authored);
}

BattleUnitPtr MakeEnemy(const EnemyDefinition& enemy, Stats stats, int speed) {
    // Rounding can bring a small share down to 0, so health and attack are held to at least 1.
    // Defense may be 0.
    auto unit = std::make_shared<BattleUnit>(enemy.enemyName, enemy.portrait, enemy.battlePrefab, enemy.isBoss,
                                             std::max(1, stats.hp), std::max(1, stats.attack),
                                             std::max(0, stats.defense), speed, false);
    unit->enemyElement = enemy.element;
    unit->enemyArchetype = enemy.archetype;
    unit->enemySkills = enemy.skills;
    // One cooldown for each skill, at the same index as in enemySkills, all starting at zero.
    unit->skillCooldowns.assign(enemy.skills.size(), 0);
    unit->attackLaunchVfx = enemy.attackLaunchVfx;
    unit->attackImpactVfx = enemy.attackImpactVfx;
    return unit;
}

}  // namespace

BattleUnits EnemyBudget::BuildWave(const StageData& authored, int waveIndex) const {
    const Stats totals = StageTotals(*this);
    const Stats sums = AuthoredSums(authored, waveIndex);
    BattleUnits units;
    for (const EnemyDefinition& enemy : authored.GetWaveEnemies(waveIndex)) {
        const Stats stats{ShareOf(totals.hp, sums.hp, enemy.hp), ShareOf(totals.attack, sums.attack, enemy.attack),
                          ShareOf(totals.defense, sums.defense, enemy.defense)};
        // Hard balance always scales speed by its own rule. Otherwise campaignSpeedScaling
        // decides, a flag separate from the plainCampaign that steers the ramp.
        const int speed =
            hardBalance ? HardCampaignBalance::ScaleEnemySpeed(enemy.speed, chapter, stage)
                        : CampaignEnemyScaling::ScaleEnemySpeed(enemy.speed, chapter, stage, campaignSpeedScaling);
        units.push_back(MakeEnemy(enemy, stats, speed));
    }
    return units;
}

}  // namespace qv
