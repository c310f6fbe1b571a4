/*
 * Pins down the weekly calendars, the scoring and the rank rewards of the arena clash, the boss
 * rush and the relic hunt. The schedules take the moment as an argument, so no test here sets a
 * clock or starts the game. A calendar answers with a window, which Describe turns into one short
 * text for comparison. The scoring and reward tests build on the same event ids and weeks, so a
 * changed start date or rotation shows up in several tests.
 */
#include <gtest/gtest.h>

#include "core/profile/player_profile.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_boss_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"
#include "events/weekly_relic_event_manager.h"
#include "events/weekly_relic_event_schedule.h"

namespace qv {
namespace {

using Arena = WeeklyArenaEventSchedule;
using Boss = WeeklyBossEventSchedule;
using Relic = WeeklyRelicEventSchedule;

// Puts the id and both phase flags into one string, so a single comparison checks all three. A
// window that is neither active nor claimable shows its id alone, and an empty window gives an
// empty string.
std::string Describe(const WeeklyEventWindow& window) {
    return window.eventId + (window.isActive ? " active" : "") + (window.isClaimWindow ? " claim" : "");
}

TEST(WeeklyCalendars, PhasesChangeExactlyAtMidnight) {
    // The clash runs from Friday to Sunday, the rush on Monday and Tuesday, the hunt on Wednesday
    // and Thursday. A phase ends at 00:00 of the following day: 26 July 23:59:59 is still active,
    // 27 July 00:00 is already claim time. Dates before the first clash give that first clash, and
    // the start of a new clash ends the claim for the last one.
    const std::pair<WeeklyEventWindow, const char*> cases[] = {
        {Arena::Current({2026, 1, 1}), "arenaclash_20260724"},
        {Arena::Next({2026, 1, 1}), "arenaclash_20260724"},
        {Arena::Current({2026, 7, 26, 23, 59, 59}), "arenaclash_20260724 active"},
        {Arena::Current({2026, 7, 27}), "arenaclash_20260724 claim"},
        {Arena::Current({2026, 7, 31}), "arenaclash_20260731 active"},
        {Arena::ClaimableWindow({2026, 7, 31}), ""},
        {Boss::Current({2026, 8, 10}), "bossrush_20260810 active"},
        {Boss::ClaimableWindow({2026, 8, 12}), "bossrush_20260810 claim"},
        {Boss::Next({2026, 8, 10}), "bossrush_20260817"},
        {Relic::Current({2026, 8, 11}), "relichunt_20260812"},
        {Relic::Current({2026, 8, 21}), "relichunt_20260819 claim"},
    };
    for (const auto& [window, expected] : cases) EXPECT_EQ(Describe(window), expected);

    EXPECT_EQ(Arena::ActiveScoringVersion({2026, 7, 25}), 1);
    EXPECT_EQ(Arena::ActiveScoringVersion({2026, 8, 1}), 2);
    // 4 August is a Tuesday with no clash running, so the version falls back to 1 although the
    // clash of 31 July used 2.
    EXPECT_EQ(Arena::ActiveScoringVersion({2026, 8, 4}), 1);
    EXPECT_TRUE(Arena::IsPreviewWindow({2026, 7, 23}));
    // 16 July is a Thursday like 23 July, but no clash starts the day after it, as the first one
    // is on 24 July.
    EXPECT_FALSE(Arena::IsPreviewWindow({2026, 7, 16}));
    EXPECT_TRUE(Boss::IsPreviewWindow({2026, 8, 16, 23, 59, 59}));
    EXPECT_FALSE(Boss::IsPreviewWindow({2026, 8, 17}));
}

TEST(WeeklyCalendars, OnlyTheBossRushReadsIdsOfAnyDay) {
    // In turn: a Saturday, a Friday before the first clash, wrong letter case, a digit too few, a
    // trailing character, and nothing at all.
    for (const char* id : {"arenaclash_20260725", "arenaclash_20260717", "ArenaClash_20260724", "arenaclash_2026072",
                           "arenaclash_20260724x", ""}) {
        EXPECT_FALSE(Arena::TryParseEventId(id)) << id;
    }
    EXPECT_EQ(Describe(Arena::ForEventId("arenaclash_20260724", {2026, 9, 1})), "arenaclash_20260724");
    // 12 August is a Wednesday, yet the rush takes it as a start and counts its days from there.
    // The id below has month 13, is no date, and falls back to the window current at the given
    // time.
    EXPECT_EQ(Describe(Boss::ForEventId("bossrush_20260812", {2026, 8, 13})), "bossrush_20260812 active");
    EXPECT_EQ(Describe(Boss::ForEventId("bossrush_20261310", {2026, 8, 13})), "bossrush_20260810 claim");
    EXPECT_EQ(Relic::BossIdForEventId("relichunt_20260818"), "");
}

TEST(ArenaClash, PointsFollowTheClimbOrTheBounty) {
    EXPECT_EQ(Arena::VictoryPoints(5, 9), 100);
    EXPECT_EQ(Arena::VictoryPoints(12, 9), 130);
    // The first two results fit 100 points plus 10 for each place climbed, with nothing taken off
    // for a negative climb. Here 25 places would make 350, so the limit of 300 applies.
    EXPECT_EQ(Arena::VictoryPoints(40, 15), 300);
    // The points match 300 divided by the square root of the rank, rounded: rank 2 gives 212, rank
    // 10 gives 94.9 and so 95. Ranks below 1 count as 1, and 10 points is the least, as rank 5000
    // shows.
    for (const auto& [rank, points] : {std::pair{-4, 300},
                                       {0, 300},
                                       {2, 212},
                                       {3, 173},
                                       {4, 150},
                                       {9, 100},
                                       {10, 95},
                                       {25, 60},
                                       {50, 42},
                                       {100, 30},
                                       {200, 21},
                                       {400, 15},
                                       {900, 10},
                                       {5000, 10}}) {
        EXPECT_EQ(Arena::BountyPointsForOpponentRank(rank), points);
    }
}

TEST(RelicHunt, BossesRotateAndOnlyTheWeeksBossScores) {
    EXPECT_EQ(Relic::BossIdForStart({2026, 8, 5}), "RedDragon");
    EXPECT_EQ(Relic::BossIdForStart({2026, 9, 9}), "IceGolem");
    const DateTime demonWeek(2026, 8, 26);
    EXPECT_FALSE(Relic::TryResolvePersonalBracket(9, Relic::Current(demonWeek)));
    EXPECT_EQ(Relic::TryResolvePersonalBracket(31, Relic::Current(demonWeek))->personalBossId, "TempestWyvern");
    // The bracket must exist here, since the optional is read without a check; it is just not a
    // lower one.
    EXPECT_FALSE(Relic::TryResolvePersonalBracket(38, Relic::Current(demonWeek))->isLowerBracket);

    EXPECT_EQ(WeeklyRelicEventManager::PointsForKill("Demon02", 20, demonWeek), 200);
    EXPECT_EQ(WeeklyRelicEventManager::PointsForKill("Demon02", 21, demonWeek), 0);
    EXPECT_EQ(WeeklyRelicEventManager::PointsForKill("IceGolem", 1, demonWeek), 0);
    // Two days on is Friday, when the hunt is over, so even the right boss scores nothing.
    EXPECT_EQ(WeeklyRelicEventManager::PointsForKill("Demon02", 1, demonWeek.AddDays(2)), 0);
}

TEST(WeeklyRankRewards, AreSummarisedAndGrantedOnce) {
    using BossTiers = WeeklyBossEventRewardTiers;
    EXPECT_EQ(BossTiers::Summarize(BossTiers::ForRank(0, "")), "-");
    EXPECT_EQ(BossTiers::Summarize(BossTiers::ForRank(1, "")), "300 gems, 6 Epic Relic Shards, 1 Epic Skill Tome");
    EXPECT_EQ(BossTiers::Summarize(WeeklyRelicEventRewardTiers::ForRank(2, "relichunt_20260902")),
              "200 gems, 6 Legendary Relic Shards");
    EXPECT_EQ(WeeklyArenaEventRewardTiers::Summarize(WeeklyArenaEventRewardTiers::ForRank(201, "")),
              "10 gems, 1 Uncommon Relic Shards");

    PlayerProfile profile;
    WeeklyBossEventReward reward = *BossTiers::ForRank(10, "");
    BossTiers::Grant(profile, reward);
    // The same reward object is passed again, and the totals below must still be those of one
    // grant.
    BossTiers::Grant(profile, reward);
    EXPECT_EQ(std::tuple(profile.gems, profile.GetItemCount("RelicShardRare"), profile.GetItemCount("SkillTomeRare")),
              std::tuple(75, 4, 1));
}

}  // namespace
}  // namespace qv
