// The hard campaign's curves, from hero level 60 at its first stage to 120 at its last: power, enemy strength and
// rewards. A chapter or stage off the map is clamped onto it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// Everything here is static and keyed by chapter and stage, so there is no object to set up.
// HardDungeonBalance passes the power, gold, XP, hero level and gear level functions around as
// plain function pointers. Those five must therefore stay static and keep the signature int(int,
// int), or its lookups stop compiling.
class HardCampaignBalance {
public:
    // Nine chapters of ten stages give 90 stages, hence ordinals 0 to 89. PowerModel's stage
    // curves keep their own chapter and stage counts with the same values, so a change here has to
    // be made there too.
    static constexpr int ChapterCount = 9;
    static constexpr int StagesPerChapter = 10;
    // Level 60, gear 10, skill level 5 and six stars are also what PowerModel recommends for stage
    // 10 of chapter 9 in the story campaign, so the two campaigns meet at that point.
    static constexpr int EntryHeroLevel = 60;
    static constexpr int FinalHeroLevel = 120;
    static constexpr int EntryGearLevel = 10;
    static constexpr int FinalGearLevel = 20;
    static constexpr int RequiredSkillLevel = 5;
    static constexpr int RequiredStars = 6;
    static constexpr int EnergyCost = 8;
    static constexpr int NormalUnlockChapter = 9;
    static constexpr int NormalUnlockStage = 10;
    static constexpr int XpRewardFloor = 9000;
    // Read against the scale below, 140 / 10000 is 1.4 percent.
    static constexpr int XpRewardBasisPoints = 140;
    static constexpr int XpRewardBasisPointScale = 10000;
    static constexpr const char* BalanceRevision = "campaign-hard-2026-09-01-v6";
    static constexpr float EntryMaxInvestmentPressure = 1.338f;
    static constexpr float FinalMaxInvestmentPressure = 1.213f;
    static constexpr float FinalGatePressure = 1.15f;
    static constexpr float FinalGateAttackPressure = 1.36f;
    static constexpr float HardThreeThreeEnduranceRelief = 0.762f;
    static constexpr float HardSevenSevenEnduranceRelief = 0.9f;
    static constexpr float NormalNineTenEpicGateMultiplier = 1.08f;
    static constexpr float NormalNineTenTalentPowerMultiplier = 1.1f;

    struct HeroShardReward {
        std::string HeroName;
        int FirstClearAmount = 0;
        int DailyAmount = 0;
    };

    // 0 at the first stage, 89 at the last.
    static int Ordinal(int chapter, int stage);
    static float Progress01(int chapter, int stage);

    static int RecommendedHeroLevel(int chapter, int stage);
    static int RecommendedGearLevel(int chapter, int stage);
    static float InvestmentMultiplier(int chapter, int stage);
    static float MaxInvestmentPressure(int chapter, int stage);
    static std::string ExpectationSummary(int chapter, int stage);

    static int ComputeNormalCampaignRecommendedPower(int chapter, int stage);
    // PowerModel also reads this at stage 10 of a boss's last gate chapter, when the boss is
    // flagged to use the hard campaign, so a change here moves boss recommendations too.
    static int ComputeRecommendedPower(int chapter, int stage);
    // The power that screens tell the player to aim for.
    static int ComputeReadinessPower(int chapter, int stage);
    static int ComputeEnemyBudgetCP(int chapter, int stage);

    static float EnemyStrengthMultiplier(int chapter, int stage);
    static float EnemyEnduranceShapeMultiplier(int chapter, int stage);
    static float EnemyAttackShapeMultiplier(int chapter, int stage);
    static float EnemySpeedMultiplier(int chapter, int stage);
    static int ScaleEnemySpeed(int authoredSpeed, int chapter, int stage);

    static int ComputeGoldReward(int chapter, int stage);
    static int ComputeXpReward(int chapter, int stage);
    static int64_t XpToNext(int level);
    // An empty result stands for no shard reward, so test it before reading the amounts.
    static std::optional<HeroShardReward> TryGetHeroShardReward(int chapter, int stage);

    // Never negative.
    static int SaturatingRound(float value);
};

}  // namespace qv
