// The shop from the main menu of a prepared save: gem purchases, the daily market, a chest opened, and a purchase for
// real money that the desktop refuses; checked after a kill.
#include <fstream>

#include "base/clock.h"
#include "base/collections.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "journeys/later_journey.h"
#include "journeys/shop_road.h"
#include "shop/rules/daily_market_rules.h"
#include "support/scripted_store.h"

namespace qv {
namespace {

using test::ShopRoad::Held;
using test::ShopRoad::kChests;

constexpr int64_t kGems = 5000;
constexpr int64_t kGold = 1000;

class ShopJourney : public LaterJourney {
protected:
    void PrepareBuyer() {
        Prepare(10, [](PlayerProfile& player) {
            player.gems = kGems;
            player.gold = kGold;
            player.shopTutorialChestClaimed = true;
        });
    }
    void OpenShop() { game.Run("tap SHOP \n until-scene Shop 5 \n wait 1"); }
};

TEST_F(ShopJourney, GoldTheMarketAndAChestArePaidForOnceAndSurviveAKill) {
    PrepareBuyer();
    int64_t goldAfterGift = 0;
    FromTheMenu([&] {
        OpenShop();
        EXPECT_TRUE(Sees("Wooden Chest"));
        TapAndWait("Gold");
        TapAndWait("100");  // the pouch: 5,000 gold
        game.Wait(2);       // the coins fly to the counter
        EXPECT_EQ(Player().gems, kGems - 100);
        EXPECT_EQ(Player().gold, kGold + 5000);

        TapAndWait("Market");
        const std::string giftKey = Player().dailyMarketFreeRewardKey;
        const int giftAmount = Player().dailyMarketFreeRewardAmount;
        ASSERT_FALSE(giftKey.empty());
        TapAndWait("FREE");
        EXPECT_TRUE(Player().dailyMarketFreeRewardClaimed);
        EXPECT_TRUE(Sees("CLAIMED"));
        goldAfterGift = kGold + 5000 + (giftKey == DailyMarket::MarketGiftGoldKey ? giftAmount : 0);
        EXPECT_EQ(Player().gold, goldAfterGift);
        Shot("shop_market_claimed");

        // A reroll costs its gems once and keeps the claimed gift.
        const int seed = Player().dailyMarketSeed;
        game.Run("tap \"REFRESH 50\" \n wait 1 \n tap Refresh \n wait 1");
        EXPECT_NE(Player().dailyMarketSeed, seed);
        EXPECT_EQ(Player().gems, kGems - 100 - 50);
        EXPECT_TRUE(Player().dailyMarketFreeRewardClaimed);

        TapAndWait("Chests");
        TapAndWait("90");
        EXPECT_TRUE(Sees("GUARANTEED REWARDS"));
        game.Run("tap \"BUY  90\" \n wait 2 \n tap OPEN \n until-text \"TAP TO CONTINUE\" 10");
        Shot("shop_chest_opened");
        game.Run("tap \"TAP TO CONTINUE\" \n wait 1");
        EXPECT_FALSE(Sees("TAP TO CONTINUE"));
        EXPECT_EQ(Player().gems, kGems - 100 - 50 - 90);
        EXPECT_EQ(Player().GetItemCount("Wooden Chest"), 0);
    });
    FromTheMenu([&] {
        EXPECT_EQ(Player().gems, kGems - 240);
        EXPECT_GE(Player().gold, goldAfterGift);
        EXPECT_TRUE(Player().dailyMarketFreeRewardClaimed);
        EXPECT_EQ(Player().GetItemCount("Wooden Chest"), 0);
        OpenShop();
        TapAndWait("Market");
        EXPECT_FALSE(Sees("FREE"));  // the gift stays claimed
    });
}

// Every chest of the catalogue at its price in gems, then one of the market's offers.
TEST_F(ShopJourney, EveryChestAndAMarketOfferArePaidAtTheirPricesOnceThroughAKill) {
    PrepareBuyer();
    int64_t gems = kGems;
    std::string offerId;
    FromTheMenu([&] {
        OpenShop();
        for (const auto& [chest, price] : kChests) {
            TapAndWait("Chests");
            test::ShopRoad::BuyAndOpenChest(game, price);
            gems -= price;
            EXPECT_EQ(Player().gems, gems) << chest;
            EXPECT_EQ(Player().GetItemCount(chest), 0) << chest;
        }
        Shot("shop_epic_chest_opened");
        TapAndWait("Market");
        const MarketOffer offer = test::ShopRoad::MaterialOffer(
            DailyMarket::BuildBoard(&Player(), HeroDatabase::AllHeroes(), Clock::UtcNow()));
        ASSERT_FALSE(offer.itemId.empty());
        offerId = offer.itemId;
        const int64_t held = Held(Player(), offer);
        test::ShopRoad::BuyMarketOffer(game, offer);
        game.Wait(1);
        gems -= offer.priceGems;
        EXPECT_EQ(Player().gems, gems);
        EXPECT_EQ(Held(Player(), offer), held + offer.quantity);
        EXPECT_TRUE(DailyMarket::IsMarketOfferBought(Player(), offer));
        Shot("shop_market_offer_bought");
        // A sitting is a process of its own: what it showed reaches the next through a file.
        std::ofstream(DataPath() + "/expected") << gems << ' ' << offerId;
    });
    FromTheMenu([&] {
        std::ifstream(DataPath() + "/expected") >> gems >> offerId;
        EXPECT_EQ(Player().gems, gems);
        for (const auto& [chest, price] : kChests) EXPECT_EQ(Player().GetItemCount(chest), 0) << chest;
        EXPECT_TRUE(Contains(Player().dailyMarketPurchasedOfferIds, offerId));
    });
}

// The packs on show, a pack's details, and an energy pack, which sells for gems, paid once through a kill.
TEST_F(ShopJourney, ThePacksAreShownAndAnEnergyPackIsPaidInGemsOnce) {
    PrepareBuyer();
    int energy = 0;
    FromTheMenu([&] {
        OpenShop();
        TapAndWait("Hero Packs");
        for (const char* pack : {"Welcome Bundle", "Hyperdrive Pack", "Diza Pack", "Seraphine Pack"})
            EXPECT_TRUE(Sees(pack)) << pack;
        TapAndWait("Resource Packs");
        EXPECT_TRUE(Sees("Forge Pack"));
        energy = Player().energy;
        TapAndWait("300");  // the Energy Cache's details: 600 energy
        Shot("shop_energy_pack");
        TapAndWait("BUY  •  300 GEMS");
        EXPECT_EQ(Player().gems, kGems - 300);
        EXPECT_EQ(Player().energy, energy + 600);
        std::ofstream(DataPath() + "/expected") << Player().energy;
    });
    FromTheMenu([&] {
        std::ifstream(DataPath() + "/expected") >> energy;
        EXPECT_EQ(Player().gems, kGems - 300);
        EXPECT_GE(Player().energy, energy);
    });
}

// Killed with a bought chest still closed: the chest waits in the inventory, paid once, and the inventory opens it
// once.
TEST_F(ShopJourney, AChestBoughtAndKilledBeforeItsOpeningWaitsPaidOnce) {
    PrepareBuyer();
    FromTheMenu([&] {
        OpenShop();
        TapAndWait("Chests");
        game.Run("tap 450 \n wait 1.5 \n tap \"BUY  450\" \n until-text OPEN 5");
        Shot("shop_chest_before_open");
        EXPECT_EQ(Player().gems, kGems - 450);
    });
    FromTheMenu([&] {
        EXPECT_EQ(Player().gems, kGems - 450);
        EXPECT_EQ(Player().GetItemCount("Silver Chest"), 1);
        game.Run(
            "tap INVENTORY \n wait 2 \n tap @Slot_Chest \n wait 1 \n tap OPEN \n until-text \"TAP TO CONTINUE\" 10");
        game.Run("tap \"TAP TO CONTINUE\" \n wait 1");
        EXPECT_EQ(Player().GetItemCount("Silver Chest"), 0);
        EXPECT_GT(Player().gold, kGold);  // the chest's gold
        std::ofstream(DataPath() + "/expected") << Player().gold;
    });
    FromTheMenu([&] {
        int64_t gold = 0;
        std::ifstream(DataPath() + "/expected") >> gold;
        EXPECT_EQ(Player().gold, gold);
        EXPECT_EQ(Player().GetItemCount("Silver Chest"), 0);
        EXPECT_EQ(Player().gems, kGems - 450);
    });
}

TEST_F(ShopJourney, ANewPlayersFirstChestIsFreeOnce) {
    Prepare(10, [](PlayerProfile& player) {
        player.gems = 0;
        player.shopTutorialChestClaimed = false;
        player.rouletteFreeSpinUsed = true;  // the summon's lesson is behind
    });
    FromTheMenu([&] {
        OpenShop();
        game.Wait(1);
        EXPECT_TRUE(Sees("This one's on me!"));
        Shot("shop_free_chest_pointer");
        TapAndWait("FREE");
        EXPECT_TRUE(Sees("It's on me - tap BUY to open your free chest!"));
        game.Run("tap BUY \n wait 2 \n tap OPEN \n until-text \"TAP TO CONTINUE\" 10");
        game.Run("tap \"TAP TO CONTINUE\" \n wait 1");
        EXPECT_EQ(Player().gems, 0);
        EXPECT_TRUE(Player().shopTutorialChestClaimed);
        EXPECT_EQ(Player().GetItemCount("Wooden Chest"), 0);
        EXPECT_TRUE(Sees("90"));  // the chest costs its gems again
    });
    FromTheMenu([&] { EXPECT_TRUE(Player().shopTutorialChestClaimed); });
}

TEST_F(ShopJourney, TheResourceBarsPlusOpensTheShopOnItsCurrency) {
    PrepareBuyer();
    FromTheMenu([&] {
        EXPECT_FALSE(Sees("GEMS"));  // no gem pass runs
        game.Run("tap @Gem/Button_Add \n until-scene Shop 5 \n wait 1");
        EXPECT_TRUE(Sees("Pile of Gems"));
        game.Run("tap @BackButton \n until-scene MainMenu 5 \n wait 2");
        game.Run("tap @Coin/Button_Add \n until-scene Shop 5 \n wait 1");
        EXPECT_TRUE(Sees("Pouch of Gold"));
        // The shop's own counters lead to its own tabs.
        game.Run("tap @Gems/Button_Add \n wait 1");
        EXPECT_TRUE(Sees("Pile of Gems"));
    });
}

TEST_F(ShopJourney, ARunningGemPassHasItsEntryOnTheMenuAndPaysOnceADay) {
    Prepare(10, [](PlayerProfile& player) {
        player.gems = kGems;
        player.gemPackRemainingPortions = 27;
        player.gemPackDailyAmount = 30;
        player.gemPackRunGranted = 3;
    });
    FromTheMenu([&] {
        ASSERT_TRUE(Sees("FREE Chest"));  // the shop's lesson points at the menu's SHOP
        Shot("menu_gem_pass");
        TapAndWait("GEMS");
        EXPECT_TRUE(Sees("4 / 30"));  // today's portion was paid on arrival
        EXPECT_TRUE(Sees("NEXT LOGIN"));
        EXPECT_FALSE(Sees("FREE Chest"));  // whose button the pass covers
        Shot("gem_pass_from_menu");
        TapAndWait("@GemPassOverlay/Close");
        game.Wait(1);
        EXPECT_TRUE(Sees("FREE Chest"));
    });
    FromTheMenu([&] { EXPECT_EQ(Player().gems, kGems + 30); });
}

TEST_F(ShopJourney, APurchaseForRealMoneyIsRefusedOnTheDesktopAndChargesNothing) {
    PrepareBuyer();
    FromTheMenu([&] {
        OpenShop();
        TapAndWait("Gems");
        Shot("shop_gems");
        TapAndWait("US $4.99");
        EXPECT_TRUE(Sees("not available"));
        EXPECT_EQ(Player().gems, kGems);
    });
}

// The store took the money and the game died before it heard: the next start grants the pack, once.
TEST_F(ShopJourney, APurchaseKilledBetweenThePaymentAndTheGrantArrivesOnceAtTheNextStart) {
    PrepareBuyer();
    const std::string ledger = DataPath() + "/store_ledger.txt";
    FromTheMenu([&] {
        const auto store = test::ScriptedStore::Install(ledger);
        store->HangAfterCharging();
        OpenShop();
        TapAndWait("Gems");
        TapAndWait("US $0.99");
        EXPECT_EQ(store->Unfinished().size(), 1u);
        EXPECT_EQ(Player().gems, kGems);
    });
    FromTheMenu([&] {
        const auto store = test::ScriptedStore::Install(ledger);
        game.Wait(0.5);
        EXPECT_TRUE(Sees("Purchase delivered: Handful of Gems"));
        Shot("shop_purchase_delivered");
        EXPECT_EQ(Player().gems, kGems + 160);  // 80 gems, twice on a first purchase
        EXPECT_TRUE(store->Unfinished().empty());
    });
    FromTheMenu([&] {
        test::ScriptedStore::Install(ledger);
        game.Wait(0.5);
        EXPECT_EQ(Player().gems, kGems + 160);
        EXPECT_TRUE(Player().firstPurchaseBonusClaimed);
    });
}

}  // namespace
}  // namespace qv
