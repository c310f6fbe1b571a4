/*
 * Derives the power advised for story stages and bosses, and the budget that story enemies are
 * sized against. There are two families of tables, recommended for the player's advice and
 * expected for the enemies, and both feed TypicalHeroCP, whose result is multiplied by a hero
 * count. Recommended values glide between chapter gates, while several expected ones stay flat
 * through a chapter. Boss stages take their end points from the recommended power at chapter gates
 * and rise between them by a constant factor.
 */
#include <cmath>
#include "base/math.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/hero_data.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/power_model.h"
#include "economy/rules/skill_upgrade_rules.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {

namespace {

constexpr int kChapters = 9;
constexpr int kStages = 10;

// One entry per story chapter. A gate is what the player should have by the chapter's last stage.
using ChapterTable = std::array<float, kChapters>;

// Chapter 3 runs from 8, the gate of chapter 2, to its own 12. Stage 4 is three ninths of the way,
// 9.33, which rounds to 9. Changing one entry therefore moves two chapters.
constexpr ChapterTable RecommendedGateLevels{6, 8, 12, 17, 22, 28, 35, 42, 60};
// Fractions describe a mixed squad, and the summary text turns them into a star total.
constexpr ChapterTable RecommendedGateStars{1, 1, 1, 1.5f, 2, 3, 4, 5, 6};
constexpr ChapterTable RecommendedGateSkillLevels{1, 2, 2, 2, 2, 3, 4, 4, 5};
constexpr ChapterTable RecommendedGateGearLevels{1, 2, 3, 4, 5, 6, 7, 8, 10};
constexpr ChapterTable RecommendedGateGearMultipliers{1.15f, 1.2f, 1.25f, 1.3f, 1.35f, 1.4f, 1.44f, 1.47f, 1.5f};
constexpr ChapterTable RecommendedGateCombatBaselines{538, 538, 533, 525, 518, 608, 601, 622, 630};

// An average, so it may be fractional, unlike the whole squad size used for recommendations.
constexpr ChapterTable kExpectedGateHeroCounts{1.5f, 2, 2, 2.5f, 3, 3, 3, 3, 3};
// Equals the recommended levels except in chapters 1 and 9, where enemies are sized for 5 and 50
// while the player is advised 6 and 60.
constexpr ChapterTable kExpectedGateLevels{5, 8, 12, 17, 22, 28, 35, 42, 50};
constexpr ChapterTable kExpectedStars{1, 1, 1, 1.2f, 1.4f, 1.6f, 1.8f, 2, 2.5f};
constexpr ChapterTable kExpectedSkillMultipliers{1, 1.02f, 1.03f, 1.05f, 1.06f, 1.08f, 1.1f, 1.11f, 1.12f};
constexpr ChapterTable kExpectedCombatBaselines{480, 520, 560, 610, 650, 690, 740, 785, 835};

// Goes from the previous chapter's gate at stage 1 to this chapter's at stage 10.
float InterpolateGate(const ChapterTable& gates, int chapter, int stage, float chapterOneStart) {
    // Chapters off either end use the first or last gate, which also keeps the index inside the
    // table.
    const int index = Clamp(chapter, 1, kChapters) - 1;
    const float start = index == 0 ? chapterOneStart : gates[index - 1];
    // Ten stages have nine steps between them, so stage 1 gives exactly the start and stage 10 the
    // gate.
    return Lerp(start, gates[index], (static_cast<float>(stage) - 1) / (kStages - 1));
}

// A chapter outside the table, even one below 1, gets the last chapter's value. InterpolateGate
// differs, as it treats such a low chapter as chapter 1.
float OfChapter(const ChapterTable& table, int chapter) {
    return chapter >= 1 && chapter <= kChapters ? table[chapter - 1] : table.back();
}

// Builds one average hero from a combat baseline rather than from real hero data. Stars are a
// float so that in-between gates such as 1.5 carry through.
float TypicalHeroCP(float baseline, int level, float stars, float gearMultiplier, float skillMultiplier) {
    const float grown = HeroData::GetStarMultiplier(stars) * (baseline * HeroData::GetLevelFactor(level));
    return gearMultiplier * grown * skillMultiplier * PowerModel::CP_DISPLAY_SCALE;
}

// Each step multiplies the power by the same factor.
int InterpolateGeometrically(int from, int to, int step, int steps) {
    // Interpolates between logarithms and converts back. Going from 100 to 400 in two steps passes
    // 200, where a straight line would pass 250. Both powers must be positive and steps must not
    // be zero.
    const auto logarithm = [](int power) { return static_cast<float>(std::log(static_cast<double>(power))); };
    const float exponent = Lerp(logarithm(from), logarithm(to), static_cast<float>(step) / static_cast<float>(steps));
    return std::max(1, RoundToInt(static_cast<float>(std::exp(double{exponent}))));
}

}  // namespace

int PowerModel::ComputeRecommendedCP(int chapter, int stage) {
    const float hero =
        TypicalHeroCP(GetRecommendedCombatBaseline(chapter, stage), GetRecommendedHeroLevel(chapter, stage),
                      GetRecommendedStarLevel(chapter, stage), GetRecommendedGearMultiplier(chapter, stage),
                      SkillUpgradeManager::GetDamageMultiplier(GetRecommendedSkillLevel(chapter, stage)));
    return RoundToInt(static_cast<float>(GetRecommendedHeroCount(chapter, stage)) * hero);
}

int PowerModel::ComputeBossRecommendedCP(const BossDefinition& boss, int stage) {
    // A boss without a background chapter counts as belonging to chapter 1.
    const int homeChapter = boss.backgroundChapter ? boss.backgroundChapter->GameplayChapterNumber() : 1;
    // A gate chapter below 1 means none was set, so the boss's home chapter is used.
    const int firstGate =
        Clamp(boss.stage1CampaignGateChapter < 1 ? homeChapter : boss.stage1CampaignGateChapter, 1, kChapters);
    // The lower bound is the first gate, so the tenth stage never points to an earlier chapter
    // than the first.
    const int tenthGate = Clamp(boss.stageMaxCampaignGateChapter, firstGate, kChapters);
    const int low = ComputeRecommendedCP(firstGate, kStages);
    const int high = ComputeRecommendedCP(tenthGate, kStages);
    const int stages = boss.TotalStages();
    // Returning early for a single stage also keeps the step count below from being zero.
    if (stages < 2 || low >= high) return low;

    stage = Clamp(stage, 1, stages);
    // Stage 1 is step 0 and gives the low end. With ten or more stages the high end falls on stage
    // 10 as step 9 of 9; a five-stage boss reaches it at stage 5, step 4 of 4.
    if (stage <= kStages) return InterpolateGeometrically(low, high, stage - 1, std::min(stages, kStages) - 1);

    const int lastGate = Clamp(boss.stage20CampaignGateChapter, tenthGate, kChapters);
    const int highest = boss.stage20UsesHardCampaignGate
                            ? HardCampaignBalance::ComputeRecommendedPower(lastGate, kStages)
                            : ComputeRecommendedCP(lastGate, kStages);
    // Continues from the stage 10 value, and the maximum keeps power from falling after it if the
    // last gate is lower. With 20 stages, stage 15 is step 5 of 10. Getting here means the boss
    // has more than ten stages, so the divisor is at least 1.
    return InterpolateGeometrically(high, std::max(highest, high), stage - kStages, stages - kStages);
}

int PowerModel::GetRecommendedHeroCount(int chapter, int stage) {
    // In chapter 1 the squad grows from one hero to two at stage 4 and three at stage 6. Later
    // chapters assume three throughout.
    if (chapter > 1 || stage >= 6) return 3;
    return stage >= 4 ? 2 : 1;
}

int PowerModel::GetRecommendedHeroLevel(int chapter, int stage) {
    return RoundToInt(InterpolateGate(RecommendedGateLevels, chapter, stage, 1));
}

int PowerModel::GetRecommendedSkillLevel(int chapter, int stage) {
    // Rounding makes the level step up mid-chapter: in chapter 6, between gates 2 and 3, stage 5
    // gives 2.44 and advises 2, while stage 6 gives 2.56 and advises 3.
    return RoundToInt(InterpolateGate(RecommendedGateSkillLevels, chapter, stage, 1));
}

int PowerModel::GetRecommendedGearLevel(int chapter, int stage) {
    return RoundToInt(InterpolateGate(RecommendedGateGearLevels, chapter, stage, 1));
}

float PowerModel::GetRecommendedStarLevel(int chapter, int stage) {
    return InterpolateGate(RecommendedGateStars, chapter, stage, 1);
}

float PowerModel::GetRecommendedGearMultiplier(int chapter, int stage) {
    // The start equals the chapter 1 gate, so the multiplier stays at 1.15 for that whole chapter.
    return InterpolateGate(RecommendedGateGearMultipliers, chapter, stage, 1.15f);
}

float PowerModel::GetRecommendedCombatBaseline(int chapter, int stage) {
    // The starter hero is above the average, which falls as the squad fills.
    switch (GetRecommendedHeroCount(chapter, stage)) {
        case 1: return 688;
        case 2: return 619;
        // In chapter 1 this applies from stage 6, when the squad is full. Start and gates are 538
        // there and in chapter 2, so the baseline is flat until chapter 3.
        default: return InterpolateGate(RecommendedGateCombatBaselines, chapter, stage, 538);
    }
}

std::string PowerModel::GetExpectationSummary(int chapter, int stage) {
    // The fixed text repeats the last entries of the recommended tables and adds rarity and
    // talents, which the generated text cannot express. Change it together with those tables.
    if (chapter == kChapters && stage == kStages) {
        return "3 Epic heroes @ Lv60 | 6-star | Skills Lv5 | Max talents | Gear Lv10";
    }
    const int heroes = GetRecommendedHeroCount(chapter, stage);
    // Rounds the squad's total, not each hero's stars. Chapter 7 stage 4 has 3.33 stars for three
    // heroes and reads "10 total stars"; stage 10 has 4 and reads "4-star each".
    const int stars = RoundToInt(GetRecommendedStarLevel(chapter, stage) * static_cast<float>(heroes));
    const std::string starText =
        stars % heroes == 0 ? fmt::format("{}-star each", stars / heroes) : fmt::format("{} total stars", stars);
    return fmt::format("{} heroes @ Lv{} | {} | Skills Lv{} | Gear Lv{}", heroes,
                       GetRecommendedHeroLevel(chapter, stage), starText, GetRecommendedSkillLevel(chapter, stage),
                       GetRecommendedGearLevel(chapter, stage));
}

int PowerModel::ComputeEnemyBudgetCP(int chapter, int stage) {
    // Needed before the per-chapter lookups, which would give chapter 0 the values of chapter 9.
    chapter = Clamp(chapter, 1, kChapters);
    const float hero = TypicalHeroCP(GetExpectedCombatBaseline(chapter), GetExpectedHeroLevel(chapter, stage),
                                     GetExpectedStarLevel(chapter), GetExpectedGearMultiplier(chapter),
                                     GetExpectedSkillMultiplier(chapter));
    const float budget = GetExpectedHeroCount(chapter, stage) * hero;
    // The last stage of a chapter gets 10 percent more, so a budget of 1000 becomes 1100.
    return RoundToInt(stage >= kStages ? budget * 1.1f : budget);
}

float PowerModel::GetExpectedHeroCount(int chapter, int stage) {
    return InterpolateGate(kExpectedGateHeroCounts, chapter, stage, 1);
}

int PowerModel::GetExpectedHeroLevel(int chapter, int stage) {
    return RoundToInt(InterpolateGate(kExpectedGateLevels, chapter, stage, 1));
}

float PowerModel::GetExpectedStarLevel(int chapter) { return OfChapter(kExpectedStars, chapter); }
float PowerModel::GetExpectedSkillMultiplier(int chapter) { return OfChapter(kExpectedSkillMultipliers, chapter); }
// Shares the recommended gear table, so editing that table for the player's advice also changes
// enemy strength. The value is the chapter's gate at every stage, with no interpolation.
float PowerModel::GetExpectedGearMultiplier(int chapter) { return OfChapter(RecommendedGateGearMultipliers, chapter); }
float PowerModel::GetExpectedCombatBaseline(int chapter) { return OfChapter(kExpectedCombatBaselines, chapter); }

}  // namespace qv
