/*
 * Calls service::RecordMissionProgress directly, without a request, and reads the counters it
 * leaves in a profile that the test holds in memory. The same profile goes through each call, so
 * every amount builds on the last, and the time passed with a call decides whether the dailies
 * start again first.
 */
#include "service/functions/mission_progress.h"
#include "function_fixture.h"
#include "service/functions/function.h"

namespace qv::test {
namespace {

class MissionProgressTest : public FunctionTest {
protected:
    // The transaction is left uncommitted, so a test sees only what was counted in the profile it
    // passed in.
    void Record(PlayerProfile& profile, MissionEvent event, int amount, DateTime when) {
        auto tx = store->BeginForPlayer(player);
        const Json nothing = Json::Object();
        service::FunctionCall call{player, profile, *tx, nothing, nothing, when};
        service::RecordMissionProgress(call, event, amount);
    }
};

TEST_F(MissionProgressTest, WhatTheServiceSettlesCountsTowardsTheShippedMissions) {
    PlayerProfile profile = Profile();
    Record(profile, MissionEvent::StageCleared, 2, now);
    Record(profile, MissionEvent::BattleWon, 1, now);
    EXPECT_EQ(profile.lastDailyResetUtc, now.DayKey());
    EXPECT_EQ(profile.GetMissionProgress("Mission_Daily_ClearStages"), 2);
    EXPECT_EQ(profile.GetMissionProgress("Mission_Achv_ClearStages50"), 2);
    EXPECT_EQ(profile.GetMissionProgress("Achv_Path_T5"), 2);
    EXPECT_EQ(profile.GetMissionProgress("Mission_Daily_WinBattles"), 1);

    // The next day starts the dailies again; the achievements go on.
    Record(profile, MissionEvent::StageCleared, 1, now + TimeSpan::FromDays(1));
    // Yesterday's 2 is dropped before the new 1 is added.
    EXPECT_EQ(profile.GetMissionProgress("Mission_Daily_ClearStages"), 1);
    EXPECT_EQ(profile.GetMissionProgress("Mission_Daily_WinBattles"), 0);
    EXPECT_EQ(profile.GetMissionProgress("Mission_Achv_ClearStages50"), 3);
}

}  // namespace
}  // namespace qv::test
