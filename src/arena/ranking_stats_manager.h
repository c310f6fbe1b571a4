// Counts the monsters and bosses that the player has killed, for the rankings.
#pragma once

namespace qv {

struct PlayerProfile;
struct StageData;

namespace RankingStatsManager {

void RecordCampaignSweep(PlayerProfile& profile, const StageData* stage, int chapter, int stageNumber, int battlesRun);

}  // namespace RankingStatsManager
}  // namespace qv
