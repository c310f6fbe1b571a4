// A spin rolled on the device: what it charges, what it grants and what it reports.
#include "summon/rules/roulette_spin.h"
#include "base/clock.h"
#include "base/random.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_progress.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using namespace RouletteManager;

// Every test starts inside the first rotation week with a fixed seed, 10,000 gems and the free
// spin already used, so a spin is paid for unless the test changes that.
class DeviceSpin : public test::SignedInTest {
protected:
    DeviceSpin() {
        Clock::SetVirtual(RotationEpochUtc() + TimeSpan::FromDays(1));
        Random::Seed(11);
        profile->gems = 10'000;
        profile->rouletteFreeSpinUsed = true;
    }
    const HeroData* Hero(std::string_view name) { return HeroDatabase::GetByNameOrId(name); }
    // Adds a new owned copy of the hero and raises it to six stars. The second line relies on
    // back() being the copy that was just pushed.
    void MaxOut(const HeroData* hero) {
        profile->ownedHeroes.push_back(OwnedHeroData::CreateNew(hero->name));
        profile->ownedHeroes.back().stars = 6;
    }
    // Every Uncommon, Rare and Epic hero of the week at six stars, so that none can be the focus.
    void MaxOutFocusChoices() {
        for (const HeroData* hero : GetWheelHeroes(*profile))
            if (hero->rarity != Rarity::Legendary) MaxOut(hero);
    }
};

TEST_F(DeviceSpin, TheFirstSpinIsFreeAndAdvancesOnlyPity) {
    test::TrackedEvents events;
    // The fixture marks the free spin as used, so it is handed back here.
    profile->rouletteFreeSpinUsed = false;
    ASSERT_TRUE(SetFocusHero(*profile, Hero("Garrik")));
    const auto result = Spin(Stake::X1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->paymentMode, "onboarding_free");
    EXPECT_EQ(profile->gems, 10'000);
    EXPECT_TRUE(profile->rouletteFreeSpinUsed);
    EXPECT_EQ(result->focusProgressAdded, 0);
    EXPECT_EQ(result->rewards.size(), 1u);
    // A Legendary sets the counter back to 0; any other hero moves it from 0 to 1.
    EXPECT_EQ(profile->roulettePityCounter, result->hero->rarity == Rarity::Legendary ? 0 : 1);
    EXPECT_EQ(events.Count("gems_spent"), 0);
    EXPECT_EQ(events.Last("roulette_spin")["was_free_spin"], true);
    // The calendar's rotation is written into the profile too.
    EXPECT_EQ(profile->rouletteRotationWeekId, "2026-08-31");
    EXPECT_EQ(profile->orreryContractProgress, 1);
}

// With 55 pulls behind it, a batch of ten covers pulls 56 to 65. Pull index 4 is therefore the
// sixtieth: 55 + 4 + 1 = 60.
TEST_F(DeviceSpin, HardPityForcesTheSixtiethPull) {
    ASSERT_TRUE(SetFocusHero(*profile, Hero("Garrik")));
    profile->roulettePityCounter = 55;
    for (int seed = 0; seed < 20; ++seed) {
        Random::Seed(seed);
        // Set again for each seed, because the batch before has moved the counter.
        profile->roulettePityCounter = 55;
        const auto result = Spin(Stake::X10);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->rewards.size(), 10u);
        const auto first = std::ranges::find_if(
            result->rewards, [](const SpinReward& reward) { return reward.hero->rarity == Rarity::Legendary; });
        ASSERT_NE(first, result->rewards.end());
        // Ordinary odds may give a Legendary at index 0 to 3. That pull restarts the count, so
        // hard pity counts as hit only when the first Legendary sits exactly at index 4.
        EXPECT_LE(first->pullIndex, 4);
        EXPECT_EQ(first->hitHardPity, first->pullIndex == 4);
        EXPECT_EQ(first->nominalShards, LEGENDARY_SHARDS_PER_PULL);
        // After the first Legendary at most nine pulls are left, too few to reach sixty again, so
        // the flag of the batch agrees with that of its first Legendary.
        EXPECT_EQ(result->hitHardPity, first->pullIndex == 4);
    }
    // Twenty batches at 450 cost 9,000 of the 10,000 gems, so no seed runs short.
    EXPECT_EQ(profile->gems, 10'000 - 20 * 450);
}

TEST_F(DeviceSpin, PaidPullsFillTheFocusTrack) {
    const HeroData* garrik = Hero("Garrik");
    ASSERT_TRUE(SetFocusHero(*profile, garrik));
    // Five paid pulls on top of 15 make 20, which fills the track: one claim is granted and the
    // progress returns to 0.
    profile->rouletteFocusProgress = 15;
    const int before = profile->GetShardCount("Garrik");
    const auto result = Spin(Stake::X5);
    ASSERT_TRUE(result);
    EXPECT_EQ(profile->gems, 10'000 - 240);
    EXPECT_EQ(result->focusProgressAdded, 5);
    ASSERT_TRUE(result->focusReward);
    EXPECT_EQ(result->focusReward->hero, garrik);
    EXPECT_EQ(result->focusReward->nominalShards, FOCUS_SHARDS_UNCOMMON);
    EXPECT_EQ(result->focusClaimsGranted, 1);
    EXPECT_EQ(profile->rouletteFocusProgress, 0);
    // Garrik is on the wheel as well, so ordinary pulls may add shards beside the focus reward and
    // have to be counted apart.
    int pulledGarrik = 0;
    for (const SpinReward& reward : result->rewards)
        if (reward.hero == garrik) pulledGarrik += reward.shardsAwarded;
    // Unlocking a hero uses up ten shards. If Garrik became owned during the spin, those ten are
    // added back before the two sides are compared.
    EXPECT_EQ(profile->GetShardCount("Garrik") + (profile->OwnsHero("Garrik") ? 10 : 0),
              before + pulledGarrik + FOCUS_SHARDS_UNCOMMON);
    // The totals add up every grant of the spin.
    int offered = result->focusReward->nominalShards + result->contractReward.value_or(ContractReward{}).nominalShards;
    for (const SpinReward& reward : result->rewards) offered += reward.nominalShards;
    EXPECT_EQ(result->shardsOfferedTotal, offered);
}

TEST_F(DeviceSpin, MaxedHeroesGiveEssenceAndNeedNoFocus) {
    // This helper passes over Legendary heroes, so Duzoror is maxed separately below. After that
    // no pull can award a shard.
    MaxOutFocusChoices();
    MaxOut(Hero("Duzoror"));
    // Written straight into the profile, as a choice left over from before the heroes were maxed.
    // The spin clears it and goes ahead without a focus.
    profile->rouletteFocusHeroId = "Garrik";
    profile->AddShards("Garrik", 30);
    const auto result = Spin(Stake::X10);
    ASSERT_TRUE(result);
    EXPECT_TRUE(profile->rouletteFocusHeroId.empty());
    EXPECT_EQ(result->focusEligibleHeroCount, 0);
    EXPECT_EQ(result->shardsAwardedTotal, 0);
    EXPECT_EQ(result->preexistingExcessConvertedToEssence, 30);
    EXPECT_EQ(profile->GetShardCount("Garrik"), 0);
    // Shards turn into essence one for one, both those just offered and the 30 already held. If
    // the pulls offered 40, the essence would be 70.
    EXPECT_EQ(result->orreryEssenceAwarded, result->shardsOfferedTotal + 30);
    EXPECT_EQ(profile->orreryEssenceBalance, result->orreryEssenceAwarded);
    // The balance field and the inventory item hold the same amount, and a spin has to move both
    // together.
    EXPECT_EQ(profile->GetItemCount("OrreryEssence"), profile->orreryEssenceBalance);
}

TEST_F(DeviceSpin, RefusesWithoutChargingAnything) {
    test::TrackedEvents events;
    // A focus hero is needed while one can be chosen.
    EXPECT_FALSE(Spin(Stake::X1));
    ASSERT_TRUE(SetFocusHero(*profile, Hero("Garrik")));
    // One gem short of the 450 that ten pulls cost.
    profile->gems = 449;
    EXPECT_FALSE(Spin(Stake::X10));
    profile->gems = 10'000;
    profile->orrerySigilBalance = 1;  // the balance says so, the inventory does not
    // The gems would cover this spin, yet it is refused rather than charged to them when the sigil
    // cannot be taken from the inventory.
    EXPECT_FALSE(Spin(Stake::X1));
    EXPECT_EQ(profile->orrerySigilBalance, 1);
    EXPECT_EQ(profile->roulettePityCounter, 0);
    EXPECT_EQ(profile->gems, 10'000);
    EXPECT_TRUE(events.Names().empty());

    // Now inventory and balance agree, so the same call goes through: the sigil balance falls from
    // 1 to 0 and the gems stay as they were.
    profile->AddItem("OrrerySigil", 1);
    ASSERT_TRUE(Spin(Stake::X1));
    EXPECT_EQ(profile->orrerySigilBalance, 0);
    EXPECT_EQ(profile->gems, 10'000);
}

TEST_F(DeviceSpin, ReportsEachPullThenTheSummary) {
    test::TrackedEvents events;
    ASSERT_TRUE(SetFocusHero(*profile, Hero("Garrik")));
    const auto result = Spin(Stake::X5);
    ASSERT_TRUE(result);
    std::vector<std::string> names = events.Names();
    // Whether a hero is unlocked depends on the roll, so these events are removed before the order
    // is checked.
    std::erase_if(names, [](const std::string& name) { return name == "hero_unlocked"; });
    // At least one payment, five pulls and one summary.
    ASSERT_GE(names.size(), 7u);
    EXPECT_EQ(names.front(), "gems_spent");
    EXPECT_EQ(std::count(names.begin(), names.end(), "roulette_pull"), 5);
    EXPECT_EQ(names.back(), "roulette_spin");
    const Json spin = events.Last("roulette_spin");
    EXPECT_EQ(spin["stake"], "X5");
    EXPECT_EQ(spin["cost_gems"], 240);
    EXPECT_EQ(spin["pity_after_batch"], profile->roulettePityCounter);
    EXPECT_FALSE(spin.Has("treatment_applied"));
    // Pull indices count from zero, so the third event carries 2.
    EXPECT_EQ(events.Named("roulette_pull")[2]["pull_index"], 2);
}

TEST_F(DeviceSpin, AnIncompleteRosterIsNoSpin) {
    // This replaces the whole hero table, so the other heroes of the week's wheel can no longer be
    // found. The spin has to stop before it takes payment.
    test::InstallHeroes({test::MakeHero("Garrik", Rarity::Uncommon)});
    test::ExpectError("Missing catalog hero");
    EXPECT_FALSE(Spin(Stake::X1));
    EXPECT_EQ(profile->gems, 10'000);
}

}  // namespace
}  // namespace qv
