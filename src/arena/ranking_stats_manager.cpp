/*
 * Turns finished battles and sweeps into boss points and kill counts. The Record methods work out
 * the amounts, with boss battles also reporting relic points, and ApplyStats adds them to the
 * profile, reports the weekly boss points and submits the new totals. ApplyStats writes with the
 * offline backend alone; the relic call comes before it and is not covered by that test.
 */
#include "arena/ranking_stats_manager.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/math.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/profile/player_profile.h"
#include "events/boss/rules/boss_definition.h"
#include "events/weekly_boss_event_manager.h"
#include "events/weekly_relic_event_manager.h"

namespace qv {

void RankingStatsManager::RecordBattleFinished(bool victory, const std::string& stageId, int monsterKills,
                                               const BossDefinition* boss, int bossStage) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // A defeat scores nothing, not even the monsters killed.
    if (!profile || !victory) return;
    const int points = ComputeBossKillPoints(stageId, boss, bossStage);
    if (boss) WeeklyRelicEventManager::RecordRelicPoints(*profile, boss->bossId, bossStage, 1);
    ApplyStats(*profile, std::max(0, monsterKills), points, points > 0 ? 1 : 0);
}

void RankingStatsManager::RecordCampaignSweep(PlayerProfile& profile, const StageData* stage, int chapter,
                                              int stageNumber, int battlesRun) {
    if (battlesRun == 0) return;
    const StageData* counted = stage;
    // In an ascendant chapter the enemies are counted from the resolved encounter stage; if none
    // is found, the stage passed in is used.
    if (FactionCampaignProgression::IsAscendantChapter(chapter)) {
        if (const StageData* encounter =
                FactionCampaignProgression::ResolveAscendantEncounterStage(chapter, stageNumber))
            counted = encounter;
    }
    const int points = SaturatingMultiply(battlesRun, ComputeCampaignBossKillPoints(chapter, stageNumber));
    // Without boss points the battles add monster kills but no boss kills: ten runs at 0 points
    // count no bosses, ten at 5 points count ten.
    ApplyStats(profile, SaturatingMultiply(battlesRun, CountEnemies(counted)), points, points >= 1 ? battlesRun : 0);
}

void RankingStatsManager::RecordBossSweep(PlayerProfile& profile, const BossDefinition& boss, int bossStage,
                                          int battlesRun) {
    if (battlesRun == 0) return;
    WeeklyRelicEventManager::RecordRelicPoints(profile, boss.bossId, bossStage, battlesRun);
    ApplyStats(profile, SaturatingMultiply(battlesRun, CountBossEnemies(&boss, bossStage)),
               SaturatingMultiply(battlesRun, ComputeBossDungeonKillPoints(&boss, bossStage)), battlesRun);
}

void RankingStatsManager::ApplyStats(PlayerProfile& profile, int monsterKills, int bossPoints, int bossKills) {
    if (monsterKills < 1 && bossPoints < 1 && bossKills < 1) return;
    const std::shared_ptr<IBackendService> backend = GameServices::ActiveBackend();
    if (!backend || !GameServices::IsOffline()) return;
    // A negative stored total is treated as 0 before adding: -5 plus 3 kills gives 3. Saturating
    // sums keep a full counter from wrapping.
    profile.totalBossKills = SaturatingAdd(std::max(0, profile.totalBossKills), std::max(0, bossKills));
    profile.totalMonsterKills = SaturatingAdd(std::max(0, profile.totalMonsterKills), std::max(0, monsterKills));
    profile.bossKillPoints = SaturatingAdd(std::max(0, profile.bossKillPoints), std::max(0, bossPoints));
    WeeklyBossEventManager::RecordBossPoints(profile, bossPoints);
    // Sends the running totals, not this battle's share, so it must follow the additions above.
    backend->SubmitRankingStats(profile.totalMonsterKills, profile.bossKillPoints);
    // The profile is the service root's own; the save is the backend's, fire and forget.
    if (const std::shared_ptr<PlayerProfile> current = GameServices::Player(); current.get() == &profile) {
        backend->SavePlayerProfile(current);
    }
}

}  // namespace qv
