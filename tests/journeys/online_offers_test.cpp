// Online, the offers as a veteran meets them: the welcome pack that the service starts opens by itself, the hub's
// offers lead back to it, and its money is refused with nothing charged, on the device or on the service.
#include "core/profile/player_profile.h"
#include "journeys/later_journey.h"
#include "journeys/online_journey.h"
#include "offers/offer_purchase_events.h"
#include "offers/welcome_offer_popup.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/relic_boss_onboarding.h"

namespace qv {
namespace {

class OnlineOffers : public LaterRoad<test::OnlineJourney> {
protected:
    static constexpr const char* kBuy = "@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton";
    static constexpr const char* kCancel = "@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/CancelButton";
};

TEST_F(OnlineOffers, TheWelcomePackOpensFromTheServiceAndItsMoneyIsRefused) {
    MakeAccountOnTheService([](PlayerProfile& player) {
        MakeVeteran(player, 10);
        player.shopTutorialChestClaimed = true;
        player.gems = 500;
        player.gold = 2'000;
    });
    PlayOnline();
    // A veteran has met the relic bosses and the arena, whose introductions would take the sitting's turn.
    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        RelicBossOnboarding::MarkIntroDone();
        ArenaOnboarding::MarkIntroDone();
    });
    FromTheMenu([&] {
        game.UntilText("WELCOME PACK", 10);
        ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
        Shot("online_welcome_offer");
        TapAndWait(kCancel);
        TapAndWait("@Hub_Offers");
        TapAndWait("@WelcomeOfferRow");
        game.Wait(1);
        ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
        TapAndWait(kBuy);
        EXPECT_TRUE(Sees(OfferPurchaseEvents::kOnlineUnavailable));
        EXPECT_FALSE(Player().welcomeOfferPurchased);
        EXPECT_EQ(Player().gems, 500);
    });
    service.Kill();
    const PlayerProfile stored = StoredProfile();
    EXPECT_FALSE(stored.welcomeOfferPurchased);
    // The window that the service opened.
    EXPECT_FALSE(stored.welcomeOfferV3StartUtc.empty() && stored.welcomeOfferStartUtc.empty());
    EXPECT_EQ(stored.gems, 500);
    EXPECT_EQ(stored.gold, 2'000);
}

}  // namespace
}  // namespace qv
