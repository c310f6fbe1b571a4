// The offer banners, which no screen places: put on the main menu's canvas they advertise the welcome offer, hide
// under its popup and open it; the ascension banner shows only once that offer is open to the player.
#include "offers/legacy/offer_banners.h"
#include "engine/scene/scenes.h"
#include "offers/offer_popup_fixture.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"

namespace qv::test {
namespace {

using legacy::RuvavirAscensionOfferBanner;
using legacy::WelcomeOfferBanner;

using OfferBannersTest = WelcomeOfferPopupTest;

TEST_F(OfferBannersTest, NothingIsVisibleUntilABannerIsPlaced) {
    EXPECT_FALSE(WelcomeOfferBanner::IsBannerVisible());
    EXPECT_FALSE(RuvavirAscensionOfferBanner::IsBannerVisible());
    WelcomeOfferBanner::Ensure(Widget());
    EXPECT_EQ(WelcomeOfferBanner::Active(), nullptr);
}

TEST_F(OfferBannersTest, TheWelcomeBannerCountsItsImpressionOpensThePopupAndHidesUnderIt) {
    game.Load("MainMenu");
    game.Wait(0.5);
    const Widget canvas = Widget(Scenes::Find("MainMenuEventHub")).RootCanvas();
    ASSERT_TRUE(canvas);
    WelcomeOfferBanner::Ensure(canvas);
    WelcomeOfferBanner* first = WelcomeOfferBanner::Active();
    WelcomeOfferBanner::Ensure(canvas);
    EXPECT_EQ(WelcomeOfferBanner::Active(), first);
    RuvavirAscensionOfferBanner::Ensure(canvas);
    game.Wait(0.2);
    Shot("offer_banner_welcome");
    ASSERT_TRUE(WelcomeOfferBanner::IsBannerVisible());
    // The ascension waits for the welcome offer to be resolved.
    EXPECT_FALSE(RuvavirAscensionOfferBanner::IsBannerVisible());
    EXPECT_EQ(events.Last("limited_offer_gate")["gate"], "welcome_offer_unresolved");
    EXPECT_TRUE(Sees("2-STAR VAELITH"));
    EXPECT_TRUE(Sees("ENDS  2d 0h"));
    EXPECT_EQ(events.Last("welcome_offer_impression")["placement"], "main_menu_banner");

    game.Tap("@OfferChest");
    game.Wait(1.5);
    ASSERT_TRUE(WelcomeOfferPopup::IsOpen());
    EXPECT_EQ(events.Last("welcome_offer_opened")["source"], "banner");
    EXPECT_FALSE(WelcomeOfferBanner::IsBannerVisible());
    EXPECT_EQ(events.Count("welcome_offer_impression"), 1);

    store->Complete();
    game.Tap("@WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton");
    game.Wait(2);
    EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
    EXPECT_TRUE(profile->welcomeOfferPurchased);
    // Bought, the welcome card goes; Vaelith's unlock hides both until it is closed, and then the ascension, now
    // open to the player, takes the corner.
    EXPECT_TRUE(Sees("HERO UNLOCKED!"));
    EXPECT_FALSE(WelcomeOfferBanner::IsBannerVisible());
    EXPECT_FALSE(RuvavirAscensionOfferBanner::IsBannerVisible());
    game.Tap("@HeroUnlockPopup/Panel/Close");
    game.Wait(1.2);
    EXPECT_TRUE(RuvavirAscensionOfferBanner::IsBannerVisible());
    Shot("offer_banner_ascension");
    EXPECT_TRUE(Sees("VAELITH ASCENSION"));
    EXPECT_TRUE(Sees("PERMANENT  •  ONE-TIME"));
    EXPECT_EQ(events.Count("limited_offer_impression"), 1);
    game.Tap("@RareHeroAscensionCard");
    game.Wait(1.5);
    EXPECT_TRUE(WelcomeOfferPopup::IsAscensionOpen());
    EXPECT_TRUE(Sees("VAELITH ASCENSION"));
    Shot("ascension_offer_popup");
}

}  // namespace
}  // namespace qv::test
