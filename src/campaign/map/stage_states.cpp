/*
 * Answers what the map asks about a stage: whether it is open or cleared, its stars, its label and
 * why it is locked. Chapters with difficulty tiers are answered by the tier rules, the others by
 * the player's own records or the faction rules. Nothing is cached, so an answer follows the
 * current profile and selection.
 */
#include "campaign/map/stage_states.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/profile/player_profile.h"

namespace qv::StageStates {

namespace Tiers = CampaignDifficultyProgression;

bool IsOnHardTier(const ChapterData* chapter) { return Tiers::IsHardActive() && Tiers::SupportsChapter(chapter); }

int NodeCount(const ChapterData& chapter) {
    // At least one node, even when a chapter has no stages configured.
    return chapter.configuredStagesOnly ? std::max(Count(chapter.stages), 1) : Tiers::LastStage;
}

// Without a player nothing counts as cleared.
bool IsStageCompleted(const ChapterData& chapter, int stage) {
    const auto player = GameServices::Player();
    if (!player) return false;
    if (Tiers::SupportsChapter(&chapter)) return Tiers::IsStageCompleted(*player, chapter.chapterNumber, stage);
    return Contains(player->clearedStages, StagePosition{chapter.chapterNumber, stage}.Id());
}

// The order of the checks matters. The dungeon gate comes before the testing switch, so that
// switch cannot open a dungeon the player has not reached. Tier and faction rules then decide for
// their own chapters.
bool IsStageUnlocked(const ChapterData& chapter, int stage) {
    const auto player = GameServices::Player();
    const int number = chapter.chapterNumber;
    if (DungeonWeeklyRotation::IsDungeonChapter(&chapter) &&
        !(player && DungeonWeeklyRotation::IsUnlocked(&chapter, *player)))
        return false;
    if (chapter.unlockAllStagesForTesting) return true;
    if (Tiers::SupportsChapter(&chapter))
        return player && Tiers::IsStageUnlocked(*player, Tiers::ActiveTier(), number, stage);
    if (FactionCampaignProgression::IsFactionChapter(number))
        return player && FactionCampaignProgression::IsStageUnlocked(*player, number, stage);
    // The rest open in sequence: stage 1 at once, stage 5 when stage 4 is cleared.
    return stage == 1 || IsStageCompleted(chapter, stage - 1);
}

// Only the last stage is looked at, not the ones before it.
bool IsChapterCompleted(const ChapterData& chapter) { return IsStageCompleted(chapter, Tiers::LastStage); }

int StarsOf(int chapterNumber, int stage) {
    const auto player = GameServices::Player();
    if (!player) return 0;
    // The selected chapter decides which record is read, even if chapterNumber names another one.
    if (Tiers::SupportsChapter(CampaignContext::SelectedChapter()))
        return Tiers::GetStars(*player, chapterNumber, stage);
    return player->GetStarsForStage(StagePosition{chapterNumber, stage}.Id());
}

const char* DungeonGateName(const ChapterData& dungeon) {
    return DungeonWeeklyRotation::UsesHardCampaignBalance(&dungeon) ? "Chapter 9-10" : "Chapter 3-10";
}

std::string StageLabel(int chapterNumber, int stage) {
    // The prefix needs both the hard tier and a stage that belongs to the regular campaign.
    const bool hard = Tiers::IsHardActive() && Tiers::IsCanonicalChapterStage(chapterNumber, stage);
    return (hard ? "H " : "") + StagePosition{chapterNumber, stage}.Id();
}

std::string DungeonLockedReason(const ChapterData& dungeon) {
    return fmt::format("Clear {} to unlock this Dungeon.", DungeonGateName(dungeon));
}

// Gives the outermost obstacle first: a closed dungeon names its gate for any stage. Otherwise
// stage 5 names stage 4, and stage 1 or a null chapter points to the chapter before.
std::string LockedReason(const ChapterData* chapter, int stage) {
    const auto player = GameServices::Player();
    if (chapter && DungeonWeeklyRotation::IsDungeonChapter(chapter) &&
        !(player && DungeonWeeklyRotation::IsUnlocked(chapter, *player)))
        return DungeonLockedReason(*chapter);
    if (chapter && stage > 1)
        return fmt::format("Clear stage {} first.", StageLabel(chapter->chapterNumber, stage - 1));
    return "Clear the chapter before this one first.";
}

}  // namespace qv::StageStates
