#include "campaign/campaign_difficulty_progression.h"
#include "campaign/chapter_data.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/faction_campaign_progression.h"

namespace qv {

void DungeonProgressStore::MergeTrustedCurrentWeek(PlayerProfile&, int, const std::vector<std::string>&,
                                                   const std::vector<StageStarRecord>&) {}
bool DungeonWeeklyRotation::IsDungeonChapter(const ChapterData*) { return false; }
bool DungeonWeeklyRotation::UsesHardCampaignBalance(const ChapterData*) { return false; }
std::string CampaignDifficultyProgression::GetChapterRewardClaimKey(ContentDifficultyTier, int, int) { return {}; }
bool FactionCampaignProgression::IsCoreChapter(int) { return false; }
int ChapterData::GameplayChapterNumber() const { return chapterNumber; }

}  // namespace qv
