// The device's referral service against a scripted server: its cache and fence, binding with the index's delay, and
// both roads of a claim.
#include "referral/referral_manager.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "referral/rules/referral_board.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

// Written in capitals here; a server that returns it in lower case must still be understood as
// naming the same friend.
constexpr const char* kFriend = "RI1-0123456789ABCDEF01234567";

// Scripts an open program and one friend who has reached level_5 alone, so exactly one reward can
// be claimed until a test changes the answers.
class ReferralManagerTest : public SignedInTest {
protected:
    ReferralManagerTest() {
        // The script references declared further down can be used here, because default member
        // initialisers run before the constructor's body.
        GoOnline();
        program.Answer({.success = true, .enabled = true, .status = "active", .maxFinalRewardsPerReferrer = 1});
        ReferralInviteeStatus row{.inviteeReference = kFriend, .displayName = "Rook", .playerLevel = 5};
        for (const auto& milestone : ReferralBoard::PreviewMilestones())
            row.milestones.push_back(
                {.id = milestone.id, .eligible = milestone.id == "level_5", .definition = milestone});
        overview.Answer({.success = true, .enabled = true, .maxFinalRewardsPerReferrer = 1, .invitees = {row}});
    }
    // Kept as references so that a test can hang, release or replace an answer and count the
    // calls. An answer set with Answer() serves repeated calls until another one takes its place.
    ScriptedOperation<ReferralProgramResult>& program = backend->On(&IReferralBackend::GetReferralProgramAsync);
    ScriptedOperation<ReferralOverviewResult, ReferralOverviewRequest>& overview =
        backend->On(&IReferralBackend::GetReferralOverviewAsync);
    ScriptedOperation<ReferralBindResult, ReferralBindRequest>& bind =
        backend->On(&IReferralBackend::BindReferralAsync);
    ScriptedOperation<ReferralClaimResult, ReferralClaimRequest>& claim =
        backend->On(&IReferralBackend::ClaimReferralMilestoneAsync);
};

TEST_F(ReferralManagerTest, ARefreshIsCachedJoinedWhileItRunsAndDroppedForAnotherAccount) {
    // Holding the first read open gives the second refresh something to join. One call for two
    // forced refreshes shows that both waited on the same read.
    program.Hang();
    Task<bool> first = ReferralManager::RefreshAsync(true);
    Task<bool> joined = ReferralManager::RefreshAsync(true);
    EXPECT_TRUE(ReferralManager::IsLoading());
    program.Release({.success = true, .enabled = true, .status = "active"});
    EXPECT_TRUE(Await(first));
    EXPECT_TRUE(Await(joined));
    EXPECT_EQ(program.Calls(), 1);
    EXPECT_TRUE(ReferralManager::HasClaimableReward());
    EXPECT_TRUE(Await(ReferralManager::RefreshAsync(false)));  // the cache answers
    EXPECT_EQ(program.Calls(), 1);

    SwitchAccount("player-2");
    // No refresh runs after the switch: the cached board is fenced by account, so the new player
    // must not see the old one's program or rewards.
    EXPECT_EQ(ReferralManager::Program(), nullptr);
    EXPECT_FALSE(ReferralManager::HasClaimableReward());
}

TEST_F(ReferralManagerTest, ABindWaitsForTheIndexAndKeepsItsRequestForTheSameCode) {
    // The server asks for a wait of only 10 ms, but the manager waits at least 250 ms, so three
    // answers take 3 x 0.25 = 0.75 seconds.
    bind.Answer({.indexPending = true, .errorCode = "index_pending", .retryAfterMs = 10});
    const double started = Time::Now();
    const ReferralBindResult pending = Await(ReferralManager::BindAsync("qv ab cd"));
    EXPECT_NEAR(Time::Now() - started, 0.75, 0.05);  // 250 ms after each of the three answers
    EXPECT_EQ(bind.Calls(), 3);
    EXPECT_EQ(pending.errorMessage, "Your link is being secured. Please try again in a moment.");
    // Spaces and case do not make another code: "qv ab cd" and "QVABCD" are one, so the unfinished
    // bind keeps its request id.
    Await(ReferralManager::BindAsync("QVABCD"));
    EXPECT_EQ(bind.LastRequest().requestId, bind.Request(0).requestId);
    EXPECT_EQ(bind.LastRequest().referralCode, "QVABCD");
    // The answer names a request that was not sent, so it is not believed. Even its refusal code
    // is set aside in favour of the message about an invalid response.
    bind.Answer({.requestId = "someone-elses-request", .errorCode = "invalid_referral_code"});
    EXPECT_EQ(Await(ReferralManager::BindAsync("QVOTHER")).errorMessage,
              "The referral server returned an invalid response. Please try again.");
    // A different code is a different bind and must not reuse the id of the one still pending.
    EXPECT_NE(bind.LastRequest().requestId, bind.Request(0).requestId);
    EXPECT_EQ(bind.LastRequest().requestId.size(), 46u);
}

TEST_F(ReferralManagerTest, AnInstantClaimIsShownOnceAndConfirmedExactly) {
    ASSERT_TRUE(Await(ReferralManager::RefreshAsync(true)));
    // The server stays silent, so whatever the claim shows next comes from the device alone.
    claim.Hang();
    TrackedEvents events;
    const int64_t gold = profile->gold;
    const ReferralClaimResult shown = Await(ReferralManager::ClaimAsync(kFriend, "level_5"));
    ASSERT_TRUE(shown.success) << shown.errorCode;
    EXPECT_TRUE(shown.profileSyncPending);
    EXPECT_EQ(profile->gold, gold + 5000);
    EXPECT_EQ(shown.requestId.size(), 47u);
    // The milestone is claimed on the board already: a second tap is stale.
    EXPECT_EQ(Await(ReferralManager::ClaimAsync(kFriend, "level_5")).errorCode, "status_stale");

    // The claim reaches the server later, in the background, which is why the test steps until the
    // call is seen.
    ASSERT_TRUE(StepUntil([&] { return claim.Calls() == 1; }, 10));
    ReferralClaimResult confirmed = shown;
    // The reference comes back in lower case. The confirmation must still match the claim, or the
    // reward would be treated as unconfirmed.
    confirmed.inviteeReference = ToLower(kFriend);
    claim.Release(confirmed);
    ASSERT_TRUE(StepUntil([] { return !OptimisticClaimCoordinator::HasPendingReferralClaims(); }, 10));
    // Confirming settles the 5,000 that were already shown and does not add them a second time.
    EXPECT_EQ(profile->gold, gold + 5000);
    EXPECT_EQ(claim.Calls(), 1);
    EXPECT_EQ(events.Count("referral_reward_claimed"), 1);
    EXPECT_EQ(events.Last("optimistic_claim_settlement")["phase"].AsString(), "committed");
    EXPECT_EQ(events.Count("reward_projection_rollback"), 0);
}

// The board and the outbox have separate lives: the reset clears the board, but the unsent claim
// remains and has to mark the milestone as taken.
TEST_F(ReferralManagerTest, AClaimStillInTheOutboxStaysTakenOnABoardReadAgainAfterARestart) {
    ASSERT_TRUE(Await(ReferralManager::RefreshAsync(true)));
    claim.Hang();
    const ReferralClaimResult shown = Await(ReferralManager::ClaimAsync(kFriend, "level_5"));
    ASSERT_TRUE(shown.success);
    // A new start knows nothing of the board, and the server has not seen the claim yet.
    ReferralManager::ResetForTests();
    ASSERT_TRUE(Await(ReferralManager::RefreshAsync(true)));
    EXPECT_FALSE(ReferralManager::HasClaimableReward());
    // The server's board still offers the reward. The claimed mark is laid over it from the
    // pending claim, and without it a second tap could claim again.
    EXPECT_TRUE(ReferralManager::Overview()->invitees[0].milestones[0].claimed);
    EXPECT_EQ(Await(ReferralManager::ClaimAsync(kFriend, "level_5")).errorCode, "status_stale");

    // Paid once when the server confirms it.
    ASSERT_TRUE(StepUntil([&] { return claim.Calls() == 1; }, 10));
    claim.Release(shown);
    ASSERT_TRUE(StepUntil([] { return !OptimisticClaimCoordinator::HasPendingReferralClaims(); }, 10));
    EXPECT_EQ(claim.Calls(), 1);
}

TEST_F(ReferralManagerTest, OfflineAClaimAsksFirstAndARefusalKeepsItsRequest) {
    // Sends the claim down the other road: no reward is shown ahead, and the server's answer comes
    // first. The scripted operations still answer.
    backend->offline = true;
    ASSERT_TRUE(Await(ReferralManager::RefreshAsync(true)));
    claim.Answer({.errorCode = "milestone_not_reached"});
    EXPECT_EQ(Await(ReferralManager::ClaimAsync(kFriend, "level_5")).errorMessage,
              "Your friend has not reached this reward yet.");
    // Not a success, yet the reward is gone, so this has to be treated as taken and not as an
    // ordinary refusal.
    claim.Answer({.success = false, .alreadyClaimed = true});
    // Fetches the scripted board through the backend itself in order to change one flag in it.
    ReferralOverviewResult claimed = Await(backend->GetReferralOverviewAsync({}));
    claimed.invitees[0].milestones[0].claimed = true;
    overview.Answer(claimed);
    // Taken after the test's own read above, so that a higher count can come only from a later
    // read of the board.
    const int reads = overview.Calls();
    EXPECT_TRUE(Await(ReferralManager::ClaimAsync(kFriend, "level_5")).alreadyClaimed);
    // The first refusal did not retire the id, so both attempts at this milestone reach the server
    // as one request.
    EXPECT_EQ(claim.Request(0).requestId, claim.Request(1).requestId);
    // Taken: the board is read again from the server.
    ASSERT_TRUE(StepUntil([&] { return overview.Calls() > reads && !ReferralManager::IsLoading(); }, 10));
    EXPECT_FALSE(ReferralManager::HasClaimableReward());
}

}  // namespace
}  // namespace qv::test
