/*
 * Plays battle pass claims against a scripted service and checks the profile before and after the
 * answer arrives. TryClaimInstant pays at once and leaves a pending claim with
 * OptimisticClaimCoordinator, which sends it; the tests then step time until nothing is pending. A
 * confirmed claim keeps its reward, while a refused or abandoned one is taken back. The season
 * state has to be fetched once before the first claim, which the fixture does.
 */
#include "core/records/battle_pass_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "progression/battle_pass_database.h"
#include "progression/battle_pass_xp_tracker.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"

namespace qv {
namespace {

// Online the pass is the service's: a claim is shown at once and the service's answer keeps it or takes it back.
class BattlePassOnlineTest : public test::SignedInTest {
protected:
    // The tracker is reset first, so no state of an earlier test remains, and the refresh comes
    // last because it needs the scripted answer. The answer is built anew on each call and reads
    // serverClaimed at that moment, so a test changes what the service reports by assigning that
    // field.
    BattlePassOnlineTest() {
        GoOnline();
        BattlePassXpTracker::ResetForAccountChange();
        backend->On(&IBackendService::GetBattlePassState).AnswerWith([this] {
            BattlePassStateResult state;
            state.success = true;
            state.seasonId = "season_1";
            state.seasonEndUtc = Season().seasonEndUtc;
            state.active = true;
            state.xp = 250;
            state.xpMax = Season().MaxXp();
            state.dailyXpCap = 120;
            state.claimedFreeTiers = serverClaimed;
            return state;
        });
        EXPECT_TRUE(test::Await(BattlePassXpTracker::RefreshFromServerAsync()));
    }
    // Dereferences without a check: the tests need an active season that contains the tier numbers
    // they use.
    static const BattlePassData& Season() { return *BattlePassDatabase::GetActive(); }
    static const BattlePassTier& Tier(int number) { return *Season().TierByNumber(number); }
    // Builds the reply to the most recent request, so it may be called only once a request has
    // arrived. An empty code means success. The reward reads 1,000 gold whatever the tier, even in
    // a refusal, so taking back tier 2's ore cannot rely on it.
    BattlePassClaimResult Answer(std::string code) {
        const BattlePassClaimRequest request = backend->On(&IBackendService::ClaimBattlePassReward).LastRequest();
        BattlePassClaimResult answer;
        answer.requestId = request.requestId;
        answer.seasonId = request.seasonId;
        answer.tierNumber = request.tierNumber;
        answer.premium = request.premium;
        answer.success = code.empty();
        answer.errorCode = std::move(code);
        answer.rewardType = "Gold";
        answer.rewardAmount = 1'000;
        return answer;
    }
    std::vector<int> serverClaimed;
};

TEST_F(BattlePassOnlineTest, AConfirmedTierStaysAndARefusedOneIsTakenBack) {
    auto& claim = backend->On(&IBackendService::ClaimBattlePassReward);
    claim.Hang();
    const int64_t gold = profile->gold;
    ASSERT_TRUE(BattlePassXpTracker::TryClaimInstant(&Tier(1), false, &Season()).success);
    EXPECT_EQ(profile->gold, gold + 1'000);
    // The second tap is turned down on the device while the first claim is still open, so it
    // neither pays again nor reaches the service.
    EXPECT_EQ(BattlePassXpTracker::TryClaimInstant(&Tier(1), false, &Season()).errorCode, "already_claimed");
    test::StepUntil([&] { return claim.Calls() == 1; }, 10);
    // Set before the release, so that a state fetched after the confirmation already lists tier 1
    // as claimed.
    serverClaimed = {1};
    claim.Release(Answer(""));
    test::StepUntil([] { return !OptimisticClaimCoordinator::HasPendingClaims(); }, 30);
    // Still one payment: the 1,000 gold named in the answer is not added to the 1,000 paid at the
    // tap.
    EXPECT_EQ(profile->gold, gold + 1'000);
    EXPECT_TRUE(profile->IsFreeTierClaimed(1));

    // The service refuses tier 2: its ore and its claim leave the profile again.
    ASSERT_TRUE(BattlePassXpTracker::TryClaimInstant(&Tier(2), false, &Season()).success);
    EXPECT_EQ(profile->GetItemCount("UpgradeIronOre"), 10);
    test::StepUntil([&] { return claim.Calls() == 2; }, 30);
    claim.Release(Answer("tier_locked"));
    test::StepUntil([] { return !OptimisticClaimCoordinator::HasPendingClaims(); }, 30);
    EXPECT_EQ(profile->GetItemCount("UpgradeIronOre"), 0);
    EXPECT_FALSE(profile->IsFreeTierClaimed(2));
    // Remembered as refused: the same tier is not sent again.
    EXPECT_EQ(BattlePassXpTracker::TryClaimInstant(&Tier(2), false, &Season()).errorCode, "tier_locked");
}

TEST_F(BattlePassOnlineTest, ATimedOutClaimIsNeverRefusedForGood) {
    auto& claim = backend->On(&IBackendService::ClaimBattlePassReward);
    // What the game makes up itself when the service does not answer in time: no season in it.
    claim.AnswerWith([](BattlePassClaimRequest request) {
        BattlePassClaimResult timedOut;
        timedOut.requestId = request.requestId;
        timedOut.tierNumber = request.tierNumber;
        timedOut.premium = request.premium;
        timedOut.errorCode = "retryable";
        return timedOut;
    });
    const int64_t gold = profile->gold;
    ASSERT_TRUE(BattlePassXpTracker::TryClaimInstant(&Tier(1), false, &Season()).success);
    // Each round asks for another attempt and lets 5 seconds pass, up to 200 seconds in all, and
    // stops early once the claim has been given up.
    for (int kick = 0; kick < 40 && OptimisticClaimCoordinator::HasPendingClaims(); ++kick) {
        static_cast<void>(OptimisticClaimCoordinator::DrainAsync());
        test::StepSeconds(5);
    }
    ASSERT_FALSE(OptimisticClaimCoordinator::HasPendingClaims());
    // Giving up returns the gold that was paid in advance.
    EXPECT_EQ(profile->gold, gold);

    // The service answers again: the same tier is sent and kept.
    const int calls = claim.Calls();
    claim.AnswerWith([this](BattlePassClaimRequest) { return Answer(""); });
    // Succeeds because a retryable failure is not remembered as a refusal, unlike tier_locked in
    // the test before.
    ASSERT_TRUE(BattlePassXpTracker::TryClaimInstant(&Tier(1), false, &Season()).success);
    serverClaimed = {1};
    test::StepUntil([] { return !OptimisticClaimCoordinator::HasPendingClaims(); }, 30);
    EXPECT_EQ(claim.Calls(), calls + 1);
    EXPECT_EQ(profile->gold, gold + 1'000);
}

}  // namespace
}  // namespace qv
