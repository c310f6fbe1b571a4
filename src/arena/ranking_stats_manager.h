// Counts the monsters and bosses that the player has killed, for the rankings.
#pragma once

#include <string>

namespace qv {

struct BossDefinition;
struct PlayerProfile;
struct StageData;

namespace RankingStatsManager {

void RecordBattleFinished(bool victory, const std::string& stageId, int monsterKills, const BossDefinition* boss,
                          int bossStage);
void RecordCampaignSweep(PlayerProfile& profile, const StageData* stage, int chapter, int stageNumber, int battlesRun);
void RecordBossSweep(PlayerProfile& profile, const BossDefinition& boss, int bossStage, int battlesRun);

}  // namespace RankingStatsManager
}  // namespace qv
