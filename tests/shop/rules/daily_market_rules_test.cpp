/*
 * Checks the daily market's rules on plain profiles, with no screen or server, passing the time in
 * explicitly. A day is held in the profile as a seed, a start time, a gift and the offers bought;
 * the board is built from that state whenever it is asked for. Buying, claiming and rerolling
 * change the profile and answer with a short result code. The texts, keys and icons that the
 * market shows are checked at the end.
 */
#include "shop/rules/daily_market_rules.h"
#include "shop/rules/shop_icon_registry.h"

#include <gtest/gtest.h>

#include <set>

#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

// A fixed moment, so that no result depends on the day the tests run.
const DateTime kNow = *DateTime::Parse("2026-12-26T12:00:00Z");

// A profile in the middle of an open day: seed and start time are set, and the gift is rolled from
// the same seed. The player id is set too, since purchase keys contain it.
PlayerProfile OpenMarket(int seed = 1234) {
    PlayerProfile profile;
    profile.playerId = "player-1";
    profile.dailyMarketSeed = seed;
    profile.dailyMarketLastRefreshUtc = kNow.ToIso();
    DailyMarket::PrepareMarketResetGift(profile, seed);
    return profile;
}

// The hash starts at 23 and for each character multiplies by 31 and adds its code. For "abc":
// 23*31+97 = 810, 810*31+98 = 25208, 25208*31+99 = 781547. An empty text leaves the 23.
TEST(DailyMarketRulesTest, TheHashAndTheGeneratorGiveTheirFixedValues) {
    EXPECT_EQ(DailyMarket::StableHash(""), 23);
    EXPECT_EQ(DailyMarket::StableHash("abc"), 781547);
    SeededRandom random(0);
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i) draws.push_back(random.Next(100));
    EXPECT_EQ(draws, (std::vector<int>{72, 81, 76, 55, 20}));
}

// Rolls 399 seeds and compares the set of keys as a whole, so a key missing from the table fails
// just like an unexpected one. Ore comes in even amounts from 8 to 16.
TEST(DailyMarketRulesTest, TheGiftRollsFromItsTable) {
    std::set<std::string> keys;
    for (int seed = 1; seed < 400; ++seed) {
        const MarketGift gift = DailyMarket::RollMarketResetGift(seed);
        keys.insert(gift.key);
        if (gift.key == "Gold") EXPECT_TRUE(gift.amount == 500 || gift.amount == 750 || gift.amount == 1000);
        if (gift.key == "UpgradeIronOre") EXPECT_TRUE(gift.amount >= 8 && gift.amount <= 16 && gift.amount % 2 == 0);
        if (gift.key == "SkillTomeUncommon") EXPECT_EQ(gift.amount, 1);
    }
    EXPECT_EQ(keys, (std::set<std::string>{"Gold", "UpgradeIronOre", "UpgradeSteelIngot", "SkillTomeUncommon",
                                           "RelicShardUncommon"}));
}

TEST(DailyMarketRulesTest, ABoardIsTheGiftAndEightOffersTheSameAllDay) {
    ASSERT_TRUE(HeroDatabase::EnsureLoaded());
    PlayerProfile profile = OpenMarket();
    const auto board = DailyMarket::BuildBoard(&profile, HeroDatabase::AllHeroes(), kNow);
    ASSERT_EQ(board.size(), 9u);
    EXPECT_TRUE(board[0].freeGift);
    EXPECT_EQ(board[0].itemId, DailyMarket::MarketFreeGiftItemId);
    int heroes = 0;
    // Starts at 1 because entry 0 is the free gift. Four of the eight offers must be hero shards,
    // and two heroes must not appear among them.
    for (size_t i = 1; i < board.size(); ++i) {
        heroes += board[i].IsHeroShards();
        EXPECT_NE(board[i].rewardHeroShardName, "Zirezo");
        EXPECT_NE(board[i].rewardHeroShardName, "Ignaris");
    }
    EXPECT_EQ(heroes, 4);

    const auto later = DailyMarket::BuildBoard(&profile, HeroDatabase::AllHeroes(), kNow.AddMinutes(90));
    for (size_t i = 0; i < board.size(); ++i) EXPECT_EQ(later[i].itemId, board[i].itemId);
    EXPECT_EQ(DailyMarket::BuildBoard(&profile, {}, kNow).size(), 9u);  // no heroes: eight materials
}

TEST(DailyMarketRulesTest, AnOfferSellsOnceADayAndARerollKeepsTheDayAndTheGift) {
    ASSERT_TRUE(HeroDatabase::EnsureLoaded());
    PlayerProfile profile = OpenMarket();
    profile.gems = 1000;
    const auto board = DailyMarket::BuildBoard(&profile, HeroDatabase::AllHeroes(), kNow);
    // Refers to the board built before the purchase, which does not change with the profile.
    // Whether the offer is sold out has to be read from a newly built board, as done below.
    const MarketOffer& offer = board[1];
    EXPECT_EQ(DailyMarket::BuyOffer(profile, offer), "ok");
    EXPECT_EQ(profile.gems, 1000 - offer.priceGems);
    EXPECT_EQ(DailyMarket::BuyOffer(profile, offer), "already_bought");
    // The gift is on the board but can't be bought; it is taken through ClaimGift.
    EXPECT_EQ(DailyMarket::BuyOffer(profile, board[0]), "invalid_offer");
    EXPECT_TRUE(DailyMarket::BuildBoard(&profile, HeroDatabase::AllHeroes(), kNow)[1].soldOut);

    EXPECT_EQ(DailyMarket::ClaimGift(profile), "ok");
    EXPECT_EQ(DailyMarket::ClaimGift(profile), "already_claimed");
    const std::string dayStart = profile.dailyMarketLastRefreshUtc;
    const int seed = profile.dailyMarketSeed;
    // A reroll changes the seed and forgets the purchases, but keeps the start of the day and the
    // claimed gift. It therefore neither delays the next day nor yields a second gift.
    EXPECT_EQ(DailyMarket::Refresh(profile, kNow), "ok");
    EXPECT_NE(profile.dailyMarketSeed, seed);
    EXPECT_EQ(profile.dailyMarketLastRefreshUtc, dayStart);
    EXPECT_TRUE(profile.dailyMarketFreeRewardClaimed);
    EXPECT_TRUE(profile.dailyMarketPurchasedOfferIds.empty());

    // Too few gems for a reroll: the refusal must leave the purse as it was.
    profile.gems = 49;
    EXPECT_EQ(DailyMarket::Refresh(profile, kNow), "not_enough_gems");
    EXPECT_EQ(profile.gems, 49);
}

TEST(DailyMarketRulesTest, ANewDayStartsAfterTwentyFourHoursAndNotWhenTheClockGoesBack) {
    PlayerProfile profile;
    // A profile that never had a market day counts as ready for one.
    EXPECT_TRUE(DailyMarket::IsDailyMarketRefreshReady(&profile, kNow));
    EXPECT_TRUE(DailyMarket::EnsureDailyMarketState(&profile, kNow, true));
    EXPECT_NE(profile.dailyMarketSeed, 0);
    EXPECT_TRUE(DailyMarket::HasClaimableDailyMarketGift(&profile));
    // The result tells whether the state was changed. 23 hours in, the day is still running, and a
    // clock set back must not start a new one.
    EXPECT_FALSE(DailyMarket::EnsureDailyMarketState(&profile, kNow.AddHours(23), true));
    EXPECT_FALSE(DailyMarket::EnsureDailyMarketState(&profile, kNow.AddHours(-5), true));
    // Five hours before the start, the wait is 24 + 5 = 29 hours.
    EXPECT_GT(DailyMarket::MarketRefreshRemaining(&profile, kNow.AddHours(-5)).TotalHours(), 24);

    profile.dailyMarketFreeRewardKey.clear();  // a day opened without a gift rolls one, for the same seed
    const int seed = profile.dailyMarketSeed;
    EXPECT_TRUE(DailyMarket::EnsureDailyMarketState(&profile, kNow.AddHours(1), true));
    EXPECT_EQ(profile.dailyMarketSeed, seed);
    EXPECT_FALSE(profile.dailyMarketFreeRewardKey.empty());

    // Exactly 24 hours is already enough, and the new day starts at that moment.
    EXPECT_TRUE(DailyMarket::EnsureDailyMarketState(&profile, kNow.AddHours(24), true));
    EXPECT_EQ(profile.dailyMarketLastRefreshUtc, kNow.AddHours(24).ToIso());
}

// Zero and negative spans both read as ready. Below an hour the text switches to minutes and
// two-digit seconds: 249 seconds give "4m 09s".
TEST(DailyMarketRulesTest, TheTimerAndTheGiftTexts) {
    const std::pair<TimeSpan, std::string> cases[] = {{TimeSpan{}, "Ready now"},
                                                      {TimeSpan::FromSeconds(-5), "Ready now"},
                                                      {TimeSpan::FromMinutes(23 * 60 + 59), "23h 59m"},
                                                      {TimeSpan::FromSeconds(4 * 60 + 9), "4m 09s"},
                                                      {TimeSpan::FromSeconds(59), "0m 59s"}};
    for (const auto& [span, text] : cases) EXPECT_EQ(DailyMarket::FormatMarketRemaining(span), text);
    EXPECT_EQ(DailyMarket::MarketGiftLabel("Gold", 1000), "1,000 Gold");
    EXPECT_EQ(DailyMarket::MarketGiftValueText("UpgradeIronOre", 12), "Iron Ore x12");
    // The last pair has no friendly name, so the key comes back unchanged.
    for (const auto& [key, name] : {std::pair{"UpgradeMaterial", "Ethereal Gemstone"},
                                    {"SkillTomeRare", "Rare Skill Tome"},
                                    {"RelicShardLegendary", "Legendary Relic Shard"},
                                    {"HeroShard:Ruvo", "HeroShard:Ruvo"}})
        EXPECT_EQ(DailyMarket::FriendlyItemName(key), name);
    PlayerProfile profile;
    profile.playerId = "a.b@c";
    // The dot and the at sign in the player id become underscores, while the minus sign of the
    // seed stays.
    EXPECT_EQ(DailyMarket::BuildMarketPurchaseKey(&profile, "-7", "market_x"), "daily_gem_market_v1_a_b_c_-7_market_x");
}

// Unknown names must still give an icon: an item falls back to the gem and a hero to the general
// shard icon.
TEST(DailyMarketRulesTest, AnOffersIconIsItsHerosPortraitItsItemsOrTheRegistrysGold) {
    const ShopIconRegistry* icons = ShopIconRegistry::Load();
    ASSERT_TRUE(icons);
    EXPECT_EQ(DailyMarket::OfferIcon({.rewardItemKey = "Gold"}), icons->goldIcon);
    EXPECT_EQ(DailyMarket::OfferIcon({.rewardItemKey = "NoSuchItem"}), "icon/gem");
    EXPECT_EQ(DailyMarket::OfferIcon({.rewardHeroShardName = "NoSuchHero"}), "icon/hero_shard");
}

}  // namespace
}  // namespace qv
