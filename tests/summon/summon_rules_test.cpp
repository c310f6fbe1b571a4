/*
 * Checks the rules around a roulette spin and a gem summon without making a whole roulette spin:
 * which rotation a date gives, when a stored one is trusted, how a roster is resolved, what a
 * stake costs and how rarities and shards are rolled. The roulette tests call the rule functions
 * directly on the signed-in profile, setting its fields first. Odds are checked by rolling many
 * times and comparing the shares with the chances that the rules report. The gem summon tests use
 * a profile counter of their own for pity and, for pulls, a small hero table.
 */
#include "base/clock.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/records/roulette_records.h"
#include "summon/gacha_probability_info.h"
#include "summon/roulette_manager.h"
#include "summon/summon_manager.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

using namespace RouletteManager;
using Roulette = test::SignedInTest;
using GemSummon = test::SignedInTest;
using test::MakeHero;

TEST_F(Roulette, TheCalendarAlternatesTwoRosters) {
    // Noon on 7 September is seven days after the first week began, so it falls in the second week
    // and gets the second roster.
    const RotationMetadata hard = GetFallbackRotation({2026, 9, 7, 12});
    EXPECT_EQ(hard.rotationId, "orrery_rotation_02");
    EXPECT_EQ(hard.rotationName, "Hard Campaign Roster");
    EXPECT_EQ(hard.rotationEndsUtc, "2026-09-14T00:00:00.000Z");
    // A date before the first week is given the first week instead of a negative one.
    EXPECT_EQ(GetFallbackRotation({2026, 1, 1}).rotationWeekId, "2026-08-31");
}

TEST_F(Roulette, ARotationMustAgreeWithTheCalendar) {
    // The number in the id needs no leading zero, and the id comes back as it was passed.
    EXPECT_EQ(TryGetRotationMetadata(2, "orrery_rotation_1", "2026-08-31")->rotationId, "orrery_rotation_1");
    // Version 1 accepts a third rotation for the third week. Version 2 has only two that
    // alternate, so that same week belongs to 01 again and 02 is refused below.
    EXPECT_EQ(TryGetRotationMetadata(1, "orrery_rotation_03", "2026-09-14")->rotationName, "Orrery Rotation 03");
    EXPECT_FALSE(TryGetRotationMetadata(2, "orrery_rotation_02", "2026-09-14"));
    // 1 September is inside a week but does not start one.
    EXPECT_FALSE(TryGetRotationMetadata(2, "orrery_rotation_01", "2026-09-01"));
    // Two weeks before the first, so the alternation would fit, but weeks that early are refused.
    EXPECT_FALSE(TryGetRotationMetadata(2, "orrery_rotation_01", "2026-08-17"));
    // The id and week are good under version 2; the unknown version alone makes this fail.
    EXPECT_FALSE(TryGetRotationMetadata(3, "orrery_rotation_01", "2026-08-31"));

    RouletteSpinRequest request{
        .rotationCatalogVersion = 2, .rotationId = "orrery_rotation_01", .rotationWeekId = "2026-08-31"};
    const RouletteSpinResult result{
        .rotationCatalogVersion = 2, .rotationId = request.rotationId, .rotationWeekId = request.rotationWeekId};
    EXPECT_TRUE(RotationMatches(request, result));
    // The result is unchanged, so the schema version alone turns the match into a refusal. At
    // version 5 even a result without any rotation passes.
    request.schemaVersion = 6;
    EXPECT_FALSE(RotationMatches(request, result));
    request.schemaVersion = 5;
    EXPECT_TRUE(RotationMatches(request, {}));
}

TEST_F(Roulette, OnlyOnlineIsASoundStoredRotationTrusted) {
    profile->rouletteRotationCatalogVersion = 2;
    profile->rouletteRotationId = "orrery_rotation_02";
    profile->rouletteRotationWeekId = "2026-09-07";
    profile->rouletteRotationStartsUtc = "2026-09-07T00:00:00Z";
    profile->rouletteRotationEndsUtc = "2026-09-14T00:00:00Z";
    EXPECT_FALSE(GetActiveRotation(*profile).serverTrusted);
    GoOnline();
    EXPECT_EQ(GetActiveRotation(*profile).rotationWeekId, "2026-09-07");
    // The end must be exactly the start plus seven days; one second more and the stored rotation
    // is no longer trusted.
    profile->rouletteRotationEndsUtc = "2026-09-14T00:00:01Z";
    EXPECT_FALSE(GetActiveRotation(*profile).serverTrusted);
}

TEST_F(Roulette, ARosterThatLacksAHeroIsBuiltAgain) {
    std::vector<HeroData> heroes;
    // Eight of the nine heroes on the wheel. The one for segment 0 is left out.
    for (const char* name : {"Duzoror", "Seraphine", "Ruvo", "Divov", "Diza", "Aeryn", "Garrik", "CASSIAN"})
        heroes.push_back(MakeHero(name));
    test::InstallHeroes(heroes);
    const RotationMetadata classic = GetFallbackRotation(RotationEpochUtc());
    test::ExpectError("Missing catalog hero Dedadev (asset Warrior_01) at segment 0.");
    EXPECT_EQ(GetWheelHeroes(classic).size(), 8u);

    // MakeHero turns this into the id Warrior_01, the asset that the error names, so segment 0 is
    // found by its id although the display name differs.
    heroes.push_back(MakeHero("Warrior"));
    test::InstallHeroes(heroes);
    // The same rotation is asked for again: the short roster from before must not be reused once
    // the hero exists.
    const Roster roster = GetWheelHeroes(classic);
    ASSERT_EQ(roster.size(), 9u);
    EXPECT_EQ(roster[0]->name, "Warrior_01");
    // A name wins over the segment number: 0 is passed, but Diza sits at segment 4.
    EXPECT_EQ(ResolveHero("Diza", 0, roster), roster[4]);
    EXPECT_EQ(ResolveHero("", 8, roster)->heroName, "Duzoror");
}

TEST_F(Roulette, ASpinIsFreeThenASigilThenGems) {
    Clock::SetVirtual(RotationEpochUtc());
    profile->orrerySigilBalance = 1;
    EXPECT_EQ(PaymentModeFor(*profile, Stake::X1), "onboarding_free");
    // An unused free spin takes nothing off a larger stake.
    EXPECT_EQ(CostFor(*profile, Stake::X5), 240);
    profile->rouletteFreeSpinUsed = true;
    EXPECT_EQ(PaymentModeFor(*profile, Stake::X1), "sigil");
    EXPECT_TRUE(CanAfford(*profile, Stake::X1));
    profile->orrerySigilBalance = 0;
    profile->gems = 50;
    EXPECT_TRUE(CanAfford(*profile, Stake::X1));
    // Prices are lower in the first week. Seven days later 50 gems no longer pay for one pull, and
    // ten cost 900 instead of 450.
    Clock::Advance(TimeSpan::FromDays(7));
    EXPECT_FALSE(CanAfford(*profile, Stake::X1));
    EXPECT_EQ(CostFor(*profile, Stake::X10), 900);
}

TEST_F(Roulette, RollsFollowTheOddsThatAreShown) {
    const HeroData rare = MakeHero("R"), epic = MakeHero("E", Rarity::Epic),
                   legendary = MakeHero("L", Rarity::Legendary);
    constexpr int kRolls = 20'000;
    // The counter holds the pulls already made, so 39 means that the fortieth comes next, still at
    // 2%. From there each pull adds five points: the 59th has 2 + 19 x 5 = 97%, and the sixtieth
    // is certain.
    for (const auto& [counter, chance] : {std::pair(39, 0.02f), {40, 0.07f}, {58, 0.97f}, {59, 1.0f}}) {
        profile->roulettePityCounter = counter;
        EXPECT_FLOAT_EQ(NextLegendaryChance(*profile), chance);
        std::map<Rarity, float> share;
        for (int roll = 0; roll < kRolls; ++roll) {
            share[PickRarity(counter + 1, {&rare, &epic, &legendary}, counter + 1 >= HARD_PITY_SPIN)] += 1.0f / kRolls;
        }
        // With 20,000 rolls the standard error of a share is at most about 0.0035, so a tolerance
        // of 0.01 leaves nearly three of them.
        for (const Rarity rarity : EnumValues<Rarity>())
            EXPECT_NEAR(share[rarity], NextOddsFor(rarity, *profile), 0.01) << counter;
    }
    // Even a forced Legendary is not returned when the roster has no Legendary hero to give.
    EXPECT_NE(PickRarity(80, {&rare}, true), Rarity::Legendary);

    std::map<int, float> shards;
    for (int roll = 0; roll < kRolls; ++roll) shards[RollSingleShardDrop()] += 1.0f / kRolls;
    for (int amount = 0; amount <= 11; ++amount) EXPECT_NEAR(shards[amount], ShardDropChance(amount), 0.01) << amount;
    // Exactly zero, not merely close: these amounts never drop, so nothing was ever added to them.
    EXPECT_EQ(shards[7] + shards[8] + shards[9], 0);
}

TEST_F(Roulette, TheDisclosureListsEachRarityInItsColour) {
    const auto lines = Split(GachaProbabilityInfo::GetDisclosureText(), '\n');
    ASSERT_EQ(lines.size(), 10u);
    // The share of a rarity is split evenly among its heroes: 62.0 / 4 = 15.50.
    EXPECT_EQ(lines[3],
              "<color=#80E580>Uncommon</color>: 62.0% <size=20><i>4 heroes; 15.50% each at base odds</i></size>");
}

TEST_F(GemSummon, TakesItsPriceOnlyInFull) {
    profile->gems = 499;
    // Ten pulls take 450 of the 499 gems. The 49 left do not cover a single pull, and the refusal
    // leaves them in place.
    EXPECT_TRUE(SummonManager::TrySpendForX10(*profile));
    EXPECT_FALSE(SummonManager::TrySpendForSingle(*profile));
    EXPECT_EQ(profile->gems, 49);
}

TEST_F(GemSummon, HardPityGivesALegendaryAndEnoughShardsUnlockIt) {
    test::TrackedEvents events;
    test::InstallHeroes({MakeHero("Ignaris", Rarity::Legendary), MakeHero("Plain", Rarity::Common),
                         MakeHero("Grand", Rarity::Legendary)});
    // The next pull is the sixtieth, so it has to be Legendary.
    profile->legendaryPityCounter = 59;
    profile->AddShards("Grand", 9);
    const auto row = SummonManager::Pull().value();
    EXPECT_EQ(row.heroName, "Grand");
    EXPECT_TRUE(row.isNewUnlock);
    // Nine shards were held and the unlock uses ten, which leaves the pulled amount less one.
    EXPECT_EQ(profile->GetShardCount("Grand"), row.shardCount - 1);
    EXPECT_EQ(profile->legendaryPityCounter, 0);
    EXPECT_FALSE(profile->ownedGear.empty());
    // The event reports the count that this pull reached, while the profile has already gone back
    // to 0.
    EXPECT_EQ(events.Last("summon_result")["pity_counter"], 60);

    for (int batch = 0; batch < 30; ++batch) EXPECT_EQ(SummonManager::PullX10().size(), 10u);
    // Ignaris is Legendary and in the table, yet 300 more pulls give no shard of it.
    EXPECT_EQ(profile->GetShardCount("Ignaris"), 0);
    EXPECT_EQ(profile->ownedHeroes.size(), 2u);
}

}  // namespace
}  // namespace qv
