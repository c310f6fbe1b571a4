/*
 * Checks when the arena event manager trusts a status and what takes that trust away. Each test
 * scripts the backend's answer, loads it through GetStatus and asks for a snapshot with its
 * revision; claims and projections depend on that pair staying current. A confirmed claim, a
 * timeout, a rejection and a change of account are each followed by a check that the old context
 * no longer holds. Accepted battle results take another path and write straight to the profile.
 */
#include <gtest/gtest.h>

#include "core/records/arena_records.h"
#include "events/weekly_arena_event_manager.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv {
namespace {

using Manager = WeeklyArenaEventManager;

class ArenaClashManager : public test::SignedInTest {
protected:
    void SetUp() override {
        GoOnline();
        // With 4 battles done the first milestone is reached and the second is not, so one reward
        // can be claimed.
        status.progressMilestones = {{.requiredBattles = 3}, {.requiredBattles = 6}};
    }
    // Hands out the scripted call itself, so each test decides whether it answers or hangs.
    auto& Status() { return backend->On(&IBackendService::GetWeeklyArenaEventStatus); }

    // Filled in as the fixture is constructed, before SetUp adds the milestones. Tests pass this
    // status to the backend as the server's answer.
    WeeklyArenaEventStatus status = [] {
        WeeklyArenaEventStatus active{.progressEnabled = true, .completedBattles = 4, .canClaimProgress = true};
        active.success = true;
        active.eventId = "arenaclash_20261225";
        active.isActive = true;
        return active;
    }();
};

TEST_F(ArenaClashManager, ASuccessfulStatusIsTrustedUntilItChanges) {
    Status().Answer(status);
    WeeklyArenaEventStatus snapshot;
    int64_t revision = 0;
    // The status is scripted but not loaded yet, and asking for a snapshot does not fetch it.
    EXPECT_FALSE(Manager::TryGetTrustedProgressSnapshot(status.eventId, snapshot, revision));
    EXPECT_TRUE(test::Await(Manager::GetStatus()).success);
    ASSERT_TRUE(Manager::TryGetTrustedProgressSnapshot(status.eventId, snapshot, revision));
    EXPECT_EQ(snapshot.completedBattles, 4);
    EXPECT_TRUE(Manager::IsTrustedProgressContextCurrent(profile->playerId, status.eventId, revision));

    // A confirmed claim changes the trusted status, so an older snapshot no longer holds.
    Manager::ApplyConfirmedProgressClaim(
        profile->playerId,
        {.success = true, .eventId = status.eventId, .completedBattles = 5, .progressClaimedMask = 1});
    EXPECT_FALSE(Manager::IsTrustedProgressContextCurrent(profile->playerId, status.eventId, revision));
    EXPECT_FALSE(Manager::TryGetTrustedProgressSnapshot(status.eventId, snapshot, revision));  // nothing claimable

    // Another account sees nothing of it.
    SwitchAccount("other");
    // Passes the current revision on purpose: a matching number must not be enough when the
    // account is a different one.
    EXPECT_FALSE(Manager::IsTrustedProgressContextCurrent("other", status.eventId, Manager::TrustedStatusRevision()));
}

TEST_F(ArenaClashManager, AStatusThatNeverAnswersTimesOutAndIsNotTrusted) {
    Status().Hang();
    const Task<WeeklyArenaEventStatus> pending = Manager::GetStatus();
    // Just past the 15 second limit, so the request has ended while the backend is still silent.
    test::StepSeconds(15.1);
    ASSERT_TRUE(pending.IsCompleted());
    EXPECT_EQ(pending.Result().errorMessage, "Arena status timed out. Please try again.");
    // The answer arrives after the caller was told of the timeout. It must not become the trusted
    // status, or a claim could rest on a load already reported as failed.
    Status().Release(status);
    test::StepFrames(2);
    WeeklyArenaEventStatus snapshot;
    int64_t revision = 0;
    EXPECT_FALSE(Manager::TryGetTrustedProgressSnapshot(status.eventId, snapshot, revision));
    EXPECT_EQ(test::Await(Manager::ClaimProgress(status.eventId)).errorCode, "status_stale");
}

TEST_F(ArenaClashManager, AcceptedWinsTakeTheServersEventFieldsAndARejectionDropsTheTrust) {
    profile->weeklyArenaEventId = "arenaclash_20261218";
    // Mask 3 belongs to the event of the 18th. The result names a new event, so the mask must
    // return to 0, or its first two rewards would look claimed.
    profile->weeklyArenaEventProgressClaimMask = 3;
    Manager::RecordAcceptedResult({.success = true,
                                   .arenaEventId = "arenaclash_20261225",
                                   .arenaEventScoringVersion = 2,
                                   .arenaEventScore = 130,
                                   .arenaEventCompletedBattles = 2},
                                  *backend, *profile);
    EXPECT_EQ(std::tuple(profile->weeklyArenaEventId, profile->weeklyArenaEventScore,
                         profile->weeklyArenaEventCompletedBattles, profile->weeklyArenaEventProgressClaimMask),
              std::tuple(std::string("arenaclash_20261225"), 130, 2, 0));

    Status().Answer(status);
    test::Await(Manager::GetStatus());
    std::vector<int> heard;
    // Owns the subscription, so it has to live until the notification below.
    const Lifetime listener;
    Manager::InstantProgressProjectionRejected().Subscribe(
        Owner(&listener), [&](const std::string&, const std::string&, int mask, const std::string&) {
            heard.push_back(mask);
            // A listener that throws must not stop the manager: the fault is logged, and the trust
            // is still dropped afterwards.
            throw std::runtime_error("listener fault");
        });
    Manager::NotifyInstantProgressProjectionRejected(profile->playerId, status.eventId, 1, "refused");
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_TRUE(test::WasLogged("[ArenaEvent] Projection rejection handler failed: listener fault"));
    WeeklyArenaEventStatus snapshot;
    int64_t revision = 0;
    EXPECT_FALSE(Manager::TryGetTrustedProgressSnapshot(status.eventId, snapshot, revision));
}

}  // namespace
}  // namespace qv
