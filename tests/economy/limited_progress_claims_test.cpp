/*
 * Follows the claim of an event milestone that is paid out before the server has agreed. The
 * manager credits the reward at once, and the coordinator keeps the claim pending while it asks
 * the server. A refusal and a run of timeouts both take the gold back, but only the refusal is
 * remembered against that request id. SetUp has to load the event status first, since a claim is
 * checked against its milestones.
 */
#include <gtest/gtest.h>

#include "core/records/limited_event_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "events/limited_progress_event_manager.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"

namespace qv {
namespace {

using Manager = LimitedProgressEventManager;
namespace Coordinator = OptimisticClaimCoordinator;

class LimitedProgressClaims : public test::SignedInTest {
protected:
    void SetUp() override {
        GoOnline();
        status.milestones = {{.index = 0,
                              .requiredScore = 100,
                              .rewards = {{.type = "Gold", .id = "Gold", .amount = 2000}},
                              .earned = true,
                              .claimable = true}};
        backend->On(&IBackendService::GetLimitedProgressEventStatus).Answer(status);
        // Claims get no answer until a test releases one, so the reward can be seen while the
        // claim is still open.
        claims.Hang();
        test::Await(Manager::GetStatus());
    }

    LimitedProgressEventStatus status{.success = true,
                                      .eventId = "astral_expedition_20261225",
                                      .eventKind = "expedition",
                                      .isActive = true,
                                      .score = 150,
                                      .goal = 1000,
                                      .claimableMask = 1};
    test::ScriptedOperation<LimitedProgressEventClaimResult, std::string, int, std::string>& claims =
        backend->On(&IBackendService::ClaimLimitedProgressEventRewards);
};

TEST_F(LimitedProgressClaims, TheRewardShowsAtOnceAndARefusalTakesItBack) {
    const int64_t gold = profile->gold;
    const LimitedProgressEventClaimResult shown = test::Await(Manager::Claim(status.eventId, 1));
    ASSERT_TRUE(shown.success && shown.claimed) << shown.errorCode << " " << shown.errorMessage;
    // The id is built from the event and the mask, so claiming the same milestones again gives the
    // same id.
    EXPECT_EQ(shown.requestId, "lpe_astral_expedition_20261225_1");
    EXPECT_EQ(profile->gold, gold + 2000);
    EXPECT_EQ(Coordinator::GetPendingLimitedProgressEventMask(profile->playerId, status.eventId), 1);

    // The claim is sent after the reward is shown, so wait for the call before releasing an answer
    // to it.
    test::StepUntil([&] { return claims.Calls() == 1; });
    LimitedProgressEventClaimResult refused;
    // The refusal repeats the claim's event, kind, id and mask, so that it is taken as the answer
    // to this claim.
    refused.eventId = status.eventId;
    refused.eventKind = status.eventKind;
    refused.requestId = shown.requestId;
    refused.targetMask = 1;
    refused.errorCode = "reward_not_claimable";
    claims.Release(refused);
    test::StepUntil(
        [&] { return Coordinator::GetPendingLimitedProgressEventMask(profile->playerId, status.eventId) == 0; });
    EXPECT_EQ(profile->gold, gold);
    EXPECT_TRUE(Coordinator::IsKnownRejected(shown.requestId));
}

TEST_F(LimitedProgressClaims, AClaimThatTimesOutEveryTimeIsTakenBackButNeverRefusedForGood) {
    // What the game makes up itself when the service does not answer in time: no event kind in it.
    claims.AnswerWith([](std::string eventId, int targetMask, std::string requestId) {
        LimitedProgressEventClaimResult timedOut;
        timedOut.eventId = std::move(eventId);
        timedOut.targetMask = targetMask;
        timedOut.requestId = std::move(requestId);
        timedOut.errorCode = "retryable";
        timedOut.retryable = true;
        return timedOut;
    });
    const int64_t gold = profile->gold;
    const LimitedProgressEventClaimResult shown = test::Await(Manager::Claim(status.eventId, 1));
    ASSERT_TRUE(shown.success && shown.claimed);
    // Each round starts the queue and lets 5 seconds pass, so that waiting retries fall due. The
    // limit of 40 rounds, 200 seconds, keeps a claim that never ends from hanging the test.
    for (int kick = 0; kick < 40 && Coordinator::HasPendingClaims(); ++kick) {
        static_cast<void>(Coordinator::DrainAsync());
        test::StepSeconds(5);
    }
    ASSERT_FALSE(Coordinator::HasPendingClaims());
    EXPECT_EQ(profile->gold, gold);
    // A timeout says nothing about whether the claim was valid, so the same id must stay usable.
    EXPECT_FALSE(Coordinator::IsKnownRejected(shown.requestId));
}

}  // namespace
}  // namespace qv
