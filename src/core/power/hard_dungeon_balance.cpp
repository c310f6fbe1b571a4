/*
 * Answers balance questions about a dungeon stage by looking up a hard campaign stage and asking
 * HardCampaignBalance for its value there. Power, gold, XP and levels take that one path through
 * AtAnchor, so retuning the campaign retunes the dungeon with it. The encounter pressure
 * multipliers stand apart: they come from constants picked by stage number and, at the last stage,
 * by the week's element. Nothing is stored between calls.
 */
#include "core/power/hard_dungeon_balance.h"

#include "campaign/dungeon_weekly_rotation.h"
#include "core/power/hard_campaign_balance.h"

namespace qv {

namespace {

// Indexed by stage minus one: stage 3 reads entry 2, which is chapter 2 stage 10. Keep ten entries
// in rising order, because a shorter list would still compile and leave zeros at the end.
constexpr ContentBalanceAnchor Anchors[HardDungeonBalance::StageCount] = {{1, 1},  {2, 1}, {2, 10}, {4, 1},  {5, 1},
                                                                          {5, 10}, {7, 1}, {8, 1},  {8, 10}, {9, 10}};

// The campaign curves clamp what they are given, so the anchor check is what makes stage 0 or 11
// answer 0 instead of a real stage's value. Stage 6 calls the curve with chapter 5, stage 10.
int AtAnchor(int presentationStage, int (*curve)(int chapter, int stage)) {
    const auto anchor = HardDungeonBalance::TryResolveAnchor(presentationStage);
    return anchor ? curve(anchor->CampaignChapter, anchor->CampaignStage) : 0;
}

}  // namespace

bool HardDungeonBalance::SupportsChapter(const ChapterData* chapter) {
    return DungeonWeeklyRotation::IsDungeonChapter(chapter) && DungeonWeeklyRotation::UsesHardCampaignBalance(chapter);
}

std::optional<ContentBalanceAnchor> HardDungeonBalance::TryResolveAnchor(int presentationStage) {
    // Must come before the lookup, which has no bounds check of its own.
    if (presentationStage < 1 || presentationStage > StageCount) return std::nullopt;
    return Anchors[presentationStage - 1];
}

// The overloads that take just a number trust the caller to be in a hard dungeon. This one checks
// the chapter first and gives no anchor for any other kind.
std::optional<ContentBalanceAnchor> HardDungeonBalance::TryResolveAnchor(const ChapterData* chapter,
                                                                         int presentationStage) {
    return SupportsChapter(chapter) ? TryResolveAnchor(presentationStage) : std::nullopt;
}

int HardDungeonBalance::ComputeRecommendedPower(int presentationStage) {
    return AtAnchor(presentationStage, HardCampaignBalance::ComputeRecommendedPower);
}

int HardDungeonBalance::ComputeGoldReward(int presentationStage) {
    return AtAnchor(presentationStage, HardCampaignBalance::ComputeGoldReward);
}

int HardDungeonBalance::ComputeXpReward(int presentationStage) {
    return AtAnchor(presentationStage, HardCampaignBalance::ComputeXpReward);
}

int HardDungeonBalance::RecommendedHeroLevel(int presentationStage) {
    return AtAnchor(presentationStage, HardCampaignBalance::RecommendedHeroLevel);
}

int HardDungeonBalance::RecommendedGearLevel(int presentationStage) {
    return AtAnchor(presentationStage, HardCampaignBalance::RecommendedGearLevel);
}

float HardDungeonBalance::EncounterPressureMultiplier(int presentationStage) {
    switch (presentationStage) {
        case 1: return StageOnePressureMultiplier;
        case 4: return StageFourPressureMultiplier;
        case 8: return StageEightPressureMultiplier;
        // Neutral for a product, so an unlisted or invalid stage leaves the encounter as it is.
        // This differs from the curves above, which answer 0.
        default: return 1;
    }
}

// The element matters at the last stage alone. Fire gives 1.003 and Wind 1.006 there, while other
// elements fall through to the plain lookup and get 1.
float HardDungeonBalance::EncounterPressureMultiplier(int presentationStage, Element weeklyElement) {
    if (presentationStage == StageCount && weeklyElement == Element::Fire) return StageTenFirePressureMultiplier;
    if (presentationStage == StageCount && weeklyElement == Element::Wind) return StageTenWindPressureMultiplier;
    return EncounterPressureMultiplier(presentationStage);
}

}  // namespace qv
