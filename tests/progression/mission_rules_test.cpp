// Missions as the device and the service count and pay them.
#include "progression/rules/mission_rules.h"
#include "core/profile/player_profile.h"
#include "progression/rules/achievement_tier_catalog.h"

namespace qv {
namespace {

// Reward fields are left at their defaults, since the tests that use these missions check
// progress, claims and order. A test that looks at what a single mission pays must set them
// itself.
MissionData Asset(std::string id, MissionType type, MissionEvent event, int goal) {
    return {.missionId = std::move(id), .title = "T", .type = type, .trackEvent = event, .goalAmount = goal};
}

// Two dailies keep the goals given here, while the five achievements go in with a goal of 1. That
// number is only a placeholder, because building the catalogue puts the series' own goals in its
// place: ClearStages50 goes in with 1 and comes out with 50.
MissionCatalogue Shipped() {
    using enum MissionEvent;
    std::vector<MissionData> assets = {
        Asset("Mission_Daily_Win", MissionType::Daily, BattleWon, 5),
        Asset("Mission_Daily_Clear", MissionType::Daily, StageCleared, 3),
        Asset("Mission_Achv_ClearStages50", MissionType::Achievement, StageCleared, 1),
        Asset("Mission_Achv_GoldMillion", MissionType::Achievement, GoldGained, 1),
        Asset("Mission_Achv_LevelUp100", MissionType::Achievement, HeroLeveledUp, 1),
        Asset("Mission_Achv_UpgradeGear20", MissionType::Achievement, GearUpgraded, 1),
        Asset("Mission_Achv_WinBattles100", MissionType::Achievement, BattleWon, 1),
    };
    return MissionCatalogue::FromMissions(std::move(assets));
}

// The ids are copied out of the missions, so the result stays valid after the list of pointers is
// gone. It keeps the order of the list, which several tests compare.
std::vector<std::string> IdsOf(const std::vector<const MissionData*>& missions) {
    std::vector<std::string> ids;
    for (const MissionData* mission : missions) ids.push_back(mission->missionId);
    return ids;
}

TEST(MissionRulesTest, TheTierOneAssetsGrowIntoFiveSeriesOfFiveTiers) {
    const MissionCatalogue missions = Shipped();
    // Five achievement assets times five tiers makes 25. The four higher tiers of a series exist
    // only in the built catalogue.
    EXPECT_EQ(missions.GetByType(MissionType::Achievement).size(), 25u);
    const MissionData* second = missions.GetById("Achv_Path_T2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->goalAmount, 250);
    EXPECT_EQ(second->description, "Clear 250 stages");
    EXPECT_EQ(second->trackEvent, MissionEvent::StageCleared);
    // This link is what holds a tier back until the one below it is claimed, so tier two must name
    // the asset's own id and not a generated one.
    EXPECT_EQ(second->requiredAchievementMissionId, "Mission_Achv_ClearStages50");
    EXPECT_TRUE(second->HasBonusReward());
    EXPECT_EQ(missions.GetById("Mission_Achv_ClearStages50")->goalAmount, 50);
    EXPECT_EQ(missions.GetById("Mission_Achv_GoldMillion")->description, "Earn a total of 1,000,000 Gold");
    // Dailies come first, by id.
    EXPECT_EQ(IdsOf(missions.All())[0], "Mission_Daily_Clear");
}

// The last argument of GetVisibleAchievements decides whether a tier can be shown without a
// progress record. With true, the next tier appears as soon as the one before it is claimed. With
// false, a higher tier also needs a record in the profile, while the first tiers are shown without
// one.
TEST(MissionRulesTest, OneTierOfEachSeriesIsShownAndOnlineOnlyWhatTheServerReported) {
    const MissionCatalogue missions = Shipped();
    PlayerProfile profile;
    const std::vector<std::string> tierOnes = {"Mission_Achv_ClearStages50", "Mission_Achv_GoldMillion",
                                               "Mission_Achv_LevelUp100", "Mission_Achv_UpgradeGear20",
                                               "Mission_Achv_WinBattles100"};
    EXPECT_EQ(IdsOf(AchievementTierCatalog::GetVisibleAchievements(missions.All(), &profile, false)), tierOnes);

    profile.MarkMissionClaimed("Mission_Achv_ClearStages50");
    EXPECT_EQ(IdsOf(AchievementTierCatalog::GetVisibleAchievements(missions.All(), &profile, true))[0], "Achv_Path_T2");
    const auto online = AchievementTierCatalog::GetVisibleAchievements(missions.All(), &profile, false);
    // The claimed tier one has gone and tier two has no record yet, so the whole series drops out
    // and the gold series moves up to the front.
    EXPECT_EQ(IdsOf(online)[0], "Mission_Achv_GoldMillion");
    // A record of 0 is still a record. Its presence, not its amount, brings tier two into the
    // list.
    profile.SetMissionProgress("Achv_Path_T2", 0);
    EXPECT_EQ(IdsOf(AchievementTierCatalog::GetVisibleAchievements(missions.All(), &profile, false))[0],
              "Achv_Path_T2");

    for (const char* tier : {"Achv_Path_T2", "Achv_Path_T3", "Achv_Path_T4", "Achv_Path_T5"})
        profile.MarkMissionClaimed(tier);
    // With every tier claimed there is no next one, so the last tier stays on show and the series
    // does not vanish.
    EXPECT_EQ(IdsOf(AchievementTierCatalog::GetVisibleAchievements(missions.All(), &profile, true))[0], "Achv_Path_T5");
}

TEST(MissionRulesTest, AnEventStopsAtEachGoalAndEveryTierCountsAtOnce) {
    const MissionCatalogue missions = Shipped();
    PlayerProfile profile;
    // One event of 5 meets three different goals. Tier one goes from 48 to 50 and not 53, tier two
    // takes the full 5 towards 250 although tier one is unclaimed, and the daily stops at 3.
    profile.SetMissionProgress("Mission_Achv_ClearStages50", 48);
    EXPECT_TRUE(MissionRules::CountEvent(profile, missions, MissionEvent::StageCleared, 5));
    EXPECT_EQ(profile.GetMissionProgress("Mission_Achv_ClearStages50"), 50);
    EXPECT_EQ(profile.GetMissionProgress("Achv_Path_T2"), 5);
    EXPECT_EQ(profile.GetMissionProgress("Mission_Daily_Clear"), 3);
    // The result says whether any progress changed. An event of None, or an amount of 0, must
    // change nothing.
    for (const auto [event, amount] : {std::pair{MissionEvent::None, 3}, {MissionEvent::BattleWon, 0}})
        EXPECT_FALSE(MissionRules::CountEvent(profile, missions, event, amount));
}

TEST(MissionRulesTest, ANewDayClearsTheDailiesAndTheBundleButNotTheAchievements) {
    const MissionCatalogue missions = Shipped();
    PlayerProfile profile;
    // The first reset stamps the day on the profile. Later calls compare against it, which is why
    // the same day given again further down returns false.
    MissionRules::ResetDailyMissionsForDay(profile, missions, "2026-12-28");
    MissionRules::CountEvent(profile, missions, MissionEvent::StageCleared, 3);
    MissionRules::CountEvent(profile, missions, MissionEvent::BattleWon, 5);
    // Both dailies have reached their goals by now. The bundle still waits, because it asks for
    // their claims and not for their progress.
    EXPECT_EQ(MissionRules::BundleObstacle(profile, missions, "2026-12-28"), "bundle_incomplete");
    for (const MissionData* daily : missions.GetByType(MissionType::Daily)) {
        EXPECT_EQ(MissionRules::ClaimObstacle(profile, *daily), "");
        // Granting also marks the mission as claimed, so the check right after it refuses a second
        // payment without any other call.
        MissionRules::GrantMission(profile, *daily);
        EXPECT_EQ(MissionRules::ClaimObstacle(profile, *daily), "already_claimed");
    }
    const DateTime noon{2026, 12, 28, 12};
    ASSERT_EQ(MissionRules::BundleObstacle(profile, missions, noon.DayKey()), "");
    // Gold is read after the dailies were granted, so the difference below belongs to the bundle
    // alone.
    const int64_t gold = profile.gold;
    MissionRules::GrantBundle(profile, noon);
    EXPECT_EQ(profile.gold, gold + 2'000);
    EXPECT_EQ(profile.GetItemCount("UpgradeSteelIngot"), 3);
    EXPECT_EQ(MissionRules::BundleObstacle(profile, missions, noon.DayKey()), "already_claimed");

    EXPECT_FALSE(MissionRules::ResetDailyMissionsForDay(profile, missions, "2026-12-28"));
    // Only a changed day clears anything. The claims of the dailies go and the bundle is closed
    // again, while the 3 stages counted towards the achievement remain.
    EXPECT_TRUE(MissionRules::ResetDailyMissionsForDay(profile, missions, "2026-12-29"));
    EXPECT_FALSE(profile.IsMissionClaimed("Mission_Daily_Win"));
    EXPECT_EQ(profile.GetMissionProgress("Mission_Achv_ClearStages50"), 3);
    EXPECT_EQ(MissionRules::BundleObstacle(profile, missions, "2026-12-29"), "bundle_incomplete");
}

TEST(MissionRulesTest, AnAchievementWaitsForItsPreviousTierAndEnergyNeverFallsOrPassesTheCeiling) {
    const MissionCatalogue missions = Shipped();
    PlayerProfile profile;
    // Progress stands exactly at tier two's goal, so the unclaimed tier one is the only thing left
    // to refuse it. Tier one has no progress and is refused for that reason.
    profile.SetMissionProgress("Achv_Path_T2", 250);
    EXPECT_EQ(MissionRules::ClaimObstacle(profile, *missions.GetById("Achv_Path_T2")), "achievement_tier_locked");
    EXPECT_EQ(MissionRules::ClaimObstacle(profile, *missions.GetById("Mission_Achv_ClearStages50")),
              "mission_incomplete");

    // The ceiling limits what is added and never takes away. 1,990 + 50 stops at 2,000, 2,100 is
    // already above it and stays, and 10 + 50 gives 60.
    for (const auto [before, after] : {std::pair{1'990, 2'000}, {2'100, 2'100}, {10, 60}}) {
        profile.energy = before;
        MissionRules::GrantReward(profile, MissionRewardType::Energy, 50, "");
        EXPECT_EQ(profile.energy, after) << before;
    }
}

TEST(MissionRulesTest, ClaimIdsAreCleanedAndBelongToTheirDay) {
    const MissionCatalogue missions = Shipped();
    // A daily's id carries the day without its dashes, so the same mission can be claimed again
    // under a new id tomorrow. An achievement ends in "lifetime" whatever day is passed, so
    // repeated claims share one id.
    EXPECT_EQ(MissionRules::MissionClaimRequestId(*missions.GetById("Mission_Daily_Win"), "2026-12-28"),
              "mission_Mission_Daily_Win_20261228");
    EXPECT_EQ(MissionRules::MissionClaimRequestId(*missions.GetById("Achv_Path_T2"), "2026-12-28"),
              "mission_Achv_Path_T2_lifetime");
    EXPECT_EQ(MissionRules::BundleRequestId("2026-12-28"), "mission_bundle_20261228");
    // The space becomes an underscore, and short ids are lengthened with "_0". "a_b" has 3
    // characters and after six additions 15, which is still too short, so a seventh brings it to
    // 17. The empty id falls back to "mission_request", also 15 characters, and gets one.
    EXPECT_EQ(MissionRules::BuildRequestId("a b"), "a_b_0_0_0_0_0_0_0");
    EXPECT_EQ(MissionRules::BuildRequestId(std::string(70, 'x')), std::string(64, 'x'));
    EXPECT_EQ(MissionRules::BuildRequestId(""), "mission_request_0");
}

}  // namespace
}  // namespace qv
