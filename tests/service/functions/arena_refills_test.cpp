/*
 * Tests the purchase of extra arena attacks through the service's RequestArenaAttemptRefill
 * function. The fixture leaves the player with 1,000 gems and no attacks, and the tests alternate
 * refill requests with direct edits of the stored profile. Prices climb within a day, a repeated
 * request id gets its first answer again, and a refusal for lack of gems leaves the profile as it
 * was.
 */
#include "arena/rules/arena_refill_rules.h"
#include "core/records/arena_records.h"
#include "function_fixture.h"

namespace qv::test {
namespace {

class ArenaRefillsTest : public FunctionTest {
protected:
    ArenaRefillsTest() {
        ChangeProfile([&](PlayerProfile& profile) {
            profile.gems = 1'000;
            profile.pvpDailyAttacks = 0;
            profile.pvpLastAttackResetUtc = now.Date().ToIso();
        });
    }
    ArenaRefillResult Refill(const std::string& requestId) {
        return CallFor<ArenaRefillResult>("RequestArenaAttemptRefill", ArenaRefillRequest{.requestId = requestId});
    }
    // pvpDailyAttacks counts the attacks left, not those made, so zero means used up. While any
    // are left a refill is refused with attempts_remaining.
    void UseTheAttacks() {
        ChangeProfile([](PlayerProfile& profile) { profile.pvpDailyAttacks = 0; });
    }
};

TEST_F(ArenaRefillsTest, ThreeRefillsADayEachDearerAndTheNextDayStartsAgain) {
    int64_t gems = 1'000;
    int number = 0;
    for (const int price : {100, 200, 400}) {
        const ArenaRefillResult bought = Refill("refill-" + std::to_string(++number));
        ASSERT_TRUE(bought.success) << number << " " << bought.errorCode;
        EXPECT_EQ(bought.gemsSpent, price);
        gems -= price;
        EXPECT_EQ(bought.gemsBalance, gems);
        EXPECT_EQ(bought.attemptsBefore, 0);
        EXPECT_EQ(bought.attemptsAfter, ArenaRefillRules::kAttemptsPerRefill);
        EXPECT_EQ(bought.refillNumberToday, number);
        ASSERT_TRUE(bought.trustedProfile);
        // The attacks are refilled by now, so a new request would get attempts_remaining; the
        // identical answer shows that the id was recognised.
        EXPECT_EQ(ToJsonText(Refill("refill-" + std::to_string(number))), ToJsonText(bought));  // a replay
        EXPECT_EQ(Profile().gems, gems);
        UseTheAttacks();
    }
    // The purchases leave 1,000 - 700 = 300 gems, yet the refusal names the day's limit and not
    // the balance.
    EXPECT_EQ(Refill("refill-4").errorCode, "daily_limit_reached");

    now = now.AddHours(24);
    const ArenaRefillResult tomorrow = Refill("tomorrow");
    EXPECT_EQ(tomorrow.errorCode, "attempts_remaining") << "a new day brings its own attacks";
    UseTheAttacks();
    const ArenaRefillResult first = Refill("tomorrow-2");
    ASSERT_TRUE(first.success) << first.errorCode;
    EXPECT_EQ(first.gemsSpent, 100);
}

TEST_F(ArenaRefillsTest, RefusesARefillThatIsNotNeededOrCannotBePaid) {
    EXPECT_EQ(Refill("").errorCode, "invalid_request");
    ChangeProfile([](PlayerProfile& profile) { profile.pvpDailyAttacks = 1; });
    EXPECT_EQ(Refill("too-soon").errorCode, "attempts_remaining");
    UseTheAttacks();
    // One gem short of the day's first price of 100.
    ChangeProfile([](PlayerProfile& profile) { profile.gems = 99; });
    const PlayerProfile before = Profile();
    EXPECT_EQ(Refill("poor").errorCode, "not_enough_gems");
    EXPECT_EQ(ToJsonText(Profile()), ToJsonText(before));
}

}  // namespace
}  // namespace qv::test
