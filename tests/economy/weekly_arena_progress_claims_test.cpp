/*
 * Exercises a claim of weekly arena progress rewards that is credited to the local profile before
 * the service has answered. The fixture scripts the status call with a ready answer and leaves the
 * claim call open until a test releases it or scripts another answer. The manager makes the claim,
 * the coordinator tells whether it is still pending, and the profile shows the credit staying or
 * being taken back. The last test calls the projection directly, without the fixture.
 */
#include <gtest/gtest.h>

#include "economy/optimistic_claim_coordinator.h"
#include "events/rules/weekly_arena_event_progress.h"
#include "events/rules/weekly_arena_progress_projection.h"
#include "events/weekly_arena_event_manager.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"

namespace qv {
namespace {

using Manager = WeeklyArenaEventManager;
namespace Coordinator = OptimisticClaimCoordinator;

class ArenaProgressClaims : public test::SignedInTest {
protected:
    void SetUp() override {
        GoOnline();
        profile->weeklyArenaEventId = kEvent;
        profile->weeklyArenaEventCompletedBattles = 3;
        status.progressMilestones = WeeklyArenaEventProgress::Milestones(3, 0);
        backend->On(&IBackendService::GetWeeklyArenaEventStatus).Answer(status);
        claims.Hang();
        // Fetched last, once the profile and the scripted status agree on the event and on 3
        // battles, so a test starts with this status already read.
        test::Await(Manager::GetStatus());
    }

    static constexpr const char* kEvent = "arenaclash_20261225";
    // Built by a lambda because some fields are set by assignment after the braces. The milestones
    // are still missing here; SetUp adds them before it scripts the answer.
    WeeklyArenaEventStatus status = [] {
        WeeklyArenaEventStatus active{.scoringVersion = 2,
                                      .progressEnabled = true,
                                      .completedBattles = 3,
                                      .progressGoal = 12,
                                      .canClaimProgress = true};
        active.success = true;
        active.eventId = kEvent;
        active.isActive = true;
        return active;
    }();
    // The base class is constructed first, so backend can already be used in this initialiser.
    test::ScriptedOperation<WeeklyArenaProgressClaimResult, std::string>& claims =
        backend->On(&IBackendService::ClaimWeeklyArenaProgressRewards);
};

TEST_F(ArenaProgressClaims, AClaimShowsAtOnceAndAnExactAnswerConfirmsIt) {
    const int64_t gold = profile->gold;
    const WeeklyArenaProgressClaimResult shown = test::Await(Manager::ClaimProgress(kEvent));
    ASSERT_TRUE(shown.success && shown.claimed) << shown.errorCode << " " << shown.errorMessage;
    // Binary 11: one claim sets two bits, and together they add 500 gold and 10 energy to the
    // profile.
    EXPECT_EQ(shown.progressClaimedMask, 3);
    EXPECT_EQ(profile->gold, gold + 500);
    EXPECT_EQ(profile->energy, 30 + 10);
    EXPECT_TRUE(Coordinator::HasPendingWeeklyArenaProgressClaims());
    // The energy shown is owed until the service confirms it, so a battle start waits for it.
    EXPECT_TRUE(Coordinator::HasPendingEnergyCredit(profile.get()));
    EXPECT_EQ(Coordinator::GetPendingWeeklyArenaProgressTargetMask(profile->playerId, kEvent), 3);
    // A second tap while it settles is the same claim, not another.
    EXPECT_EQ(test::Await(Manager::ClaimProgress(kEvent)).errorCode, "status_stale");

    // The claim returned without waiting for the service, so time is stepped until the request is
    // on record and Release has a call to answer.
    test::StepUntil([&] { return claims.Calls() == 1; });
    claims.Release({.success = true,
                    .claimed = true,
                    .eventId = kEvent,
                    .completedBattles = 3,
                    .progressClaimedMask = 3,
                    .drops = shown.drops});
    test::StepUntil([] { return !Coordinator::HasPendingWeeklyArenaProgressClaims(); });
    // Still 500 more and not 1000: the confirmation settles the credit without paying it again.
    EXPECT_EQ(profile->gold, gold + 500);
    EXPECT_FALSE(Coordinator::HasPendingEnergyCredit(profile.get()));
}

TEST_F(ArenaProgressClaims, AnAnswerThatDiffersTakesTheRewardBackAndTellsTheScreen) {
    const int64_t gold = profile->gold;
    int rejections = 0;
    // Declared after rejections and so destroyed before it: the callback subscribed under this
    // owner holds a reference to the counter.
    const Lifetime listener;
    Manager::InstantProgressProjectionRejected().Subscribe(
        Owner(&listener), [&](const std::string&, const std::string&, int, const std::string&) { ++rejections; });
    ASSERT_TRUE(test::Await(Manager::ClaimProgress(kEvent)).success);
    test::StepUntil([&] { return claims.Calls() == 1; });
    // The service reports success, but with mask 1 where 3 was shown, and without drops. The whole
    // credit is undone, so the profile's mask returns to 0 and not to 1.
    claims.Release(
        {.success = true, .claimed = true, .eventId = kEvent, .completedBattles = 3, .progressClaimedMask = 1});
    test::StepUntil([] { return !Coordinator::HasPendingWeeklyArenaProgressClaims(); });
    EXPECT_EQ(profile->gold, gold);
    EXPECT_EQ(profile->weeklyArenaEventProgressClaimMask, 0);
    EXPECT_EQ(rejections, 1);
}

TEST_F(ArenaProgressClaims, AClaimThatTimesOutEveryTimeIsTakenBackAndCanBeClaimedAgain) {
    // What the game makes up itself when the service does not answer in time.
    claims.AnswerWith([](std::string eventId) {
        return WeeklyArenaProgressClaimResult{.errorMessage = "Arena progress claim timed out. Please retry.",
                                              .errorCode = "retryable",
                                              .retryable = true,
                                              .eventId = std::move(eventId)};
    });
    const int64_t gold = profile->gold;
    ASSERT_TRUE(test::Await(Manager::ClaimProgress(kEvent)).success);
    // Each pass starts a drain without awaiting it and moves time on by 5 seconds. The limit of 40
    // passes, 200 seconds in all, makes a claim that never settles fail the assertion below
    // instead of looping forever.
    for (int kick = 0; kick < 40 && Coordinator::HasPendingWeeklyArenaProgressClaims(); ++kick) {
        static_cast<void>(Coordinator::DrainAsync());
        test::StepSeconds(5);
    }
    ASSERT_FALSE(Coordinator::HasPendingWeeklyArenaProgressClaims());
    EXPECT_EQ(profile->gold, gold);

    // The number of retries is not fixed, so the new claim is counted from here. Hang comes before
    // that claim, which would otherwise get the timeout answer again.
    const int calls = claims.Calls();
    claims.Hang();
    test::Await(Manager::GetStatus());
    const WeeklyArenaProgressClaimResult again = test::Await(Manager::ClaimProgress(kEvent));
    EXPECT_TRUE(again.success) << again.errorCode << " " << again.errorMessage;
    test::StepUntil([&] { return claims.Calls() == calls + 1; });
    EXPECT_EQ(claims.Calls(), calls + 1);
}

TEST(ArenaProgressProjection, RefusesWhatTheTrustedStatusCannotVouchFor) {
    PlayerProfile profile{.playerId = "P"};
    profile.weeklyArenaEventId = "arenaclash_20261225";
    profile.weeklyArenaEventCompletedBattles = 3;
    WeeklyArenaEventStatus status{.scoringVersion = 2,
                                  .progressEnabled = true,
                                  .completedBattles = 3,
                                  .progressGoal = 12,
                                  .canClaimProgress = true};
    status.success = true;
    status.eventId = "arenaclash_20261225";
    status.isActive = true;
    status.progressMilestones = WeeklyArenaEventProgress::Milestones(3, 0);
    WeeklyArenaProgressProjection projection;
    std::string code;
    namespace Projection = WeeklyArenaProgressInstantClaimProjection;
    // The valid case comes first, so that each refusal below can be put down to what was changed
    // after it.
    ASSERT_TRUE(Projection::TryCreate(&profile, "P", status, projection, code));
    EXPECT_EQ(projection.requestId, "arena_progress_arenaclash_20261225_0_3");
    EXPECT_TRUE(Projection::IsValidJournal(projection, "P"));

    WeeklyArenaEventStatus shard = status;
    shard.progressMilestones[4].rewardKey = "HeroShard:Zirezo";  // not claimable, yet it spoils the whole claim
    EXPECT_FALSE(Projection::TryCreate(&profile, "P", shard, projection, code));
    EXPECT_EQ(code, "reward_contract_invalid");
    // The profile now has a claimed mask of 1 while the milestones in the status were built with
    // 0, so the two disagree.
    profile.weeklyArenaEventProgressClaimMask = 1;
    EXPECT_FALSE(Projection::TryCreate(&profile, "P", status, projection, code));
    EXPECT_EQ(code, "status_stale");
}

}  // namespace
}  // namespace qv
