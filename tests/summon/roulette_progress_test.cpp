// The focus track, the Ignaris contract and the six-star cap, as a spin on the device applies them.
#include "summon/rules/roulette_progress.h"
#include "base/clock.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"

namespace qv {
namespace {

using namespace RouletteManager;

// The tests set the counters on the signed-in profile by hand, call the spin's rules directly and
// read back both the profile and the SpinResult. Nothing is rolled, so the expected numbers follow
// from the counters. The clock stands one day into the first week, because the roster, and with it
// the choice of focus, changes by the week.
class RouletteProgress : public test::SignedInTest {
protected:
    RouletteProgress() { Clock::SetVirtual(RotationEpochUtc() + TimeSpan::FromDays(1)); }
    const HeroData* Hero(std::string_view name) { return HeroDatabase::GetByNameOrId(name); }
    // Appends without looking for an earlier entry, so a test that changes a hero's stars clears
    // the list first.
    void Own(std::string_view name, int stars) {
        profile->ownedHeroes.push_back(OwnedHeroData::CreateNew(Hero(name)->name));
        profile->ownedHeroes.back().stars = stars;
    }
    SpinResult result;
};

TEST_F(RouletteProgress, SixStarNeedByStars) {
    const HeroData* garrik = Hero("Garrik");
    EXPECT_EQ(GrossShardsNeededForSixStars(profile.get(), garrik), 240);
    // The need is the cost of all the stars still missing: 240 before the unlock, 230 after it,
    // and 100 less at five stars than at three. Past the cap it stays 0 and does not go negative.
    for (auto [stars, need] : std::vector<std::pair<int, int>>{{1, 230}, {3, 190}, {5, 90}, {6, 0}, {7, 0}}) {
        profile->ownedHeroes.clear();
        Own("Garrik", stars);
        EXPECT_EQ(GrossShardsNeededForSixStars(profile.get(), garrik), need) << stars;
    }
}

TEST_F(RouletteProgress, FocusClaimsPayShardsUpToTheNeedThenEssence) {
    const HeroData* divov = Hero("Divov");  // rare: 4 shards a claim
    ASSERT_EQ(divov->rarity, Rarity::Rare);
    Own("Divov", 5);
    profile->AddShards("Divov", 89);  // one short of six stars
    profile->rouletteFocusProgress = 45;
    // 45 points pay two claims of 20 and leave 5. The claims offer 2 × 4 = 8 shards; only 1 is
    // still needed, so 7 become essence.
    GrantEarnedFocusRewards(*profile, result, divov);
    ASSERT_TRUE(result.focusReward);
    EXPECT_EQ(result.focusReward->claimCount, 2);
    EXPECT_EQ(result.focusReward->shardsAwarded, 1);
    EXPECT_EQ(result.focusReward->essenceAwarded, 7);
    EXPECT_EQ(profile->rouletteFocusProgress, 5);
    // The balance is held both in this field and as an inventory item, and a grant has to move the
    // two together.
    EXPECT_EQ(profile->orreryEssenceBalance, 7);
    EXPECT_EQ(profile->GetItemCount("OrreryEssence"), 7);

    // At most ten claims in one spin.
    SpinResult many;
    profile->rouletteFocusProgress = 260;
    GrantEarnedFocusRewards(*profile, many, divov);
    // 260 points would cover 13 claims; ten take 200, and the other 60 stay banked.
    EXPECT_EQ(many.focusClaimsGranted, 10);
    EXPECT_EQ(profile->rouletteFocusProgress, 60);
}

TEST_F(RouletteProgress, TheSweepKeepsOnlyWhatAHeroCanUse) {
    Own("Garrik", 6);
    profile->AddShards("Garrik", 30);
    profile->AddShards("Aeryn", 250);  // not owned: 240 are of use
    profile->AddShards("Ignaris", 5);
    // Garrik needs nothing more, so all 30 go, and Aeryn gives up 250 - 240 = 10: 40 essence from
    // two entries.
    SweepLocalPreexistingExcess(*profile, result, GetWheelHeroes(*profile));
    EXPECT_EQ(profile->GetShardCount("Garrik"), 0);
    EXPECT_EQ(profile->GetShardCount("Aeryn"), 240);
    EXPECT_EQ(profile->GetShardCount("Ignaris"), 5);
    EXPECT_EQ(result.preexistingExcessConvertedToEssence, 40);
    EXPECT_EQ(result.preexistingExcessSweep.size(), 2u);
    EXPECT_TRUE(result.preexistingExcessSweepApplied);
}

TEST_F(RouletteProgress, TheContractCompletesEverySixtyPulls) {
    profile->orreryContractProgress = 55;
    profile->orreryContractRewardsGranted = 2;
    profile->orreryContractRepeatable = true;
    // 55 + 10 = 65 pulls complete one cycle and carry 5 over. Two were already granted, so this is
    // the third, and both cycle numbers name it.
    AdvanceLocalIgnarisContract(*profile, result, 10);
    ASSERT_TRUE(result.contractReward);
    EXPECT_EQ(result.contractReward->firstCycleNumber, 3);
    EXPECT_EQ(result.contractReward->cycleNumber, 3);
    EXPECT_EQ(result.contractReward->nominalShards, 90);
    EXPECT_EQ(profile->orreryContractProgress, 5);
    EXPECT_EQ(profile->orreryContractRewardsGranted, 3);

    // A completion from before completions were counted counts once, and progress starts again.
    SpinResult old;
    profile->orreryContractRewardsGranted = 0;
    profile->orreryContractCompleted = true;
    profile->orreryContractProgress = 40;
    AdvanceLocalIgnarisContract(*profile, old, 1);
    // The reset comes before the starting progress is noted, so the result reports 0 and not the
    // stored 40.
    EXPECT_EQ(old.orreryContractProgressBefore, 0);
    EXPECT_EQ(profile->orreryContractRewardsGranted, 1);
    EXPECT_EQ(profile->orreryContractProgress, 1);
}

TEST_F(RouletteProgress, WithoutIgnarisTheContractWaitsAtTheLastPull) {
    std::vector<const HeroData*> heroes = HeroDatabase::AllHeroes();
    std::erase_if(heroes, [](const HeroData* hero) { return hero->heroName == "Ignaris"; });
    HeroDatabase::SetCatalogue(heroes);
    test::ExpectError("Ignaris is missing");
    profile->orreryContractProgress = 58;
    // 58 + 5 would pass 60, but with no hero to pay, the cycle must not be used up. Progress is
    // held one pull short instead.
    AdvanceLocalIgnarisContract(*profile, result, 5);
    EXPECT_FALSE(result.contractReward);
    EXPECT_EQ(profile->orreryContractProgress, 59);
}

TEST_F(RouletteProgress, OnlyAnUnfinishedNonLegendaryRosterHeroCanBeTheFocus) {
    EXPECT_TRUE(SetFocusHero(*profile, Hero("Garrik")));
    EXPECT_FALSE(SetFocusHero(*profile, Hero("Duzoror")));  // legendary
    EXPECT_FALSE(SetFocusHero(*profile, Hero("Morgrim")));  // next week's roster
    Own("Aeryn", 6);
    EXPECT_FALSE(SetFocusHero(*profile, Hero("Aeryn")));
    EXPECT_EQ(profile->rouletteFocusHeroId, "Garrik");
    // Of the nine heroes on the wheel, legendary Duzoror and finished Aeryn drop out.
    EXPECT_EQ(FocusEligibleHeroCount(profile.get()), 7);
}

}  // namespace
}  // namespace qv
