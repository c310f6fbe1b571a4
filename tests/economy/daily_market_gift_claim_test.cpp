// The daily market's free gift online: shown at once, settled once with the server, and taken back when the server
// refuses it.
#include "core/records/shop_records.h"
#include "economy/optimistic_claim_coordinator.h"
#include "support/signed_in_test.h"
#include "support/test_time.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

namespace Outbox = OptimisticClaimCoordinator;

// Each test starts with 100 gold and a gift of 500, so gold reads 600 while the gift is shown and
// 100 again once it is taken back. The tests claim first and look at the profile before the server
// has answered, which keeps the local grant apart from the settlement.
class DailyMarketGiftClaim : public test::SignedInTest {
protected:
    DailyMarketGiftClaim() {
        GoOnline();
        profile->gold = 100;
        profile->dailyMarketSeed = 77;
        profile->dailyMarketLastRefreshUtc = "2026-12-26T00:00:00.0000000Z";
        profile->dailyMarketFreeRewardKey = "Gold";
        profile->dailyMarketFreeRewardAmount = 500;
    }
    // The seed is the fixed 77 and not the profile's, so a test that moves the profile to another
    // seed has to build its own id.
    std::string RequestId() const {
        return Outbox::DailyMarketGiftRequestId(profile->playerId, profile->dailyMarketLastRefreshUtc, 77);
    }
    // Repeats the id, seed and refresh time of the claim it answers. Tests that need a refusal or
    // another amount alter a copy, so the answer still matches the pending claim in everything
    // else.
    DailyMarketResult Granted() const {
        return {.success = true,
                .requestId = RequestId(),
                .action = "claim_gift",
                .seed = 77,
                .lastRefreshUtc = profile->dailyMarketLastRefreshUtc,
                .gift = DailyMarketGiftRewardResult{"gold", "Gold", 500, "Gold"}};
    }
    // Needed twice per claim: once for the claim to reach the server, and once more for its
    // released answer to be worked in.
    static void Settle() { test::StepSeconds(60); }

    test::ScriptedOperation<DailyMarketResult, DailyMarketRequest>& server =
        backend->On(&IBackendService::RequestDailyMarketAction);
    test::TrackedEvents events;
};

TEST_F(DailyMarketGiftClaim, TheRequestIdIsTheGiftsOwnerDayAndSeed) {
    const std::string id = RequestId();
    // The prefix takes 12 of the 28 characters, which leaves 16 for the part that changes with
    // owner and seed.
    EXPECT_EQ(id.size(), 28u);
    EXPECT_TRUE(id.starts_with("market_gift_"));
    EXPECT_EQ(id, Outbox::DailyMarketGiftRequestId(profile->playerId, profile->dailyMarketLastRefreshUtc, 77));
    EXPECT_NE(id, Outbox::DailyMarketGiftRequestId(profile->playerId, profile->dailyMarketLastRefreshUtc, 78));
    EXPECT_NE(id, Outbox::DailyMarketGiftRequestId("someone-else", profile->dailyMarketLastRefreshUtc, 77));
}

TEST_F(DailyMarketGiftClaim, AGiftIsShownAtOnceAndConfirmedOnce) {
    // Holding the answer back proves that the 600 below (100 + 500) comes from the claim itself
    // and not from the server.
    server.Hang();
    const DailyMarketResult claimed = Outbox::ClaimDailyMarketGiftInstant(*profile);
    ASSERT_TRUE(claimed.success) << claimed.errorCode;
    EXPECT_EQ(profile->gold, 600);
    EXPECT_TRUE(profile->dailyMarketFreeRewardClaimed);
    EXPECT_TRUE(Outbox::HasPendingDailyMarketGiftClaim(profile.get()));
    EXPECT_TRUE(Outbox::ClaimDailyMarketGiftInstant(*profile).alreadyProcessed);  // no second entry, no second grant
    EXPECT_EQ(profile->gold, 600);

    Settle();
    // Two claims were made above, yet one request leaves, because the second found the first one
    // pending.
    ASSERT_EQ(server.Calls(), 1);
    EXPECT_EQ(server.Request(0).requestId, RequestId());
    server.Release(Granted());
    Settle();
    EXPECT_FALSE(Outbox::HasPendingDailyMarketGiftClaim(profile.get()));
    // The commit confirms gold that is already there. Granting on the answer as well would give
    // 1100.
    EXPECT_EQ(profile->gold, 600);
    EXPECT_EQ(events.Last("optimistic_claim_settlement")["phase"], "committed");
    EXPECT_EQ(events.Count("market_free_gift_claimed"), 1);
}

TEST_F(DailyMarketGiftClaim, ARefusedOrChangedGiftIsTakenBack) {
    DailyMarketResult refused = Granted();
    refused.success = false;
    refused.gift.reset();
    refused.errorCode = "market_refreshed";
    server.Hang();
    const DailyMarketResult first = Outbox::ClaimDailyMarketGiftInstant(*profile);
    ASSERT_TRUE(first.success) << first.errorCode;
    Settle();
    server.Release(refused);
    Settle();
    EXPECT_EQ(profile->gold, 100);
    EXPECT_FALSE(profile->dailyMarketFreeRewardClaimed);
    EXPECT_EQ(events.Last("reward_projection_rollback")["reason"], "market_refreshed");
    // The claimed flag is false again at this point, so the refusal must be remembered under the
    // request id. Otherwise the same gift could be shown and taken back over and over.
    EXPECT_EQ(Outbox::ClaimDailyMarketGiftInstant(*profile).errorCode, "claim_rejected");
    EXPECT_EQ(profile->gold, 100);

    profile->dailyMarketSeed = 78;  // another market day: another gift, which the server answers for another amount
    DailyMarketResult changed = Granted();
    // Granted() still answers for seed 77, so both the id and the seed are replaced to match the
    // new claim.
    changed.requestId = Outbox::DailyMarketGiftRequestId(profile->playerId, profile->dailyMarketLastRefreshUtc, 78);
    changed.seed = 78;
    // The player was shown 500 and the server says 50. The whole projection is undone, so gold
    // ends at 100 and not at 150.
    changed.gift->amount = 50;
    server.Hang();
    ASSERT_TRUE(Outbox::ClaimDailyMarketGiftInstant(*profile).success);
    Settle();
    server.Release(changed);
    Settle();
    EXPECT_EQ(profile->gold, 100);
    EXPECT_EQ(events.Last("optimistic_claim_settlement")["phase"], "reward_mismatch");
}

}  // namespace
}  // namespace qv
