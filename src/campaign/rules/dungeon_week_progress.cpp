/*
 * Separates dungeon clears and stars from the rest of a profile and restarts them when a later
 * week begins. IsDungeonStageId decides what belongs to the dungeons, and the purge and both
 * listing functions rely on it. EnterWeek ties the parts together: it purges if needed, then
 * recounts the trusted star totals from what is left.
 */
#include "campaign/rules/dungeon_week_progress.h"

#include "base/collections.h"
#include "base/strings.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/stage_position.h"
#include "core/profile/player_profile.h"

namespace qv::DungeonWeekProgress {
namespace {

constexpr int kStagesPerDungeon = 10;

}  // namespace

bool IsDungeonStageId(std::string_view stageId) {
    const size_t dash = stageId.find('-');
    if (dash == std::string_view::npos) return false;
    const std::optional<int> chapter = ParseInt(stageId.substr(0, dash));
    // An optional without a number equals neither chapter, so an id with unreadable text before
    // the dash is no dungeon stage. The part after the dash is not examined.
    return chapter == DungeonWeeklyRotation::PrimaryDungeonChapterNumber ||
           chapter == DungeonWeeklyRotation::SunkenSunDungeonChapterNumber;
}

void Purge(PlayerProfile& profile) {
    std::erase_if(profile.stageStars, [](const StageStarRecord& entry) { return IsDungeonStageId(entry.stageId); });
    std::erase_if(profile.clearedStages, IsDungeonStageId);
}

std::vector<std::string> ClearedStages(const PlayerProfile& profile) {
    // Filters a copy; the profile keeps its own list.
    std::vector<std::string> cleared = profile.clearedStages;
    std::erase_if(cleared, [](const std::string& id) { return !IsDungeonStageId(id); });
    return cleared;
}

std::vector<StageStarRecord> StageStars(const PlayerProfile& profile) {
    std::vector<StageStarRecord> stars = profile.stageStars;
    std::erase_if(stars, [](const StageStarRecord& entry) { return !IsDungeonStageId(entry.stageId); });
    return stars;
}

int EarnedStars(const PlayerProfile& profile, int chapterNumber) {
    int stars = 0;
    for (int stage = 1; stage <= kStagesPerDungeon; ++stage) {
        stars += CampaignDifficultyProgression::GetStarsForKey(profile, StagePosition{chapterNumber, stage}.Id());
    }
    return stars;
}

void EnterWeek(PlayerProfile& profile, int week) {
    // Only a later week starts over: a clock stepped back keeps the week that it reached.
    if (week > profile.trustedDungeonProgressWeek) {
        // With week 7 stored, entering 7 or 6 keeps the progress and entering 8 clears it.
        Purge(profile);
        profile.trustedDungeonProgressWeek = week;
    }
    // Counted on each call, even within the same week, and after the purge, so that a new week's
    // totals do not include the old stars.
    profile.trustedDungeonStars = EarnedStars(profile, DungeonWeeklyRotation::PrimaryDungeonChapterNumber);
    profile.trustedSunkenSunDungeonStars = EarnedStars(profile, DungeonWeeklyRotation::SunkenSunDungeonChapterNumber);
}

}  // namespace qv::DungeonWeekProgress
