// The welcome pack as a veteran of level 100 meets it offline: it opens by itself on the main menu, the event hub's
// offers lead back to it, the desktop's store refuses the money and changes nothing, and a store that takes it pays
// the pack and Vaelith once, through a kill right after the purchase.
#include <fstream>

#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "economy/rules/player_level_data.h"
#include "journeys/later_journey.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"
#include "platform/store.h"
#include "support/scripted_store.h"

namespace qv {
namespace {

class WelcomeOfferJourney : public LaterJourney {
protected:
    void RememberPurse() {
        std::ofstream(DataPath() + "/purse.txt") << Player().gold << ' ' << Player().gems << ' ' << Player().energy;
    }
    std::tuple<int64_t, int64_t, int> Purse() {
        int64_t gold = 0, gems = 0;
        int energy = 0;
        std::ifstream(DataPath() + "/purse.txt") >> gold >> gems >> energy;
        return {gold, gems, energy};
    }
    void OpenFromTheHub() {
        TapAndWait("@Hub_Offers");
        TapAndWait("@WelcomeOfferRow");
        game.Wait(1);
    }
    static constexpr const char* kBuy = "@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton";
    static constexpr const char* kAscensionBuy =
        "@RareHeroAscensionOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton";
    static constexpr const char* kAscensionCancel =
        "@RareHeroAscensionOfferPopup/SafeArea/Panel/Content/Buttons/CancelButton";
};

// One popup at a time: the pack waits while the player is in the settings, and follows once they have closed.
TEST_F(WelcomeOfferJourney, ItWaitsForTheSettingsToClose) {
    Prepare(10, [](PlayerProfile& player) { player.shopTutorialChestClaimed = true; });
    FromTheMenu([&] {
        game.Tap("@SettingsButton");
        game.Wait(10);
        EXPECT_FALSE(WelcomeOfferPopup::IsOpen()) << "beneath the settings";
        game.Back();
        game.UntilText("WELCOME PACK", 10);
        EXPECT_TRUE(WelcomeOfferPopup::IsOpen());
    });
}

TEST_F(WelcomeOfferJourney, ItOpensByItselfIsRefusedWithoutMoneyAndPaysOnceThroughAKill) {
    Prepare(10, [](PlayerProfile& player) { player.shopTutorialChestClaimed = true; });
    FromTheMenu([&] {
        game.UntilText("WELCOME PACK", 10);
        Shot("welcome_offer_auto");
        ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
        EXPECT_TRUE(Sees("VAELITH JOINS AT 2 STARS"));
        TapAndWait("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/CancelButton");
        EXPECT_FALSE(WelcomeOfferPopup::IsOpen());

        OpenFromTheHub();
        RememberPurse();
        TapAndWait(kBuy);
        EXPECT_TRUE(Sees(Store::kUnavailableMessage));
        EXPECT_TRUE(WelcomeOfferPopup::IsOpen());
        EXPECT_FALSE(Player().welcomeOfferPurchased);
    });
    FromTheMenu([&] {
        const auto [gold, gems, energy] = Purse();
        EXPECT_EQ(Player().gold, gold);
        EXPECT_EQ(Player().gems, gems);
        EXPECT_FALSE(Player().OwnsHero("Vaelith"));
        if (WelcomeOfferPopup::IsOpen()) TapAndWait("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/CancelButton");
        const auto store = test::ScriptedStore::Install();
        store->Complete();
        OpenFromTheHub();
        TapAndWait(kBuy);
        game.Wait(2);
        EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
        EXPECT_TRUE(Player().welcomeOfferPurchased);
        Shot("welcome_offer_bought");
    });
    FromTheMenu([&] {
        const ShopItemData* offer = WelcomeOfferManager::LoadOffer();
        ASSERT_TRUE(offer);
        const auto [gold, gems, energy] = Purse();
        EXPECT_TRUE(Player().welcomeOfferPurchased);
        EXPECT_EQ(Player().GetHeroStars("Vaelith"), 2);
        EXPECT_EQ(Player().gold, gold + offer->rewardGold);
        EXPECT_EQ(Player().gems, gems + offer->rewardGems);
        // Bought, the welcome pack presents itself no more; the hero-ascension that follows it may.
        game.Wait(4);
        EXPECT_FALSE(WelcomeOfferPopup::IsOpen() && !WelcomeOfferPopup::IsAscensionOpen());
    });
}

// Once the welcome pack is bought, the hero-ascension offer follows: the hub's row opens it, and the desktop's
// store refuses its money and changes nothing.
TEST_F(WelcomeOfferJourney, TheAscensionOfferFollowsTheWelcomePackAndIsRefusedWithoutMoney) {
    Prepare(10, [](PlayerProfile& player) {
        player.shopTutorialChestClaimed = true;
        player.welcomeOfferPurchased = true;
    });
    FromTheMenu([&] {
        game.Wait(4);
        if (WelcomeOfferPopup::IsAscensionOpen()) TapAndWait(kAscensionCancel);
        TapAndWait("@Hub_Offers");
        Shot("hub_ascension_row");
        TapAndWait("@RareHeroAscensionRow");
        game.Wait(1);
        ASSERT_TRUE(WelcomeOfferPopup::IsAscensionOpen());
        RememberPurse();
        TapAndWait("DIVOV - DPS");  // the hero who would receive the shards
        Shot("ascension_offer");
        TapAndWait(kAscensionBuy);
        EXPECT_TRUE(Sees(Store::kUnavailableMessage));
        EXPECT_TRUE(WelcomeOfferPopup::IsAscensionOpen());
        EXPECT_FALSE(Player().ruvavirAscensionOfferPurchased);
    });
    FromTheMenu([&] {
        const auto [gold, gems, energy] = Purse();
        EXPECT_EQ(Player().gold, gold);
        EXPECT_EQ(Player().gems, gems);
        EXPECT_FALSE(Player().ruvavirAscensionOfferPurchased);
    });
}

// Below its level the pack keeps away from the menu; the first sitting at its level opens it by itself.
TEST_F(WelcomeOfferJourney, ItWaitsForItsLevelAndThenOpensByItself) {
    // One won battle short of its level.
    Prepare(10, [](PlayerProfile& player) {
        player.shopTutorialChestClaimed = true;
        player.playerLevel = WelcomeOfferManager::MinPlayerLevel - 1;
        player.experience = PlayerLevelDatabase::GetActive()->XpToNext(player.playerLevel, player.xpCurveVersion) - 1;
    });
    FromTheMenu([&] {
        game.Wait(10);
        EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
        EXPECT_FALSE(game.Sees("WELCOME PACK"));
        EnterMode("Campaign");
        TapAndWait("@Stage_1");
        Win();
        EXPECT_EQ(Player().playerLevel, WelcomeOfferManager::MinPlayerLevel);
        ReturnToTheMap();
        game.Run("until-text \"YOU HAVE REACHED THE NEXT LEVEL!\" 5 \n tap CONTINUE \n wait 1");
        HomeToTheMenu();
        game.Wait(2);
    });
    FromTheMenu([&] {
        game.UntilText("WELCOME PACK", 10);
        EXPECT_TRUE(WelcomeOfferPopup::IsOpen());
        EXPECT_FALSE(WelcomeOfferPopup::IsAscensionOpen());
    });
}

// The store took the money for the pack and the game died before it heard: the next start grants it, once.
TEST_F(WelcomeOfferJourney, APackPaidForJustBeforeAKillArrivesOnceAtTheNextStart) {
    Prepare(10, [](PlayerProfile& player) { player.shopTutorialChestClaimed = true; });
    const std::string ledger = DataPath() + "/store_ledger.txt";
    FromTheMenu([&] {
        const auto store = test::ScriptedStore::Install(ledger);
        store->HangAfterCharging();
        game.UntilText("WELCOME PACK", 10);
        if (WelcomeOfferPopup::IsOpen()) TapAndWait("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/CancelButton");
        OpenFromTheHub();
        RememberPurse();
        TapAndWait(kBuy);
        EXPECT_EQ(store->Unfinished().size(), 1u);
        EXPECT_FALSE(Player().welcomeOfferPurchased);
    });
    const ShopItemData* offer = WelcomeOfferManager::LoadOffer();
    ASSERT_TRUE(offer);
    FromTheMenu([&] {
        const auto store = test::ScriptedStore::Install(ledger);
        game.Wait(1);
        const auto [gold, gems, energy] = Purse();
        EXPECT_TRUE(Player().welcomeOfferPurchased);
        EXPECT_EQ(Player().GetHeroStars("Vaelith"), 2);
        EXPECT_EQ(Player().gold, gold + offer->rewardGold);
        EXPECT_TRUE(store->Unfinished().empty());
    });
    FromTheMenu([&] {
        test::ScriptedStore::Install(ledger);
        game.Wait(1);
        const auto [gold, gems, energy] = Purse();
        EXPECT_EQ(Player().gold, gold + offer->rewardGold);
        EXPECT_EQ(Player().gems, gems + offer->rewardGems);
    });
}

}  // namespace
}  // namespace qv
