/*
 * Checks the 7-day and 30-day login tracks, first through the menu and then through the manager
 * with a mocked service. The menu tests run whole launches that share one saved profile, so a
 * veteran is prepared in a launch of its own and later launches read what earlier ones left. The
 * online tests skip the scenes: they advance the tracks, claim, and step time until the pending
 * claim is settled. There the reward is added before the service answers, and the answer either
 * confirms it or takes it back.
 */
#include "app/game_services.h"
#include "base/clock.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/records/daily_reward_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "progression/daily_reward_manager.h"
#include "support/game_test.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

class DailyRewardsTest : public test::GameTest {
protected:
    // Looks the player up at each call, since each launch boots the game again and a reference
    // kept from an earlier one may no longer be the current player.
    static PlayerProfile& Player() { return *GameServices::Player(); }

    // A player past the first battle, whose account is older than its first day.
    void Veteran() {
        Launch([&] {
            Boot();
            game.UntilScene("Battle");
            PlayerProfile& player = Player();
            player.tutorialComplete = true;
            player.tutorialStep = TutorialState::STEP_COMPLETE;
            player.ApplyVerifiedStageProgress("1-1", 3);
            // The date must lie more than 24 hours back, or the tracks would stay locked as they
            // do for the new account further down.
            player.localMockAccountCreatedUtc = "2026-12-20T00:00:00.0000000Z";
            // With empty balances the totals checked later are exactly the sums of the claimed
            // rewards.
            player.gold = 0;
            player.gems = 0;
            // Saved by hand, because the changes were made directly on the profile and the next
            // launch has to find them.
            GameServices::SavePlayer();
        });
    }
    void ToTheMenu() {
        Boot();
        game.Run("wait 3 \n load MainMenu \n wait 1");
    }
};

TEST_F(DailyRewardsTest, EachTrackPaysItsDayOnceAndMovesOnTheNextUtcDate) {
    Veteran();
    Launch(
        [&] {
            ToTheMenu();
            // The day's first visit opens the 7-day track by itself, then the 30-day one.
            game.UntilText("7-Day Login Rewards", 5);
            EXPECT_TRUE(Sees("0/7"));
            // Amounts are written as everywhere else in the game.
            for (const char* amount : {"1,000", "3,000"}) EXPECT_TRUE(Sees(amount)) << amount;
            Shot("daily_7_day");
            game.Tap("Claim");
            // Kept short so that the 7-day popup is still there to show its new count before the
            // 30-day one follows.
            game.Wait(0.2);
            EXPECT_EQ(Player().gold, 1'000);
            EXPECT_TRUE(Sees("1/7"));
            game.UntilText("Monthly Login Rewards", 2);
            Shot("daily_30_day");
            game.Tap("Claim");
            game.Wait(1);
            // 1,000 from the 7-day track and 1,500 from the 30-day track.
            EXPECT_EQ(Player().gold, 2'500);
            EXPECT_FALSE(game.Sees("Monthly Login Rewards"));
        },
        Ending::Kill);
    // The launch before was killed, so the gold and the claimed days found here must have been
    // saved when they were claimed.
    Launch([&] {
        ToTheMenu();
        EXPECT_FALSE(game.Sees("7-Day Login Rewards"));
        EXPECT_EQ(Player().gold, 2'500);
        // Asked for, both popups open with nothing left to claim.
        game.Tap("@SubMenuDaily");
        game.UntilText("7-Day Login Rewards", 2);
        EXPECT_EQ(TextAt("DailyReward7DayPopup/Panel/ClaimButton/Label"), "Claimed");
        // Claimed, the button is gray and a tap says when the next reward comes.
        EXPECT_EQ(Widget(Scenes::Find("DailyReward7DayPopup/Panel/ClaimButton")).With<Image>().GetSprite().Name(),
                  "button_gray");
        // The gray button still takes taps. It must answer with the message and leave the gold at
        // 2,500.
        game.Tap("Claimed");
        game.Wait(0.2);
        EXPECT_TRUE(Sees("Today's reward is claimed. The next one comes tomorrow."));
        game.Tap("@DailyReward7DayPopup/Panel/Close");
        game.UntilText("Monthly Login Rewards", 2);
        game.Tap("@DailyReward30DayPopup/Panel/Close");
        game.Wait(0.5);
        EXPECT_EQ(Player().gold, 2'500);
    });
    // 86,400 seconds are one full day, which moves the game to the next UTC date whatever the
    // hour.
    game.Run("clock +86400");
    Launch([&] {
        ToTheMenu();
        game.UntilText("7-Day Login Rewards", 5);
        game.Tap("Claim");
        game.Wait(1);
        EXPECT_EQ(Player().gems, 10);
        EXPECT_EQ(Player().daily7DayCurrentDay, 2);
        // Only the 7-day reward was claimed on this date, so the monthly track still has the first
        // day as its last claim. This sets up the shortcut check that follows.
        EXPECT_EQ(Player().daily30DayLastClaimedDay, 1);
        // The Reward shortcut opens the track that still has today's reward.
        game.Tap("@DailyReward30DayPopup/Panel/Close");
        game.Wait(0.5);
        game.Tap("@SubMenuReward");
        game.UntilText("Monthly Login Rewards", 2);
        EXPECT_FALSE(game.Sees("7-Day Login Rewards"));
        EXPECT_EQ(TextAt("DailyReward30DayPopup/Panel/ClaimButton/Label"), "Claim");
    });
}

// A game left open on the menu past midnight turns both tracks over and offers the new day's rewards, as a start would.
TEST_F(DailyRewardsTest, AGameLeftOpenTurnsTheTracksOverAtTheDaysChange) {
    // Unlike the test above, the date changes inside one launch, so the running game has to notice
    // it without the help of a new start.
    Veteran();
    Launch([&] {
        ToTheMenu();
        game.UntilText("7-Day Login Rewards", 5);
        game.Tap("Claim");
        game.UntilText("Monthly Login Rewards", 2);
        game.Tap("Claim");
        game.Wait(1);
        ASSERT_EQ(Player().daily7DayLastClaimedDay, 1);
        game.Run("clock +86400 \n wait 3");
        game.UntilText("7-Day Login Rewards", 5);
        // The track stands on day 2 while the last claimed day is still 1, and this gap is what
        // makes the button read "Claim" again.
        EXPECT_EQ(Player().daily7DayCurrentDay, 2);
        EXPECT_EQ(TextAt("DailyReward7DayPopup/Panel/ClaimButton/Label"), "Claim");
        Shot("daily_7_day_after_midnight");
        game.Tap("Claim");
        game.UntilText("Monthly Login Rewards", 2);
        EXPECT_EQ(Player().daily7DayLastClaimedDay, 2);
        EXPECT_EQ(Player().daily30DayCurrentDay, 2);
    });
}

// Veteran is left out on purpose: the tutorial is marked as done, so only the age of the account
// can hold the rewards back.
TEST_F(DailyRewardsTest, ANewAccountWaitsItsFirstDay) {
    Launch([&] {
        Boot();
        game.Run("wait 3 \n set tutorialComplete true \n set tutorialStep 100 \n load MainMenu \n wait 1");
        game.Tap("@SubMenuDaily");
        game.UntilText("Daily login rewards unlock after your first 24 hours.", 2);
        EXPECT_TRUE(DailyRewardManager::Current().FirstDaySuppressed);
        EXPECT_FALSE(game.Sees("7-Day Login Rewards"));
    });
}

// Online the service owns the tracks: a claim is shown at once, waits in the outbox through an outage, and the
// service's answer settles it once.
class OnlineDailyRewardsTest : public test::SignedInTest {
protected:
    // The state answer is built anew for each request and reads claimed7 at that moment, so a test
    // can change what the service reports by changing the field. The lambda keeps a pointer to the
    // fixture for this.
    OnlineDailyRewardsTest() {
        GoOnline();
        DailyRewardManager::ResetForAccountChange();
        profile->CaptureTrustedServerUtc(Clock::UtcNow().UnixMilliseconds());
        backend->On(&IBackendService::GetDailyRewardState).AnswerWith([this] {
            DailyRewardStateResult state{.success = true, .day7 = 1, .lastLogin7 = Today(), .canClaim7 = true};
            state.day30 = 1;
            state.lastLogin30 = Today();
            state.lastClaimed7 = claimed7;
            // Overrides the true set above: with claimed7 at 0 the first day can be claimed, at 1
            // it cannot.
            state.canClaim7 = claimed7 < 1;
            return state;
        });
    }
    static std::string Today() { return Clock::UtcNow().DayKey(); }
    // The last day of the 7-day track that the service counts as claimed. A test that lets a claim
    // succeed has to raise it too, or the next state answer would offer the same day again.
    int claimed7 = 0;
};

TEST_F(OnlineDailyRewardsTest, AClaimIsShownAtOnceThroughAnOutageAndSettledOnce) {
    test::Await(DailyRewardManager::CheckAndAdvanceAsync());
    ASSERT_TRUE(DailyRewardManager::Current().needsShow7Day);
    auto& claim = backend->On(&IBackendService::ClaimDailyReward);
    // The request gets no answer until Release, which stands in for an outage. The claim below
    // must succeed and pay without waiting for it.
    claim.Hang();
    const int64_t gold = profile->gold;
    ASSERT_TRUE(test::Await(DailyRewardManager::ClaimTodayAsync(true)));
    EXPECT_EQ(profile->gold, gold + 1'000);
    EXPECT_EQ(profile->daily7DayLastClaimedDay, 1);
    EXPECT_TRUE(OptimisticClaimCoordinator::HasPendingClaims());
    // A second tap finds the day claimed.
    EXPECT_FALSE(test::Await(DailyRewardManager::ClaimTodayAsync(true)));
    // The claim returns before its request is sent, so time is stepped until the outbox has
    // delivered it.
    test::StepUntil([&] { return claim.Calls() == 1; }, 10);
    const DailyRewardClaimRequest request = claim.LastRequest();
    // The id is built from the track, the date without dashes and a counter, for example
    // daily_login_7_20261230_01. Nothing in it is random, so sending the claim again repeats the
    // same id.
    EXPECT_EQ(request.requestId, "daily_login_7_" + Replace(Today(), "-", "") + "_01");
    DailyRewardClaimResult answer;
    answer.success = true;
    answer.requestId = request.requestId;
    answer.track = "7";
    answer.claimDay = request.claimDay;
    answer.claimedDay = 1;
    answer.rewardType = "Gold";
    answer.rewardAmount = 1'000;
    // Set before the answer is released, so that a state request made while the claim settles
    // already sees the day as claimed.
    claimed7 = 1;
    claim.Release(answer);
    test::StepUntil([] { return !OptimisticClaimCoordinator::HasPendingClaims(); }, 30);
    EXPECT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
    // The gold was added at the tap. The answer confirms it and must not add another 1,000.
    EXPECT_EQ(profile->gold, gold + 1'000);
    EXPECT_EQ(claim.Calls(), 1);
}

TEST_F(OnlineDailyRewardsTest, ATerminalRefusalTakesTheRewardBackAndTheDayCanBeClaimedAgain) {
    test::Await(DailyRewardManager::CheckAndAdvanceAsync());
    DailyRewardClaimResult refusal;
    refusal.errorCode = "claim_day_expired";
    backend->On(&IBackendService::ClaimDailyReward).Answer(refusal);
    const int64_t gold = profile->gold;
    // Still true although the refusal is already waiting, because the claim reports what was shown
    // to the player and not the service's verdict.
    ASSERT_TRUE(test::Await(DailyRewardManager::ClaimTodayAsync(true)));
    test::StepUntil([] { return !OptimisticClaimCoordinator::HasPendingClaims(); }, 30);
    EXPECT_EQ(profile->gold, gold);
    // Back to 0 along with the gold. If only the gold were taken back, the day would count as
    // claimed with nothing paid for it.
    EXPECT_EQ(profile->daily7DayLastClaimedDay, 0);
}

}  // namespace
}  // namespace qv
