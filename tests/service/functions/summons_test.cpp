// The Orrery as the service answers it: spins rolled and paid by the game's rules, refusals that change nothing, and
// granted requests answered again without granting twice.
#include "base/collections.h"
#include "base/random.h"
#include "core/records/roulette_records.h"
#include "core/records/summon_records.h"
#include "function_fixture.h"
#include "summon/rules/roulette_spin.h"
#include "summon/rules/standard_summon.h"
#include "support/signed_in.h"

namespace qv::test {
namespace {

using namespace RouletteManager;

// Each test starts with 5,000 gems, a stored profile that has been fetched once, and its free spin
// unused. Tests about paid spins mark the free spin as used first.
class SummonFunctionsTest : public FunctionTest {
protected:
    SummonFunctionsTest() {
        ChangeProfile([](PlayerProfile& profile) { profile.gems = 5'000; });
        Call("GetTrustedProfile");  // as the game does before its first spin: the week's rotation becomes trusted
    }

    // A request as the game builds it for this week's rotation.
    RouletteSpinRequest Request(std::string stake, std::string paymentMode, int maxGemCost, std::string id = "spin-1") {
        // The rotation is looked up at the fixture clock on each call, so a request fits the
        // current week unless a test alters it afterwards. maxGemCost states the price the player
        // was shown: 900 for a paid X10 spin, 0 for the free one. The default id makes two plain
        // calls the same request.
        const RotationMetadata week = GetFallbackRotation(now);
        return {.rotationCatalogVersion = week.rotationCatalogVersion,
                .rotationId = week.rotationId,
                .rotationWeekId = week.rotationWeekId,
                .requestId = std::move(id),
                .stake = std::move(stake),
                .focusHeroId = "Garrik",
                .paymentMode = std::move(paymentMode),
                .maxGemCost = maxGemCost};
    }
    RouletteSpinResult Spin(const RouletteSpinRequest& request) {
        return CallFor<RouletteSpinResult>("RequestRouletteSpin", request);
    }
};

TEST_F(SummonFunctionsTest, TheFirstSpinIsFreeAndAReplayGrantsNothingAgain) {
    // The rotation depends on the fixture's date. Checking it first gives a clear failure if that
    // date moves, since the rotation and contract ids expected below belong to this week.
    ASSERT_EQ(Profile().rouletteRotationId, "orrery_rotation_02");  // late December is a hard campaign week
    const RouletteSpinResult spin = Spin(Request("X1", "onboarding_free", 0));
    ASSERT_TRUE(spin.success) << spin.errorCode;
    EXPECT_TRUE(spin.wasFreeSpin);
    EXPECT_EQ(spin.gemsSpent, 0);
    EXPECT_EQ(spin.rewards.size(), 1u);
    EXPECT_EQ(spin.orreryContractId, "orrery_ignaris_v1");
    EXPECT_EQ(spin.schemaVersion, ORRERY_SCHEMA_VERSION);
    ASSERT_TRUE(spin.trustedProfile);
    EXPECT_TRUE(spin.trustedProfile->rouletteFreeSpinUsed);
    EXPECT_EQ(spin.trustedProfile->rouletteRotationId, "orrery_rotation_02");

    const PlayerProfile after = Profile();
    // Built from the same arguments and the default id, this is the first request again. The free
    // spin is already used, so a fresh judgement could not grant it a second time.
    const RouletteSpinResult again = Spin(Request("X1", "onboarding_free", 0));
    EXPECT_TRUE(again.alreadyProcessed);
    EXPECT_EQ(again.rewards[0].heroId, spin.rewards[0].heroId);
    // Pity and contract progress are counters that a second roll would move. The contract stands
    // at 1 after one spin and has to stay there.
    EXPECT_EQ(Profile().roulettePityCounter, after.roulettePityCounter);
    EXPECT_EQ(Profile().orreryContractProgress, 1);

    // The game shows it as the device would.
    PlayerProfile client = after;
    // The replayed answer must also be acceptable to the game's own code, which is given a copy of
    // the profile to work on.
    EXPECT_TRUE(ApplyAuthoritativeResult(&again, &client));
}

TEST_F(SummonFunctionsTest, PaidSpinsCostTheWeeksPrice) {
    ChangeProfile([](PlayerProfile& profile) { profile.rouletteFreeSpinUsed = true; });
    // Ten spins cost 900, so 5,000 - 900 = 4,100 gems remain. They give ten rewards and ten points
    // of focus progress, one for each spin.
    const RouletteSpinResult spin = Spin(Request("X10", "gems", 900));
    ASSERT_TRUE(spin.success) << spin.errorCode;
    EXPECT_EQ(spin.gemsSpent, 900);
    EXPECT_EQ(spin.gemsBalance, 4'100);
    EXPECT_EQ(spin.rewards.size(), 10u);
    EXPECT_EQ(spin.focusProgressAdded, 10);
    EXPECT_EQ(Profile().gems, 4'100);
    EXPECT_EQ(Profile().rouletteFocusHeroId, "Garrik");
}

TEST_F(SummonFunctionsTest, ARefusalChangesNothingAndNamesItsCause) {
    ChangeProfile([](PlayerProfile& profile) { profile.rouletteFreeSpinUsed = true; });
    // The code is both the expected answer and the request id, which gives each case an id of its
    // own.
    struct Case {
        const char* code;
        std::function<void(RouletteSpinRequest&)> change;
    };
    // Each case changes one field of a request that is otherwise valid, so the error can be traced
    // to that field. A limit of 450 is below the price of 900, and the free payment mode no longer
    // applies because the free spin is used. Schema versions 6 and 5 are both refused, but with
    // different codes.
    const std::vector<Case> cases{
        {"roulette_rotation_changed", [](RouletteSpinRequest& r) { r.rotationWeekId = "2026-12-14"; }},
        {"roulette_payment_changed", [](RouletteSpinRequest& r) { r.paymentMode = "onboarding_free"; }},
        {"roulette_price_changed", [](RouletteSpinRequest& r) { r.maxGemCost = 450; }},
        {"focus_required", [](RouletteSpinRequest& r) { r.focusHeroId.clear(); }},
        {"invalid_focus_hero", [](RouletteSpinRequest& r) { r.focusHeroId = "Zure"; }},  // legendary
        {"invalid_stake", [](RouletteSpinRequest& r) { r.stake = "X3"; }},
        {"schema_mismatch", [](RouletteSpinRequest& r) { r.schemaVersion = 6; }},
        {"request_mismatch", [](RouletteSpinRequest& r) { r.schemaVersion = 5; }},
    };
    // Taken after the free spin was marked as used, so that the refusals are the one thing that
    // could alter the profile from here on.
    const std::string before = ToJsonText(Profile());
    for (const Case& c : cases) {
        RouletteSpinRequest request = Request("X10", "gems", 900, c.code);
        c.change(request);
        EXPECT_EQ(Spin(request).errorCode, c.code);
        EXPECT_EQ(ToJsonText(Profile()), before) << c.code;
    }
    // One gem below the price of 900. The limit in the request does cover the price, so the
    // balance is what fails.
    ChangeProfile([](PlayerProfile& profile) { profile.gems = 899; });
    EXPECT_EQ(Spin(Request("X10", "gems", 900, "poor")).errorCode, "not_enough_gems");
    // A refusal is judged again: with the gems, the same request is rolled.
    ChangeProfile([](PlayerProfile& profile) { profile.gems = 900; });
    EXPECT_TRUE(Spin(Request("X10", "gems", 900, "poor")).success);
}

TEST_F(SummonFunctionsTest, TheServiceRollsWhatTheDeviceWouldRoll) {
    PlayerProfile device = Profile();
    // The offline spin reads its focus hero from the profile, while the service receives it in the
    // request. Both have to name Garrik for the rolls to agree.
    device.rouletteFocusHeroId = "Garrik";
    device.rouletteFreeSpinUsed = true;
    // The service has to start from the same state as the device copy, including its pity counter
    // and the used free spin.
    SaveProfile(device);
    // The seed is set again directly before each spin. An extra random draw on one side would
    // shift the sequence and give different heroes, so the service must draw as often and in the
    // same order as the device.
    Random::Seed(42);
    // This spin pays and counts on the device copy itself, which is why the copy's gems and pity
    // counter can be compared with the stored profile at the end.
    const std::optional<SpinResult> offline = RouletteManager::Spin(device, Stake::X10, GetFallbackRotation(now));
    Random::Seed(42);
    const RouletteSpinResult online = Spin(Request("X10", "gems", 900));
    ASSERT_TRUE(offline && online.success);
    // Equal sizes are required before the loop indexes both lists. Rewards are compared position
    // by position, so their order matters too.
    ASSERT_EQ(online.rewards.size(), offline->rewards.size());
    for (size_t i = 0; i < online.rewards.size(); ++i) {
        EXPECT_EQ(online.rewards[i].heroId, offline->rewards[i].hero->name);
        EXPECT_EQ(online.rewards[i].shardsAwarded, offline->rewards[i].shardsAwarded);
    }
    EXPECT_EQ(Profile().gems, device.gems);
    EXPECT_EQ(Profile().roulettePityCounter, device.roulettePityCounter);
}

TEST_F(SummonFunctionsTest, EssenceIsExchangedOnceForEachRequest) {
    ChangeProfile([](PlayerProfile& profile) { profile.orreryEssenceBalance = 60; });
    const auto catalog = CallFor<OrreryEssenceCatalogResult>("GetOrreryEssenceCatalog", Json::Object());
    EXPECT_EQ(catalog.orreryEssenceBalance, 60);
    EXPECT_EQ(catalog.offers.size(), 5u);

    // The tome costs 50 of the 60 essence, which leaves 10. As with gems, the request names the
    // highest cost the player accepts.
    const OrreryEssenceExchangeRequest tome{.requestId = "ex-1", .offerId = "tome_rare_1", .maxEssenceCost = 50};
    const auto exchanged = CallFor<OrreryEssenceExchangeResult>("ExchangeOrreryEssence", tome);
    ASSERT_TRUE(exchanged.success) << exchanged.errorCode;
    EXPECT_EQ(exchanged.orreryEssenceBalance, 10);
    EXPECT_EQ(exchanged.rewardItemBalance, 1);
    const auto again = CallFor<OrreryEssenceExchangeResult>("ExchangeOrreryEssence", tome);
    EXPECT_TRUE(again.alreadyProcessed);
    EXPECT_EQ(Profile().GetItemCount("SkillTomeRare"), 1);
    EXPECT_EQ(Profile().orreryEssenceBalance, 10);

    // A new id asks for a second tome, and the remaining 10 essence does not cover 50.
    const OrreryEssenceExchangeRequest second{.requestId = "ex-2", .offerId = "tome_rare_1", .maxEssenceCost = 50};
    EXPECT_EQ(CallFor<OrreryEssenceExchangeResult>("ExchangeOrreryEssence", second).errorCode,
              "insufficient_orrery_essence");
    // The balance is still too low here, yet the answer names the price: a limit of 40 below the
    // cost of 50 is noticed before the balance is judged.
    const OrreryEssenceExchangeRequest cheap{.requestId = "ex-3", .offerId = "tome_rare_1", .maxEssenceCost = 40};
    EXPECT_EQ(CallFor<OrreryEssenceExchangeResult>("ExchangeOrreryEssence", cheap).errorCode, "essence_price_changed");
}

TEST_F(SummonFunctionsTest, AGemSummonIsPaidOnceAndRolledFromTheDisclosedHeroes) {
    const Json ten = Json::Object({{"bannerId", "standard"}, {"pullCount", 10}, {"requestId", "summon-1"}});
    const auto result = FromJson<SummonResult>(Call("RequestSummon", ten)).value();
    ASSERT_TRUE(result.success) << result.errorCode;
    // Ten pulls cost 450, so 5,000 - 450 = 4,550 gems remain.
    EXPECT_EQ(result.gemsSpent, 450);
    EXPECT_EQ(result.gemsBalance, 4'550);
    ASSERT_EQ(result.rewards.size(), 10u);
    for (const SummonReward& reward : result.rewards) {
        // The pulls are random and no seed is set, so the test checks what holds for any roll: the
        // hero is in the disclosed table and brings at least one shard.
        EXPECT_TRUE(AnyOf(StandardSummon::Table(), [&](const auto& odds) { return reward.heroId == odds.heroId; }))
            << reward.heroId;
        EXPECT_GE(reward.shardCount, 1);
    }
    const auto again = FromJson<SummonResult>(Call("RequestSummon", ten)).value();
    EXPECT_TRUE(again.alreadyProcessed);
    EXPECT_EQ(Profile().gems, 4'550);

    // The first case has a known banner with a pull count that is not offered, the second a pull
    // count that is offered with another banner. The expected code also serves as the request id.
    for (const auto& [banner, pulls, code] : std::vector<std::tuple<const char*, int, const char*>>{
             {"standard", 5, "invalid_request"}, {"limited", 1, "invalid_request"}}) {
        const Json request = Json::Object({{"bannerId", banner}, {"pullCount", pulls}, {"requestId", code}});
        EXPECT_EQ(FromJson<SummonResult>(Call("RequestSummon", request))->errorCode, code);
    }
    // 49 gems do not pay for even a single pull, and the refusal leaves them untouched.
    ChangeProfile([](PlayerProfile& profile) { profile.gems = 49; });
    const Json poor = Json::Object({{"bannerId", "standard"}, {"pullCount", 1}, {"requestId", "poor"}});
    EXPECT_EQ(FromJson<SummonResult>(Call("RequestSummon", poor))->errorCode, "not_enough_gems");
    EXPECT_EQ(Profile().gems, 49);
}

}  // namespace
}  // namespace qv::test
