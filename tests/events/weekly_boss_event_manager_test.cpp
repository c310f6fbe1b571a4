/*
 * Checks how weekly boss and relic scores reach the backend and how status and claim requests are
 * shared. Recorded points raise the total in the profile, and one submission at a time sends that
 * total; the confirmed score moves only when the backend accepts. The clock is virtual because the
 * event window, and so the event id, follows from it. Tests hold answers back with Hang and let
 * them go with Release, and they step frames between so that the waiting tasks can run.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "events/weekly_boss_event_manager.h"
#include "events/weekly_relic_event_manager.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

using test::Await;
using Manager = WeeklyBossEventManager;

// A Monday inside the rush, which has ended by the same hour on Wednesday.
const DateTime kMondayNoon(2026, 12, 28, 12);

class BossRushManager : public test::SignedInTest {
protected:
    // Set before a test body runs, since recording points and EventId both depend on the time.
    BossRushManager() { Clock::SetVirtual(kMondayNoon); }

    auto& Submits() { return backend->On(&IBackendService::SubmitWeeklyBossEventScore); }
    auto& Statuses() { return backend->On(&IBackendService::GetWeeklyBossEventStatus); }
    auto& Claims() { return backend->On(&IBackendService::ClaimWeeklyBossEventReward); }
    // Worked out anew from the clock at each call, so it changes if a test moves the time into
    // another window.
    static std::string EventId() { return Manager::CurrentWindow().eventId; }
    // The score is the second argument of the submission. The call has to exist, so tests check
    // the number of calls first.
    int SubmittedScore(int call) { return std::get<1>(Submits().Arguments(call)); }
};

TEST_F(BossRushManager, PointsDuringTheRushRaiseTheScoreAndSubmitTheTotal) {
    Submits().Answer(true);
    Manager::RecordBossPoints(*profile, 40);
    // Recording returns before the backend has answered; the frames let the submission run to its
    // end.
    test::StepFrames(3);
    EXPECT_EQ(profile->weeklyBossEventId, "bossrush_20261228");
    EXPECT_EQ(profile->weeklyBossEventScore, 40);
    ASSERT_EQ(Submits().Calls(), 1);
    EXPECT_EQ(SubmittedScore(0), 40);
    EXPECT_EQ(Manager::ConfirmedScore(AccountFence::Capture(), EventId()), 40);

    // A score that is already confirmed sends nothing.
    EXPECT_TRUE(Await(Manager::SubmitScore(AccountFence::Capture(), EventId(), 40)));
    EXPECT_EQ(Submits().Calls(), 1);

    // 48 hours later the rush is over: new points are dropped, neither added to the profile nor
    // sent.
    Clock::SetVirtual(kMondayNoon.AddHours(48));
    Manager::RecordBossPoints(*profile, 40);
    test::StepFrames(3);
    EXPECT_EQ(profile->weeklyBossEventScore, 40);
    EXPECT_EQ(Submits().Calls(), 1);
}

TEST_F(BossRushManager, PointsEarnedWhileASubmissionWaitsAreSubmittedAndOnlyTheAcceptedScoreIsConfirmed) {
    Submits().Hang();
    Manager::RecordBossPoints(*profile, 40);
    test::StepFrames(2);
    // The total rises to 40 + 30 = 70 while the first call holds the gate, so no second call may
    // start yet.
    Manager::RecordBossPoints(*profile, 30);
    test::StepFrames(2);
    ASSERT_EQ(Submits().Calls(), 1);
    Submits().Release(true);
    test::StepFrames(3);
    // The first answer vouches for 40 alone; the 70 that the profile holds is owed and sent.
    ASSERT_EQ(Submits().Calls(), 2);
    EXPECT_EQ(SubmittedScore(1), 70);
    EXPECT_EQ(Manager::ConfirmedScore(AccountFence::Capture(), EventId()), 40);

    // A refusal leaves 70 unconfirmed. The later request for 70 is therefore sent again instead of
    // being skipped as done.
    Submits().Release(false);
    test::StepFrames(3);
    EXPECT_EQ(Manager::ConfirmedScore(AccountFence::Capture(), EventId()), 40);
    Submits().Answer(true);
    EXPECT_TRUE(Await(Manager::SubmitScore(AccountFence::Capture(), EventId(), 70)));
    EXPECT_EQ(SubmittedScore(2), 70);
    EXPECT_EQ(Manager::ConfirmedScore(AccountFence::Capture(), EventId()), 70);
}

TEST_F(BossRushManager, ASubmissionThatWaitsTooLongForTheGateAnswersFalse) {
    Submits().Hang();
    // Captured once, so all three submissions belong to the same account and queue behind one
    // gate.
    const AccountFence context = AccountFence::Capture();
    const Task<bool> first = Manager::SubmitScore(context, EventId(), 10);
    const Task<bool> second = Manager::SubmitScore(context, EventId(), 20);
    const Task<bool> third = Manager::SubmitScore(context, EventId(), 30);
    // The first gives up on the backend after 15 s and hands the gate to the second; the third has waited as long.
    EXPECT_FALSE(Await(third, 20));
    EXPECT_FALSE(first.Result());
    // Two calls and not three: the third ran out of time at the gate and never reached the
    // backend.
    EXPECT_EQ(Submits().Calls(), 2);
    // The second got the gate at about 15 s, so its own wait for the backend ends near 30 s.
    EXPECT_FALSE(Await(second, 20));
    EXPECT_EQ(Submits().Calls(), 2);
}

TEST_F(BossRushManager, StatusRequestsAreSharedPerAccountAndBounded) {
    GoOnline();
    Statuses().Hang();
    const Task<WeeklyBossEventStatus> first = Manager::GetStatus();
    const Task<WeeklyBossEventStatus> second = Manager::GetStatus();
    test::StepFrames(2);
    // Both callers wait on one request, and the single release below answers them both.
    EXPECT_EQ(Statuses().Calls(), 1);
    Statuses().Release({.success = true, .eventId = EventId(), .score = 12});
    EXPECT_EQ(Await(first).score, 12);
    EXPECT_EQ(Await(second).score, 12);

    const Task<WeeklyBossEventStatus> stale = Manager::GetStatus();
    test::StepFrames(2);
    SwitchAccount("other_player");
    const Task<WeeklyBossEventStatus> fresh = Manager::GetStatus();
    test::StepFrames(2);
    // One shared call before, one for the old account and one for the new: a finished load is not
    // reused, and neither is a load of another account.
    EXPECT_EQ(Statuses().Calls(), 3);
    EXPECT_EQ(Await(stale, 20).errorMessage, "Boss event timed out. Please retry.");
    EXPECT_EQ(Await(fresh, 20).errorMessage, "Boss event timed out. Please retry.");
    // Lets go of the answers still held, after both callers have already been told of the timeout.
    Statuses().Release({.success = true});
    test::StepFrames(2);
}

TEST_F(BossRushManager, ClaimsAreSharedPerEventAndFailAcrossAnAccountChange) {
    GoOnline();
    Claims().Hang();
    const Task<WeeklyBossEventClaimResult> a = Manager::ClaimReward("bossrush_20261221");
    const Task<WeeklyBossEventClaimResult> again = Manager::ClaimReward("bossrush_20261221");
    const Task<WeeklyBossEventClaimResult> b = Manager::ClaimReward("bossrush_20261214");
    test::StepFrames(2);
    // Three claims but two events: the repeated one joins the claim already running, so a double
    // tap does not ask twice.
    EXPECT_EQ(Claims().Calls(), 2);
    // Releases the oldest waiting call, the claim for the 21st; the one for the 14th stays open
    // until the next release.
    Claims().Release({.success = true, .claimed = true, .eventId = "bossrush_20261221"});
    EXPECT_TRUE(Await(a).claimed);
    EXPECT_TRUE(Await(again).claimed);

    SwitchAccount("other_player");
    // The backend says claimed, but the account changed meanwhile, so the caller gets a failure.
    // The event id is kept to show which claim it was.
    Claims().Release({.success = true, .claimed = true, .eventId = "bossrush_20261214"});
    const WeeklyBossEventClaimResult changed = Await(b);
    EXPECT_FALSE(changed.claimed);
    EXPECT_EQ(changed.errorMessage, "The player account changed. Please retry.");
    EXPECT_EQ(changed.eventId, "bossrush_20261214");

    // An empty answer and a thrown error both come back as results, with messages that tell them
    // apart.
    Claims().Answer({});
    EXPECT_EQ(Await(Manager::ClaimReward("x")).errorMessage, "Boss reward claim returned no result. Please retry.");
    Claims().Throw("socket closed");
    EXPECT_EQ(Await(Manager::ClaimReward("y")).errorMessage, "Boss reward claim failed. Please retry. (socket closed)");
}

TEST_F(BossRushManager, OfflineTheStatusFirstSubmitsWhatIsOwed) {
    Submits().Answer(true);
    profile->weeklyBossEventId = EventId();
    // Written straight to the profile, so nothing has been sent yet and GetStatus is what has to
    // submit the 90.
    profile->weeklyBossEventScore = 90;
    Statuses().Answer({.success = true, .eventId = EventId(), .score = 90});
    EXPECT_EQ(Await(Manager::GetStatus()).score, 90);
    ASSERT_EQ(Submits().Calls(), 1);
    EXPECT_EQ(SubmittedScore(0), 90);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(BossRushManager, TheRelicHuntScoresTheWeeksBossForEveryBattleAndSubmitsWhatIsOwed) {
    const DateTime demonWeek(2026, 8, 26, 12);
    // The hunt has one boss a week, and the clock picks it: in this week it is Demon02.
    Clock::SetVirtual(demonWeek);
    auto& submits = backend->On(&IBackendService::SubmitWeeklyRelicEventScore);
    submits.Hang();
    // The score fits ten times the product of the two numbers: 4 * 3 gives 120, and 2 * 1 below
    // gives 20.
    WeeklyRelicEventManager::RecordRelicPoints(*profile, "Demon02", 4, 3);
    test::StepFrames(2);
    // Not this week's boss, so it adds nothing and the total is 120 + 20 = 140.
    WeeklyRelicEventManager::RecordRelicPoints(*profile, "IceGolem", 4, 3);
    WeeklyRelicEventManager::RecordRelicPoints(*profile, "Demon02", 2, 1);
    test::StepFrames(2);
    EXPECT_EQ(profile->weeklyRelicEventScore, 140);
    submits.Release(true);
    test::StepFrames(3);
    ASSERT_EQ(submits.Calls(), 2);
    EXPECT_EQ(std::get<1>(submits.Arguments(0)), 120);
    EXPECT_EQ(std::get<1>(submits.Arguments(1)), 140);
    const std::string eventId = WeeklyRelicEventManager::CurrentWindow().eventId;
    // The first answer confirms just the 120 it was sent with; the 140 is confirmed by the second
    // release.
    EXPECT_EQ(WeeklyRelicEventManager::ConfirmedScore(AccountFence::Capture(), eventId), 120);
    submits.Release(true);
    test::StepFrames(3);
    EXPECT_EQ(WeeklyRelicEventManager::ConfirmedScore(AccountFence::Capture(), eventId), 140);

    GoOnline();
    // Once online, recording leaves the profile's score as it was, even for this week's boss.
    WeeklyRelicEventManager::RecordRelicPoints(*profile, "Demon02", 4, 3);
    EXPECT_EQ(profile->weeklyRelicEventScore, 140);
    backend->On(&IBackendService::GetWeeklyRelicEventStatus).Throw("offline");
    EXPECT_EQ(test::Await(WeeklyRelicEventManager::GetStatus()).errorMessage,
              "Relic event failed. Please retry. (offline)");
}

}  // namespace
}  // namespace qv
