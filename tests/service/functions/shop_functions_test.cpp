// The shop and the daily gem market as the service answers them: the prices, grants and boards of the offline game's
// rules, refusals that change nothing, and granted requests answered again without granting twice.
#include "core/definitions/hero_database.h"
#include "core/records/offer_records.h"
#include "core/records/shop_records.h"
#include "function_fixture.h"
#include "shop/rules/daily_market_rules.h"

namespace qv::test {
namespace {

// Each test starts from 1,000 gems and no gold, so the expected balances can be written as plain
// numbers. The helpers below take the request id from the caller: repeating an id asks for the
// earlier answer again, and a new id asks for a new purchase, opening or claim.
class ShopFunctionsTest : public FunctionTest {
protected:
    ShopFunctionsTest() {
        ChangeProfile([](PlayerProfile& profile) {
            profile.gems = 1'000;
            profile.gold = 0;
        });
    }
    // The tutorial flag turns the same call into a request for the free tutorial chest. Left at
    // false, the item is paid for with gems.
    ShopPurchaseResult Buy(std::string itemId, std::string id, bool tutorial = false) {
        return CallFor<ShopPurchaseResult>(
            "PurchaseShopItem",
            ShopPurchaseRequest{.requestId = std::move(id), .itemId = std::move(itemId), .tutorialOffer = tutorial});
    }
    // A chest is named here by its inventory key, such as "Wooden Chest", and not by the shop id
    // it was bought under, "chest_wooden".
    ChestOpenResult Open(std::string chest, std::string id) {
        return CallFor<ChestOpenResult>("OpenTrustedChest",
                                        ChestOpenRequest{.requestId = std::move(id), .chestItemKey = std::move(chest)});
    }
    // The function name and the action travel separately, so a test can send a pair that does not
    // fit, such as "buy" to ClaimDailyMarketGift. Requests that concern no single offer leave the
    // item id empty.
    DailyMarketResult Market(const std::string& function, std::string action, std::string itemId, std::string id) {
        return CallFor<DailyMarketResult>(
            function,
            DailyMarketRequest{.requestId = std::move(id), .action = std::move(action), .itemId = std::move(itemId)});
    }
};

TEST_F(ShopFunctionsTest, AGoldPackIsPaidOnceAtTheCataloguePrice) {
    const ShopPurchaseResult bought = Buy("gold_small", "buy-1");
    ASSERT_TRUE(bought.success) << bought.errorCode;
    EXPECT_EQ(bought.gemsSpent, 100);
    EXPECT_EQ(bought.goldGranted, 5'000);
    // Stops the test here when the answer carries no profile, because the next line reads through
    // it.
    ASSERT_TRUE(bought.trustedProfile);
    EXPECT_EQ(bought.trustedProfile->gems, 900);

    // The same id and item count as one purchase. A second grant would leave 800 gems and 10,000
    // gold in the stored profile instead of 900 and 5,000.
    const ShopPurchaseResult again = Buy("gold_small", "buy-1");
    EXPECT_TRUE(again.success && again.alreadyProcessed);
    EXPECT_EQ(Profile().gems, 900);
    EXPECT_EQ(Profile().gold, 5'000);
    EXPECT_EQ(Buy("gold_large", "buy-1").errorCode, "invalid_request");  // an id is one request
}

TEST_F(ShopFunctionsTest, RefusalsChangeNothingAndAreJudgedAgain) {
    // Each case gets its own request id, made from the item name, so no refusal can be mistaken
    // for the replay of another. The id "refused-gold_large" is used again at the end of the test.
    const std::pair<std::string, std::string> cases[] = {
        {"gold_large", "not_enough_gems"},  // 900 gems buys it only after the first purchase is refused
        {"gem_small", "invalid_item"},      // sold for real money
        {"market_material_IronOre", "invalid_item"},
        {"no_such_item", "invalid_item"}};
    // 899 is one gem short of the large pack, which pins its price from below; the purchase with
    // 900 further down pins it from above.
    ChangeProfile([](PlayerProfile& profile) { profile.gems = 899; });
    for (const auto& [item, code] : cases) {
        EXPECT_EQ(Buy(item, "refused-" + item).errorCode, code) << item;
        EXPECT_EQ(Profile().gems, 899) << item;
    }
    ChangeProfile([](PlayerProfile& profile) { profile.gems = 900; });
    // This repeats the id that was refused in the loop. A refusal that was stored as the answer to
    // its id would come back here as not_enough_gems although the gems are now there.
    EXPECT_TRUE(Buy("gold_large", "refused-gold_large").success);
    // Gold started at zero, so the whole 55,000 comes from this one pack and none of the refused
    // requests left gold behind.
    EXPECT_EQ(Profile().gold, 55'000);
}

TEST_F(ShopFunctionsTest, TheFreeChestIsTheCheapestOnceAndABoughtChestOpensOnceFromTheInventory) {
    // The golden chest is asked for first, so that the success of the wooden one afterwards also
    // shows that a refused request does not use up the free offer.
    EXPECT_EQ(Buy("chest_golden", "free-1", true).errorCode, "tutorial_offer_unavailable");
    const ShopPurchaseResult free = Buy("chest_wooden", "free-2", true);
    ASSERT_TRUE(free.success) << free.errorCode;
    EXPECT_TRUE(free.wasTutorialFree);
    EXPECT_EQ(free.gemsSpent, 0);
    EXPECT_EQ(free.chestItemKey, "Wooden Chest");
    // A new id makes this a second request and not a replay of free-2, so it is refused because
    // the free offer is spent. The count of one chest on the next line confirms that nothing was
    // added.
    EXPECT_EQ(Buy("chest_wooden", "free-3", true).errorCode, "tutorial_offer_unavailable");
    EXPECT_EQ(Profile().GetItemCount("Wooden Chest"), 1);

    const ChestOpenResult opened = Open("Wooden Chest", "open-1");
    ASSERT_TRUE(opened.success) << opened.errorCode;
    EXPECT_FALSE(opened.drops.empty());
    // The contents of the chest are rolled, so the gold cannot be written down beforehand. This
    // snapshot is what the replay and the refusals below are measured against.
    const PlayerProfile after = Profile();
    EXPECT_EQ(after.GetItemCount("Wooden Chest"), 0);
    EXPECT_GT(after.gold, 0);

    // The inventory holds no chest by now. The replay therefore has to be recognised by its id
    // before ownership is judged, or it would get chest_not_owned, as open-2 does.
    const ChestOpenResult again = Open("Wooden Chest", "open-1");
    EXPECT_TRUE(again.alreadyProcessed);
    // Comparing the JSON text covers the whole serialized list of drops, including its order,
    // without naming the fields.
    EXPECT_EQ(ToJsonText(again.drops), ToJsonText(opened.drops));
    EXPECT_EQ(Profile().gold, after.gold);
    // Without a chest there is nothing to roll.
    EXPECT_EQ(Open("Wooden Chest", "open-2").errorCode, "chest_not_owned");
    // "Gold" is not the key of a chest, so the request itself is refused instead of being answered
    // as a chest the player lacks.
    EXPECT_EQ(Open("Gold", "open-3").errorCode, "invalid_request");
    EXPECT_EQ(Profile().gold, after.gold);
}

TEST_F(ShopFunctionsTest, TheMarketDealsTheDevicesBoardAndSellsEachOfferOnce) {
    const DailyMarketResult market = CallFor<DailyMarketResult>("GetDailyMarket", Json::Object());
    ASSERT_TRUE(market.success);
    ASSERT_EQ(market.offers.size(), size_t{DailyMarket::kBoardSize});
    ASSERT_TRUE(market.freeGift);
    // The device deals the same board from the same profile.
    const PlayerProfile profile = Profile();
    // Both sides deal from the same stored profile and the same fixture clock. A different time or
    // profile could give another board.
    const std::vector<MarketOffer> device = DailyMarket::BuildBoard(&profile, HeroDatabase::AllHeroes(), now);
    // The device's board has one more entry, at its front, which the service does not list among
    // its offers. Service offer 0 is therefore device entry 1, and the size check keeps the
    // shifted index in the loop below within bounds.
    ASSERT_EQ(device.size(), market.offers.size() + 1);
    for (size_t i = 0; i < market.offers.size(); ++i) EXPECT_EQ(market.offers[i].itemId, device[i + 1].itemId);

    // The price depends on what was dealt, so the expected balance is computed from the offer: an
    // offer at 80 gems would leave 920.
    const DailyMarketOfferResult& offer = market.offers[0];
    const DailyMarketResult bought = Market("BuyDailyMarketOffer", "buy", offer.itemId, "m-1");
    ASSERT_TRUE(bought.success) << bought.errorCode;
    EXPECT_EQ(bought.spentGems, offer.priceGems);
    EXPECT_EQ(bought.gems, 1'000 - offer.priceGems);
    EXPECT_TRUE(Market("BuyDailyMarketOffer", "buy", offer.itemId, "m-1").alreadyProcessed);
    // The id m-1 repeated is a replay and succeeds, while m-2 is a new request for an offer
    // already sold and is refused. The balance is checked after both, and after the unknown offer,
    // so one charge has to explain it.
    EXPECT_EQ(Market("BuyDailyMarketOffer", "buy", offer.itemId, "m-2").errorCode, "already_bought");
    EXPECT_EQ(Market("BuyDailyMarketOffer", "buy", "market_nothing", "m-3").errorCode, "invalid_offer");
    EXPECT_EQ(Profile().gems, 1'000 - offer.priceGems);

    EXPECT_TRUE(Market("ClaimDailyMarketGift", "claim_gift", "", "g-1").success);
    EXPECT_TRUE(Market("ClaimDailyMarketGift", "claim_gift", "", "g-1").alreadyProcessed);
    // The gift follows the pattern of the offers: g-1 again is a replay, g-2 is a second claim on
    // the same day.
    EXPECT_EQ(Market("ClaimDailyMarketGift", "claim_gift", "", "g-2").errorCode, "already_claimed");
    EXPECT_TRUE(Profile().dailyMarketFreeRewardClaimed);
    // The gift is already claimed at this point, yet the answer is invalid_request and not
    // already_claimed: an action that does not fit its function is refused before the claim is
    // looked at.
    EXPECT_EQ(Market("ClaimDailyMarketGift", "buy", "", "g-3").errorCode, "invalid_request");
}

TEST_F(ShopFunctionsTest, ARerollKeepsTheDayAndANewDayRefusesAnOldOffer) {
    const DailyMarketResult market = CallFor<DailyMarketResult>("GetDailyMarket", Json::Object());
    const DailyMarketResult rerolled = Market("RefreshDailyMarket", "refresh", "", "r-1");
    ASSERT_TRUE(rerolled.success) << rerolled.errorCode;
    EXPECT_EQ(rerolled.spentGems, DailyMarket::ManualMarketRefreshCostGems);
    // A reroll gives the board a new seed but leaves the time of the last refresh alone, so paying
    // for new offers does not start a new market day.
    EXPECT_NE(rerolled.seed, market.seed);
    EXPECT_EQ(rerolled.lastRefreshUtc, market.lastRefreshUtc);
    EXPECT_EQ(Profile().gems, 1'000 - DailyMarket::ManualMarketRefreshCostGems);

    // Moving the fixture clock by 25 hours passes into another day whatever the hour was at the
    // start.
    now = now + TimeSpan::FromHours(25);
    // The offer comes from the rerolled board of the previous day. It was valid when dealt, so the
    // answer names the changed market, and the balance still shows the cost of the reroll and
    // nothing more.
    const DailyMarketResult late = Market("BuyDailyMarketOffer", "buy", rerolled.offers[0].itemId, "r-2");
    EXPECT_EQ(late.errorCode, "market_refreshed");
    EXPECT_EQ(Profile().gems, 1'000 - DailyMarket::ManualMarketRefreshCostGems);
    EXPECT_FALSE(Profile().dailyMarketFreeRewardClaimed);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(ShopFunctionsTest, TheOffersOpenTheirWindowsOnTheServicesClockForThePlayersTheyAreFor) {
    // A new account is not yet past its lessons.
    EXPECT_EQ(
        CallFor<WelcomeOfferStateResult>("StartWelcomeOffer", Json::Object({{"welcomeChoiceVersion", 3}})).errorCode,
        "not_eligible");
    // The refusal above and the success below differ in these two fields alone, as the clock has
    // not moved.
    ChangeProfile([](PlayerProfile& profile) {
        profile.tutorialComplete = true;
        profile.playerLevel = 12;
    });
    const auto welcome =
        CallFor<WelcomeOfferStateResult>("StartWelcomeOffer", Json::Object({{"welcomeChoiceVersion", 3}}));
    ASSERT_TRUE(welcome.success) << welcome.errorCode;
    EXPECT_EQ(welcome.choiceVersion, 3);
    EXPECT_TRUE(welcome.promotionActive);
    // The start is the service's own time, since the request carries no time. The same text has to
    // be stored in the profile, because later calls measure the window from it.
    EXPECT_EQ(welcome.startUtc, now.ToIso());
    EXPECT_EQ(Profile().welcomeOfferV3StartUtc, now.ToIso());

    // The ascension follows once the welcome window is over.
    const Json ascension = Json::Object({{"ruvavirAscensionChoiceVersion", 3}});
    // Refused while the welcome window is still open. The test does not edit the profile between
    // this call and the successful one below; what it changes is the clock.
    EXPECT_EQ(CallFor<RuvavirAscensionOfferStateResult>("StartRuvavirAscensionOffer", ascension).errorCode,
              "not_eligible");
    // 49 hours after the start the welcome window is over. Asking for the welcome offer again
    // answers offer_expired and does not open a second window.
    now = now + TimeSpan::FromHours(49);
    EXPECT_EQ(
        CallFor<WelcomeOfferStateResult>("StartWelcomeOffer", Json::Object({{"welcomeChoiceVersion", 3}})).errorCode,
        "offer_expired");
    const auto opened = CallFor<RuvavirAscensionOfferStateResult>("StartRuvavirAscensionOffer", ascension);
    ASSERT_TRUE(opened.success) << opened.errorCode;
    EXPECT_EQ(opened.ruvavirAscensionHeroStarFloor, 4);
    EXPECT_FALSE(Profile().ruvavirAscensionOfferStartUtc.empty());
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(ShopFunctionsTest, ABoughtHeroChoiceIsClaimedOnceForOneHeroOfTheChoice) {
    const auto claim = [&](std::string hero, std::string id) {
        return CallFor<WelcomeHeroChoiceResult>(
            "ClaimWelcomeHeroChoice", WelcomeHeroChoiceRequest{.heroId = std::move(hero), .requestId = std::move(id)});
    };
    // Ruvo is a hero of the choice, as the later claim shows, so this refusal comes from the
    // missing purchase and not from the hero.
    EXPECT_EQ(claim("Ruvo", "welcome_choice_0001").errorCode, "welcome_purchase_required");
    // The purchase is represented by its two marks in the profile: the offer is bought, and a
    // choice is still owed.
    ChangeProfile([](PlayerProfile& profile) {
        profile.welcomeOfferPurchased = true;
        profile.welcomeHeroChoicePending = true;
    });
    EXPECT_EQ(claim("Vaelith", "welcome_choice_0002").errorCode, "invalid_hero_choice");
    // The hero is one that can be chosen, so the id is what makes this request invalid.
    EXPECT_EQ(claim("Ruvo", "short").errorCode, "invalid_request");

    const WelcomeHeroChoiceResult chosen = claim("Ruvo", "welcome_choice_0003");
    ASSERT_TRUE(chosen.success) << chosen.errorCode << " " << chosen.errorMessage;
    ASSERT_TRUE(chosen.trustedProfile);
    EXPECT_FALSE(chosen.trustedProfile->welcomeHeroChoicePending);
    EXPECT_EQ(chosen.trustedProfile->welcomeHeroChoiceHeroId, "Ruvo");
    // The pending mark is already cleared, so this succeeds as a replay of the id. A new id with
    // another hero finds the choice locked, and the stored hero stays Ruvo.
    EXPECT_TRUE(claim("Ruvo", "welcome_choice_0003").alreadyProcessed);
    EXPECT_EQ(claim("Divov", "welcome_choice_0004").errorCode, "choice_locked");
    EXPECT_EQ(Profile().welcomeHeroChoiceHeroId, "Ruvo");
}

}  // namespace
}  // namespace qv::test
