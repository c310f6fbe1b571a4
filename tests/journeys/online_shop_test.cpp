// Online, the shop sells by the service's rules: gold, the daily market's gift and a chest are paid once, and a
// purchase that the service never answered is finished after a kill, not paid twice.
#include <fstream>
#include <functional>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/record.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "journeys/shop_road.h"
#include "service/store/store.h"
#include "shop/rules/daily_market_rules.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

constexpr int64_t kGems = 5'000;
constexpr int64_t kGold = 1'000;

class OnlineShop : public test::OnlineJourney {
protected:
    // A new account on the service, past its lessons, with a purse of gems.
    void PrepareOnTheService(const std::function<void(PlayerProfile&)>& more = {}) {
        MakeAccountOnTheService([&](PlayerProfile& player) {
            test::Steps::PastTheTutorial(player, 30, 7);
            player.gems = kGems;
            player.gold = kGold;
            player.shopTutorialChestClaimed = true;
            if (more) more(player);
        });
        PlayOnline();
    }
    void TapAndWait(const std::string& target, double seconds = 1.5) {
        game.Tap(target);
        game.Wait(seconds);
    }
    void ToTheShop() {
        Boot();
        game.UntilScene("MainMenu");
        game.Wait(2);
        game.Run("tap SHOP \n until-scene Shop 5 \n wait 1");
    }
};

TEST_F(OnlineShop, GoldTheGiftAndAChestArePaidOnceByTheService) {
    PrepareOnTheService();
    Launch(
        [&] {
            ToTheShop();
            TapAndWait("Gold");
            TapAndWait("100", 3);
            EXPECT_EQ(Player().gems, kGems - 100);
            EXPECT_EQ(Player().gold, kGold + 5'000);

            TapAndWait("Market", 2);
            Shot("online_shop_market");
            EXPECT_TRUE(Sees("FREE"));
            TapAndWait("FREE", 2);
            EXPECT_TRUE(Player().dailyMarketFreeRewardClaimed);
            EXPECT_TRUE(Sees("Daily gift claimed"));

            const int seed = Player().dailyMarketSeed;
            game.Run("tap \"REFRESH 50\" \n wait 1 \n tap Refresh \n wait 3");
            EXPECT_NE(Player().dailyMarketSeed, seed);
            EXPECT_EQ(Player().gems, kGems - 150);
            Shot("online_shop_market_rerolled");

            TapAndWait("Chests");
            TapAndWait("90");
            game.Run("tap \"BUY  90\" \n wait 3 \n tap OPEN \n until-text \"TAP TO CONTINUE\" 10");
            Shot("online_shop_chest");
            game.Run("tap \"TAP TO CONTINUE\" \n wait 1");
            EXPECT_EQ(Player().GetItemCount("Wooden Chest"), 0);
            EXPECT_GT(Player().gold, kGold + 5'000);  // the chest's gold
        },
        Ending::Kill);
    service.Kill();
    const PlayerProfile stored = StoredProfile();
    EXPECT_EQ(stored.gems, kGems - 240);
    EXPECT_GT(stored.gold, kGold + 5'000);
    EXPECT_TRUE(stored.dailyMarketFreeRewardClaimed);
    EXPECT_EQ(stored.GetItemCount("Wooden Chest"), 0);
}

// A market day that began now by the service's clock, on a board whose only material with a price of its own is the
// iron ore at 50, the seventh card, out of sight until the cards are swiped along; "REFRESH 50" shows that price too.
void OnAMarketDayWithTheOreOutOfSight(PlayerProfile& player) {
    player.dailyMarketSeed = 1'226'186'249;
    player.dailyMarketLastRefreshUtc = test::SystemNow().ToIso();
}

// Every chest at its price, one of the market's offers, and a purchase for money, which online is refused.
TEST_F(OnlineShop, EveryChestAndAMarketOfferArePaidOnceByTheServiceAndMoneyIsRefused) {
    using test::ShopRoad::Held;
    PrepareOnTheService(OnAMarketDayWithTheOreOutOfSight);
    Launch(
        [&] {
            ToTheShop();
            int64_t gems = kGems;
            for (const auto& [chest, price] : test::ShopRoad::kChests) {
                TapAndWait("Chests");
                test::ShopRoad::BuyAndOpenChest(game, price);
                gems -= price;
                EXPECT_EQ(Player().gems, gems) << chest;
                EXPECT_EQ(Player().GetItemCount(chest), 0) << chest;
            }
            TapAndWait("Market", 2);
            const MarketOffer offer = test::ShopRoad::MaterialOffer(
                DailyMarket::BuildBoard(&Player(), HeroDatabase::AllHeroes(), Clock::UtcNow()));
            ASSERT_EQ(offer.itemId, "market_material_UpgradeIronOre") << "the board is no longer the one described";
            const int64_t held = Held(Player(), offer);
            test::ShopRoad::BuyMarketOffer(game, offer);
            game.Wait(3);
            gems -= offer.priceGems;
            EXPECT_EQ(Player().gems, gems);
            EXPECT_EQ(Held(Player(), offer), held + offer.quantity);
            std::ofstream(DataPath() + "/expected") << gems << ' ' << offer.itemId;

            TapAndWait("Gems");
            TapAndWait("US $4.99");
            EXPECT_TRUE(Sees("not available"));
            Shot("online_shop_money_refused");
            EXPECT_EQ(Player().gems, gems);
        },
        Ending::Kill);
    service.Kill();
    int64_t gems = 0;
    std::string offerId;
    std::ifstream(DataPath() + "/expected") >> gems >> offerId;
    const PlayerProfile stored = StoredProfile();
    EXPECT_EQ(stored.gems, gems);
    for (const auto& [chest, price] : test::ShopRoad::kChests) EXPECT_EQ(stored.GetItemCount(chest), 0) << chest;
    EXPECT_TRUE(Contains(stored.dailyMarketPurchasedOfferIds, offerId));
}

// The packs on show, and an energy pack, which sells for gems, paid once by the service through a kill.
TEST_F(OnlineShop, ThePacksAreShownAndAnEnergyPackIsPaidInGemsOnce) {
    PrepareOnTheService();
    Launch(
        [&] {
            ToTheShop();
            TapAndWait("Hero Packs");
            for (const char* pack : {"Hyperdrive Pack", "Diza Pack", "Seraphine Pack"}) EXPECT_TRUE(Sees(pack)) << pack;
            TapAndWait("Resource Packs");
            EXPECT_TRUE(Sees("Forge Pack"));
            const int energy = Player().energy;
            TapAndWait("300");  // the Energy Cache's details: 600 energy
            TapAndWait("BUY  •  300 GEMS", 3);
            Shot("online_shop_energy_pack");
            EXPECT_EQ(Player().gems, kGems - 300);
            EXPECT_EQ(Player().energy, energy + 600);
        },
        Ending::Kill);
    service.Kill();
    EXPECT_EQ(StoredProfile().gems, kGems - 300);
    EXPECT_GE(StoredProfile().energy, 600);
}

TEST_F(OnlineShop, APurchaseThatTheServiceNeverAnsweredIsFinishedOnceAfterAKill) {
    PrepareOnTheService();
    Launch(
        [&] {
            ToTheShop();
            TapAndWait("Gold");
            service.Kill();
            TapAndWait("450", 5);  // the sack: 25,000 gold
            Shot("online_shop_outage");
            EXPECT_EQ(Player().gold, kGold);
        },
        Ending::Kill);
    service.Restart();
    PlayOnline();
    Launch([&] {
        // The journal sends the purchase again under its first request id, and the service grants it once.
        ToTheShop();
        game.Wait(3);
        EXPECT_EQ(Player().gems, kGems - 450);
        EXPECT_EQ(Player().gold, kGold + 25'000);
    });
    service.Kill();
    EXPECT_EQ(StoredProfile().gems, kGems - 450);
    EXPECT_EQ(StoredProfile().gold, kGold + 25'000);
}

// What the market's gift put in the purse: gold, or so many of an item.
int64_t GiftHeld(const PlayerProfile& player, const std::string& key) {
    return key == DailyMarket::MarketGiftGoldKey ? player.gold : player.GetItemCount(key);
}

TEST_F(OnlineShop, TheMarketsGiftClaimedInAnOutageIsPaidOnceAfterAKill) {
    PrepareOnTheService();
    Launch(
        [&] {
            ToTheShop();
            TapAndWait("Market", 2);
            EXPECT_TRUE(Sees("FREE"));
            service.Kill();
            TapAndWait("FREE", 5);
            EXPECT_TRUE(Sees("CLAIMING..."));  // shown at once, and waiting for the service
            Shot("online_market_gift_outage");
        },
        Ending::Kill);
    const PlayerProfile before = StoredProfile();
    const std::string key = before.dailyMarketFreeRewardKey;
    const int amount = before.dailyMarketFreeRewardAmount;
    ASSERT_FALSE(key.empty());
    ASSERT_GT(amount, 0);
    EXPECT_FALSE(before.dailyMarketFreeRewardClaimed);

    service.Restart();
    PlayOnline();
    Launch(
        [&] {
            // The journal sends the claim again under its request id; the service pays it once.
            ToTheShop();
            TapAndWait("Market", 3);
            EXPECT_TRUE(Player().dailyMarketFreeRewardClaimed);
            EXPECT_EQ(GiftHeld(Player(), key), GiftHeld(before, key) + amount);
            EXPECT_FALSE(Sees("FREE"));
            Shot("online_market_gift_claimed");
        },
        Ending::Kill);
    service.Kill();
    EXPECT_TRUE(StoredProfile().dailyMarketFreeRewardClaimed);
    EXPECT_EQ(GiftHeld(StoredProfile(), key), GiftHeld(before, key) + amount);

    service.Restart();
    PlayOnline();
    Launch([&] {
        ToTheShop();
        TapAndWait("Market", 2);
        EXPECT_FALSE(Sees("FREE"));
        EXPECT_EQ(GiftHeld(Player(), key), GiftHeld(before, key) + amount);
    });
    service.Kill();
    EXPECT_EQ(GiftHeld(StoredProfile(), key), GiftHeld(before, key) + amount);
}

}  // namespace
}  // namespace qv
