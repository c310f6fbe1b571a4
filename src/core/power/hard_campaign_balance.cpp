/*
 * Derives the numbers of a hard stage from its place in the campaign. Ordinal turns chapter and
 * stage into one index, Progress01 into a fraction, and the recommended levels are interpolated
 * from that. The levels give InvestmentMultiplier, which scales a fixed normal stage into the
 * power figures and also sets the pressure behind enemy strength. A change to the level range
 * therefore moves power, enemies and XP together.
 */
#include "core/power/hard_campaign_balance.h"

#include "base/math.h"
#include "core/definitions/hero_data.h"
#include "core/power/power_model.h"

namespace qv {

namespace {

using Hard = HardCampaignBalance;

bool IsFinalGate(int chapter, int stage) { return chapter == Hard::ChapterCount && stage == Hard::StagesPerChapter; }

int Scale(float factor, int power) { return Hard::SaturatingRound(factor * static_cast<float>(power)); }

}  // namespace

// Zero-based and clamped, so out-of-range input lands on the nearest valid chapter and stage.
int HardCampaignBalance::Ordinal(int chapter, int stage) {
    return (Clamp(chapter, 1, ChapterCount) - 1) * StagesPerChapter + Clamp(stage, 1, StagesPerChapter) - 1;
}

float HardCampaignBalance::Progress01(int chapter, int stage) {
    // The divisor is the last ordinal, so the first stage gives exactly 0 and the last exactly 1.
    return static_cast<float>(Ordinal(chapter, stage)) / (ChapterCount * StagesPerChapter - 1);
}

int HardCampaignBalance::RecommendedHeroLevel(int chapter, int stage) {
    return RoundToInt(Lerp(EntryHeroLevel, FinalHeroLevel, Progress01(chapter, stage)));
}

int HardCampaignBalance::RecommendedGearLevel(int chapter, int stage) {
    return RoundToInt(Lerp(EntryGearLevel, FinalGearLevel, Progress01(chapter, stage)));
}

float HardCampaignBalance::InvestmentMultiplier(int chapter, int stage) {
    const float heroFactor = HeroData::GetLevelFactor(RecommendedHeroLevel(chapter, stage));
    // The gear part is 1 at the entry level, and ten levels above it (0.5 + 1.5) / 1.5 = 1.33.
    const float gearFactor = static_cast<float>(RecommendedGearLevel(chapter, stage) - EntryGearLevel) * 0.05f + 1.5f;
    return (heroFactor / 5.72f) * (gearFactor / 1.5f);
}

float HardCampaignBalance::MaxInvestmentPressure(int chapter, int stage) {
    // Measured by investment, not by stage count, so pressure climbs fastest where the multiplier
    // does.
    const float invested = InverseLerp(InvestmentMultiplier(1, 1), InvestmentMultiplier(ChapterCount, StagesPerChapter),
                                       InvestmentMultiplier(chapter, stage));
    return Lerp(EntryMaxInvestmentPressure, FinalMaxInvestmentPressure, invested);
}

std::string HardCampaignBalance::ExpectationSummary(int chapter, int stage) {
    return fmt::format("3 Epic heroes @ Lv{} | 6-star | Skills Lv{} | Max talents | Gear Lv{}",
                       RecommendedHeroLevel(chapter, stage), RequiredSkillLevel, RecommendedGearLevel(chapter, stage));
}

int HardCampaignBalance::ComputeNormalCampaignRecommendedPower(int chapter, int stage) {
    const int power = PowerModel::ComputeRecommendedCP(chapter, stage);
    return IsFinalGate(chapter, stage) ? Scale(NormalNineTenTalentPowerMultiplier, power) : power;
}

int HardCampaignBalance::ComputeRecommendedPower(int chapter, int stage) {
    // The base is the same for every hard stage; chapter and stage act only through the
    // multiplier.
    return Scale(InvestmentMultiplier(chapter, stage),
                 ComputeNormalCampaignRecommendedPower(NormalUnlockChapter, NormalUnlockStage));
}

int HardCampaignBalance::ComputeReadinessPower(int chapter, int stage) {
    // Scales a figure that is already rounded, so the result is rounded twice.
    return Scale(MaxInvestmentPressure(chapter, stage), ComputeRecommendedPower(chapter, stage));
}

int HardCampaignBalance::ComputeEnemyBudgetCP(int chapter, int stage) {
    return Scale(InvestmentMultiplier(chapter, stage),
                 PowerModel::ComputeEnemyBudgetCP(NormalUnlockChapter, NormalUnlockStage));
}

float HardCampaignBalance::EnemyStrengthMultiplier(int chapter, int stage) {
    float strength = MaxInvestmentPressure(chapter, stage) * Lerp(2.85f, 3.08f, Progress01(chapter, stage));
    // The bonuses stack: the final gate is also the last stage of its chapter and gets both
    // factors.
    if (stage == StagesPerChapter) strength *= 1.06f;
    if (IsFinalGate(chapter, stage)) strength *= FinalGatePressure;
    return strength;
}

float HardCampaignBalance::EnemyEnduranceShapeMultiplier(int chapter, int stage) {
    if (chapter == 3 && stage == 3) return HardThreeThreeEnduranceRelief;
    return chapter == 7 && stage == 7 ? HardSevenSevenEnduranceRelief : 1;
}

float HardCampaignBalance::EnemyAttackShapeMultiplier(int chapter, int stage) {
    const float pressure = MaxInvestmentPressure(chapter, stage);
    // Cancels the pressure in EnemyStrengthMultiplier: in the product of the two, attack keeps the
    // progress and last-stage factors, and at the final gate FinalGateAttackPressure replaces
    // FinalGatePressure.
    return IsFinalGate(chapter, stage) ? FinalGateAttackPressure / (pressure * FinalGatePressure) : 1 / pressure;
}

float HardCampaignBalance::EnemySpeedMultiplier(int chapter, int stage) {
    return Lerp(1.02f, 1.12f, Progress01(chapter, stage)) + (stage == StagesPerChapter ? 0.02f : 0);
}

int HardCampaignBalance::ScaleEnemySpeed(int authoredSpeed, int chapter, int stage) {
    // Rounds halves up, and the extra 0.0001 catches products that float arithmetic leaves just
    // under a half. A speed of 25 at 1.02 gives 25.5 and ends as 26. Authored speeds below 1 count
    // as 1.
    return FloorToInt(EnemySpeedMultiplier(chapter, stage) * static_cast<float>(std::max(1, authoredSpeed)) + 0.5001f);
}

int HardCampaignBalance::ComputeGoldReward(int chapter, int stage) { return 12000 + 700 * Ordinal(chapter, stage); }

int HardCampaignBalance::ComputeXpReward(int chapter, int stage) {
    // The reward is a share of the XP that the recommended level needs for its next one. Adding
    // half the scale before dividing rounds to nearest, and XpRewardFloor is the least a stage
    // pays.
    const int64_t share = XpToNext(RecommendedHeroLevel(chapter, stage)) * XpRewardBasisPoints;
    return std::max(XpRewardFloor, SaturateToInt((share + XpRewardBasisPointScale / 2) / XpRewardBasisPointScale));
}

int64_t HardCampaignBalance::XpToNext(int level) {
    // The final level has no next one, so it is charged like the level before it.
    const int64_t current = Clamp(level, 1, FinalHeroLevel - 1);
    const int64_t base = (10 * current + 500) * current;
    // From 31 on the base is scaled by a percentage that grows by 12 a level. It would be 100 at
    // level 30, so the two parts join without a jump; at 31 it is 112 and turns 25110 into 28123.
    return current < 31 ? base : ((12 * current - 260) * base + 50) / 100;
}

std::optional<Hard::HeroShardReward> HardCampaignBalance::TryGetHeroShardReward(int chapter, int stage) {
    // Indexed by chapter - 1, so the order of the rows matters, and a larger ChapterCount needs
    // more rows.
    static const HeroShardReward rewards[ChapterCount] = {
        {"Morgrim", 10, 3}, {"Skarn", 10, 3}, {"Kragg", 10, 3}, {"Torvald", 10, 3}, {"Runa", 10, 3},
        {"Corvin", 5, 0},   {"Corvin", 5, 3}, {"Zure", 5, 0},   {"Zure", 5, 3},
    };
    // Has to come before the lookup, as it also keeps the index inside the table.
    if (stage != StagesPerChapter || chapter < 1 || chapter > ChapterCount) return std::nullopt;
    return rewards[chapter - 1];
}

// Negative values become 0, so no figure that goes through Scale is below zero.
int HardCampaignBalance::SaturatingRound(float value) { return std::max(0, RoundToInt(value)); }

}  // namespace qv
