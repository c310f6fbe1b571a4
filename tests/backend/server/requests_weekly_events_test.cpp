/*
 * Checks how weekly boss, relic and arena event calls change the profile that the tests share with
 * the backend. A task may end at its time limit while its call is still pending, and an answer
 * that comes later must still be written to the profile. The remaining tests cover the rules for
 * scores, the range of a leaderboard page and when a claimed reward is remembered.
 */
#include <gtest/gtest.h>

#include "backend/server/requests_fixture.h"
#include "core/records/weekly_event_records.h"
#include "support/test_log.h"

namespace qv {
namespace {

using test::Await;

class WeeklyEvents : public test::RequestsTest {};

TEST_F(WeeklyEvents, AStatusWritesTheEventOnTheProfileEvenAfterItsTimeOut) {
    // 90 is higher than the score in the answer, so ending at 40 proves that the boss score is
    // overwritten and the higher one is not kept.
    profile->weeklyBossEventScore = 90;
    const auto status = backend->GetWeeklyBossEventStatus();
    ASSERT_TRUE(StepUntilSentOrDone(status));
    // Sixteen seconds ends the task but not the call, which is why it can still be answered below.
    test::StepSeconds(16);
    EXPECT_EQ(Await(status).errorMessage, "Boss event request timed out. Please retry.");
    Answer(Json::Object({{"success", true}, {"eventId", "bossrush_20261228"}, {"score", 40}}));
    // Nobody awaits the late answer, so frames are stepped to let it reach the profile.
    test::StepFrames(2);
    EXPECT_EQ(profile->weeklyBossEventId, "bossrush_20261228");
    EXPECT_EQ(profile->weeklyBossEventScore, 40) << "the boss score is replaced";
}

TEST_F(WeeklyEvents, TheRelicScoreOfOneEventNeverGoesDown) {
    profile->weeklyRelicEventId = "relichunt_20261224";
    profile->weeklyRelicEventScore = 90;
    // For the event already on the profile the higher score wins, so 90 stays against 40. A new
    // event id starts afresh, and its 40 replaces the 90.
    for (const auto& [eventId, expected] :
         std::vector<std::pair<const char*, int>>{{"relichunt_20261224", 90}, {"relichunt_20261231", 40}}) {
        const auto status = backend->GetWeeklyRelicEventStatus();
        ASSERT_TRUE(StepUntilSentOrDone(status));
        Answer(Json::Object({{"success", true}, {"eventId", eventId}, {"score", 40}}));
        EXPECT_TRUE(Await(status).success);
        EXPECT_EQ(profile->weeklyRelicEventScore, expected) << eventId;
    }
}

TEST_F(WeeklyEvents, AScoreForAnEventThatIsNotRunningIsNotSent) {
    EXPECT_FALSE(Await(backend->SubmitWeeklyBossEventScore("bossrush_20200106", 10)));
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(WeeklyEvents, AnEventBoardAsksForAClampedPage) {
    // A start rank of 0 is raised to 1 and a count of 500 is cut to 100 before the call is sent.
    const auto page = backend->GetWeeklyBossEventLeaderboard("bossrush_20261228", 0, 500);
    ASSERT_TRUE(StepUntilSentOrDone(page));
    EXPECT_EQ(Parameter(), Json::Object({{"eventId", "bossrush_20261228"}, {"startRank", 1}, {"count", 100}}));
    Answer(Json::Object({{"success", true}, {"totalPlayers", 4}}));
    EXPECT_EQ(Await(page).totalPlayers, 4);
}

TEST_F(WeeklyEvents, AnAlreadyClaimedRewardIsRememberedOnlyWhenTheAnswerSucceeds) {
    // The failed answer has to come first, because both runs use the same profile and an id once
    // remembered would hide the difference. The claimed flag is false both times, so success
    // decides.
    for (const bool success : {false, true}) {
        const auto claim = backend->ClaimWeeklyRelicEventReward("relichunt_20261224");
        ASSERT_TRUE(StepUntilSentOrDone(claim));
        Answer(Json::Object({{"success", success}, {"claimed", false}, {"errorMessage", "Already claimed"}}));
        Await(claim);
        EXPECT_EQ(profile->weeklyRelicEventLastClaimedId, success ? "relichunt_20261224" : "") << success;
    }
}

TEST_F(WeeklyEvents, ArenaStatusAndClaimsEndWithinTheirLimit) {
    // A lost answer must not hold the claim outbox, which sends progress claims through here.
    const auto progress = backend->ClaimWeeklyArenaProgressRewards("arenaclash_20261221");
    ASSERT_TRUE(StepUntilSentOrDone(progress));
    test::StepSeconds(16);
    ASSERT_TRUE(progress.IsCompleted());
    const WeeklyArenaProgressClaimResult lost = progress.Result();
    EXPECT_EQ(std::tie(lost.errorCode, lost.retryable), std::tuple("retryable", true));

    const auto status = backend->GetWeeklyArenaEventStatus();
    // The call of the timed-out claim is still pending, so the new one shows as a count of two,
    // and the reward claim below as three.
    ASSERT_TRUE(test::StepUntil([&] { return Pending() == 2; }, 5));
    test::StepSeconds(16);
    EXPECT_FALSE(Await(status).success);

    const auto reward = backend->ClaimWeeklyArenaEventReward("arenaclash_20261221");
    ASSERT_TRUE(test::StepUntil([&] { return Pending() == 3; }, 5));
    test::StepSeconds(16);
    EXPECT_FALSE(Await(reward).success);

    // The late answers still land on the profile.
    Answer(Json::Object(
        {{"success", true}, {"eventId", "arenaclash_20261221"}, {"completedBattles", 4}, {"progressClaimedMask", 3}}));
    test::StepFrames(2);
    // The claim ended long ago as a retryable failure, yet its late answer still sets the battle
    // count and the claimed mask.
    EXPECT_EQ(std::pair(profile->weeklyArenaEventCompletedBattles, profile->weeklyArenaEventProgressClaimMask),
              std::pair(4, 3));
    Answer(Json::Object({{"success", true}, {"eventId", "arenaclash_20261221"}, {"score", -5}}));
    test::StepFrames(2);
    // A negative score is not stored as it comes: -5 becomes 0.
    EXPECT_EQ(profile->weeklyArenaEventScore, 0);
}

}  // namespace
}  // namespace qv
