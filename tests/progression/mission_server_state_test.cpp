// The service's mission state on the device: a list it carries replaces the progress whole, and an answer without one
// leaves the progress as it was.
#include "core/profile/player_profile.h"
#include "core/records/mission_records.h"
#include "progression/mission_tracker.h"
#include "support/signed_in_test.h"

namespace qv {
namespace {

using MissionServerState = test::SignedInTest;

// The three answers run against one profile in turn, so each step starts from what the step before
// it left behind.
TEST_F(MissionServerState, OnlyAnAnswerThatCarriesAListReplacesTheProgress) {
    profile->missionProgress = {{.missionId = "Mission_Daily_WinBattles", .progress = 2}};
    const std::optional<MissionStateResult> without =
        FromJsonText<MissionStateResult>(R"({"success": true, "currentUtcDate": "2026-12-26"})");
    ASSERT_TRUE(without);
    // A missing list stays an empty optional, which is different from a list with no entries.
    // ApplyServerState relies on that difference to choose between keeping and replacing.
    EXPECT_FALSE(without->missions);
    ASSERT_TRUE(MissionTracker::ApplyServerState(*profile, *without, false));
    EXPECT_EQ(profile->GetMissionProgress("Mission_Daily_WinBattles"), 2);
    // The day is taken over even when the answer has no list.
    EXPECT_EQ(profile->lastDailyResetUtc, "2026-12-26");

    const std::optional<MissionStateResult> with = FromJsonText<MissionStateResult>(
        R"({"success": true, "currentUtcDate": "2026-12-27",
            "missions": [{"missionId": "Mission_Daily_SpendEnergy", "progress": 5}]})");
    ASSERT_TRUE(with && with->missions);
    ASSERT_TRUE(MissionTracker::ApplyServerState(*profile, *with, false));
    // The old mission was not in the new list, so its entry is gone, and an id without an entry
    // reads as 0.
    EXPECT_EQ(profile->GetMissionProgress("Mission_Daily_WinBattles"), 0);
    EXPECT_EQ(profile->GetMissionProgress("Mission_Daily_SpendEnergy"), 5);

    const std::optional<MissionStateResult> empty =
        FromJsonText<MissionStateResult>(R"({"success": true, "missions": []})");
    ASSERT_TRUE(empty && empty->missions);
    // An empty list is still a list, so it wipes the progress.
    ASSERT_TRUE(MissionTracker::ApplyServerState(*profile, *empty, false));
    EXPECT_TRUE(profile->missionProgress.empty());
}

}  // namespace
}  // namespace qv
