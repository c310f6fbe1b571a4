// Counts the monsters and bosses that the player has killed, for the rankings. Only the offline game counts here; the
// service counts what it settles.
#pragma once

#include <string>

#include "arena/rules/ranking_stat_rules.h"

namespace qv {

struct BossDefinition;
struct PlayerProfile;
struct StageData;

class RankingStatsManager : public RankingStatRules {
public:
    static void RecordBattleFinished(bool victory, const std::string& stageId, int monsterKills,
                                     const BossDefinition* boss, int bossStage);
    static void RecordCampaignSweep(PlayerProfile& profile, const StageData* stage, int chapter, int stageNumber,
                                    int battlesRun);
    static void RecordBossSweep(PlayerProfile& profile, const BossDefinition& boss, int bossStage, int battlesRun);
    static void ApplyStats(PlayerProfile& profile, int monsterKills, int bossPoints, int bossKills);
};

}  // namespace qv
