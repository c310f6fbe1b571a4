/*
 * Adds won battles to the caller's lifetime counters in the profile and copies two of those totals
 * onto leaderboards. CountRankingVictories raises the counters first and saves the boards after,
 * so the boards get the new totals. SyncRankingStats changes no counter: it saves the boards again
 * from the profile and returns the totals.
 */
#include "service/functions/ranking_stats.h"

#include "arena/rules/ranking_stat_rules.h"
#include "base/math.h"
#include "battle/rules/stage_victory.h"
#include "core/profile/player_profile.h"
#include "service/functions/function.h"
#include "service/social/leaderboards.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

using Rules = RankingStatRules;

void SaveBoards(FunctionCall& call) {
    const int64_t nowMs = call.now.UnixMilliseconds();
    call.store.SaveScore(StatisticBoard(kMonsterKillsStatistic),
                         {.playerId = call.playerId, .value = call.profile.totalMonsterKills, .updatedMs = nowMs});
    call.store.SaveScore(StatisticBoard(kBossKillPointsStatistic),
                         {.playerId = call.playerId, .value = call.profile.bossKillPoints, .updatedMs = nowMs});
}

// What one won battle of the stage counts: its enemies, and the boss points of a boss stage.
std::pair<int, int> KillsAndPoints(const VictoryStage& stage) {
    // A boss stage is counted by its boss and bossStage; other stages by their stage data, with
    // points looked up by stage id.
    if (stage.boss) {
        return {Rules::CountBossEnemies(stage.boss, stage.bossStage),
                Rules::ComputeBossDungeonKillPoints(stage.boss, stage.bossStage)};
    }
    return {Rules::CountEnemies(stage.stage), Rules::ComputeBossKillPoints(stage.currentStageId, nullptr, 0)};
}

FunctionAnswer SyncRankingStats(FunctionCall& call) {
    const PlayerProfile& profile = call.profile;
    SaveBoards(call);
    return FunctionAnswer::Result(Json::Object({{"success", true},
                                                {"monsterKills", profile.totalMonsterKills},
                                                {"bossKillPoints", profile.bossKillPoints},
                                                {"bossKills", profile.totalBossKills}}));
}

const FunctionRegistration sync{Read("SyncRankingStats", SyncRankingStats)};

}  // namespace

void CountRankingVictories(FunctionCall& call, const VictoryStage& stage, int battles) {
    if (battles < 1) return;
    PlayerProfile& profile = call.profile;
    const auto [kills, points] = KillsAndPoints(stage);
    const int bossPoints = SaturatingMultiply(battles, points);
    // A negative stored total restarts from zero, and the sum stops at the int limit instead of
    // wrapping.
    profile.totalMonsterKills =
        SaturatingAdd(std::max(0, profile.totalMonsterKills), SaturatingMultiply(battles, kills));
    profile.bossKillPoints = SaturatingAdd(std::max(0, profile.bossKillPoints), bossPoints);
    // Counts battles, not points: 3 wins at 10 points each add 30 to bossKillPoints but 3 here,
    // and a stage without points adds nothing.
    if (bossPoints > 0) profile.totalBossKills = SaturatingAdd(std::max(0, profile.totalBossKills), battles);
    SaveBoards(call);
}

}  // namespace qv::service
