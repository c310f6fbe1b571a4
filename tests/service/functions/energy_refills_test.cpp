/*
 * Sends energy refill requests through the service and checks the free refill, the rising paid
 * prices with their daily limit, and the refusals. Each test prepares the stored profile, calls
 * Refill and compares the answer with the profile read back from the store. The clock stands still
 * unless a test moves it, so a new day begins only where 24 hours are added.
 */
#include "core/records/upgrade_records.h"
#include "economy/rules/energy_refill_rules.h"
#include "function_fixture.h"

namespace qv::test {
namespace {

class EnergyRefillsTest : public FunctionTest {
protected:
    // Energy starts at 3, not 0, so that a refill that adds maxEnergy on top can be told from one
    // that only fills up to it. The regeneration time is set to now, which leaves no elapsed time
    // to add energy of its own.
    EnergyRefillsTest() {
        ChangeProfile([&](PlayerProfile& profile) {
            profile.gems = 1'000;
            profile.energy = 3;
            profile.lastEnergyRegenUtc = now.ToIso();
        });
    }

    EnergyRefillResult Refill(const std::string& requestId, int maxGemCost, bool freeOnly = false) {
        return CallFor<EnergyRefillResult>("RequestEnergyRefill", EnergyRefillRequest{.requestId = requestId,
                                                                                      .tutorialOffer = freeOnly,
                                                                                      .requireTutorialFree = freeOnly,
                                                                                      .maxGemCost = maxGemCost});
    }
};

TEST_F(EnergyRefillsTest, TheFirstRefillIsFreeOnceAndAReplayFillsNothingMore) {
    const PlayerProfile before = Profile();
    const EnergyRefillResult free = Refill("free", 0, true);
    ASSERT_TRUE(free.success) << free.errorCode;
    EXPECT_EQ(free.gemsSpent, 0);
    EXPECT_EQ(free.energyBefore, 3);
    EXPECT_EQ(free.energyAfter, 3 + before.maxEnergy);
    EXPECT_EQ(free.refillAmount, before.maxEnergy);
    ASSERT_TRUE(free.trustedProfile);

    const PlayerProfile after = Profile();
    EXPECT_EQ(after.gems, before.gems);
    EXPECT_EQ(after.energy, 3 + before.maxEnergy);
    EXPECT_TRUE(after.tutorialEnergyRefillClaimed);
    EXPECT_EQ(after.energyRefillsToday, 0);  // the free refill counts towards no day

    // The same id gets the stored answer, equal to the last character; a new id is judged afresh,
    // and with the free refill claimed a maximum of 0 gems no longer covers the price.
    EXPECT_EQ(ToJsonText(Refill("free", 0, true)), ToJsonText(free));
    EXPECT_EQ(Profile().energy, after.energy);
    EXPECT_EQ(Refill("free-again", 0, true).errorCode, "refill_price_changed");
}

TEST_F(EnergyRefillsTest, PaidRefillsRiseInPriceUpToTheDailyLimitAndTheNextDayStartsAgain) {
    ChangeProfile([](PlayerProfile& profile) { profile.tutorialEnergyRefillClaimed = true; });
    const int prices[] = {50, 100, 200, 200, 200};
    int64_t gems = Profile().gems;
    int number = 0;
    for (const int price : prices) {
        // Each refill needs an id of its own, since a repeated one would be answered as a replay.
        // The maximum of 200 covers the dearest price, so no request fails on price.
        const EnergyRefillResult paid = Refill("paid-" + std::to_string(++number), 200);
        ASSERT_TRUE(paid.success) << number << " " << paid.errorCode;
        EXPECT_EQ(paid.gemsSpent, price) << number;
        EXPECT_EQ(paid.refillNumberToday, number);
        EXPECT_EQ(paid.maxRefillsPerDay, EnergyRefillRules::DefaultMaxRefillsPerDay);
        gems -= price;
        EXPECT_EQ(paid.gemsBalance, gems);
    }
    // The five refills cost 750 of the 1,000 gems. The 250 left would pay for a sixth at 200, so
    // the daily limit alone refuses it.
    const EnergyRefillResult sixth = Refill("paid-6", 200);
    EXPECT_EQ(sixth.errorCode, "daily_limit_reached");
    EXPECT_EQ(Profile().gems, gems);

    now = now.AddHours(24);
    // A maximum of 50 passes only if the price has fallen back from 200 to the first step.
    const EnergyRefillResult tomorrow = Refill("tomorrow", 50);
    ASSERT_TRUE(tomorrow.success) << tomorrow.errorCode;
    EXPECT_EQ(tomorrow.gemsSpent, 50);
    EXPECT_EQ(tomorrow.refillNumberToday, 1);
}

TEST_F(EnergyRefillsTest, RefusesARefillThatCostsMoreThanConfirmedOrThatThePlayerCannotPay) {
    ChangeProfile([](PlayerProfile& profile) { profile.tutorialEnergyRefillClaimed = true; });
    const PlayerProfile before = Profile();
    EXPECT_EQ(Refill("", 50).errorCode, "invalid_request");
    EXPECT_EQ(Refill("cheaper", 49).errorCode, "refill_price_changed");
    EXPECT_EQ(Refill("free-only", 0, true).errorCode, "refill_price_changed");
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(before));

    // The confirmed maximum of 50 matches the price here, so the balance, one gem short, is the
    // only ground for refusal.
    ChangeProfile([](PlayerProfile& profile) { profile.gems = 49; });
    EXPECT_EQ(Refill("poor", 50).errorCode, "not_enough_gems");
    EXPECT_EQ(Profile().gems, 49);
}

}  // namespace
}  // namespace qv::test
