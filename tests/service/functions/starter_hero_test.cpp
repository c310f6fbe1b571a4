/*
 * Registers the starter hero of an account through RegisterStarterHero and checks that the account
 * ends up with one hero and one set of gear. The caller proposes the instance id, and the first
 * accepted one stays: later requests are answered with it. Other heroes, malformed ids and
 * accounts that already own a different hero are refused.
 */
#include "core/definitions/hero_database.h"
#include "core/records/account_records.h"
#include "function_fixture.h"

namespace qv::test {
namespace {

class StarterHeroTest : public FunctionTest {
protected:
    StarterRegistrationResult Register(std::string heroId, std::string instanceId) {
        const Json parameter = Json::Object({{"heroId", std::move(heroId)}, {"instanceId", std::move(instanceId)}});
        // An answer that cannot be read becomes a default result, so the expectations of the test
        // report it.
        return FromJson<StarterRegistrationResult>(Call("RegisterStarterHero", parameter))
            .value_or(StarterRegistrationResult{});
    }
};

TEST_F(StarterHeroTest, ANewAccountGetsTheStarterDressedInItsGearOnceWhateverIsAskedAgain) {
    const StarterRegistrationResult first = Register(kStarterHeroId, "starter0001");
    ASSERT_TRUE(first.success) << first.errorCode;
    EXPECT_FALSE(first.alreadyRegistered);
    ASSERT_TRUE(first.trustedProfile);
    // The exact count also protects the access to the first element on the next line.
    ASSERT_EQ(first.trustedProfile->ownedHeroes.size(), 1u);
    EXPECT_EQ(first.trustedProfile->ownedHeroes[0].instanceId, "starter0001");
    EXPECT_FALSE(first.trustedProfile->ownedGear.empty());

    // The same request replays its answer; another id for the same hero finds the hero registered.
    EXPECT_EQ(Register(kStarterHeroId, "starter0001").instanceId, "starter0001");
    const StarterRegistrationResult again = Register(kStarterHeroId, "starter0002");
    EXPECT_TRUE(again.success && again.alreadyRegistered);
    // The answer carries the id stored first, not the one just sent.
    EXPECT_EQ(again.instanceId, "starter0001");
    EXPECT_EQ(Profile().ownedHeroes.size(), 1u);
    EXPECT_EQ(Profile().ownedGear.size(), first.trustedProfile->ownedGear.size());
}

TEST_F(StarterHeroTest, RefusesAnotherHeroAnUnsafeIdAndASecondFirstHero) {
    EXPECT_EQ(Register("Mage_Legendary_01", "starter0001").errorCode, "invalid_request");
    EXPECT_EQ(Register(kStarterHeroId, "a/b").errorCode, "invalid_request");
    EXPECT_EQ(Register(kStarterHeroId, "").errorCode, "invalid_request");
    // The account now owns a hero that did not come from registration, and that alone blocks the
    // starter.
    ChangeProfile([](PlayerProfile& profile) { profile.ownedHeroes.push_back(OwnedHeroData::CreateNew("Mage_01")); });
    EXPECT_EQ(Register(kStarterHeroId, "starter0003").errorCode, "starter_already_registered");
}

}  // namespace
}  // namespace qv::test
