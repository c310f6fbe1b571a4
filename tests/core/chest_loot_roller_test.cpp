/*
 * Checks what chests roll and grant, how their keys are named and pictured, and which heroes the
 * shard economy may hand out. Rolls are random, so those tests repeat the draw and check ranges or
 * the set of results. The other tests install a small hero list first, because shard keys are
 * resolved against it. Refusals and unknown chests are also checked through the log.
 */
#include <gmock/gmock.h>

#include <set>
#include "core/heroes/hero_shard_economy.h"
#include "core/loot/chest_loot_roller.h"
#include "core/records/reward_records.h"
#include "support/builders.h"
#include "support/test_log.h"

namespace qv::test {
namespace {

using Loot = ChestLootRoller;

TEST(ChestLoot, WoodenChestNamesOneOfItsFourHeroes) {
    std::set<std::string> shardKeys;
    // At 25% each, a given hero is missed by all hundred rolls with a chance of 0.75^100, about 3
    // in 10^13, so the test does not fail by bad luck.
    for (int i = 0; i < 100; ++i) {
        const auto drops = Loot::Roll("Wooden Chest");
        // The order of the drops matters: gold comes first and the hero shard third.
        ASSERT_EQ(drops.size(), 4u);
        ASSERT_TRUE(drops[0].isGold && drops[0].amount >= 800 && drops[0].amount <= 1200);
        shardKeys.insert(drops[2].key);
    }
    // The set is sorted, so the names are expected alphabetically here, while the disclosure below
    // keeps its own order.
    EXPECT_THAT(shardKeys,
                testing::ElementsAre("HeroShard:Aeryn", "HeroShard:Cassian", "HeroShard:Dedadev", "HeroShard:Garrik"));
    EXPECT_EQ(Loot::HeroShardOddsDisclosure("HeroShard:Uncommon"),
              "RANDOM HERO: Aeryn, Dedadev, Cassian, Garrik - 25% EACH");
}

TEST(ChestLoot, UnknownChestPaysALittleGold) {
    // Chest names are case-sensitive: the lower-case form misses the table of "Wooden Chest" and
    // falls back to 500 gold.
    const auto drops = Loot::Roll("wooden chest");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].amount, 500);
    EXPECT_TRUE(WasLogged("No loot table for chest 'wooden chest'"));
}

TEST(ChestLoot, GrantRefusesExclusiveShardsAndPaysTheRest) {
    // The hero list is empty on purpose: the epic key must still resolve to Seraphine.
    InstallHeroes({});
    ExpectError("Refused exclusive hero shards from a generic chest: Seren");
    PlayerProfile profile;
    // Each drop takes a different path. Seren is refused, "epic" resolves to a hero despite its
    // lower case, and the Common key stays an item in the inventory. The negative gold is ignored,
    // since adding it would leave 61 and not 70. The last drop pays gems.
    Loot::Grant(profile, Loot::FromServerDrops({{"HeroShard:Seren", 5},
                                                {"HeroShard:epic", 3},
                                                {"HeroShard:Common", 2},
                                                {"", 70, true},
                                                {"", -9, true},
                                                {"", 4, false, true}}));
    EXPECT_EQ(ToJsonText(profile.heroShards), R"([{"heroId":"Seraphine","count":3}])");
    EXPECT_EQ(profile.GetItemCount("HeroShard:Common"), 2);
    EXPECT_EQ(profile.gold, 70);
    EXPECT_EQ(profile.gems, 4);
}

TEST(ChestLoot, KeysAreNamedAndPictured) {
    const auto heroes = InstallHeroes({MakeHero("Vazada"), MakeHero("Seren"), MakeHero("Ruvo")});
    const std::pair<const char*, const char*> names[] = {{"HeroShard:Epic", "Random Epic Hero Shards"},
                                                         {"HeroShard:Common", "Random Hero Hero Shards"},
                                                         {"HeroShard:Ruvo", "Ruvo Shards"},
                                                         {"HeroShard:", "Hero Shards"},
                                                         {"UpgradeIronOre", "Iron Ore"},
                                                         {"Gold", "Gold"}};
    for (const auto& [key, name] : names) EXPECT_EQ(Loot::FriendlyName(key), name);

    // The preview passes over Vazada and Seren, although both are installed ahead of Ruvo.
    EXPECT_EQ(Loot::PreviewHeroForShardKey("HeroShard:Rare"), heroes[2]);
    EXPECT_EQ(Loot::PreviewHeroForShardKey("HeroShard:Seren"), nullptr);
    // A hero's name without the "HeroShard:" prefix is not a shard key.
    EXPECT_EQ(Loot::PreviewHeroForShardKey("Ruvo"), nullptr);
    EXPECT_EQ(Loot::RarityForHeroShardKey("HeroShard:Ruvo"), Rarity::Rare);
    // Duzoror is not installed, so the rarity of a key does not depend on the hero list.
    EXPECT_EQ(Loot::RarityForHeroShardKey("HeroShard:Duzoror"), Rarity::Legendary);
}

TEST(HeroShardEconomy, ExclusiveHeroesComeOnlyFromTheirOwnSources) {
    InstallHeroes({MakeHero("kragg"), MakeHero("Vaelith"), MakeHero("Ruvo"), MakeHero("Seren", Rarity::Epic)});
    // Kragg and Vaelith must never turn up. Even if Ruvo came up half the time, twenty draws in a
    // row would succeed only about once in a million runs.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(HeroShardEconomy::GetRandomHeroOfRarity(Rarity::Rare), "Ruvo");
    // Seren is the only epic hero installed and is exclusive, so nothing is left to pick and the
    // name is empty.
    EXPECT_EQ(HeroShardEconomy::GetRandomHeroOfRarity(Rarity::Epic), "");

    EXPECT_EQ(HeroShardEconomy::PickFromChapter(22), "Vaelith");
    EXPECT_EQ(HeroShardEconomy::PickFromChapter(10), "");
    EXPECT_EQ(HeroShardEconomy::GetBossStageShardChance(22), 1);
    EXPECT_EQ(HeroShardEconomy::GetBossStageShardChance(9), 0.33f);
    EXPECT_EQ(HeroShardEconomy::GetBossStageShardChance(25), 0);
    // The limit for chapter 5 includes 100: one hero is expected there and none at 101.
    EXPECT_EQ(HeroShardEconomy::GetExpectedHeroesForChapter(5, 100).size(), 1u);
    EXPECT_TRUE(HeroShardEconomy::GetExpectedHeroesForChapter(5, 101).empty());
}

}  // namespace
}  // namespace qv::test
