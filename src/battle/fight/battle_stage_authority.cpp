/*
 * Builds the stage id by trying three cases in turn: a dungeon with the backend online, a campaign
 * chapter on hard, and the plain chapter and stage position. The dungeon case needs a week first,
 * and an unknown week travels as a negative number that turns into an empty id. The functions keep
 * no state of their own.
 */
#include "battle/fight/battle_stage_authority.h"

#include "backend/backend_service.h"
#include "base/clock.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_position.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

// Week 12, stage 4 gives "Dungeon_12_4" for the primary dungeon; another dungeon puts its own id
// before the week, so the two cannot share an id.
std::string DungeonStageId(const ChapterData* chapter, int week, int stageNumber) {
    if (week < 0) return "";
    if (DungeonWeeklyRotation::IsPrimaryDungeonChapter(chapter)) return fmt::format("Dungeon_{}_{}", week, stageNumber);
    return fmt::format("Dungeon_{}_{}_{}", DungeonWeeklyRotation::GetDungeonId(chapter), week, stageNumber);
}

}  // namespace

std::string BattleStageAuthority::Resolve(const ChapterData* chapter, const StageData* stage,
                                          const IBackendService* backend, const PlayerProfile* profile) {
    if (!chapter || !stage) return "";
    // Without a backend, or with it offline, a dungeon chapter falls through to the campaign ids
    // below.
    if (DungeonWeeklyRotation::IsDungeonChapter(chapter) && backend && !backend->IsOffline()) {
        return DungeonStageId(chapter, ResolveDungeonWeek(profile, backend), stage->stageNumber);
    }
    if (CampaignDifficultyProgression::SupportsChapter(chapter) && CampaignDifficultyProgression::IsHardActive()) {
        return CampaignDifficultyProgression::BuildBattleStageId(ContentDifficultyTier::Tier2, chapter->chapterNumber,
                                                                 stage->stageNumber);
    }
    return StagePosition{chapter->GameplayChapterNumber(), stage->GameplayStageNumber()}.Id();
}

int BattleStageAuthority::ResolveDungeonWeek(const PlayerProfile* profile, const IBackendService* backend) {
    // Offline the week comes from the device's clock and is raised to at least 0, so this branch
    // does not report an unknown week.
    if (backend && backend->IsOffline()) return std::max(0, DungeonWeeklyRotation::GetWeekIndex(Clock::UtcNow()));
    if (!profile) profile = CurrentPlayer::Get().get();
    // The smallest int stands for "no week" and makes DungeonStageId return an empty id.
    return profile ? profile->trustedDungeonProgressWeek : std::numeric_limits<int>::min();
}

}  // namespace qv
