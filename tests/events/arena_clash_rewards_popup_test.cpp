/*
 * Checks the arena clash reward track twice: first its rules as plain functions, then the popup
 * over a scripted server. The rules turn a status into milestones, node states, positions and
 * claimed masks, where bit i stands for milestone i. The popup tests run at a fixed virtual time
 * and reach the popup by a direct call or through the hub. What links the two halves is that a
 * claimed bit, once known, is never lost to a server answer that lacks it.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "campaign/stage_map_fixture.h"
#include "events/rewards/weekly_arena_event_rewards_popup.h"
#include "events/rules/arena_clash_progress.h"
#include "events/weekly_arena_event_schedule.h"

namespace qv {
namespace {

using namespace ArenaClashProgress;

TEST(ArenaClashProgress, TheFallbackTrackTheStatesAndTheClaimedUnion) {
    WeeklyArenaEventStatus status{
        .progressEnabled = true, .completedBattles = 6, .progressGoal = 12, .progressClaimedMask = 0b001};
    status.success = true;
    // The status lists no milestones of its own, so the five fallback ones are used.
    const auto milestones = MilestonesOf(status);
    ASSERT_EQ(milestones.size(), 5u);
    std::vector<std::string> amounts;
    for (const auto& milestone : milestones)
        amounts.push_back(FormatRewardAmount(milestone.rewardKey, milestone.amount));
    EXPECT_EQ(amounts, (std::vector<std::string>{"10 Energy", "500 Gold", "x8 Iron Ore", "15 Gems", "x1 Tome"}));
    EXPECT_EQ(StateOf(status, milestones[0], 0), NodeState::Claimed);
    // Six battles reach this milestone, but it is only Reached while canClaimProgress is false.
    // Once that is set, a reached and unclaimed milestone becomes Claimable.
    EXPECT_EQ(StateOf(status, milestones[1], 1), NodeState::Reached);
    EXPECT_EQ(StateOf(status, milestones[3], 3), NodeState::Locked);
    status.canClaimProgress = true;
    EXPECT_EQ(StateOf(status, milestones[2], 2), NodeState::Claimable);

    // On a track 940 wide the nodes keep 35 from each end: 470 - 35 = 435. Battles past the goal
    // stay on the last node.
    EXPECT_FLOAT_EQ(NodeX(0, 12, 940), -435);
    EXPECT_FLOAT_EQ(NodeX(12, 12, 940), 435);
    EXPECT_FLOAT_EQ(NodeX(20, 12, 940), 435);
    status.progressGoal = 0;
    status.completedBattles = -3;
    // A goal of 0 becomes 1 and negative battles become 0.
    EXPECT_EQ(std::pair(GoalOf(status), ShownBattles(status)), std::pair(1, 0));

    // An answer that knows fewer claims than the device keeps every bit, which "the larger number" would drop.
    EXPECT_EQ(MergeClaimedMask(0b101, 0b010), 0b111);
    // A negative mask counts as no claims; joined as it is, -1 would set every bit.
    EXPECT_EQ(MergeClaimedMask(-1, 0b010), 0b010);
    EXPECT_EQ(NewlyClaimed(0b001, 0b111, 6, milestones), 0b110);
    // When the answer's mask shows nothing new, the battles decide: six reach the first three
    // milestones, 0b111, less the one claimed before.
    EXPECT_EQ(NewlyClaimed(0b001, 0b001, 6, milestones), 0b110);
}

class ArenaClashPopup : public test::StageMapTest {
protected:
    ArenaClashPopup() {
        Clock::SetVirtual({2026, 12, 26, 12});  // a Saturday: the clash runs
        status = {.scoringVersion = 2,
                  .progressEnabled = true,
                  .completedBattles = 6,
                  .progressGoal = 12,
                  .canClaimProgress = true,
                  .progressClaimedMask = 0b001};
        status.success = status.isActive = true;
        // The id is read from the schedule at the virtual time, so the clock must be set first.
        status.eventId = WeeklyArenaEventSchedule::Current(Clock::UtcNow()).eventId;
        server->On(&IBackendService::GetWeeklyArenaEventStatus).Answer(status);
    }
    WeeklyArenaEventStatus status;
};

TEST_F(ArenaClashPopup, ItsTrackClaimsWhatTheBattlesReachedAndKeepsEveryClaimedBit) {
    auto& claims = server->On(&IBackendService::ClaimWeeklyArenaProgressRewards);
    claims.Answer({.success = true,
                   .claimed = true,
                   .eventId = status.eventId,
                   .completedBattles = 6,
                   .progressClaimedMask = 0b110});
    game.Load("MainMenu");
    game.Wait(1);
    WeeklyArenaEventRewardsPopup::Show();
    // A second Show must not stack another popup: one tap on CLOSE further down leaves none open.
    WeeklyArenaEventRewardsPopup::Show();
    game.Wait(1);
    Shot("arena_clash_rewards");
    EXPECT_TRUE(Sees("ARENA CLASH"));
    EXPECT_TRUE(Sees("Live now - ends in"));
    EXPECT_TRUE(Sees("REWARD READY"));
    EXPECT_TRUE(Sees("x8 Iron Ore"));
    EXPECT_TRUE(Sees("Win to earn the exact bounty"));
    // The fresh status that follows the claim is held back, to look at what the claim itself left.
    server->On(&IBackendService::GetWeeklyArenaEventStatus).Hang();
    game.Tap("CLAIM PROGRESS");
    game.Wait(1);
    ASSERT_EQ(claims.Calls(), 1);
    Shot("arena_clash_claimed");
    // The answer forgot the first milestone; it stays claimed.
    EXPECT_EQ(WeeklyArenaEventRewardsPopup::Active()->Status()->progressClaimedMask & 0b111, 0b111);
    game.Tap("CLOSE");
    game.Wait(0.5);
    EXPECT_FALSE(WeeklyArenaEventRewardsPopup::IsOpen());
}

// The popup is opened here by the player's route, with the fixture's status as the server's
// answer.
TEST_F(ArenaClashPopup, TheHubsArenaRowOpensIt) {
    game.Load("MainMenu");
    game.Wait(2);
    game.Tap("@Hub_Tournaments");
    game.Wait(1);
    game.Tap("@ArenaClashRow");
    game.Wait(1);
    EXPECT_TRUE(WeeklyArenaEventRewardsPopup::IsOpen());
}

}  // namespace
}  // namespace qv
